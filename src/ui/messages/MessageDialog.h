#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <vector>

class QDialog;
class QWidget;

// The one message model of the program and its one presenter. A message
// dialog has an icon, a title, a message, an explanation and three buttons
// (action, alternate action, cancel), each with a caption and the marks
// visible, default (answers Return/Enter) and cancel (answers Escape).
// Every message box of the program (MessageBox, the option choices and the
// task-dialog box) fills one of these and shows it through ShowModal or
// ShowModalWithin; the pressed button is answered as the very button object
// of the dialog, so callers tell the buttons apart by identity.

enum class MessageIcon {
    Default,   // the message dialog's own icon (a fresh dialog has it): the application icon
    None,
    Stop,
    Question,
    Caution,
    Note,
};

struct MessageDialogButton {
    QString Caption;
    bool Visible = false;
    bool Default = false;
    bool Cancel = false;
};

// Which of the three buttons; None for a box closed without a button.
enum class MessageButtonPlace { None = 0, Action = 1, Alternate = 2, Cancel = 3 };

class MessageDialog {
public:
    // A fresh dialog: default icon, empty texts, the action button visible
    // under "&OK", the alternate action button hidden, the cancel button
    // hidden under "Abbre&chen"; no button carries a mark.
    MessageDialog();

    MessageIcon Icon = MessageIcon::Default;
    QString Title;
    QString Message;
    QString Explanation;
    MessageDialogButton ActionButton;
    MessageDialogButton AlternateActionButton;
    MessageDialogButton CancelButton;

    // Shows the dialog application-modal and blocks until it is closed.
    // Answers the pressed button (one of the three members) or nullptr.
    // Main thread only. Once the application object is gone or closing down
    // nothing is shown and the answer is nullptr.
    MessageDialogButton* ShowModal();
    // Shows it modal within the window when the window is given and visible,
    // else application-modal (the window then only places it).
    MessageDialogButton* ShowModalWithin(QWidget* window);

    MessageDialogButton* Button(MessageButtonPlace place);
    MessageButtonPlace PlaceOf(const MessageDialogButton* button) const;

    // Builds the presenter window without showing it (screenshots, tests).
    // Escape pushes the visible, enabled button that carries the cancel mark
    // and does nothing when there is none; Return/Enter push the button
    // marked default (of several marked ones the last visible one in the
    // order action, alternate, cancel: a mark given on top of the action
    // button's is the one asked for) and nothing when no button is marked.
    // Qt's automatic default button is off. Pressing a button closes
    // the window with the place as its result (QDialog::result()).
    // The caller owns the window.
    QDialog* CreateWindow(QWidget* parent) const;
};

namespace MessageDialogTesting {

// What the presenter was asked to show.
struct ShownMessage {
    MessageDialog Dialog;       // a copy, as it was when shown
    QWidget* Window = nullptr;  // the window it was shown within; nullptr: application-modal
    bool OnMainThread = true;
};

// Test seam. While answers are queued, each box takes the next one instead
// of being shown: it is recorded (Shown()) and answers that place. An answer
// for a hidden button counts as a box closed without a button.
void QueueAnswer(MessageButtonPlace place);
qsizetype QueuedAnswers();
// Replaces the presenter (tests that need to act while a "box" is open, for
// instance to spin an event loop). Used when no queued answer is waiting;
// an empty function restores the real window.
using Presenter = std::function<MessageButtonPlace(const MessageDialog& dialog, QWidget* window)>;
void SetPresenter(Presenter presenter);
// The boxes recorded since the last Reset, oldest first.
std::vector<ShownMessage> Shown();
// Clears the queue, the records and the presenter.
void Reset();

}  // namespace MessageDialogTesting
