#include "dlgInput.h"
#include "core/values/TestSeams.h"

#include "modPVDialogs.h"
#include "system/desktop/modSystem_Desktop.h"
#include "system/modSystem.h"
#include "ui/controls/ControlPlacement.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/edtField.h"
#include "ui/controls/labLabel.h"

namespace {

struct InputShared {
    bool gbOK = false;
    QString gsValue;
    QPointer<dlgInput> instance;
    std::function<void(dlgInput*)> shownHook;
};

InputShared& Shared() {
    static InputShared shared;
    return shared;
}

}  // namespace

dlgInput::dlgInput(QWidget* parent) : QDialog(parent) {
    modPVDialogs::Dialog_Frame(this, QStringLiteral("dlgInput"), QStringLiteral("Eingabe"));
    resize(300, 115);
    setMinimumSize(300, 115);
    setMaximumSize(900, 115);
    _CreateControls0();
}

dlgInput::~dlgInput() = default;

void dlgInput::_CreateControls0() {
    using namespace ControlAnchors;
    using ControlPlacement::Place;

    eoLabText = Place(new labLabel(QStringLiteral("Eingabe:"), this), QStringLiteral("labText"), {15, 10, 274, 22}, 0,
                      Left | Top | Right);
    eoEdtValue = Place(new edtField(this), QStringLiteral("edtValue"), {15, 35, 270, 22}, 1, Left | Top | Right);
    eoEdtValue->setEchoMode(QLineEdit::Normal);
    eoBtnOk = Place(new btnPushButton(QStringLiteral("&OK"), this), QStringLiteral("btnOk"), {205, 77, 80, 24}, 2,
                    Right | Bottom);
    eoBtnCancel = Place(new btnPushButton(QStringLiteral("Abbrechen"), this), QStringLiteral("btnCancel"),
                        {113, 77, 80, 24}, 3, Right | Bottom);
    eoBtnHelp = Place(new btnPushButton(QStringLiteral("&Hilfe"), this), QStringLiteral("btnHelp"), {15, 77, 80, 24}, 4,
                      Left | Bottom);
    eoBtnHelp->setVisible(false);

    eoBtnOk->Action = [this] { btnOk_Action(); };
    eoBtnCancel->Action = [this] { btnCancel_Action(); };
    eoBtnHelp->Action = [this] { btnHelp_Action(); };
}

dlgInput* dlgInput::Instance() { return ControlPlacement::SingleInstance(Shared().instance); }

bool dlgInput::Execute(QString& value, const QString& title, const QString& prompt, QWidget* parent,
                       const QString& helpPageId) {
    dlgInput* window = Instance();
    QPointer<dlgInput> guard(window);
    struct Discard {
        QPointer<dlgInput>& window;
        ~Discard() { delete window.data(); }
    } discard{guard};

    edtField* field = window->edtValue();
    field->setText(value);
    if (value.size() == 1) {
        field->Text_Focus(QString());
    } else {
        field->setFocus(Qt::OtherFocusReason);
        field->setSelection(0, int(field->text().size()));
    }

    window->setWindowTitle(title.isEmpty() ? QStringLiteral("Eingabe") : title);

    QString shownPrompt = prompt.isEmpty() ? QStringLiteral("Eingabe") : prompt;
    if (!shownPrompt.endsWith(QLatin1Char(':')) && !shownPrompt.endsWith(QLatin1Char('.')))
        shownPrompt += QLatin1Char(':');
    window->labText()->setText(shownPrompt);

    if (!helpPageId.isEmpty()) {
        window->setMinimumWidth(400);
        if (window->width() < 400)
            window->resize(400, window->height());
        window->btnHelp()->setVisible(true);
        window->btnHelp()->Tag = Variant(helpPageId);
        modPVDialogs::Dialog_AlignButtons(window);
    }

    modPVDialogs::Dialog_Show(window, modPVDialogs::ModalParameter(), parent);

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
                if (self && Shared().shownHook)
                    Shared().shownHook(self.data());
            },
            Qt::QueuedConnection);
    }
}

void dlgInput::SetShownHookForTests(std::function<void(dlgInput*)> hook) {
    if (hook)
        TestSeams::Remember("dlgInput.ShownHook", [] { SetShownHookForTests({}); });
    Shared().shownHook = std::move(hook);
}

qint64 dlgInput::Load() {
    Shared().gbOK = false;
    return 0;
}

void dlgInput::btnOk_Action() {
    InputShared& shared = Shared();
    shared.gsValue = eoEdtValue->text();
    shared.gbOK = true;
    close();
}

void dlgInput::btnCancel_Action() { close(); }

void dlgInput::btnHelp_Action() { modSystem::Call_Wiki(eoBtnHelp->Tag.StringValue()); }

bool dlgInput::gbOK() { return Shared().gbOK; }

QString dlgInput::gsValue() { return Shared().gsValue; }
