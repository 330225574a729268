/*
 * Forwards each message and dialog call to the matching handler in the installed set, and answers
 * 0, false or nothing when that handler is empty. The set is one function-local static, so it
 * exists from the first call on. Install swaps the whole set and hands back the old one. Current
 * gives read-only access to it.
 */
#include "ControlMessages.h"

namespace modControlMessages {

namespace {

// The static is built on first use, so an Install or a forwarding call made during start-up never
// meets a set that is not yet constructed.
Handlers& Installed() {
    static Handlers handlers;
    return handlers;
}

}  // namespace

Handlers Install(Handlers handlers) {
    // The old set is moved out before the new one is assigned, so the caller (ScopedHandlers) can
    // put it back unchanged later.
    Handlers previous = std::move(Installed());
    Installed() = std::move(handlers);
    return previous;
}

const Handlers& Current() { return Installed(); }

qint64 MessageBox(const QString& title, qint64 kind, const QString& text, const QString& explanation,
                  const QString& firstCaption, const QString& secondCaption, bool withCancel, QWidget* window) {
    const auto& handler = Installed().MessageBox;
    // An empty std::function counts as no handler, and calling it would throw
    // std::bad_function_call; 0 is answered instead, as for a box closed without a button.
    return handler ? handler(title, kind, text, explanation, firstCaption, secondCaption, withCancel, window) : 0;
}

void MsgBox_Hint(const QString& title, const QString& text, const QString& explanation, QWidget* window) {
    if (const auto& handler = Installed().MsgBox_Hint)
        handler(title, text, explanation, window);
}

qint64 TaskDialog_TwoOptions(const QString& title, qint64 kind, const QString& text, const QString& explanation,
                             const QString& firstOption, const QString& secondOption, bool withCancel,
                             QWidget* window) {
    const auto& handler = Installed().TaskDialog_TwoOptions;
    return handler ? handler(title, kind, text, explanation, firstOption, secondOption, withCancel, window) : 0;
}

void MsgBox_ShowInternalID(const QString& name, const Variant& id) {
    if (const auto& handler = Installed().MsgBox_ShowInternalID)
        handler(name, id);
}

bool Input_Execute(QString& value, const QString& title, const QString& prompt, QWidget* parent,
                   const QString& helpPageId) {
    const auto& handler = Installed().Input_Execute;
    // Without a handler, value is left untouched and false is answered, as for a cancelled input.
    return handler ? handler(value, title, prompt, parent, helpPageId) : false;
}

void Dialog_Show(QWidget* window, qint64 parameter, QWidget* parent) {
    if (const auto& handler = Installed().Dialog_Show)
        handler(window, parameter, parent);
}

}  // namespace modControlMessages
