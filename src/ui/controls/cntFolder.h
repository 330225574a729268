#pragma once

#include "system/FolderItem.h"

#include <QString>
#include <QWidget>
#include <functional>

class btnToolButton;
class edtField;
class labLabel;

// A composite control for one folder path: a caption, the path field, a
// button that opens the choose-folder dialog and one that shows the folder
// in the file browser. The field holds the path in the short form the
// settings store (a known folder at its start written as its token, see
// system/PathTokens.h; tokens and separators are never rewritten otherwise).
// The show button is enabled only while the field names an existing folder.
// Design size 250 x 33; the field widens with the control, the buttons keep
// to its right edge.
class cntFolder : public QWidget {
    Q_OBJECT
public:
    explicit cntFolder(QWidget* parent = nullptr);

    // Return or Enter in a non-empty field that names an existing folder, with
    // the full path; the key is then consumed.
    std::function<void(const QString& fullPath)> OnFolderChanged;
    // After every change of the field's text, once the show button is updated.
    std::function<void()> OnTextChanged;

    // The field's text as it stands (tokens included): what the settings store.
    QString Data_Folder() const;
    // Shows the path shortened (modFiles::Path_Short, then Path_Trim without
    // normalising the separators).
    void Data_Folder(const QString& path);
    // The full path: tokens expanded, separators normalised (modFiles::Path_Full).
    QString Data_AbsoluteName() const;
    void Data_AbsoluteName(const QString& path) { Data_Folder(path); }
    // The item of the full path (need not exist); none for an empty field.
    FolderItem Data_Item() const;
    // The user's desktop or documents folder; nothing changes when the system has none.
    void Data_Folder_Desktop();
    void Data_Folder_MyDocuments();
    // Whether the field names an existing folder. With ask, a missing folder
    // is offered for creation ("Ordner", "Ja"/"Nein"); on "Ja" its last level
    // is created when its parent exists and nothing stands at its place.
    bool Folder_Exists(bool ask);
    // Disables the field and the choose button (the show button stays usable).
    void ReadOnly(bool value);
    // Field and choose button enabled exactly while not read-only.
    void Refresh_Buttons();
    QString Label() const;
    // The caption; an empty one hides it (the field stays where it is).
    void Label(const QString& text);

    labLabel* labFolder() const { return eoLabFolder; }
    edtField* edtFolder() const { return eoEdtFolder; }
    btnToolButton* btnSearch() const { return eoBtnSearch; }
    btnToolButton* btnShowFolder() const { return eoBtnShowFolder; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void edtFolder_TextChange();
    bool edtFolder_OnKeyDown(const QString& key);
    void btnSearch_Action();
    void btnShowFolder_Action();

    labLabel* eoLabFolder;
    edtField* eoEdtFolder;
    btnToolButton* eoBtnSearch;
    btnToolButton* eoBtnShowFolder;
    bool ebReadOnly = false;
};
