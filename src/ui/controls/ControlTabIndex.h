#pragma once

#include <QtGlobal>

class QWidget;

namespace ControlsInternal {

// The tab index of one of the program's controls: the dynamic property
// "TabIndex" when the window set one, else the control's position among its
// sibling widgets.
qint64 TabIndexOf(const QWidget* control);

}  // namespace ControlsInternal
