#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include "ui/controls/ControlAnchors.h"

// Building a window's controls, one call per control. A window creates each
// control with its parent and caption, then hands it to Place:
//
//   eoBtnOk = ControlPlacement::Place(new btnPushButton(QStringLiteral("&OK"), this),
//                                     QStringLiteral("btnOk"), {205, 77, 80, 24}, 2,
//                                     ControlAnchors::Right | ControlAnchors::Bottom);
//
// Windows keep one open instance through SingleInstance. Application's thread.
namespace ControlPlacement {

// No tab index: the control keeps its place among its siblings.
inline constexpr int kNoTabIndex = -1;

// Names the control, sets it at the design rectangle, gives it the tab index
// (dynamic property "TabIndex", none for kNoTabIndex), locks it to its
// parent's edges (ControlAnchors; no lock for 0) and opens it (its Open(), when
// it has one, so that its defaults apply before any layout reads its size).
// Answers the control.
template <class Control>
Control* Place(Control* control, const QString& name, const QRect& design, int tabIndex = kNoTabIndex, int locks = 0) {
    control->setObjectName(name);
    control->setGeometry(design);
    if (tabIndex != kNoTabIndex)
        control->setProperty("TabIndex", tabIndex);
    if (locks != 0)
        ControlAnchors::Lock(control, locks);
    if constexpr (requires { control->Open(); })
        control->Open();
    if (locks != 0)
        ControlAnchors::Refresh(control);
    return control;
}

// The window kept in the slot, or a new one (built, not shown) kept there.
// Closing a window that deletes itself empties the slot.
template <class Window>
Window* SingleInstance(QPointer<Window>& slot) {
    if (!slot)
        slot = new Window();
    return slot.data();
}

}  // namespace ControlPlacement
