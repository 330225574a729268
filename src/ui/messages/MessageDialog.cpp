/*
 * Shows the program's modal message box from a MessageDialog model, with a test seam placed before
 * the real window. ShowModalWithin first locks the shared seam state: a queued answer, or else a
 * replacement presenter, records the message and decides the answer. Otherwise PresentReal builds
 * MessageDialogWindow through CreateWindow, runs it modal and turns its exec() result into a
 * MessageButtonPlace. Button maps that place back to one of the model's three button members, so
 * the caller gets the pressed button by identity. The window maps Return to the last
 * default-marked button and Escape to the first usable cancel-marked one.
 */
#include "MessageDialog.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QThread>
#include <QVBoxLayout>
#include <deque>

namespace {

// ---- Test seam state ------------------------------------------------------------

struct SeamState {
    // Guards the three collections below; ShowModalWithin and each testing function hold it for
    // every access.
    QMutex lock;
    // Answers are taken front first, one for each box asked to show.
    std::deque<MessageButtonPlace> answers;
    MessageDialogTesting::Presenter presenter;
    std::vector<MessageDialogTesting::ShownMessage> shown;
};

// A function-local static: built on first use, with initialisation the language makes thread-safe.
SeamState& Seam() {
    static SeamState state;
    return state;
}

// Without an application object every thread counts as the main thread. The value only goes into
// the record.
bool OnMainThread() {
    return !QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread();
}

// ---- The presenter window ---------------------------------------------------------

class MessageDialogWindow final : public QDialog {
public:
    // The icon label stays in the layout even when hidden. The default-button choice runs after
    // all three AddButton calls, because it reads the eo pointers they set.
    MessageDialogWindow(const MessageDialog& model, QWidget* parent) : QDialog(parent) {
        setObjectName(QStringLiteral("MessageDialogWindow"));
        setWindowTitle(model.Title);
        setWindowFlag(Qt::WindowContextHelpButtonHint, false);
        setWindowFlag(Qt::WindowMinimizeButtonHint, false);
        setWindowFlag(Qt::WindowMaximizeButtonHint, false);

        auto* outer = new QHBoxLayout(this);
        outer->setContentsMargins(20, 20, 20, 16);
        outer->setSpacing(16);

        auto* icon = new QLabel(this);
        icon->setObjectName(QStringLiteral("icon"));
        const QIcon picture = IconOf(model.Icon);
        if (picture.isNull()) {
            icon->hide();
        } else {
            // The pixmap is made at the dialog's device pixel ratio so it stays sharp on
            // high-density screens.
            icon->setPixmap(picture.pixmap(QSize(48, 48), devicePixelRatio()));
            icon->setFixedSize(48, 48);
        }
        outer->addWidget(icon, 0, Qt::AlignTop);

        auto* column = new QVBoxLayout();
        column->setSpacing(8);
        outer->addLayout(column, 1);

        auto* message = new QLabel(model.Message, this);
        message->setObjectName(QStringLiteral("message"));
        // Plain-text format keeps markup characters in the message from being interpreted; the
        // explanation does the same.
        message->setTextFormat(Qt::PlainText);
        message->setWordWrap(true);
        QFont bold = message->font();
        bold.setBold(true);
        message->setFont(bold);
        message->setMinimumWidth(300);
        message->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(message);

        auto* explanation = new QLabel(model.Explanation, this);
        explanation->setObjectName(QStringLiteral("explanation"));
        explanation->setTextFormat(Qt::PlainText);
        explanation->setWordWrap(true);
        explanation->setTextInteractionFlags(Qt::TextSelectableByMouse);
        explanation->setVisible(!model.Explanation.isEmpty());
        column->addWidget(explanation);
        column->addSpacing(8);

        auto* row = new QHBoxLayout();
        row->setSpacing(10);
        row->addStretch(1);
        column->addLayout(row);

        // From the left: cancel, alternate action, action (the action button
        // stands rightmost).
        AddButton(row, model.CancelButton, MessageButtonPlace::Cancel, QStringLiteral("cancelButton"));
        AddButton(row, model.AlternateActionButton, MessageButtonPlace::Alternate, QStringLiteral("alternateButton"));
        AddButton(row, model.ActionButton, MessageButtonPlace::Action, QStringLiteral("actionButton"));

        // The Return button: the last marked one in the order action,
        // alternate, cancel. Only that one is default.
        QPushButton* returnButton = nullptr;
        // Each later marked button overwrites the earlier one: with action and cancel both marked,
        // cancel becomes the default.
        for (QPushButton* button : {eoAction, eoAlternate, eoCancel})
            if (button && button->property("pvDefaultMark").toBool())
                returnButton = button;
        // Every other button is set non-default, so Return reaches at most one; with no mark, none
        // is default.
        for (QPushButton* button : {eoAction, eoAlternate, eoCancel})
            if (button)
                button->setDefault(button == returnButton);
        if (returnButton)
            returnButton->setFocus(Qt::OtherFocusReason);
        // A fixed size constraint makes the dialog take its size hint and keeps it from being
        // resized.
        layout()->setSizeConstraint(QLayout::SetFixedSize);
    }

