/*
 * Builds and shows every message box: MessageBox turns captions, a numeric kind and a cancel flag
 * into a MessageDialog, shows it through ShowAsTaskDialog_ModalWithin or ShowAsTaskDialog_Modal,
 * and maps the pressed button back to 0, 1 or 2. Single-button boxes show at once on the
 * application's thread, or else go into a mutex-guarded deque in the function-static QueueState. A
 * single-shot timer on the application's thread drains that deque, and the atomic ebShowing flag
 * lets only one drain run at a time. TaskDialog_TwoOptions builds its NBTaskDialogIndirect
 * directly. The Install functions point outside handler tables at these routines.
 */
#include "modMsgBoxes.h"

#include "NBTaskDialogIndirect.h"
#include "app/interfaces/AppAccess.h"
#include "system/desktop/DesktopServices.h"
#include "system/desktop/modSystem_Desktop.h"
#include "system/modSystem.h"
#include "ui/look/LookMessages.h"
#include "ui/controls/ControlMessages.h"
#include "dlgInput.h"
#include "modPVDialogs.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <deque>
#include <map>
#include <utility>

namespace modMsgBoxes {

namespace {

// Case-insensitive, so "Ok", "ok" and "OK" all count as the same caption in the tests below.
bool SameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Empty when no application object exists.
QString AppTitle() {
    if (infApp* app = AppAccess::App())
        return app->Title();
    return QString();
}

// The numeric kind picks the icon; for example 48 gives Caution, while 0 or 80 give None.
MessageIcon IconOfKind(qint64 kind) {
    switch (kind) {
    case 16:
        return MessageIcon::Stop;
    case 32:
        return MessageIcon::Question;
    case 48:
        return MessageIcon::Caution;
    case 64:
        return MessageIcon::Note;
    default:
        return MessageIcon::None;
    }
}

// Also true while no QCoreApplication exists, so ShowOrQueue shows such calls directly instead of
// queueing them for a timer that could not run.
bool OnApplicationThread() {
    QCoreApplication* application = QCoreApplication::instance();
    return !application || QThread::currentThread() == application->thread();
}

// The arrow pointer while a box is open; the previous cursor afterwards, also
// when the box throws.
class ArrowCursorScope {
public:
    // Only a GUI application has a cursor. ebSet records whether a cursor was pushed, so the
    // destructor pops only what this scope pushed and the override stack stays balanced.
    ArrowCursorScope() {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
            ebSet = true;
        }
    }
    ~ArrowCursorScope() {
        if (ebSet)
            QGuiApplication::restoreOverrideCursor();
    }
    ArrowCursorScope(const ArrowCursorScope&) = delete;
    ArrowCursorScope& operator=(const ArrowCursorScope&) = delete;

private:
    bool ebSet = false;
};

// ---- The queue ----------------------------------------------------------------------

struct QueueState {
    // Guards eoMsgBoxEvents only; the timer pointer and the flag are not under it.
    QMutex eoMsgBoxLock;
    std::deque<std::pair<QString, QueuedMessage>> eoMsgBoxEvents;
    QTimer* eoMsgBoxTimer = nullptr;  // application's thread only
    // True while MsgBoxTimer_Action drains the queue. It is atomic because ShowOrQueue reads it
    // from any thread.
    std::atomic<bool> ebShowing{false};
};

// A function-local static, so it is built once on first use, with thread-safe initialisation, and
// shared by every routine here.
QueueState& Queue() {
    static QueueState state;
    return state;
}

void TimerShot() {
    // A box that throws must not unwind through the event loop: the failure is
    // logged and the remaining entries get a new shot.
    try {
        MsgBoxTimer_Action();
    } catch (const std::exception& error) {
        if (infApp* app = AppAccess::App())
            app->Log(QStringLiteral("MsgBoxTimer_Action: ") + QString::fromUtf8(error.what()), false);
        // MsgBoxTimer_Action's guard has already cleared ebShowing, so this new shot can drain
        // again. The entry that threw was already taken out and is not shown again.
        if (MsgBoxTimer_Pending() > 0 && Queue().eoMsgBoxTimer)
            Queue().eoMsgBoxTimer->start(0);
    }
}

// Application's thread: creates the timer at first use and arms one shot.
void ArmTimer() {
    QueueState& queue = Queue();
    if (!queue.eoMsgBoxTimer) {
        // Parented to the application so it is deleted with it. ArmTimer runs through a queued
        // call, so the timer lives on the application's thread.
        queue.eoMsgBoxTimer = new QTimer(QCoreApplication::instance());
        queue.eoMsgBoxTimer->setObjectName(QStringLiteral("eoMsgBoxTimer"));
        queue.eoMsgBoxTimer->setSingleShot(true);
        QObject::connect(queue.eoMsgBoxTimer, &QTimer::timeout, queue.eoMsgBoxTimer, &TimerShot);
    }
    // start(0) on a running timer restarts it, so several pushes before the shot fire it once; the
    // loop in MsgBoxTimer_Action takes every waiting entry anyway.
    queue.eoMsgBoxTimer->start(0);
}

// The single-button boxes: at once on the application's thread, unless a
// queued box is open there (then the new box waits its turn behind it).
void ShowOrQueue(const char* eventName, const QString& title, const QString& text, const QString& explanation,
                 QWidget* window, void (*show)(const QString&, const QString&, const QString&, QWidget*)) {
    // Off the application's thread, or while a queued box is open, the call is queued. A box
    // opened directly on the application's thread does not set ebShowing, so a later direct call
    // still shows at once.
    if (OnApplicationThread() && !Queue().ebShowing.load()) {
        show(title, text, explanation, window);
        return;
    }
    // Latin-1 is enough for the ASCII event-name constants.
    MsgBoxTimer_PushEvent(QString::fromLatin1(eventName), QueuedMessage{title, text, explanation, window});
}

void ShowSingle(qint64 kind, const QString& title, const QString& text, const QString& explanation,
                QWidget* window) {
    // An "OK" caption without cancel gives one default "&OK" button; the answer is ignored.
    MessageBox(title, kind, text, explanation, QStringLiteral("OK"), QString(), false, window);
}

}  // namespace

