#include "SettingsLists.h"

#include "core/text/modConvert.h"
#include "settings/CSettings.h"
#include "ui/controls/edtField.h"
#include "ui/lists/lstCheckBox.h"
#include "ui/look/FocusChain.h"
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

void List_Empty(lstCheckBox& list, const QString& captionHeading) {
    list.Data_Clear(false);
    Headings(list, QStringLiteral("Aktiv?"), captionHeading);
}

void Section_Load(CSettings& store, const QString& section, lstCheckBox& list, const QString& captionHeading) {
    List_Empty(list, captionHeading);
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

void Entry_Take(lstCheckBox& list, const QString& entry) {
    const qint64 row = list.Data_PosOfCaption(entry);
    if (row < 0)
        list.Data_Add(entry, 1, true, -1, false);
    else
        list.Data_Check(row, true);
}

QString Caption_OfClick(lstCheckBox& list, qint64 row) {
    if (row >= 0 && row < list.Data_Count())
        list.SelectIndex(row);
    return list.Data_Caption(-1);
}

bool Key_Storable(const QString& entry) {
    for (const QChar c : entry)
        if (c == u'=' || c == u'\r' || c == u'\n' || c == QChar(0))
            return false;
    // The reader skips the blanks in front of a line before it looks for a
    // comment or a header.
    qsizetype first = 0;
    while (first < entry.size() && entry.at(first).isSpace()) ++first;
    return first >= entry.size() || (entry.at(first) != u';' && entry.at(first) != u'[');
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

void KeyField_ReturnToAdd(edtField& field, QWidget& addButton) {
    // Field and button are children of one window and go with it.
    QWidget* add = &addButton;
    field.OnKeyEndOfLine = [add](const QString&) {
        if (KeyState::ControlKey())
            return false;
        add->setFocus(Qt::TabFocusReason);
        return true;
    };
}

}  // namespace SettingsLists
