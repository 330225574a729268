/*
 * Creates a new task file in the task folder given by the service settings and gives it the chosen
 * type. Save checks the folder, the typed name and whether that name is free, then creates the
 * empty file. It has the main window reload its list and select the new file. It then writes the
 * type and its default entries, either into the store the window now shows for that file or into a
 * store of its own. The test hook set through NewTaskTesting runs between the reload and the
 * selection.
 */
#include "dlgSettings_New_Task.h"

#include "TaskFile.h"
#include "settings/CSettingsIni.h"
#include "settings/SettingsAddresses.h"
#include "system/FileHelpers.h"
#include "system/PathTokens.h"
#include "system/modSystem.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/edtField.h"
#include "ui/controls/labLabel.h"
#include "ui/lists/lstPopup.h"
#include "ui/messages/modMsgBoxes.h"
#include "windows/main/MainWindowAccess.h"
#include "system/desktop/modSystem_Desktop.h"

#include <QDir>

namespace {

// A function-local static, so the hook exists before its first use; it stays empty unless a test
// sets it.
std::function<void()>& AfterReload() {
    static std::function<void()> hook;
    return hook;
}

// Any entry of the folder whose name equals the name without regard to
// letter case (the task list treats names so).
bool NameTaken(const FolderItem& folder, const QString& name) {
    // Hidden and system entries count too, and folders as well as files, so any entry of that
    // spelling blocks the name.
    const QStringList entries =
        QDir(folder.NativePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

}  // namespace

void NewTaskTesting::SetAfterReload(std::function<void()> hook) { AfterReload() = std::move(hook); }

dlgSettings_New_Task::dlgSettings_New_Task() : dlgSettingsFrame(QStringLiteral("Neue Aufgabe"), 400, 140) {
    eoLabLabel1 = Place(new labLabel(QStringLiteral("Dateiname:"), this), "labLabel1", 20, 20, 75, 22);
    eoEdtFilename = Place(new edtField(this), "edtFilename", 100, 20, 240, 22);
    // The suggested name; the label to its right shows the ".ini" that Save appends.
    eoEdtFilename->setText(QStringLiteral("Aufgabe"));
    eoLabLabel2 = Place(new labLabel(QStringLiteral(".ini"), this), "labLabel2", 340, 20, 40, 22);
    eoLabLabel2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    eoLabTask = Place(new labLabel(QStringLiteral("Aufgabe:"), this), "labTask", 20, 52, 75, 22);
    eoLstTasks = Place(new lstPopup(this), "lstTasks", 100, 52, 280, 22);
    TaskFile::Bold(eoLstTasks);
    eoLstTasks->HelpTagWithValue = true;
    eoBtnHelp = Place(new btnPushButton(QStringLiteral("&Hilfe"), this), "btnHelp", 20, 140 - 34, 80, 24);
    eoBtnHelp->Action = [this] { btnHelp_Action(); };
}

// Example: "a:b" fails on the colon, while "Neu 1" passes because blanks are allowed. Control
// characters are caught both by code (below 0x20, and 0x7F) and by Unicode category, which also
// covers the range 0x80 to 0x9F.
bool dlgSettings_New_Task::IsValidName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20 ||
            c.unicode() == 0x7F || c.category() == QChar::Other_Control)
            return false;
    return true;
}

void dlgSettings_New_Task::Load_Settings() {
    if (eoLstTasks->Data_Count() == 0)
        eoLstTasks->Data_AddNamedValues(TaskFile::TaskList().get(), true, true, false);
    // Each open preselects the export type, replacing the choice made in the previous session.
    eoLstTasks->Sel_Key(QStringLiteral("export"), 0);
}