// ---- The message box -------------------------------------------------------------

bool MessageBox_IsStandard(MessageDialog& dialog, MessageDialogButton*& pressed, QWidget* window) {
    Q_UNUSED(dialog);
    Q_UNUSED(pressed);
    Q_UNUSED(window);
    return false;
}

qint64 MessageBox(const QString& title, qint64 kind, const QString& text, const QString& explanation,
                  const QString& firstCaption, const QString& secondCaption, bool withCancel, QWidget* window) {
    MessageDialog dialog;
    dialog.Icon = IconOfKind(kind);

    // Example: first "" and second "Nein" become first "Nein" and second "", with moved set, so
    // pressing that button answers 2.
    QString first = firstCaption;
    QString second = secondCaption;
    bool moved = false;
    if (first.isEmpty() && !second.isEmpty()) {
        first = second;
        second.clear();
        moved = true;
    }
    // Computed after the move, so it is true only when both captions were empty.
    const bool noCaption = first.isEmpty() && second.isEmpty();

    MessageDialogButton& action = dialog.ActionButton;
    action.Visible = !first.isEmpty();
    action.Caption = modSystem::System_Text(first);
    // The test runs on the System_Text result, not on the raw caption.
    if (SameText(action.Caption, QStringLiteral("OK")))
        action.Caption = QStringLiteral("&OK");
    // A hidden action button is never the default.
    action.Default = action.Visible;

    MessageDialogButton& alternate = dialog.AlternateActionButton;
    alternate.Visible = !second.isEmpty();
    // The ":" test runs on the raw caption, before System_Text. For example ":Ignorieren" shows
    // "Ignorieren" and marks it default, so both buttons may carry the default mark.
    if (second.startsWith(QLatin1Char(':'))) {
        second.remove(0, 1);
        alternate.Default = true;
    }
    alternate.Caption = modSystem::System_Text(second);

    MessageDialogButton& cancel = dialog.CancelButton;
    cancel.Visible = withCancel;
    if (withCancel) {
        if (SameText(action.Caption, QStringLiteral("Ja")))
            action.Caption = QStringLiteral("&Ja");
        // The answer is "&Nein" only when the action reads "&Ja" and there is no alternate;
        // MsgBox_YesNo gives "&Ja"/"&Nein". "Ja" with "Später" gives "Abbre&chen".
        cancel.Caption = (SameText(action.Caption, QStringLiteral("&Ja")) && alternate.Caption.isEmpty())
                             ? QStringLiteral("&Nein")
                             : QStringLiteral("Abbre&chen");
        cancel.Cancel = true;
        // Compares the untranslated first and the second without its ":". For
        // "Wiederholen"/"Ignorieren", the cancel button is default alongside the action button.
        cancel.Default = SameText(first, QStringLiteral("Wiederholen")) && SameText(second, QStringLiteral("Ignorieren"));
    }

    if (noCaption) {
        // The action button takes the cancel caption. It is shown, so that the
        // box can always be closed by a button (and by Escape); the answer stays 0.
        action.Caption = cancel.Caption;
        cancel.Visible = false;
        cancel.Default = false;
        cancel.Cancel = false;
        action.Visible = true;
        action.Default = true;
        action.Cancel = true;
    }

    dialog.Message = text;
    dialog.Explanation = explanation;
    // The title goes through System_Text. If it is still empty and an application exists, the
    // application title is used.
    dialog.Title = modSystem::System_Text(title);
    if (dialog.Title.isEmpty() && AppAccess::App())
        dialog.Title = AppTitle();

    MessageDialogButton* pressed = nullptr;
    {
        // The block ends before the answer is mapped; the scope restores the cursor even if
        // showing throws.
        ArrowCursorScope cursor;
        // MessageBox_IsStandard always answers false, so the task-dialog path always runs.
        if (!MessageBox_IsStandard(dialog, pressed, window)) {
            // A null or hidden window gives an application-modal box.
            if (window && window->isVisible())
                pressed = ShowAsTaskDialog_ModalWithin(dialog, window);
            else
                pressed = ShowAsTaskDialog_Modal(dialog);
        }
    }

    // The lone button is the action button, but this case answers 0 whatever is pressed.
    if (noCaption)
        return 0;
    // Compared by address: the show routines answer a pointer to a button of this local dialog.
    // moved gives 2 so the caller sees the second caption's answer.
    if (pressed == &dialog.ActionButton)
        return moved ? 2 : 1;
    if (pressed == &dialog.AlternateActionButton)
        return 2;
    // Covers cancel and also nullptr, a box closed without any button.
    return 0;
}

