/*
 * Asks the user for one line of text in a small modal window. Execute takes the window from
 * Instance, sets the value, title, prompt and optional help button, and shows it through
 * modPVDialogs::Dialog_Show. Afterwards it reads the answer from shared state: OK stores the
 * field's text and sets the flag, while Cancel only closes. The state lives outside the window
 * because Execute deletes the window on every exit. showEvent queues a caret fix for one-character
 * values and an optional test hook, both to run after the show has begun.
 */
#include "dlgInput.h"

#include "ControlAnchors.h"
#include "modPVDialogs.h"
#include "system/modSystem.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/edtField.h"
#include "ui/controls/labLabel.h"

namespace {

// This state outlives each window, so Execute can still read the answer after the window is closed
// and deleted.
struct InputShared {
    bool gbOK = false;
    QString gsValue;
    QPointer<dlgInput> instance;
    std::function<void(dlgInput*)> shownHook;
};

InputShared& Shared() {
    // A function-local static, created on the first call and shared by every window and every
    // Execute.
    static InputShared shared;
    return shared;
}

}  // namespace

dlgInput::dlgInput(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgInput"));
    // Movable modal dialog without close, minimise, maximise and full-screen buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Eingabe"));
    setProperty(modPVDialogs::kPlacementProperty, 1);
    // Minimum and maximum heights are both 115, so only the width can change, between 300 and 900.
    resize(300, 115);
    setMinimumSize(300, 115);
    setMaximumSize(900, 115);
    _CreateControls0();
}

dlgInput::~dlgInput() = default;

void dlgInput::_CreateControls0() {
    using namespace ControlAnchors;

    eoLabText = new labLabel(QStringLiteral("Eingabe:"), this);
    eoLabText->setObjectName(QStringLiteral("labText"));
    eoLabText->setGeometry(15, 10, 274, 22);
    eoLabText->setProperty("TabIndex", 0);
    Lock(eoLabText, Left | Top | Right);

    eoEdtValue = new edtField(this);
    eoEdtValue->setObjectName(QStringLiteral("edtValue"));
    eoEdtValue->setGeometry(15, 35, 270, 22);
    eoEdtValue->setProperty("TabIndex", 1);
    eoEdtValue->setEchoMode(QLineEdit::Normal);
    Lock(eoEdtValue, Left | Top | Right);

    eoBtnOk = new btnPushButton(QStringLiteral("&OK"), this);
    eoBtnOk->setObjectName(QStringLiteral("btnOk"));
    eoBtnOk->setGeometry(205, 77, 80, 24);
    eoBtnOk->setProperty("TabIndex", 2);
    Lock(eoBtnOk, Right | Bottom);

    eoBtnCancel = new btnPushButton(QStringLiteral("Abbrechen"), this);
    eoBtnCancel->setObjectName(QStringLiteral("btnCancel"));
    eoBtnCancel->setGeometry(113, 77, 80, 24);
    eoBtnCancel->setProperty("TabIndex", 3);
    Lock(eoBtnCancel, Right | Bottom);

    eoBtnHelp = new btnPushButton(QStringLiteral("&Hilfe"), this);
    eoBtnHelp->setObjectName(QStringLiteral("btnHelp"));
    eoBtnHelp->setGeometry(15, 77, 80, 24);
    eoBtnHelp->setProperty("TabIndex", 4);
    // Stays hidden unless Execute is given a help page id.
    eoBtnHelp->setVisible(false);
    Lock(eoBtnHelp, Left | Bottom);

    // The controls open with the window: their defaults apply now, before
    // any layout reads their sizes.
    eoLabText->Open();
    eoEdtValue->Open();
    eoBtnOk->Open();
    eoBtnCancel->Open();
    eoBtnHelp->Open();
    for (QWidget* control : {static_cast<QWidget*>(eoLabText), static_cast<QWidget*>(eoEdtValue),
                             static_cast<QWidget*>(eoBtnOk), static_cast<QWidget*>(eoBtnCancel),
                             static_cast<QWidget*>(eoBtnHelp)})
        Refresh(control);

    eoBtnOk->Action = [this] { btnOk_Action(); };
    eoBtnCancel->Action = [this] { btnCancel_Action(); };
    eoBtnHelp->Action = [this] { btnHelp_Action(); };
}

