/*
 * Asks for one entry of an export or query task: a key and an optional target folder. The opener
 * fills the static Key and Path, and Load_Settings picks captions by task type and copies both
 * into the fields. OK runs Save_Settings, which checks the key, writes Key and Path back, and then
 * sets App's ModalResult to 1. Cancel goes through reject, which sets it to 0. The three tool
 * buttons paste a key, pick a folder and open the folder shown.
 */
#include "dlgSettings_Export_Item.h"

#include "TaskFile.h"
#include "app/App.h"
#include "settings/SettingsAddresses.h"
#include "system/FileHelpers.h"
#include "system/PathTokens.h"
#include "system/desktop/modDialogs.h"
#include "system/modSystem.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/edtField.h"
#include "ui/controls/labLabel.h"
#include "ui/look/btnButton.h"
#include "ui/messages/modMsgBoxes.h"
#include "system/desktop/modSystem_Desktop.h"
#include "system/desktop/DesktopServices.h"

QString dlgSettings_Export_Item::Key;
QString dlgSettings_Export_Item::Path;

namespace {

// A query task is one whose task name equals "query" in any letter case; without a task store it
// counts as an export task.
bool IsQueryTask() {
    const CSettingsRef task = dlgSettingsFrame::Settings_Task();
    return task && task->AsString(SettingsAddress::kTaskName).compare(QLatin1String("query"), Qt::CaseInsensitive) == 0;
}

// Tool buttons take no focus, so a click leaves the keyboard focus in the field being edited.
btnToolButton* Tool(QWidget* parent, const char* name, const QString& icon, const QString& tip, int left, int top) {
    auto* button = dlgSettingsFrame::Place(new btnToolButton(parent), name, left, top, 24, 24);
    button->setToolTip(tip);
    button->setFocusPolicy(Qt::NoFocus);
    button->IconName(icon);
    return button;
}

}  // namespace

dlgSettings_Export_Item::dlgSettings_Export_Item() : dlgSettingsFrame(QStringLiteral("Export"), 400, 350) {
    eoLabKey = Place(new labLabel(QStringLiteral("Schlüssel:"), this), "labKey", 20, 20, 372, 20);
    TaskFile::Bold(eoLabKey);
    eoEdtKey = Place(new edtField(this), "edtKey", 20, 45, 305, 22);
    eoBtnPaste = Tool(this, "btnPaste", QStringLiteral("cmdIconName_Paste"),
                      QStringLiteral("Schlüssel aus Zwischenablage einfügen."), 330, 45);
    eoBtnPaste->Action = [this] { eoEdtKey->paste(); };
    eoLabExportDescription = Place(new labDescription(QString(), this), "labExportDescription", 20, 80, 360, 85);
    eoLabExportDescription->setWordWrap(true);
    eoLabKey1 = Place(new labLabel(QStringLiteral("Spezifischer Zielordner:"), this), "labKey1", 20, 165, 372, 20);
    TaskFile::Bold(eoLabKey1);
    eoEdtFolder = Place(new edtField(this), "edtFolder", 20, 190, 305, 22);
    eoBtnFolder = Tool(this, "btnFolder", QStringLiteral("cmdIconName_Find"),
                       QStringLiteral("Gewünschter Ordner suchen..."), 330, 190);
    eoBtnFolder->Action = [this] { btnFolder_Action(); };
    eoBtnFolderShow =
        Tool(this, "btnFolderShow", QStringLiteral("cmdIconName_FolderOpen"), QStringLiteral("Ordner öffnen."), 356, 190);
    eoBtnFolderShow->Action = [this] { btnFolderShow_Action(); };
    eoLabFolderDescription = Place(new labDescription(QString(), this), "labFolderDescription", 20, 225, 360, 75);
    eoLabFolderDescription->setWordWrap(true);
    auto* help = Place(new btnPushButton(QStringLiteral("&Hilfe"), this), "btnHelp", 20, 312, 80, 24);
    help->Action = [] {
        modSystem::Call_Wiki(QStringLiteral("pedavo:zusatzprogramme:service-schnittstelle:aufgaben:aufgaben"));
    };
    // Shown with a plain modal show, so the buttons keep these places: on the
    // row of "Hilfe", not the frame's bottom row.
    btnCancel()->move(188, 312);
    btnOK()->move(300, 312);
    // The result is 1 only for an accepted entry; Cancel answers 0.
    btnOK()->Action = [this] {
        // A refused entry keeps the dialog open and leaves ModalResult as it was.
        if (!Save_Settings())
            return;
        // Without an App, only the dialog result reports acceptance.
        if (App* app = App::Instance())
            app->ModalResult = 1;
        done(QDialog::Accepted);
    };
    // Routed through reject so the Cancel button also sets ModalResult to 0.
    btnCancel()->Action = [this] { reject(); };
}

