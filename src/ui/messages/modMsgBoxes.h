#pragma once

#include "core/values/Variant.h"
#include "MessageDialog.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <QtGlobal>
#include <exception>
#include <optional>

// Every message to the user. MessageBox is the one routine that fills the
// message dialog with German captions and answers the pressed button; the
// typed calls fix icon, captions and result; the option choices ask between
// one or two named options.
//
// Answers: 1 for the first caption/option, 2 for the second (also when it
// stands alone in the first place), 0 for the cancel button, for a box closed
// without a button and whenever no caption was given. The Boolean forms
// answer true only for 1.
//
// Threads: only the single-button boxes (MsgBox_OK_Info, MsgBox_OK_Warning,
// MsgBox_OK_Error and MsgBox_Hint, MsgBox_Error, MsgBox_Exception,
// MsgBox_Debug built on them) may be raised on any thread; off the
// application's thread they are queued and shown one after another, first in
// first out, by a timer on the application's thread, and the raising thread
// pauses 100 ms and goes on without waiting. Every other call is for the
// application's thread only and blocks until the box is closed.
//
// Titles and captions may carry two variants "A|B"; only "A" is shown. The
// text and the explanation are shown whole: they carry what the program
// hands on from outside (a sender's error, a file path, the system's reason),
// where a "|" is part of what must be read. An empty title shows the
// application title.
namespace modMsgBoxes {

// ---- The message box ------------------------------------------------------------

// kind: 16 stop, 32 question, 48 caution, 64 note, any other value no icon.
// An empty first caption with a second one moves the second into the first
// place (it then answers 2). "Ok"/"OK" read "&OK". A second caption that
// begins with ":" is shown without it and is marked default as well. With
// cancel, "Ja" reads "&Ja", the cancel button reads "&Nein" after a lone
// "&Ja" and "Abbre&chen" otherwise, and carries the Escape mark; it is the
// default button for "Wiederholen"/"Ignorieren". Two empty captions show a
// single closing button and answer 0. The box is modal within the window
// when that window is given and visible, else application-modal.
qint64 MessageBox(const QString& title, qint64 kind, const QString& text, const QString& explanation,
                  const QString& firstCaption, const QString& secondCaption, bool withCancel,
                  QWidget* window = nullptr);

// Another path of showing a filled box. Answers false and stores nothing:
// every box is shown through ShowAsTaskDialog_ModalWithin/ShowAsTaskDialog_Modal.
bool MessageBox_IsStandard(MessageDialog& dialog, MessageDialogButton*& pressed, QWidget* window);

// ---- Typed messages ---------------------------------------------------------------

// One "&OK" button (default): note, caution, stop icon. Any thread.
void MsgBox_OK_Info(const QString& title, const QString& text, const QString& explanation = QString(),
                    QWidget* window = nullptr);
void MsgBox_OK_Warning(const QString& title, const QString& text, const QString& explanation = QString(),
                       QWidget* window = nullptr);
void MsgBox_OK_Error(const QString& title, const QString& text, const QString& explanation = QString(),
                     QWidget* window = nullptr);
// The same boxes at once; application's thread only.
void MsgBox_OK_Info_Show(const QString& title, const QString& text, const QString& explanation,
                         QWidget* window);
void MsgBox_OK_Warning_Show(const QString& title, const QString& text, const QString& explanation,
                            QWidget* window);
void MsgBox_OK_Error_Show(const QString& title, const QString& text, const QString& explanation,
                          QWidget* window);

// MsgBox_OK_Info with the same arguments. Any thread.
void MsgBox_Hint(const QString& title, const QString& text, const QString& explanation = QString(),
                 QWidget* window = nullptr);
// MsgBox_OK_Error titled "Fehler". Any thread.
void MsgBox_Error(const QString& text, const QString& explanation = QString(), QWidget* window = nullptr);
// MsgBox_Error with the explanation modSystem::Error_Name of the exception
// ("" for none). Any thread.
void MsgBox_Exception(const QString& text, const std::exception* error, QWidget* window = nullptr);
void MsgBox_Exception(const QString& text, const std::exception_ptr& error, QWidget* window = nullptr);

// Note icon, "&OK" (default) and "Abbre&chen" (Escape): true only for OK.
bool MsgBox_OKCancel_Info(const QString& title, const QString& text, const QString& explanation = QString(),
                          QWidget* window = nullptr);
// Question icon, "&Ja" (default) and "&Nein" (Escape): true only for Ja.
bool MsgBox_YesNo(const QString& title, const QString& text, const QString& explanation = QString(),
                  QWidget* window = nullptr);

// Only in a development build (infApp::IsDevVersion): logs
// "Debuginformation:" + the value's text and shows it in an info box titled
// "Debug". Nothing otherwise. Any thread.
void MsgBox_Debug(const Variant& value);

// Asks "Die interne ID von '<name>' lautet:  <id>"; "&Ja" copies the ID's
// text to the clipboard.
void MsgBox_ShowInternalID(const QString& name, const Variant& id);

// Points the look's message handler (the refused sixteenth page of the page
// header) at MsgBox_Debug. Call once at start-up.
void InstallLookMessageHandler();

// Points the controls' message handlers (modControlMessages) at the boxes of
// this library, dlgInput::Execute and modPVDialogs::Dialog_Show, and the
// desktop's failure reporter (DesktopServices::SetFailureReporter) at a
// warning box. Call once at start-up.
void InstallControlMessageHandlers();

// ---- The queue of worker-thread messages -------------------------------------------

// One queued message. The window is held weakly: a window deleted before its
// turn counts as none, and the box is then shown application-modal.
struct QueuedMessage {
    QString psTitle;
    QString psText;
    QString psExplanation;
    QPointer<QWidget> poShowWithinWindow;
};

// Event names that select the box of a queued message.
inline constexpr const char* kEventInfo = "MsgBox_OK_Info";
inline constexpr const char* kEventError = "MsgBox_OK_Error";
inline constexpr const char* kEventWarning = "MsgBox_OK_Warning";

// Appends (event name, message) to the queue under its lock (a missing
// message counts as an empty one) and arms the timer on the application's
// thread through a queued call; on a thread other than the application's the
// caller then sleeps 100 ms. Any thread.
void MsgBoxTimer_PushEvent(const QString& eventName, std::optional<QueuedMessage> message);
// The timer's action, application's thread: takes the first entry out under
// the lock and shows its box without holding the lock, until the queue is
// empty. Names other than the three event names show nothing. One box at a
// time: a shot that arrives while a queued box is open (the modal box runs
// its own event loop) leaves the new entries to the running action, and a
// single-button box raised on the application's thread while a queued box is
// open is queued behind it instead of opening over it.
void MsgBoxTimer_Action();
// Entries waiting in the queue (tests).
qsizetype MsgBoxTimer_Pending();

// ---- Option choices -----------------------------------------------------------------

// One or two options (trimmed; an empty first option gives its place to the
// second, which then answers 2) on buttons captioned TaskDialog_BtnCaption,
// the first the default; with cancel an "Abbre&chen" button (Escape) answers
// 0. kind as for MessageBox, except that an unknown kind keeps the dialog's
// default icon. Texts show on one line each. Both options empty: a single
// closing button, answer 0.
qint64 TaskDialog_TwoOptions(const QString& title, qint64 kind, const QString& text, const QString& explanation,
                             const QString& firstOption, const QString& secondOption, bool withCancel,
                             QWidget* window = nullptr);
// TaskDialog_TwoOptions(title, kind, text, explanation, option, "", true, window) == 1.
bool TaskDialog_OneOption(const QString& title, qint64 kind, const QString& text, const QString& explanation,
                          const QString& option, QWidget* window = nullptr);
// System_Text of the option, trimmed, every "&" removed.
QString TaskDialog_BtnCaption(const QString& option);

// Show a filled message dialog (through the task dialog where that exists,
// which it never does here, so the dialog itself is shown): within the window
// when it is given and visible, else application-modal. Answer the pressed
// button of that dialog (by identity) or nullptr.
MessageDialogButton* ShowAsTaskDialog_ModalWithin(MessageDialog& dialog, QWidget* window);
MessageDialogButton* ShowAsTaskDialog_Modal(MessageDialog& dialog);

}  // namespace modMsgBoxes
