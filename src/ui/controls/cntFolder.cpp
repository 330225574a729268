/*
 * Builds and runs the folder control: the constructor places the caption, path field and two tool
 * buttons at design coordinates and wires their handlers to the private slots below. The field's
 * text, in its short token form, is the only path state; Data_Item and Folder_Exists derive the
 * full path from it on each call. Every text change decides again whether the show button may be
 * used. Return in the field reports the full path when the folder exists.
 */
#include "cntFolder.h"

#include "ControlMessages.h"
#include "edtField.h"
#include "labLabel.h"
#include "system/FileHelpers.h"
#include "system/PathTokens.h"
#include "system/desktop/modDialogs.h"
#include "ui/look/btnButton.h"
#include "ui/look/modControls.h"
#include "system/desktop/DesktopServices.h"

#include <QResizeEvent>

namespace {

constexpr int kDesignWidth = 250;

}  // namespace

cntFolder::cntFolder(QWidget* parent)
    : QWidget(parent),
      eoLabFolder(new labLabel(QStringLiteral("Ordner:"), this)),
      eoEdtFolder(new edtField(this)),
      eoBtnSearch(new btnToolButton(this)),
      eoBtnShowFolder(new btnToolButton(this)) {
    // The container takes no focus itself; the field is its only focusable child, as both buttons
    // get NoFocus below.
    setFocusPolicy(Qt::NoFocus);
    resize(kDesignWidth, 33);

    eoLabFolder->setObjectName(QStringLiteral("labFolder"));
    eoLabFolder->setGeometry(0, 5, 100, 20);

    eoEdtFolder->setObjectName(QStringLiteral("edtFolder"));
    eoEdtFolder->setGeometry(120, 5, 84, 22);
    eoEdtFolder->EnterStop = true;
    eoEdtFolder->OnKeyDown = [this](const QString& key) { return edtFolder_OnKeyDown(key); };
    connect(eoEdtFolder, &QLineEdit::textChanged, this, [this] { edtFolder_TextChange(); });

    eoBtnSearch->setObjectName(QStringLiteral("btnSearch"));
    eoBtnSearch->setGeometry(206, 5, 22, 22);
    eoBtnSearch->setToolTip(QStringLiteral("Ordner wählen..."));
    eoBtnSearch->setFocusPolicy(Qt::NoFocus);
    eoBtnSearch->TabIndex = 2;
    eoBtnSearch->OnOpen = [this] { eoBtnSearch->IconName(QStringLiteral("constCmd_IconName_Points")); };
    eoBtnSearch->Action = [this] { btnSearch_Action(); };

    eoBtnShowFolder->setObjectName(QStringLiteral("btnShowFolder"));
    eoBtnShowFolder->setGeometry(228, 5, 22, 22);
    eoBtnShowFolder->setToolTip(QStringLiteral("Ordner im Explorer öffnen"));
    eoBtnShowFolder->setFocusPolicy(Qt::NoFocus);
    eoBtnShowFolder->TabIndex = 3;
    eoBtnShowFolder->OnOpen = [this] { eoBtnShowFolder->IconName(QStringLiteral("cmdIconName_FolderOpen")); };
    eoBtnShowFolder->Action = [this] { btnShowFolder_Action(); };
}

void cntFolder::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The field keeps its distance to the right edge, the buttons their place at it.
    const int grow = width() - kDesignWidth;
    eoEdtFolder->resize(std::max(0, 84 + grow), eoEdtFolder->height());
    eoBtnSearch->move(206 + grow, eoBtnSearch->y());
    eoBtnShowFolder->move(228 + grow, eoBtnShowFolder->y());
}

QString cntFolder::Data_Folder() const { return eoEdtFolder->text(); }

void cntFolder::Data_Folder(const QString& path) {
    eoEdtFolder->setText(modFiles::Path_Trim(modFiles::Path_Short(path), false));
}

