// The page "Ordner": the working folders, their first hundred entries, and
// showing a folder or opening an entry with the system.
#include <QFileInfo>

#include "app/App.h"
#include "app/CController.h"
#include "settings/SettingsAddresses.h"
#include "system/desktop/DesktopServices.h"
#include "system/FileHelpers.h"
#include "system/FolderScan.h"
#include "system/PathTokens.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/labLabel.h"
#include "ui/lists/lstListBox.h"
#include "ui/lists/lstPopup.h"
#include "windows/main/MainWindowRules.h"
#include "wndMainWindow.h"

namespace {

// Entries from exchange partners are opened, never run: a file with an
// execute bit or a desktop launcher is only shown in the file browser.
bool RunsWhenOpened(const FolderItem& entry) {
    if (entry.IsFolder())
        return false;
    if (entry.Name().endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive))
        return true;
    const QFileInfo info(entry.NativePath());
    return info.permissions() &
           (QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther);
}

}  // namespace

void wndMainWindow::Files_Init() {
    if (!Pages_Built())
        return;
    eoFolder->Data_Clear(false);
    const struct {
        const char16_t* Caption;
        const QString& Key;
    } rows[] = {
        {u"Archiv", SettingsAddress::kPathArchiv},           {u"Aufgaben", SettingsAddress::kPathTask},
        {u"Datensicherungen", SettingsAddress::kPathBackup}, {u"Eingang", SettingsAddress::kPathInput},
        {u"Export", SettingsAddress::kPathExport},           {u"Fehlerhaft", SettingsAddress::kPathFailure},
        {u"Protokolle", SettingsAddress::kPathLog},          {u"Verarbeitung", SettingsAddress::kPathProcess},
    };
    for (const auto& row : rows) eoFolder->Data_Add(QString::fromUtf16(row.Caption), row.Key, -1, false);
    eoFolder->Sel_Key(SettingsAddress::kPathInput, 0);
}

void wndMainWindow::lstFolder_OnKeyChanged() {
    if (Page_Current() == QLatin1String("files"))
        Files_Load(eoFolder->Data_Key(-1).StringValue());
    eoFiles->setFocus();
}

void wndMainWindow::Files_Load(const QString& address) {
    Pages_Ensure();
    App* app = App::Instance();
    const auto controller = app ? app->Controller() : nullptr;
    const CSettingsRef settings = controller ? controller->Settings_Sys() : nullptr;
    QString refusal;
    const FolderItem folder = settings && !address.isEmpty() ? settings->Folder_Path(address, &refusal)
                                                             : modFiles::FolderItem_Path(QString());
    if (!modExtends::IsFolderOrVolume(folder)) {
        eoScanner->Forget(kLaneFolderPage);
        eoFiles->Data_Clear(false);
        if (!refusal.isEmpty()) {
            eoFolder_Listed = FolderItem();
            eoFilesLabel->setText(QStringLiteral("Ordner nicht angelegt:"));
            eoFilesLabel->setToolTip(refusal);
            Hint_Show(1, refusal);
        }
        return;
    }
    // Rows of another folder go at once; a refresh of the same folder keeps
    // its rows until the new ones arrive, so the list does not flash empty.
    if (folder.NativePath() != eoFolder_Listed.NativePath())
        eoFiles->Data_Clear(false);
    eoFolder_Listed = folder;
    eoFilesLabel->setToolTip(folder.NativePath());

    // One pass over the folder on the worker gives the first names in name
    // order and the count; an unchanged folder is not read again, and the
    // input folder shares the pass of the overview's count.
    eoScanner->Request(kLaneFolderPage, folder, kMaxFolderNames,
                       [this](const modFiles::FolderScan& scan) { Files_Show(scan); });
}

void wndMainWindow::Files_Show(const modFiles::FolderScan& scan) {
    eoFiles->Data_Clear(false);
    for (const QString& name : scan.FirstNames) {
        if (eoFolder_Listed.Child(name).Visible())
            eoFiles->Data_Add(name, name, -1, false);
    }
    eoFilesLabel->setText(MainWindowRules::Files_Caption(eoFiles->Data_Count(), scan.Entries));
}

void wndMainWindow::btnFolderOpen_Action() {
    modFiles::ShowExplorer(eoFolder_Listed);
}

void wndMainWindow::btnFileOpen_Action() {
    const QString name = eoFiles->Data_Key(-1).StringValue();
    if (name.isEmpty())
        return;
    // The listed folder's own item and the entry's name as it is: a ":" in a
    // file name stays part of the name.
    const FolderItem entry = eoFolder_Listed.Child(name);
    if (entry.IsNull() || !entry.Exists())
        return;
    if (RunsWhenOpened(entry))
        DesktopServices::RevealInFileManager(entry);
    else
        DesktopServices::OpenLocalItem(entry);
}

void wndMainWindow::lstFiles_DoubleClick() {
    eoFileOpen->click();
}