    // Looks in the order cancel, alternate, action and takes the first marked one that is visible
    // and enabled; with cancel hidden and alternate marked, alternate answers.
    QPushButton* EscapeButton() const {
        for (QPushButton* button : {eoCancel, eoAlternate, eoAction})
            if (button && button->property("pvCancelMark").toBool() && button->isVisibleTo(this) &&
                button->isEnabled())
                return button;
        return nullptr;
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Escape with any modifier goes on to QDialog unchanged.
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            // Qt would reject the dialog; here Escape answers only through the
            // button that carries the cancel mark.
            if (QPushButton* button = EscapeButton())
                button->click();
            event->accept();
            return;
        }
        QDialog::keyPressEvent(event);
    }

private:
    // Default falls out of the switch to the application's window icon, or the information icon
    // when none is set.
    static QIcon IconOf(MessageIcon kind) {
        QStyle* style = QApplication::style();
        switch (kind) {
        case MessageIcon::None:
            return QIcon();
        case MessageIcon::Stop:
            return style->standardIcon(QStyle::SP_MessageBoxCritical);
        case MessageIcon::Question:
            return style->standardIcon(QStyle::SP_MessageBoxQuestion);
        case MessageIcon::Caution:
            return style->standardIcon(QStyle::SP_MessageBoxWarning);
        case MessageIcon::Note:
            return style->standardIcon(QStyle::SP_MessageBoxInformation);
        case MessageIcon::Default:
            break;
        }
        const QIcon application = QApplication::windowIcon();
        return application.isNull() ? style->standardIcon(QStyle::SP_MessageBoxInformation) : application;
    }

    // autoDefault off keeps a focused button from becoming the Return button. All three buttons
    // are created, hidden ones too, so each eo pointer is set.
    void AddButton(QHBoxLayout* row, const MessageDialogButton& model, MessageButtonPlace place, const QString& name) {
        auto* button = new QPushButton(model.Caption, this);
        button->setObjectName(name);
        button->setAutoDefault(false);
        button->setMinimumWidth(90);
        button->setProperty("pvDefaultMark", model.Default);
        button->setProperty("pvCancelMark", model.Cancel);
        button->setVisible(model.Visible);
        row->addWidget(button);
        // done() ends exec() with 1 to 3; a window closed otherwise ends with QDialog's Rejected,
        // 0, which PresentReal reads as None.
        connect(button, &QPushButton::clicked, this, [this, place] { done(int(place)); });
        switch (place) {
        case MessageButtonPlace::Action:
            eoAction = button;
            break;
        case MessageButtonPlace::Alternate:
            eoAlternate = button;
            break;
        case MessageButtonPlace::Cancel:
            eoCancel = button;
            break;
        case MessageButtonPlace::None:
            break;
        }
    }

    QPushButton* eoAction = nullptr;
    QPushButton* eoAlternate = nullptr;
    QPushButton* eoCancel = nullptr;
};

