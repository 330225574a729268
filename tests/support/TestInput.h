#pragma once

// Real mouse and key events for widget tests (pv_test_support_gui).

#include <QPoint>
#include <QString>
#include <Qt>

class QWidget;

namespace TestSupport {

// A left click (press and release) at the point of the widget, its centre
// by default.
void Click(QWidget* widget, QPoint at = QPoint(-1, -1));
// A key press and release sent to the widget.
void Key(QWidget* widget, int key, const QString& text = QString(), Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Each character typed as a key press and release.
void Type(QWidget* widget, const QString& text);

}  // namespace TestSupport
