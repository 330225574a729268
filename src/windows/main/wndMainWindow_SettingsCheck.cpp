// The settings check: carries the service settings into the window and
// shows the first finding on the hint line.
#include "app/App.h"
#include "app/CController.h"
#include "settings/CSettingsIni.h"
#include "settings/SettingsAddresses.h"
#include "system/FileHelpers.h"
#include "system/PathTokens.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/labLink.h"
#include "ui/lists/lstGroupBox.h"
#include "windows/main/MainWindowRules.h"
#include "wndMainWindow.h"

void wndMainWindow::Settings_Load() {
    App* app = App::Instance();
    const auto controller = app ? app->Controller() : nullptr;
    const CSettingsRef settings = controller ? controller->Settings_Sys() : nullptr;
    if (!controller || !settings) {
        const auto finding =
            MainWindowRules::Settings_Check(controller != nullptr, settings != nullptr, {}, {}, {}, false);
        esCheckRow.clear();
        Hint_Show(finding.Level, finding.Text);
        return;
    }

    const auto ini = std::dynamic_pointer_cast<CSettingsIni>(settings);
    esSettingsFileTip = ini ? ini->File().NativePath() : QString();

    // A folder that cannot be had (not even created) counts as none, so the
    // overview says so instead of counting nothing.
    QString refusal;
    const FolderItem input = settings->Folder_Path(SettingsAddress::kPathInput, &refusal);
    eoFolder_Input = modExtends::IsFolderOrVolume(input) ? input : FolderItem();

    const QString sv = settings->AsString(SettingsAddress::kSystemSv);
    eoSV->Text(sv);
    const CSettingsRef description = controller->Settings_SV();
    eoSV->setToolTip(description ? description->AsString(SettingsAddress::kCompanySupport) : QString());

    // What the last load of the file found wrong (it could not be read, or
    // shows itself half-written), read after the reads above have loaded it;
    // App::Init has warned of it, or of a file that cannot be written. Then
    // what the user is asked to set, then a settings folder others could have
    // put there (the hint's tooltip where another finding takes the line).
    const auto finding =
        MainWindowRules::Settings_Check(true, true, settings->LoadProblemText(), settings->LoadFolderText(), sv,
                                        settings->AsBoolean(SettingsAddress::kSystemEnabled));
    if (sv.isEmpty())
        eoSV->Text(QStringLiteral("unbekannt"));
    esCheckRow = finding.Row;
    Settings_Load_Page();
    Hint_Show(finding.Level, finding.Text, finding.Tip);
    if (!refusal.isEmpty())
        Hint_Show(1, refusal);
}

void wndMainWindow::Settings_Load_Page() {
    if (!Pages_Built())
        return;
    if (!esServiceProgramTip.isEmpty())
        eoExecute->setToolTip(esServiceProgramTip);
    if (!esSettingsFileTip.isEmpty())
        eoSettingsButton->setToolTip(esSettingsFileTip);
    if (!esCheckRow.isEmpty())
        eoSettings->Sel_Key(esCheckRow, 0);
}