// ---- Typed messages -----------------------------------------------------------------

void MsgBox_OK_Info_Show(const QString& title, const QString& text, const QString& explanation, QWidget* window) {
    // 64 selects the note icon.
    ShowSingle(64, title, text, explanation, window);
}

void MsgBox_OK_Warning_Show(const QString& title, const QString& text, const QString& explanation,
                            QWidget* window) {
    ShowSingle(48, title, text, explanation, window);
}

void MsgBox_OK_Error_Show(const QString& title, const QString& text, const QString& explanation, QWidget* window) {
    ShowSingle(16, title, text, explanation, window);
}

void MsgBox_OK_Info(const QString& title, const QString& text, const QString& explanation, QWidget* window) {
    // kEventInfo tells MsgBoxTimer_Action which _Show routine to call if the box is queued.
    ShowOrQueue(kEventInfo, title, text, explanation, window, &MsgBox_OK_Info_Show);
}

void MsgBox_OK_Warning(const QString& title, const QString& text, const QString& explanation, QWidget* window) {
    ShowOrQueue(kEventWarning, title, text, explanation, window, &MsgBox_OK_Warning_Show);
}

void MsgBox_OK_Error(const QString& title, const QString& text, const QString& explanation, QWidget* window) {
    ShowOrQueue(kEventError, title, text, explanation, window, &MsgBox_OK_Error_Show);
}

void MsgBox_Hint(const QString& title, const QString& text, const QString& explanation, QWidget* window) {
    MsgBox_OK_Info(title, text, explanation, window);
}

void MsgBox_Error(const QString& text, const QString& explanation, QWidget* window) {
    MsgBox_OK_Error(QStringLiteral("Fehler"), text, explanation, window);
}

void MsgBox_Exception(const QString& text, const std::exception* error, QWidget* window) {
    // The exception's Error_Name becomes the explanation line.
    MsgBox_Error(text, modSystem::Error_Name(error), window);
}

void MsgBox_Exception(const QString& text, const std::exception_ptr& error, QWidget* window) {
    MsgBox_Error(text, modSystem::Error_Name(error), window);
}

bool MsgBox_OKCancel_Info(const QString& title, const QString& text, const QString& explanation, QWidget* window) {
    // The cancel button, or closing the box, answers 0 and so gives false.
    return MessageBox(title, 64, text, explanation, QStringLiteral("OK"), QString(), true, window) == 1;
}

