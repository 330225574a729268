/*
 * Edits the command and arguments of one task-file section, chosen by the static esScriptName
 * before the dialog is fetched. Load_Settings copies both keys into the fields, and Save_Settings
 * writes both back and saves the task file. Both skip their work when there is no task store or no
 * section name.
 */
#include "dlgSettings_ExecuteScript.h"

#include "ui/controls/ControlAnchors.h"
#include "ui/controls/edtField.h"
#include "ui/controls/labLabel.h"

namespace {

// Key names inside the chosen section.
const QString kCommand = QStringLiteral("command");
const QString kArguments = QStringLiteral("arguments");

// The labels and fields keep their distances to the top, left and right.
constexpr int kWidening = ControlAnchors::Left | ControlAnchors::Top | ControlAnchors::Right;

}  // namespace

dlgSettings_ExecuteScript::dlgSettings_ExecuteScript()
    : dlgSettingsFrame(QStringLiteral("Programm oder Script ausführen"), 480, 250) {
    eoLabDescription = Place(new labLabel(QStringLiteral("Folgendes Programm oder Script wird entsprechend "
                                                         "ausgeführt, sofern kein Fehler vorliegt."),
                                          this),
                             "labExecuteDescription", 20, 20, 440, 45, kWidening);
    eoLabDescription->setWordWrap(true);
    eoLabDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    eoLabCommand = Place(new labLabel(QStringLiteral("Programm oder Script:"), this), "labCommand", 20, 70, 440, 20,
                         kWidening);
    eoEdtCommand = Place(new edtField(this), "edtCommand", 20, 95, 440, 22, kWidening);
    eoLabArguments =
        Place(new labLabel(QStringLiteral("Argumente:"), this), "labArguments", 20, 130, 440, 20, kWidening);
    eoEdtArguments = Place(new edtField(this), "edtArguments", 20, 155, 440, 22, kWidening);
    // Cancel resets the modal result through the frame.
    ebCancelResetsModalResult = true;
    // Together with the kWidening anchors, this lets the window grow to 4800 points wide while the
    // labels and fields stretch with it.
    AllowWidening(4800);
}

// Without a section name (no opener set one) the store is left alone: a
// nameless section would be a line the service cannot read.
void dlgSettings_ExecuteScript::Load_Settings() {
    const CSettingsRef task = Settings_Task();
    if (!task || esScriptName.isEmpty())
        return;
    // A missing key reads as an empty string, so the field is cleared rather than keeping an
    // earlier text.
    eoEdtCommand->setText(task->AsString_ByNames(esScriptName, kCommand, QString()));
    eoEdtArguments->setText(task->AsString_ByNames(esScriptName, kArguments, QString()));
}

bool dlgSettings_ExecuteScript::Save_Settings() {
    const CSettingsRef task = Settings_Task();
    // Reporting success without writing lets OK close the dialog.
    if (!task || esScriptName.isEmpty())
        return true;
    task->SetAsString_ByNames(esScriptName, kCommand, eoEdtCommand->text());
    task->SetAsString_ByNames(esScriptName, kArguments, eoEdtArguments->text());
    return Settings_Save(*task);
}

dlgSettings_ExecuteScript* dlgSettings_ExecuteScript_Shared() {
    return dlgSettingsFrame::Shared<dlgSettings_ExecuteScript>();
}