// The service store's export folder text, or empty when that store is missing.
QString dlgSettings_Export_Item::ExportFolder() const {
    const CSettingsRef service = Settings_Sys();
    return service ? service->AsString(SettingsAddress::kPathExport) : QString();
}

void dlgSettings_Export_Item::Load_Settings() {
    // The captions name what the task's entries are: exports or queries.
    struct Texts {
        const char16_t* title;
        const char16_t* key;
        const char16_t* keyDescription;
        const char16_t* folderDescription;
    };
    static constexpr Texts kExport{
        u"Export", u"Schlüssel vom Exportformat:",
        u"Den Schlüsselwert können Sie über den Dialog 'Exportieren' in der Anwendung 'Pedavo Zusatz' ermitteln, "
        u"indem Sie die rechte Maustaste in der Auswahlliste anklicken.",
        u"Der Inhalt vom Export wird in obigem Ordner abgespeichert, wobei der Dateiname schlussendlich vom Export "
        u"gegeben ist."};
    static constexpr Texts kQuery{
        u"Abfrage", u"Schlüssel der Abfrage:",
        u"Den Schlüsselwert können Sie über das Modul 'Abfrage' in der Anwendung 'Pedavo Zusatz' ermitteln, indem "
        u"Sie die rechte Maustaste in der Auswahlliste anklicken.",
        u"Der Inhalt der Abfrage wird in obigem Ordner abgespeichert, wobei der Dateiname schlussendlich von der "
        u"Abfrage gegeben ist."};
    // Every task type except query gets the export texts.
    const Texts& texts = IsQueryTask() ? kQuery : kExport;
    setWindowTitle(QString::fromUtf16(texts.title));
    eoLabKey->setText(QString::fromUtf16(texts.key));
    eoLabExportDescription->setText(QString::fromUtf16(texts.keyDescription));
    eoLabFolderDescription->setText(QString::fromUtf16(texts.folderDescription));
    eoEdtKey->setText(Key);
    eoEdtFolder->setText(Path);
    // An entry without its own folder shows the export folder; Save_Settings turns that text back
    // into an empty Path, so an untouched field adds no folder to the entry.
    if (eoEdtFolder->text().isEmpty())
        eoEdtFolder->setText(ExportFolder());
    eoEdtKey->setFocus();
}

bool dlgSettings_Export_Item::Save_Settings() {
    const QString key = eoEdtKey->text();
    // Only the check trims: a key of blanks is refused, but an accepted key keeps its outer
    // blanks.
    if (key.trimmed().isEmpty()) {
        modMsgBoxes::MsgBox_Hint(windowTitle(), QStringLiteral("Bitte gewünschten Schlüsselwert erfassen."));
        return false;
    }
    // The task-file key rule decides the rest; a refusal also keeps the dialog open.
    if (!TaskFile::Key_Check(key, this))
        return false;
    Key = key;
    Path = eoEdtFolder->text();
    // A folder equal to the export folder in any letter case is stored as no folder at all, so one
    // that differs from it only in letter case also comes back empty.
    if (Path.compare(ExportFolder(), Qt::CaseInsensitive) == 0)
        Path.clear();
    return true;
}

void dlgSettings_Export_Item::reject() {
    if (App* app = App::Instance())
        app->ModalResult = 0;
    done(QDialog::Rejected);
}

void dlgSettings_Export_Item::btnFolder_Action() {
    // The browser starts at the field's folder expanded to a full path, or at Documents when the
    // field is empty or does not name a folder.
    FolderItem start = modFiles::FolderItem_From(modFiles::Path_Full(eoEdtFolder->text()));
    if (eoEdtFolder->text().isEmpty() || start.IsNull() || !start.IsFolder())
        start = modFiles::FolderItem_Documents();
    const FolderItem chosen =
        modDialogs::Dlg_Folder(modExtends::Data_AbsolutePath(start), QStringLiteral("Suchen"), nullptr);
    // A null choice leaves the field as it was.
    if (!chosen.IsNull())
        eoEdtFolder->setText(modFiles::Path_Short(modExtends::Data_AbsolutePath(chosen)));
}

void dlgSettings_Export_Item::btnFolderShow_Action() {
    // The field shows the entry's folder from the task file or the export
    // folder from the service file: one they gave by a guess between
    // encodings is opened only where it exists, never made.
    const QString text = eoEdtFolder->text();
    QString refusal;
    const FolderItem folder =
        TaskFile::Folder_FromValue(Settings_Task().get(), Settings_Sys().get(), text, text, &refusal);
    // A refusal from Folder_FromValue is shown as a hint, and nothing is opened.
    if (!refusal.isEmpty())
        modMsgBoxes::MsgBox_Hint(windowTitle(), refusal);
    else if (!folder.IsNull())
        modFiles::ShowExplorer(folder);
}
