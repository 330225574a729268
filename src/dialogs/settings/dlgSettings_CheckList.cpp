/*
 * Implements a check-list dialog driven entirely by a Table, which supplies the title, subtitle,
 * headings, section and rows; each row has a key, a caption and a default. Load_Settings rebuilds
 * the list from the service settings, one list row per table row and in table order. Save_Settings
 * writes each row's tick back under its key and saves the store.
 */
#include "dlgSettings_CheckList.h"

#include "SettingsLists.h"
#include "ui/controls/labLabel.h"
#include "ui/lists/lstCheckBox.h"

dlgSettings_CheckList::dlgSettings_CheckList(const Table& table)
    : dlgSettingsFrame(QString::fromUtf8(table.title), 440, 310), eoTable(table) {
    eoLabSubtitle1 = Place(new labSubtitle(QString::fromUtf8(table.subtitle), this), "labSubtitle1", 20, 15,
                           table.subtitleWidth, 20);
    SetBold(eoLabSubtitle1);
    eoLstIgnore = Place(new lstCheckBox(this), "lstIgnore", 42, 47, 378, 200);
    eoLstIgnore->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void dlgSettings_CheckList::Load_Settings() {
    CSettings& store = *Settings_Sys();
    // The list is cleared first, so it holds exactly the table's rows.
    eoLstIgnore->Data_Clear(false);
    SettingsLists::Headings(*eoLstIgnore, QString::fromUtf8(eoTable.checkHeading),
                            QString::fromUtf8(eoTable.captionHeading));
    const QString section = QString::fromLatin1(eoTable.section);
    for (const Row& row : eoTable.rows) {
        const QString key = QString::fromLatin1(row.key);
        // The address has the form section=lowercased key=default. A key "Foo" with default true
        // reads "<section>=foo=1", so a key that was never stored shows its table default.
        const bool ticked = store.AsBoolean(section + QLatin1Char('=') + key.toLower() + QLatin1Char('=') +
                                            (row.defaultValue ? QLatin1Char('1') : QLatin1Char('0')));
        eoLstIgnore->Data_Add(QString::fromUtf8(row.caption), key, ticked, -1, false);
    }
}

bool dlgSettings_CheckList::Save_Settings() {
    CSettings& store = *Settings_Sys();
    const QString section = QString::fromLatin1(eoTable.section);
    for (qint64 row = 0; row < eoLstIgnore->Data_Count(); ++row)
        store.SetAsBoolean_ByNames(section, eoLstIgnore->Data_Key(row).StringValue(), eoLstIgnore->Data_Check(row));
    return Settings_Save(store);
}