bool MsgBox_YesNo(const QString& title, const QString& text, const QString& explanation, QWidget* window) {
    // With "Ja" and cancel, MessageBox gives "&Ja"/"&Nein"; only "&Ja" answers 1.
    return MessageBox(title, 32, text, explanation, QStringLiteral("Ja"), QString(), true, window) == 1;
}

void MsgBox_Debug(const Variant& value) {
    infApp* app = AppAccess::App();
    // With no application or outside a development build, nothing is logged either.
    if (!app || !app->IsDevVersion())
        return;
    const QString textForm = value.StringValue();
    app->Log(QStringLiteral("Debuginformation:") + textForm, false);
    // Goes through the queueable info path, so the debug handler works from any thread.
    MsgBox_OK_Info(QStringLiteral("Debug"), QStringLiteral("Debuginformation"), textForm, nullptr);
}

void MsgBox_ShowInternalID(const QString& name, const Variant& id) {
    const QString idText = id.StringValue();
    const QString text = QStringLiteral("Die interne ID von '") + name + QStringLiteral("' lautet:  ") + idText;
    // Only "&Ja" copies; the clipboard gets the same idText that was shown.
    if (MsgBox_YesNo(QStringLiteral("Interne ID anzeigen"), text,
                     QStringLiteral("Mit 'Ja' wird die ID in die Zwischenablage kopiert."), nullptr))
        modSystem::Clipboard_WriteText(idText);
}

void InstallLookMessageHandler() {
    modLookMessages::SetDebugMessageHandler([](const QString& message) { MsgBox_Debug(Variant(message)); });
}

void InstallControlMessageHandlers() {
    // Each handler forwards its arguments unchanged to the routine of the same name.
    modControlMessages::Handlers handlers;
    handlers.MessageBox = [](const QString& title, qint64 kind, const QString& text, const QString& explanation,
                             const QString& first, const QString& second, bool withCancel, QWidget* window) {
        return MessageBox(title, kind, text, explanation, first, second, withCancel, window);
    };
    handlers.MsgBox_Hint = [](const QString& title, const QString& text, const QString& explanation,
                              QWidget* window) { MsgBox_Hint(title, text, explanation, window); };
    handlers.TaskDialog_TwoOptions = [](const QString& title, qint64 kind, const QString& text,
                                        const QString& explanation, const QString& first, const QString& second,
                                        bool withCancel, QWidget* window) {
        return TaskDialog_TwoOptions(title, kind, text, explanation, first, second, withCancel, window);
    };
    handlers.MsgBox_ShowInternalID = [](const QString& name, const Variant& id) { MsgBox_ShowInternalID(name, id); };
    handlers.Input_Execute = [](QString& value, const QString& title, const QString& prompt, QWidget* parent,
                                const QString& helpPageId) {
        return dlgInput::Execute(value, title, prompt, parent, helpPageId);
    };
    handlers.Dialog_Show = [](QWidget* window, qint64 parameter, QWidget* parent) {
        modPVDialogs::Dialog_Show(window, parameter, parent);
    };
    modControlMessages::Install(std::move(handlers));
    // An address, file or folder the system could not open: one warning box.
    DesktopServices::SetFailureReporter([](const QString& text, const QString& explanation) {
        // The empty title makes MessageBox fall back to the application title.
        MsgBox_OK_Warning(QString(), text, explanation, nullptr);
    });
}

// ---- The queue ---------------------------------------------------------------------------

void MsgBoxTimer_PushEvent(const QString& eventName, std::optional<QueuedMessage> message) {
    QueueState& queue = Queue();
    {
        QMutexLocker locker(&queue.eoMsgBoxLock);
        // Only the append is done under the lock. std::nullopt becomes a QueuedMessage with empty
        // texts and a null window.
        queue.eoMsgBoxEvents.emplace_back(eventName, message ? std::move(*message) : QueuedMessage{});
    }
    QCoreApplication* application = QCoreApplication::instance();
    // Without an application the entry stays queued, and no timer is armed here.
    if (!application)
        return;
    // The timer belongs to the application's thread; it is created and armed
    // there, whichever thread pushes.
    QMetaObject::invokeMethod(application, &ArmTimer, Qt::QueuedConnection);
    // Only other threads sleep; sleeping on the application's thread would stall its event loop.
    if (!OnApplicationThread())
        QThread::msleep(100);
}

