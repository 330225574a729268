// The two buttons that run the console service once in a terminal window:
// a synchronisation with the chosen configuration file, or the chosen task.
#include "app/App.h"
#include "app/CController.h"
#include "settings/SettingsAddresses.h"
#include "system/FileHelpers.h"
#include "system/PathTokens.h"
#include "system/modTerminal.h"
#include "ui/lists/lstPopup.h"
#include "ui/messages/modMsgBoxes.h"
#include "windows/main/MainWindowRules.h"
#include "wndMainWindow.h"

namespace {

// Both buttons show this hint when Get_ServiceProgram answers a null item, and then start nothing.
void ProgramMissing(QWidget* window) {
    modMsgBoxes::MsgBox_Hint(QStringLiteral("Hinweis"),
                             QStringLiteral("Die notwendige Konsolenanwendung 'Pedavo_Service' ist nicht vorhanden."),
                             QString(), window);
}

// The explanation is the terminal layer's reason: no terminal found, or the
// terminal that ended at once and what it said.
void StartFailed(const QString& text, const QString& reason, QWidget* window) {
    modMsgBoxes::MsgBox_OK_Warning(QStringLiteral("Pedavo Service"), text, reason, window);
}

}  // namespace

// The path text is expanded by Path_Full. If it names a folder, the program is its child of the
// same name as the console service; otherwise the path itself is taken as the program. A missing
// item, or one that is a folder, comes back as a null item, so callers need test only IsNull.
FolderItem wndMainWindow::Get_ServiceProgram() const {
    FolderItem item = modFiles::FolderItem_From(modFiles::Path_Full(QStringLiteral("%res%:ServiceConsoleApp")));
    if (modExtends::IsFolderOrVolume(item))
        item = item.Child(QStringLiteral("Pedavo_Service"));
    if (item.IsNull() || !item.Exists() || item.IsFolder())
        return FolderItem();
    return item;
}

// The program is checked first, then the optional confirmation. Only after both does the run sit
// between two refreshes; a refused confirmation returns before any refresh.
void wndMainWindow::btnExecute_Action() {
    const FolderItem program = Get_ServiceProgram();
    if (program.IsNull()) {
        ProgramMissing(this);
        return;
    }
    App* app = App::Instance();
    const auto controller = app ? app->Controller() : nullptr;
    const CSettingsRef settings = controller ? controller->Settings_Sys() : nullptr;
    // The confirmation is asked only when the sv setting equals exactly this text. Without
    // settings there is no question.
    if (settings && settings->AsString(SettingsAddress::kSystemSv) == QLatin1String("Pedavo Zusatz")) {
        const bool run = modMsgBoxes::TaskDialog_OneOption(
            QStringLiteral("Pedavo Service"), 32,
            QStringLiteral("Sind Sie sicher, dass Sie nun einen Import ausführen wollen, obschon Sie 'Pedavo Zusatz' "
                           "einsetzen?"),
            QStringLiteral("Für das Ausführen von eigenständigen Aufgaben (wie Exports) müssen Sie in das "
                           "entsprechende Register wechseln."),
            QStringLiteral("Import ausführen"), this);
        if (!run)
            return;
    }
    // Data_Load(false) refreshes the input count, or marks it due before the first paint. It fills
    // the task list only while that is empty, so a chosen task row stays chosen.
    Data_Load(false);
    // The caption of the chosen configuration row is passed. It is trimmed only for the message.
    const QString config = eoConfigs->Data_Caption(-1);
    // false with an empty task asks for a synchronisation run. An empty reason means the terminal
    // layer reported no failure.
    const QString reason = modTerminal::Run(program, MainWindowRules::Service_Arguments(config, false, QString()));
    if (!reason.isEmpty())
        StartFailed(QStringLiteral("Der Service mit der Konfigurationsdatei ") + config.trimmed() +
                        QStringLiteral(" konnte nicht gestartet werden."),
                    reason, this);
    // The count is shown again once Run has returned, so it can reflect files the run has already
    // taken.
    Data_Load(false);
}

void wndMainWindow::btnExecuteTask_Action() {
    const QString task = eoTasks->Data_Key(-1).StringValue();
    // A name of only blanks counts as no task. It is tested before the program, so this hint comes
    // before the missing-program one.
    if (task.trimmed().isEmpty()) {
        modMsgBoxes::MsgBox_Hint(
            QStringLiteral("Pedavo Service"),
            QStringLiteral("Bitte zuerst gewünschte Aufgabe auswählen oder neue Aufgabe erstellen."),
            QStringLiteral("Damit eine eigenständige Aufgabe ausgeführt werden kann, müssen Sie zuerst eine Aufgabe "
                           "definieren."),
            this);
        return;
    }
    const FolderItem program = Get_ServiceProgram();
    if (program.IsNull()) {
        ProgramMissing(this);
        return;
    }
    Data_Load(false);
    // true with the task's key asks for a task run. The configuration caption is still passed
    // along.
    const QStringList arguments = MainWindowRules::Service_Arguments(eoConfigs->Data_Caption(-1), true, task);
    const QString reason = modTerminal::Run(program, arguments);
    // The message names the task by its caption, while the arguments carry its key.
    if (!reason.isEmpty())
        StartFailed(QStringLiteral("Der Service mit der Aufgabe ") + eoTasks->Data_Caption(-1) +
                        QStringLiteral(" konnte nicht gestartet werden."),
                    reason, this);
    Data_Load(false);
}
