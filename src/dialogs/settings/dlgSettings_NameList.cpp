/*
 * Serves as the base dialog for one list of names with an active flag per row. The constructor
 * builds the subtitle, check-box list, edit field and two buttons from a Texts record and wires
 * their actions. Load_Settings fills the list from the section named in Texts through
 * SettingsLists, and Save_Settings writes it back. Both go through the virtual Store, and adding
 * goes through the virtual Name_Check, so a subclass can change the store and the rule for names.
 */
#include "dlgSettings_NameList.h"

#include "SettingsLists.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/edtField.h"
#include "ui/controls/labLabel.h"
#include "ui/lists/lstCheckBox.h"

// eoTexts keeps only a reference, so the Texts passed in must outlive the dialog, as the
// namespace-level kTexts of dlgSettings_IgnoreLogins does.
dlgSettings_NameList::dlgSettings_NameList(const Texts& texts)
    : dlgSettingsFrame(QString::fromUtf8(texts.title), 600, 390), eoTexts(texts) {
    // Created in the order of the tab chain: subtitle, list, field, add, remove.
    eoLabSubtitle1 = Place(new labSubtitle(QString::fromUtf8(texts.subtitle), this), "labSubtitle1", 20, 15, 560, 20);
    SetBold(eoLabSubtitle1);
    eoLstExclude = Place(new lstCheckBox(this), "lstExclude", 20, 47, 560, 201);
    eoLstExclude->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    eoLstExclude->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    eoEdtName = Place(new edtField(this), texts.field, 20, 266, 560, 22);
    eoBtnAdd =
        Place(new btnPushButton(QString::fromUtf8(texts.addCaption), this), "btnAdd", 20, 300, texts.addWidth, 24);
    eoBtnRemove = Place(new btnPushButton(QString::fromUtf8(texts.removeCaption), this), "btnRemove", texts.removeLeft,
                        300, texts.removeWidth, 24);

    // Return in the name field is tied to the add button here, before the button gets its action.
    SettingsLists::KeyField_ReturnToAdd(*eoEdtName, *eoBtnAdd);
    eoBtnAdd->Action = [this] { Path_Add(); };
    eoBtnRemove->Action = [this] { Path_Remove(); };
    eoLstExclude->CellClick = [this](qint64 row, qint64 column, qint64 x, qint64 y) {
        return lstExclude_CellClick(row, column, x, y);
    };
}

void dlgSettings_NameList::Load_Settings() {
    const QString heading = QString::fromUtf8(eoTexts.heading);
    // Without a store, the list still gets its heading but no rows.
    if (const CSettingsRef store = Store()) {
        SettingsLists::Section_Load(*store, QString::fromLatin1(eoTexts.section), *eoLstExclude, heading);
    } else {
        SettingsLists::List_Empty(*eoLstExclude, heading);
    }
}

bool dlgSettings_NameList::Save_Settings() {
    const CSettingsRef store = Store();
    // No store counts as a successful OK with nothing written.
    if (!store)
        return true;
    SettingsLists::Section_Save(*store, QString::fromLatin1(eoTexts.section), *eoLstExclude);
    return Settings_Save(*store);
}

CSettingsRef dlgSettings_NameList::Store() const { return Settings_Sys(); }

bool dlgSettings_NameList::Name_Check(const QString& name) { return SettingsLists::Key_Check(name, this); }

void dlgSettings_NameList::Path_Add() {
    const QString name = eoEdtName->text().trimmed();
    // A blank text returns before Name_Check, so empty input raises no error box.
    if (name.isEmpty())
        return;
    if (!Name_Check(name))
        return;
    SettingsLists::Entry_Take(*eoLstExclude, name);
    eoEdtName->clear();
}

void dlgSettings_NameList::Path_Remove() {
    const qint64 selected = eoLstExclude->SelectedIndex();
    // A SelectedIndex below zero means no row is selected.
    if (selected >= 0)
        eoLstExclude->removeRow(int(selected));
}

bool dlgSettings_NameList::lstExclude_CellClick(qint64 row, qint64, qint64, qint64) {
    eoEdtName->setText(SettingsLists::Caption_OfClick(*eoLstExclude, row));
    // Returning false lets the list go on handling the click.
    return false;
}