void MsgBoxTimer_Action() {
    QueueState& queue = Queue();
    // One box at a time: a shot that arrives while a queued box is open leaves
    // the new entries to the loop below.
    if (queue.ebShowing.exchange(true))
        return;
    // Clears the flag on every exit, including an exception from a box, so TimerShot's new shot
    // can drain again.
    struct Reset {
        std::atomic<bool>& flag;
        ~Reset() { flag.store(false); }
    } reset{queue.ebShowing};

    for (;;) {
        std::pair<QString, QueuedMessage> entry;
        {
            // The lock covers only the pop; the box is shown without it, so other threads can push
            // while it is open.
            QMutexLocker locker(&queue.eoMsgBoxLock);
            if (queue.eoMsgBoxEvents.empty())
                return;
            entry = std::move(queue.eoMsgBoxEvents.front());
            queue.eoMsgBoxEvents.pop_front();
        }
        const QueuedMessage& message = entry.second;
        // Null if the window was deleted after the push; the box is then application-modal.
        QWidget* window = message.poShowWithinWindow.data();
        // An entry with any other name is dropped after the pop, and nothing is shown.
        if (entry.first == QLatin1String(kEventInfo))
            MsgBox_OK_Info_Show(message.psTitle, message.psText, message.psExplanation, window);
        else if (entry.first == QLatin1String(kEventError))
            MsgBox_OK_Error_Show(message.psTitle, message.psText, message.psExplanation, window);
        else if (entry.first == QLatin1String(kEventWarning))
            MsgBox_OK_Warning_Show(message.psTitle, message.psText, message.psExplanation, window);
    }
}

qsizetype MsgBoxTimer_Pending() {
    QueueState& queue = Queue();
    QMutexLocker locker(&queue.eoMsgBoxLock);
    return qsizetype(queue.eoMsgBoxEvents.size());
}

// ---- Option choices -------------------------------------------------------------------

QString TaskDialog_BtnCaption(const QString& option) {
    // Trimmed after System_Text; removing every "&" keeps mnemonic marks out of the task-dialog
    // captions.
    QString caption = modSystem::System_Text(option).trimmed();
    caption.remove(QLatin1Char('&'));
    return caption;
}

qint64 TaskDialog_TwoOptions(const QString& title, qint64 kind, const QString& text, const QString& explanation,
                             const QString& firstOption, const QString& secondOption, bool withCancel,
                             QWidget* window) {
    // Whitespace-only options count as empty.
    QString first = firstOption.trimmed();
    QString second = secondOption.trimmed();
    bool moved = false;
    // Unlike MessageBox, this moves even when both are empty; moved is set only if a real option
    // moved. For example "  " and "Später" give first "Später", which answers 2.
    if (first.isEmpty()) {
        first = second;
        second.clear();
        moved = !first.isEmpty();
    }
    // Unlike MessageBox, the title is not passed through System_Text.
    QString boxTitle = title;
    if (boxTitle.isEmpty() && AppAccess::App())
        boxTitle = AppTitle();

    NBTaskDialogIndirect box;
    box.WindowTitle = boxTitle;
    box.MainInstruction = text;
    box.Content = explanation;
    switch (kind) {
    case 64:
        box.MainIcon = modTaskDialog::TD_INFORMATION_ICON;
        break;
    case 48:
        box.MainIcon = modTaskDialog::TD_WARNING_ICON;
        break;
    case 16:
        box.MainIcon = modTaskDialog::TD_ERROR_ICON;
        break;
    case 32:
        box.MainIcon = modTaskDialog::TD_QUESTION_ICON;
        break;
    default:
        box.MainIcon = modTaskDialog::TD_NO_ICON;
        break;
    }
    box.ShowInWindow = window;
    // Empty options add no button, so with both empty only the common cancel button, if any, is
    // added.
    const auto addButton = [&box](const QString& option, modTaskDialog::TaskDialogButtonID id, bool isDefault) {
        if (option.isEmpty())
            return;
        auto button = std::make_shared<NBTaskDialogIndirectButton>();
        button->Caption = TaskDialog_BtnCaption(option);
        button->ID = id;
        button->Default = isDefault;
        box.Buttons.push_back(button);
    };
    // The first option is always the default and maps to IDYES, answered as 1, or 2 when moved.
    addButton(first, modTaskDialog::IDYES, true);
    addButton(second, modTaskDialog::IDNO, false);
    box.CommonButtonFlags = withCancel ? modTaskDialog::TDCBF_CANCEL_BUTTON : modTaskDialog::TDCBF_NONE;

    modTaskDialog::TaskDialogButtonID pressed = modTaskDialog::IDNONE;
    // radio and verified are filled by the call but do not affect the answer.
    modTaskDialog::TaskDialogButtonID radio = modTaskDialog::IDNONE;
    bool verified = false;
    {
        ArrowCursorScope cursor;
        // ShowModalWithin is called whatever the window; ShowInWindow carries the window, which
        // may be null.
        box.ShowModalWithin(pressed, radio, verified);
    }
    if (pressed == modTaskDialog::IDYES)
        return moved ? 2 : 1;
    if (pressed == modTaskDialog::IDNO)
        return 2;
    // Cancel, close or any other id answers 0.
    return 0;
}

