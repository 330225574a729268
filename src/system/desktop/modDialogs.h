#pragma once

#include "system/FolderItem.h"

#include <QString>
#include <functional>

class QWidget;

// The system's open-file and choose-folder dialogs, shown the same way by
// every settings dialog: opened at the folder of the path the caller shows,
// answering the chosen item or none when the user cancels. Each call makes a
// new dialog; nothing is remembered. No message is shown. Main thread.
namespace modDialogs {

// Opens the file dialog. A filter "Alle Dateien" is the empty filter (every
// file). The dialog opens at initialFolder when given, else at the current
// path when it is a folder, else at its parent, else in the documents folder;
// a current path that is no folder is suggested as the file name. The current
// path is an absolute path text or a native one ("/home/anna/a.pvd"); tokens
// are not expanded here. A start folder that does not exist gives the home
// folder and no suggested name (for both dialogs).
FolderItem Dlg_FileOpen(const QString& currentPath, const QString& filter, const QString& title,
                        const FolderItem& initialFolder = FolderItem(), QWidget* parent = nullptr);

// Opens the folder dialog at the folder of the current path (tokens
// expanded), or in the documents folder when that is no existing folder.
// An empty title becomes "Ordner"; the prompt reads
// "Wählen Sie bitte den gewünschten Ordner aus:", the button "&OK".
FolderItem Dlg_Folder(const QString& currentPath, const QString& title, QWidget* parent = nullptr);

// What a dialog is asked to show.
struct DialogRequest {
    enum class Kind { FileOpen, Folder };
    Kind DialogKind = Kind::FileOpen;
    QString Title;
    QString Filter;         // "" admits every file
    QString Prompt;
    QString ActionCaption;  // "" for the system's caption
    FolderItem InitialFolder;
    QString SuggestedName;  // "" for none
    bool AsSheet = false;   // a visible parent window was given
};

// Tests: answers in place of the system dialog (none = cancelled); an empty
// function restores the system dialog.
using DialogAnswer = std::function<FolderItem(const DialogRequest& request)>;
void SetDialogAnswerForTests(DialogAnswer answer);

}  // namespace modDialogs
