#pragma once

#include "core/values/Variant.h"

#include <QString>
#include <QtGlobal>
#include <functional>

class QWidget;

// The messages and dialogs that controls and lists raise (the folder
// chooser's question, the memo box's search, the lists' "Gehe zu..." and
// internal-ID boxes). The message library sits above the controls, so they
// reach it through these replaceable handlers: the message library installs
// the real boxes at start-up (modMsgBoxes::InstallControlMessageHandlers) and
// tests install recorders. Without a handler every call shows nothing and
// answers like a box closed without a button (0, false, value unchanged).
// Main thread only.
namespace modControlMessages {

struct Handlers {
    // modMsgBoxes::MessageBox: the pressed caption's number (1, 2) or 0.
    std::function<qint64(const QString& title, qint64 kind, const QString& text, const QString& explanation,
                         const QString& firstCaption, const QString& secondCaption, bool withCancel,
                         QWidget* window)>
        MessageBox;
    // modMsgBoxes::MsgBox_Hint.
    std::function<void(const QString& title, const QString& text, const QString& explanation, QWidget* window)>
        MsgBox_Hint;
    // modMsgBoxes::TaskDialog_TwoOptions: 1, 2 or 0.
    std::function<qint64(const QString& title, qint64 kind, const QString& text, const QString& explanation,
                         const QString& firstOption, const QString& secondOption, bool withCancel,
                         QWidget* window)>
        TaskDialog_TwoOptions;
    // modMsgBoxes::MsgBox_ShowInternalID.
    std::function<void(const QString& name, const Variant& id)> MsgBox_ShowInternalID;
    // dlgInput::Execute: true with the entered value in `value`.
    std::function<bool(QString& value, const QString& title, const QString& prompt, QWidget* parent,
                       const QString& helpPageId)>
        Input_Execute;
    // modPVDialogs::Dialog_Show.
    std::function<void(QWidget* window, qint64 parameter, QWidget* parent)> Dialog_Show;
};

// Replaces all handlers at once; answers the previous set.
Handlers Install(Handlers handlers);
// The handlers in force.
const Handlers& Current();

qint64 MessageBox(const QString& title, qint64 kind, const QString& text, const QString& explanation,
                  const QString& firstCaption, const QString& secondCaption, bool withCancel,
                  QWidget* window = nullptr);
void MsgBox_Hint(const QString& title, const QString& text, const QString& explanation = QString(),
                 QWidget* window = nullptr);
qint64 TaskDialog_TwoOptions(const QString& title, qint64 kind, const QString& text, const QString& explanation,
                             const QString& firstOption, const QString& secondOption, bool withCancel,
                             QWidget* window = nullptr);
void MsgBox_ShowInternalID(const QString& name, const Variant& id);
bool Input_Execute(QString& value, const QString& title, const QString& prompt, QWidget* parent = nullptr,
                   const QString& helpPageId = QString());
void Dialog_Show(QWidget* window, qint64 parameter = 0, QWidget* parent = nullptr);

// Installs a set of handlers for the lifetime of the guard (tests).
class ScopedHandlers {
public:
    explicit ScopedHandlers(Handlers handlers) : eoPrevious(Install(std::move(handlers))) {}
    ~ScopedHandlers() { Install(std::move(eoPrevious)); }
    ScopedHandlers(const ScopedHandlers&) = delete;
    ScopedHandlers& operator=(const ScopedHandlers&) = delete;

private:
    Handlers eoPrevious;
};

}  // namespace modControlMessages