QString cntFolder::Data_AbsoluteName() const { return modFiles::Path_Full(eoEdtFolder->text()); }

FolderItem cntFolder::Data_Item() const {
    // An empty field gives the empty item, which Folder_Exists treats as no folder.
    if (eoEdtFolder->text().isEmpty())
        return FolderItem();
    return modFiles::FolderItem_From(Data_AbsoluteName());
}

void cntFolder::Data_Folder_Desktop() {
    const FolderItem folder = modFiles::FolderItem_Desktop();
    if (folder)
        Data_Folder(modExtends::Data_AbsolutePath(folder));
}

void cntFolder::Data_Folder_MyDocuments() {
    const FolderItem folder = modFiles::FolderItem_Documents();
    if (folder)
        Data_Folder(modExtends::Data_AbsolutePath(folder));
}

bool cntFolder::Folder_Exists(bool ask) {
    const FolderItem item = Data_Item();
    if (!item)
        return false;
    if (modExtends::IsFolderOrVolume(item))
        return true;
    // A blank entry is never offered for creation, and nothing is offered when ask is false.
    if (eoEdtFolder->text().trimmed().isEmpty() || !ask)
        return false;
    const QString text = QStringLiteral("Der Ordner '") + item.DisplayName() +
                         QStringLiteral("' existiert noch nicht. ") + QStringLiteral("\n") +
                         QStringLiteral("Soll er nun erstellt werden?");
    // Only a result of 1, the first button "Ja", goes on to create; any other result counts as a
    // refusal.
    if (modControlMessages::MessageBox(QStringLiteral("Ordner"), 48, text, QString(), QStringLiteral("Ja"),
                                       QStringLiteral("Nein"), false, nullptr) != 1)
        return false;
    // Only the last level, and only where nothing stands yet: a file of that
    // name is never replaced.
    const FolderItem parent = item.Parent();
    if (!item.Exists() && modExtends::IsFolderOrVolume(parent))
        modFiles::CreateSharedFolder(item.NativePath());
    // Reports what the disk now holds, so a creation that did not happen still returns false.
    return modExtends::IsFolderOrVolume(item);
}

void cntFolder::ReadOnly(bool value) {
    ebReadOnly = value;
    Refresh_Buttons();
}

void cntFolder::Refresh_Buttons() {
    eoEdtFolder->setEnabled(!ebReadOnly);
    eoBtnSearch->Enabled(!ebReadOnly);
}

QString cntFolder::Label() const { return eoLabFolder->text(); }

void cntFolder::Label(const QString& text) {
    eoLabFolder->setText(text);
    eoLabFolder->setVisible(!text.isEmpty());
}

void cntFolder::edtFolder_TextChange() {
    // Checked without asking, so typing never raises the creation dialog.
    eoBtnShowFolder->Enabled(Folder_Exists(false));
    if (OnTextChanged)
        OnTextChanged();
}

bool cntFolder::edtFolder_OnKeyDown(const QString& key) {
    // Any key other than Return/Enter, or any key in an empty field, returns false and is left to
    // the field's own handling.
    if (!modControls::KeyDown_IsEnter(eoEdtFolder, key) || eoEdtFolder->text().isEmpty())
        return false;
    if (!Folder_Exists(false))
        return false;
    eoBtnShowFolder->Enabled(true);
    if (OnFolderChanged)
        OnFolderChanged(Data_AbsoluteName());
    return true;
}

void cntFolder::btnSearch_Action() {
    const FolderItem chosen = modDialogs::Dlg_Folder(eoEdtFolder->text(), QStringLiteral("Suchen"), nullptr);
    // A dialog that yields no item leaves the field as it was. A chosen folder is stored in short
    // form by Data_Folder, whose setText raises the text-change handling when the text differs.
    if (chosen)
        Data_Folder(modExtends::Data_AbsolutePath(chosen));
}

void cntFolder::btnShowFolder_Action() { modFiles::ShowExplorer(Data_Item()); }