MessageButtonPlace PresentReal(const MessageDialog& model, QWidget* within) {
    // No window without a living application: a message that comes too late
    // (while the program closes down) is answered as a box closed unseen.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || QCoreApplication::closingDown())
        return MessageButtonPlace::None;
    // The QPointer becomes null if the window is destroyed during exec(), for instance with its
    // parent; the later delete of null then does nothing.
    QPointer<QDialog> window = model.CreateWindow(within);
    window->setWindowModality(within ? Qt::WindowModal : Qt::ApplicationModal);
    // Keeps the window alive after exec() so it is deleted exactly once, on the next line.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    const int result = window->exec();
    delete window.data();
    // Any result outside 0 to 3 is read as a box closed without a button.
    if (result < 0 || result > 3)
        return MessageButtonPlace::None;
    return MessageButtonPlace(result);
}

}  // namespace

// Alternate and cancel keep the struct defaults: hidden and unmarked.
MessageDialog::MessageDialog() {
    ActionButton.Caption = QStringLiteral("&OK");
    ActionButton.Visible = true;
    CancelButton.Caption = QStringLiteral("Abbre&chen");
}

MessageDialogButton* MessageDialog::ShowModal() { return ShowModalWithin(nullptr); }

// A window that is not visible is treated as no window, giving an application-modal box.
MessageDialogButton* MessageDialog::ShowModalWithin(QWidget* window) {
    QWidget* within = (window && window->isVisible()) ? window : nullptr;
    MessageButtonPlace place = MessageButtonPlace::None;
    bool seamed = false;
    MessageDialogTesting::Presenter presenter;
    {
        SeamState& seam = Seam();
        QMutexLocker locker(&seam.lock);
        // Either a queued answer or a presenter switches the seam on; both record a copy of this
        // dialog.
        if (!seam.answers.empty() || seam.presenter) {
            seam.shown.push_back(MessageDialogTesting::ShownMessage{*this, within, OnMainThread()});
            if (!seam.answers.empty()) {
                place = seam.answers.front();
                seam.answers.pop_front();
                seamed = true;
            } else {
                // The presenter is copied so it runs after the lock is released: one that spins an
                // event loop and shows another box would otherwise block on this non-recursive
                // mutex.
                presenter = seam.presenter;
            }
        }
    }
    if (seamed) {
        // What a real box can answer: only a visible button can be pressed.
        MessageDialogButton* button = Button(place);
        // A queued None gives nullptr, and so does a queued Cancel while the cancel button is
        // hidden.
        return (button && button->Visible) ? button : nullptr;
    }
    if (presenter)
        place = presenter(*this, within);
    else
        place = PresentReal(*this, within);
    // Presenter and real window answers are passed on without the visibility check.
    return Button(place);
}

MessageDialogButton* MessageDialog::Button(MessageButtonPlace place) {
    switch (place) {
    case MessageButtonPlace::Action:
        return &ActionButton;
    case MessageButtonPlace::Alternate:
        return &AlternateActionButton;
    case MessageButtonPlace::Cancel:
        return &CancelButton;
    case MessageButtonPlace::None:
        break;
    }
    return nullptr;
}

// Compares addresses, so only pointers into this very dialog match; the button of a copy answers
// None.
MessageButtonPlace MessageDialog::PlaceOf(const MessageDialogButton* button) const {
    if (button == &ActionButton)
        return MessageButtonPlace::Action;
    if (button == &AlternateActionButton)
        return MessageButtonPlace::Alternate;
    if (button == &CancelButton)
        return MessageButtonPlace::Cancel;
    return MessageButtonPlace::None;
}

QDialog* MessageDialog::CreateWindow(QWidget* parent) const { return new MessageDialogWindow(*this, parent); }

namespace MessageDialogTesting {

void QueueAnswer(MessageButtonPlace place) {
    QMutexLocker locker(&Seam().lock);
    Seam().answers.push_back(place);
}

qsizetype QueuedAnswers() {
    QMutexLocker locker(&Seam().lock);
    return qsizetype(Seam().answers.size());
}

void SetPresenter(Presenter presenter) {
    QMutexLocker locker(&Seam().lock);
    Seam().presenter = std::move(presenter);
}

std::vector<ShownMessage> Shown() {
    QMutexLocker locker(&Seam().lock);
    // Returns a copy, so the caller reads it without holding the lock.
    return Seam().shown;
}

void Reset() {
    QMutexLocker locker(&Seam().lock);
    Seam().answers.clear();
    Seam().presenter = nullptr;
    Seam().shown.clear();
}

}  // namespace MessageDialogTesting
