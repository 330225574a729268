/*
 * Wraps a tool button whose click runs the Action callback under a re-entry guard, with setup that
 * runs only on the first show. The constructor connects clicked to Event_Action, and showEvent
 * calls Open, which ebOpened limits to one run per instance. Tab arrives through event() and other
 * keys arrive through keyPressEvent. Both feed Event_KeyDown, which hands the key to the shared
 * list key routing.
 */
#include "btnToolButton_Old.h"

#include <QKeyEvent>
#include <QScopeGuard>

#include "ListKeys.h"
#include "ui/look/modControls.h"

btnToolButton_Old::btnToolButton_Old(QWidget* parent) : QToolButton(parent) {
    connect(this, &QToolButton::clicked, this, [this] { Event_Action(); });
}

void btnToolButton_Old::Open() {
    if (ebOpened)
        return;
    ebOpened = true;
    setFont(modControls::Control_DefaultFont());
    // The picture is captured once the button opens, so Icon() reports whatever picture was
    // assigned before the first show.
    eoIcon = icon();
    EnabledPV(isEnabled());
    if (modControls::Style_Current() == 2015)
        setAutoRaise(true);
    if (OnOpen)
        OnOpen();
}

void btnToolButton_Old::showEvent(QShowEvent* event) {
    Open();
    QToolButton::showEvent(event);
}

void btnToolButton_Old::EnabledPV(bool value) {
    setEnabled(value);
}

void btnToolButton_Old::IconPV(const QIcon& icon) {
    setIcon(icon);
    eoIcon = icon;
    EnabledPV(isEnabled());
}

void btnToolButton_Old::Event_Action() {
    if (ebAlreadyInAction)
        return;
    ebAlreadyInAction = true;
    // The guard clears the flag when Action returns or throws. A click raised from inside Action
    // is therefore dropped, but the next click after it runs.
    auto idle = qScopeGuard([this] { ebAlreadyInAction = false; });
    if (Action)
        Action();
}

bool btnToolButton_Old::Event_KeyDown(const QString& key) {
    return ListsInternal::KeyDown_WindowThenTab(this, OnKeyDown, key);
}

bool btnToolButton_Old::event(QEvent* event) {
    if (modExtends::ChainKey_Event(event, modExtends::ChainKeys::Tab,
                                   [this](QKeyEvent*) { Event_KeyDown(QStringLiteral("\t")); }))
        return true;
    return QToolButton::event(event);
}

void btnToolButton_Old::keyPressEvent(QKeyEvent* event) {
    ListsInternal::KeyPress_Route(
        event, [this](const QString& key) { return Event_KeyDown(key); },
        [this, event] { QToolButton::keyPressEvent(event); });
}

QWidget* btnToolButton_Old::GetNextFocusControl() {
    return OnGetNextFocusControl ? OnGetNextFocusControl() : nullptr;
}
