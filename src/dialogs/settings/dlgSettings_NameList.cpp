#include "dlgSettings_NameList.h"

#include "SettingsLists.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/edtField.h"
#include "ui/controls/labLabel.h"
#include "ui/lists/lstCheckBox.h"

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

    eoBtnAdd->Action = [this] { Path_Add(); };
    eoBtnRemove->Action = [this] { Path_Remove(); };
    eoLstExclude->CellClick = [this](qint64 row, qint64 column, qint64 x, qint64 y) {
        return lstExclude_CellClick(row, column, x, y);
    };
}

void dlgSettings_NameList::Load_Settings() {
    SettingsLists::Section_Load(*Settings_Sys(), QString::fromLatin1(eoTexts.section), *eoLstExclude,
                                QString::fromUtf8(eoTexts.heading));
}

bool dlgSettings_NameList::Save_Settings() {
    CSettings& store = *Settings_Sys();
    SettingsLists::Section_Save(store, QString::fromLatin1(eoTexts.section), *eoLstExclude);
    return Settings_Save(store);
}

void dlgSettings_NameList::Path_Add() {
    const QString name = eoEdtName->text().trimmed();
    if (name.isEmpty())
        return;
    if (!SettingsLists::Key_Check(name, this))
        return;
    const qint64 row = eoLstExclude->Data_PosOfCaption(name);
    if (row < 0)
        eoLstExclude->Data_Add(name, 1, true, -1, false);
    else
        eoLstExclude->Data_Check(row, true);
    eoEdtName->clear();
}

void dlgSettings_NameList::Path_Remove() {
    const qint64 selected = eoLstExclude->SelectedIndex();
    if (selected >= 0)
        eoLstExclude->removeRow(int(selected));
}

bool dlgSettings_NameList::lstExclude_CellClick(qint64 row, qint64, qint64, qint64) {
    // The list reports the press before it selects; select the row under the
    // click first, so the field shows the row the user pointed at.
    if (row >= 0 && row < eoLstExclude->Data_Count())
        eoLstExclude->SelectIndex(row);
    eoEdtName->setText(eoLstExclude->Data_Caption(-1));
    return false;
}