dlgInput* dlgInput::Instance() {
    InputShared& shared = Shared();
    // After Execute deletes the window, the guarded pointer is null, so the next call builds a
    // fresh window.
    if (!shared.instance)
        shared.instance = new dlgInput();
    return shared.instance.data();
}

bool dlgInput::Execute(QString& value, const QString& title, const QString& prompt, QWidget* parent,
                       const QString& helpPageId) {
    dlgInput* window = Instance();
    QPointer<dlgInput> guard(window);
    // The destructor runs on every way out of Execute, early return or exception included. The
    // guard is null when the window is already gone, and deleting null does nothing.
    struct Discard {
        QPointer<dlgInput>& window;
        ~Discard() { delete window.data(); }
    } discard{guard};

    edtField* field = window->edtValue();
    field->setText(value);
    // A one-character value gets the caret after it; any other value is fully selected. An empty
    // value selects nothing, since the selection runs from 0 to 0.
    if (value.size() == 1) {
        field->Text_Focus(QString());
    } else {
        field->setFocus(Qt::OtherFocusReason);
        field->setSelection(0, int(field->text().size()));
    }

    window->setWindowTitle(title.isEmpty() ? QStringLiteral("Eingabe") : title);

    // Example: "Name" becomes "Name:", and "Bitte wählen." is kept as it is. An empty prompt gives
    // "Eingabe:".
    QString shownPrompt = prompt.isEmpty() ? QStringLiteral("Eingabe") : prompt;
    if (!shownPrompt.endsWith(QLatin1Char(':')) && !shownPrompt.endsWith(QLatin1Char('.')))
        shownPrompt += QLatin1Char(':');
    window->labText()->setText(shownPrompt);

    // A help page widens the window to at least 400 so the help button fits to the left of Cancel.
    // The page id travels in the button's Tag.
    if (!helpPageId.isEmpty()) {
        window->setMinimumWidth(400);
        if (window->width() < 400)
            window->resize(400, window->height());
        window->btnHelp()->setVisible(true);
        window->btnHelp()->Tag = Variant(helpPageId);
        modPVDialogs::Dialog_AlignButtons(window);
    }

    modPVDialogs::Dialog_Show(window, modPVDialogs::ModalParameter(), parent);

    // Dialog_Show has returned by now; only OK sets the flag, so a value is written back only
    // after OK.
    InputShared& shared = Shared();
    if (!shared.gbOK)
        return false;
    value = shared.gsValue;
    return true;
}

void dlgInput::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (eoEdtValue->text().size() == 1) {
        // Showing a dialog hands its focus widget a Tab focus, which selects a
        // line edit's text; a one-character value keeps the caret after it.
        QPointer<edtField> field(eoEdtValue);
        // Queued so it runs after the focus handling of the show, which would otherwise select the
        // character again. The text is checked again because it may have changed in between.
        QMetaObject::invokeMethod(
            this,
            [field] {
                if (field && field->text().size() == 1)
                    field->Text_Focus(QString());
            },
            Qt::QueuedConnection);
    }
    if (Shared().shownHook) {
        // After the show has started, so that the hook finds a running modal loop.
        QPointer<dlgInput> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                // Checked again, because the window or the hook may be gone by the time the queued
                // call runs.
                if (self && Shared().shownHook)
                    Shared().shownHook(self.data());
            },
            Qt::QueuedConnection);
    }
}

void dlgInput::SetShownHookForTests(std::function<void(dlgInput*)> hook) { Shared().shownHook = std::move(hook); }

qint64 dlgInput::Load() {
    // Clears the OK flag and returns 0.
    Shared().gbOK = false;
    return 0;
}

void dlgInput::btnOk_Action() {
    InputShared& shared = Shared();
    // The text is stored before close, so it is in place when Execute reads it after Dialog_Show
    // returns.
    shared.gsValue = eoEdtValue->text();
    shared.gbOK = true;
    close();
}

void dlgInput::btnCancel_Action() { close(); }

// Opens the wiki page whose id Execute stored in the help button's Tag.
void dlgInput::btnHelp_Action() { modSystem::Call_Wiki(eoBtnHelp->Tag.StringValue()); }

bool dlgInput::gbOK() { return Shared().gbOK; }

QString dlgInput::gsValue() { return Shared().gsValue; }