bool dlgSettings_New_Task::Save_Settings() {
    const CSettingsRef service = Settings_Sys();
    // Without service settings there is no task folder to write into, so the dialog stays open.
    if (!service)
        return false;
    // A task folder the file gave by a guess between encodings is not made:
    // the dialog stays open and says why.
    QString refusal;
    const FolderItem folder = service->Folder_Path(SettingsAddress::kPathTask, &refusal);
    if (!refusal.isEmpty())
        modMsgBoxes::MsgBox_Error(refusal);
    // A missing path, or one that is not a folder, also keeps the dialog open, after the error
    // message above when there was one.
    if (folder.IsNull() || !folder.IsFolder())
        return false;

    const QString name = eoEdtFilename->text();
    if (!IsValidName(name)) {
        modMsgBoxes::MsgBox_Error(QStringLiteral("Ungültiger Dateiname"),
                                  QStringLiteral("Der Name darf nicht leer, \".\" oder \"..\" sein und keines der "
                                                 "Zeichen / \\ : oder Steuerzeichen enthalten."));
        return false;
    }
    const QString fileName = name + QStringLiteral(".ini");
    // The check uses the full name including ".ini", so "Task" is refused when "TASK.INI" exists.
    const FolderItem file = folder.Child(fileName);
    if (NameTaken(folder, fileName)) {
        modMsgBoxes::MsgBox_Error(QStringLiteral("Datei existiert bereits"),
                                  QStringLiteral("Bitte wählen Sie einen anderen Namen."));
        return false;
    }
    // The key read with -1 is taken as the chosen type; when it is empty, no file is created.
    const QString type = eoLstTasks->Data_Key(-1).StringValue();
    if (type.isEmpty()) {
        modMsgBoxes::MsgBox_Error(QStringLiteral("Keine Aufgabe ausgewählt."));
        return false;
    }

    QString reason;
    // The empty file is created and closed at once, so it is in the folder before the main window
    // reloads; a failed close counts as a failed creation, and the dialog stays open.
    auto stream = modExtends::CreateNewTextFile_TryFiveTimes(file, &reason);
    if (!stream || !stream->Close()) {
        modMsgBoxes::MsgBox_Error(QStringLiteral("Datei konnte nicht erstellt werden"),
                                  QStringLiteral("Die Datei '") + modExtends::Data_AbsolutePath(file) +
                                      QStringLiteral("' konnte nicht erstellt werden. Bitte überprüfen Sie die "
                                                     "Benutzerrechte.") +
                                      (reason.isEmpty() ? QString() : QStringLiteral("\n") + reason));
        return false;
    }
    // No handle to the new file remains while the window reloads it and the store writes it.
    stream.reset();

    infMainWindow* window = MainWindowAccess::wndMainWindow();
    CSettingsRef store;
    if (window) {
        window->Data_Load(true);
        if (AfterReload())
            AfterReload()();
        // Selects the new file's row by its file name, which is also the key checked below.
        window->lstTasks()->Sel_Key(fileName, 0);
        // Only the store of the new file may take the type: should the list
        // have chosen another row, that task's file must stay as it is.
        const CSettingsRef shown = window->Settings_Task();
        const auto* ini = dynamic_cast<const CSettingsIni*>(shown.get());
        if (window->lstTasks()->Data_Key(-1).StringValue() == fileName && ini &&
            ini->File().NativePath() == file.NativePath())
            store = shown;
    }
    if (!store) {
        // Used when there is no window, or when the window shows another task: a new ini store on
        // the new file, with WindowsANSI set, loaded before the type is written into it.
        auto own = std::make_shared<CSettingsIni>();
        own->WindowsANSI = true;
        own->SetFile(file);
        own->Load(FolderItem());
        store = own;
    }
    // The type and its defaults go into whichever store was picked above.
    store->SetAsString(SettingsAddress::kTaskName, type);
    TaskFile::SetDefaultEntries(*store, type);
    // The task exists and is listed whatever the save gives: a failure is
    // reported, and the dialog closes, since a second OK could only find the
    // name taken.
    (void)Settings_Save(*store);
    return true;
}

void dlgSettings_New_Task::btnHelp_Action() {
    modSystem::Call_Wiki(QStringLiteral("pedavo:zusatzprogramme:service-schnittstelle:aufgaben:aufgaben"));
}

dlgSettings_New_Task* dlgSettings_New_Task_Shared() { return dlgSettingsFrame::Shared<dlgSettings_New_Task>(); }