bool TaskDialog_OneOption(const QString& title, qint64 kind, const QString& text, const QString& explanation,
                          const QString& option, QWidget* window) {
    // Always offers cancel, so declining is possible.
    return TaskDialog_TwoOptions(title, kind, text, explanation, option, QString(), true, window) == 1;
}

MessageDialogButton* ShowAsTaskDialog_Modal(MessageDialog& dialog) { return ShowAsTaskDialog_ModalWithin(dialog, nullptr); }

MessageDialogButton* ShowAsTaskDialog_ModalWithin(MessageDialog& dialog, QWidget* window) {
    NBTaskDialogIndirect box;
    // Without the task dialog, the MessageDialog shows itself and its pressed button is the
    // answer.
    if (!box.IsAvailable())
        return dialog.ShowModalWithin(window);

    // The Windows task dialog: the dialog's content carried over.
    box.WindowTitle = dialog.Title;
    box.MainInstruction = dialog.Message;
    box.Content = dialog.Explanation;
    box.ShowInWindow = window;
    switch (dialog.Icon) {
    case MessageIcon::Caution:
        box.MainIcon = modTaskDialog::TD_WARNING_ICON;
        break;
    case MessageIcon::Note:
        box.MainIcon = modTaskDialog::TD_INFORMATION_ICON;
        break;
    case MessageIcon::Question:
        box.MainIcon = modTaskDialog::TD_QUESTION_ICON;
        break;
    case MessageIcon::Stop:
        box.MainIcon = modTaskDialog::TD_ERROR_ICON;
        break;
    default:
        box.MainIcon = modTaskDialog::TD_NO_ICON;
        break;
    }
    // Buttons without the cancel mark take ids from the front (IDYES, then IDNO); cancel-marked
    // buttons take them from the back (IDCANCEL first). For example "&Ja" plus a cancel-marked
    // "&Nein" get IDYES and IDCANCEL.
    std::deque<modTaskDialog::TaskDialogButtonID> pool{modTaskDialog::IDYES, modTaskDialog::IDNO,
                                                       modTaskDialog::IDCANCEL};
    std::map<qint32, MessageButtonPlace> places;
    for (MessageButtonPlace place : {MessageButtonPlace::Action, MessageButtonPlace::Alternate, MessageButtonPlace::Cancel}) {
        const MessageDialogButton* source = dialog.Button(place);
        // Hidden buttons take no id. The three ids cover the three places, so the pool never runs
        // out here.
        if (!source->Visible || pool.empty())
            continue;
        modTaskDialog::TaskDialogButtonID id;
        if (source->Cancel) {
            id = pool.back();
            pool.pop_back();
        } else {
            id = pool.front();
            pool.pop_front();
        }
        auto button = std::make_shared<NBTaskDialogIndirectButton>();
        button->Caption = source->Caption;
        button->Default = source->Default;
        button->ID = id;
        box.Buttons.push_back(button);
        // Records which place each id belongs to, so the pressed id can be mapped back to the
        // dialog's own button.
        places[id] = place;
    }
    modTaskDialog::TaskDialogButtonID pressed = modTaskDialog::IDNONE;
    modTaskDialog::TaskDialogButtonID radio = modTaskDialog::IDNONE;
    bool verified = false;
    if (window && window->isVisible())
        box.ShowModalWithin(pressed, radio, verified);
    else
        box.ShowModal(pressed, radio, verified);
    const auto found = places.find(pressed);
    // An id not in the map, such as IDNONE after closing, gives nullptr, which MessageBox reads as
    // 0.
    return found == places.end() ? nullptr : dialog.Button(found->second);
}

}  // namespace modMsgBoxes
