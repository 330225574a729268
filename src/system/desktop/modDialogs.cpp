/*
 * Builds a DialogRequest from the caller's path, filter and title, and hands it to Show. Show is
 * the one place where a start folder that is not a folder is replaced by the home folder. It then
 * passes the request to the test answer or to a Qt file dialog, so tests see exactly the request
 * the dialog would get.
 */
#include "system/desktop/modDialogs.h"
#include "core/values/TestSeams.h"

#include "system/FileHelpers.h"
#include "system/PathTokens.h"

#include <QFileDialog>
#include <QWidget>

namespace modDialogs {
namespace {

// Test answer. It is read and written without a lock, so like the dialogs it belongs to the main
// thread.
DialogAnswer gAnswer;

// The system dialog. A filter that names file patterns selects files by
// them; any other non-empty filter (a file type such as "????") admits every
// file, as the empty one does.
FolderItem ShowSystemDialog(const DialogRequest& request, QWidget* parent) {
    QFileDialog dialog(parent, request.Title,
                       request.InitialFolder ? request.InitialFolder.NativePath() : QString());
    // Uses the Qt dialog rather than the platform one, so that the label texts and ShowDirsOnly
    // set below take effect.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // A visible parent gets a window-modal dialog that blocks only that window; otherwise the
    // whole application is blocked.
    dialog.setWindowModality(request.AsSheet ? Qt::WindowModal : Qt::ApplicationModal);
    if (request.DialogKind == DialogRequest::Kind::Folder) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (request.Filter.contains(QLatin1Char('*')))
            dialog.setNameFilter(request.Filter);
    }
    if (!request.ActionCaption.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, request.ActionCaption);
    if (!request.Prompt.isEmpty())
        dialog.setLabelText(QFileDialog::LookIn, request.Prompt);
    if (!request.SuggestedName.isEmpty())
        dialog.selectFile(request.SuggestedName);
    // Cancel gives a null FolderItem; when several files are selected, only the first is answered.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? FolderItem() : FolderItem(chosen.first());
}

// Takes the request by value so the start folder and suggested name can be rewritten before the
// seam or the dialog sees them.
FolderItem Show(DialogRequest request, QWidget* parent) {
    // A start folder that does not exist would make the system dialog open
    // in some other folder with the missing name prefilled; the home folder
    // with no name is the plain start instead.
    if (!request.InitialFolder || !request.InitialFolder.IsFolder()) {
        request.InitialFolder = modFiles::FolderItem_UserHome();
        request.SuggestedName.clear();
    }
    if (gAnswer)
        return gAnswer(request);
    return ShowSystemDialog(request, parent);
}

}  // namespace

FolderItem Dlg_FileOpen(const QString& currentPath, const QString& filter, const QString& title,
                        const FolderItem& initialFolder, QWidget* parent) {
    DialogRequest request;
    request.DialogKind = DialogRequest::Kind::FileOpen;
    // Only this exact text becomes the empty filter; any other filter is passed on unchanged.
    request.Filter = filter == QLatin1String("Alle Dateien") ? QString() : filter;

    FolderItem current;
    if (!currentPath.isEmpty())
        current = modFiles::FolderItem_From(currentPath);

    if (initialFolder)
        request.InitialFolder = initialFolder;
    else if (current && modExtends::IsFolderOrVolume(current))
        request.InitialFolder = current;
    else if (current && current.Parent())
        request.InitialFolder = current.Parent();
    else
        request.InitialFolder = modFiles::FolderItem_Documents();

    // A name is suggested only for a current path that is not a folder; Show drops it again when
    // the chosen start folder does not exist.
    if (current && !current.IsFolder())
        request.SuggestedName = modExtends::Data_FileName(current);
    request.Title = title;
    request.AsSheet = parent && parent->isVisible();
    return Show(request, parent);
}

FolderItem Dlg_Folder(const QString& currentPath, const QString& title, QWidget* parent) {
    DialogRequest request;
    request.DialogKind = DialogRequest::Kind::Folder;

    FolderItem folder;
    if (!currentPath.isEmpty())
        folder = modFiles::FolderItem_From(modFiles::Path_Full(currentPath));
    if (!folder || !modExtends::IsFolderOrVolume(folder))
        folder = modFiles::FolderItem_Documents();

    request.ActionCaption = QStringLiteral("&OK");
    request.Title = title.isEmpty() ? QStringLiteral("Ordner") : title;
    request.Prompt = QStringLiteral("Wählen Sie bitte den gewünschten Ordner aus:");
    request.InitialFolder = folder;
    request.AsSheet = parent && parent->isVisible();
    return Show(request, parent);
}

void SetDialogAnswerForTests(DialogAnswer answer) {
    // A non-empty answer registers a reset with TestSeams, which later clears the seam by calling
    // this with an empty function.
    if (answer)
        TestSeams::Remember("modDialogs.DialogAnswer", [] { SetDialogAnswerForTests({}); });
    gAnswer = std::move(answer);
}

}  // namespace modDialogs
