#include "SettingsLists.h"

#include "core/text/modConvert.h"
#include "settings/CSettings.h"
#include "ui/lists/lstCheckBox.h"
#include "ui/messages/modMsgBoxes.h"

#include <QHeaderView>
#include <QTableWidgetItem>

namespace SettingsLists {

namespace {

// The save state of a default that a read remembered; it is no stored entry.
constexpr qint64 kRememberedDefault = 3;

}  // namespace

void Headings(lstCheckBox& list, const QString& checkHeading, const QString& captionHeading) {
    list.setHorizontalHeaderItem(0, new QTableWidgetItem(checkHeading));
    list.setHorizontalHeaderItem(1, new QTableWidgetItem(captionHeading));
    QHeaderView* header = list.horizontalHeader();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The header's own minimum would widen the 20-point check column beyond
    // the list and add a horizontal scroll bar.
    header->setMinimumSectionSize(0);
    header->show();
    list.ColumnWidths(list.ColumnWidths());
}

void Section_Load(CSettings& store, const QString& section, lstCheckBox& list, const QString& captionHeading) {
    list.Data_Clear(false);
    Headings(list, QStringLiteral("Aktiv?"), captionHeading);
    const CListedValuesRef entries = store.Section_Find(section);
    if (!entries)
        return;
    const bool updates = list.updatesEnabled();
    list.setUpdatesEnabled(false);
    for (qint64 i = 0; i < entries->Count(); ++i) {
        if (entries->Tag(i) == kRememberedDefault)
            continue;
        const QString value = entries->Value(i).StringValue();
        list.Data_Add(entries->Name(i), value, modConvert::StrToBoolean(value), -1, false);
    }
    list.setUpdatesEnabled(updates);
}

void Section_Save(CSettings& store, const QString& section, const lstCheckBox& list) {
    store.Section_Delete(section);
    for (qint64 row = 0; row < list.Data_Count(); ++row)
        store.SetAsBoolean_ByNames(section, list.Data_Caption(row), list.Data_Check(row));
}

bool Key_Storable(const QString& entry) {
    if (entry.contains(QLatin1Char('=')) || entry.contains(QLatin1Char('\r')) || entry.contains(QLatin1Char('\n')))
        return false;
    return !entry.startsWith(QLatin1Char(';')) && !entry.startsWith(QLatin1Char('['));
}

bool Key_Check(const QString& entry, QWidget* window) {
    if (Key_Storable(entry))
        return true;
    modMsgBoxes::MsgBox_Error(QStringLiteral("Der Eintrag ist als Schlüssel nicht möglich: ") + entry,
                              QStringLiteral("Ein Schlüssel darf kein „=“ und keinen Zeilenumbruch enthalten und "
                                             "nicht mit „;“ oder „[“ beginnen."),
                              window);
    return false;
}

}  // namespace SettingsLists
