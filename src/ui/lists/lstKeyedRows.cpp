/*
 * Adds keyed-row operations on top of lstKeyedList. Variant keys become key text, with nil
 * becoming the empty "no key". Rows come from delimited strings or string lists through
 * Data_AddRows. Captions, keys and fonts are answered by row, by selection or by key, and the
 * selection can be set by position or by stored key. Sel_Store and Sel_Restore share evStored_Key,
 * so Data_Clear(true) followed by a refill can reselect the previous key. Event_Change turns
 * selection changes into OnKeyChanged calls, comparing against Last_Key.
 */
#include "lstKeyedRows.h"

#include "core/text/modStrings.h"

#include <QSet>

// Remembers the previous updatesEnabled state and restores it, so nested scopes leave the widget
// as they found it.
lstKeyedRows::ScopedNoUpdates::ScopedNoUpdates(QWidget* widget) : eoWidget(widget), ebWas(widget->updatesEnabled()) {
    eoWidget->setUpdatesEnabled(false);
}

lstKeyedRows::ScopedNoUpdates::~ScopedNoUpdates() {
    eoWidget->setUpdatesEnabled(ebWas);
}

lstKeyedRows::lstKeyedRows(int columns, int captionColumn, int keyColumn, QWidget* parent)
    : lstKeyedList(columns, captionColumn, keyColumn, parent) {}

QString lstKeyedRows::KeyToText(const Variant& key) {
    // Nil maps to the empty text, which FindKey never finds.
    return key.IsNil() ? QString() : key.StringValue();
}

// ---------------------------------------------------------------------------
// Filling
// ---------------------------------------------------------------------------

void lstKeyedRows::Data_AddItems(const QString& items, const QString& itemSeparator, const QString& fieldSeparator) {
    if (items.isEmpty())
        return;
    const QString text = modStrings::RemoveRightChar(items, itemSeparator, true);
    // An empty item separator makes the whole text a single item.
    const QStringList parts = itemSeparator.isEmpty() ? QStringList{text} : text.split(itemSeparator);
    QList<RowText> rows;
    rows.reserve(parts.size());
    for (const QString& item : parts) {
        const QStringList fields = fieldSeparator.isEmpty() ? QStringList{item} : item.split(fieldSeparator);
        const QString key = fields.value(0);
        // Field 0 is the key and field 1 the caption, which falls back to the key when missing or
        // empty. With ";" and "=", "k1=Apple;k2" gives ("Apple", "k1") and ("k2", "k2"). Further
        // fields are ignored.
        rows.append({fields.value(1).isEmpty() ? key : fields.value(1), key});
    }
    Data_AddRows(rows);
}

void lstKeyedRows::Data_AddStrings(const QStringList& texts, bool allowDuplicates) {
    if (allowDuplicates) {
        Data_AddRows(texts);
        return;
    }
    QStringList rows;
    rows.reserve(texts.size());
    // The stored captions of the rows taken in this batch, case-folded: a
    // text is passed over as if the rows before it were in the list.
    QSet<QString> taken;
    for (const QString& text : texts) {
        if (taken.contains(text.toCaseFolded()) || Data_PosOfCaption(text) >= 0)
            continue;
        // The stored form of the caption, as Data_StoredCaption builds it, is what gets
        // remembered.
        taken.insert(Data_StoredCaption(text).toCaseFolded());
        rows.append(text);
    }
    Data_AddRows(rows);
}

// ---------------------------------------------------------------------------
// Rows
// ---------------------------------------------------------------------------

QString lstKeyedRows::Data_Caption(qint64 row) const {
    // A negative row means the selected row; with no selection the answer is empty.
    if (row < 0)
        row = SelectedIndex();
    if (row < 0)
        return QString();
    return CaptionText(row);
}

void lstKeyedRows::Data_Clear(bool storeSelection) {
    // The selected key is stored before the rows are removed, so Sel_Restore can find it again
    // after a refill.
    if (storeSelection)
        Sel_Store();
    RemoveAllRows();
}

qint64 lstKeyedRows::Data_Count() const {
    return RowCount();
}

void lstKeyedRows::Data_Delete(qint64 row) {
    // A negative row is ignored; a row past the end throws in RemoveRow.
    if (row < 0)
        return;
    const qint64 selected = SelectedIndex();
    RemoveRow(row);
    // The old position is reselected through Sel_Pos, which clamps it. With 5 rows and row 4
    // selected and deleted, row 3 is selected; an emptied list keeps no selection.
    if (selected >= 0)
        Sel_Pos(selected);
}

Variant lstKeyedRows::Data_Key(qint64 row) const {
    if (row < 0)
        row = SelectedIndex();
    if (row < 0)
        return Variant();
    return RowKey(row);
}

void lstKeyedRows::Data_Key(qint64 row, const Variant& key) {
    if (row < 0)
        row = SelectedIndex();
    // With a negative row and no selection, CheckRow in SetKeyText throws OutOfBoundsException.
    RowKey(row, key);
}

VariantList lstKeyedRows::Data_Keys() const {
    VariantList keys;
    keys.reserve(Data_Count());
    // Gives one entry per row, with nil for separator rows.
    for (qint64 row = 0; row < Data_Count(); ++row) keys.append(Data_IsSeparator(row) ? Variant() : Data_Key(row));
    return keys;
}

qint64 lstKeyedRows::Data_PosOfCaption(const QString& caption) const {
    return FindCaption(caption);
}

qint64 lstKeyedRows::Data_PosOfKey(const Variant& key) const {
    return FindKey(KeyToText(key));
}

bool lstKeyedRows::Data_RowBold(const Variant& key) const {
    const qint64 row = Data_PosOfKey(key);
    // An unknown key answers false.
    return row >= 0 && CaptionItem(row)->font().bold();
}

void lstKeyedRows::Data_RowBold(const Variant& key, bool value) {
    ChangeCaptionFont(key, [value](QFont& font) { font.setBold(value); });
}

bool lstKeyedRows::Data_RowItalic(const Variant& key) const {
    const qint64 row = Data_PosOfKey(key);
    return row >= 0 && CaptionItem(row)->font().italic();
}

void lstKeyedRows::Data_RowItalic(const Variant& key, bool value) {
    ChangeCaptionFont(key, [value](QFont& font) { font.setItalic(value); });
}

void lstKeyedRows::ChangeCaptionFont(const Variant& key, const std::function<void(QFont& font)>& change) {
    const qint64 row = Data_PosOfKey(key);
    // An unknown key changes nothing.
    if (row < 0)
        return;
    QFont font = CaptionItem(row)->font();
    change(font);
    CaptionItem(row)->setFont(font);
}

Variant lstKeyedRows::RowKey(qint64 row) const {
    const QString text = KeyText(row);
    // An empty key text answers nil.
    return text.isEmpty() ? Variant() : Variant(text);
}

void lstKeyedRows::RowKey(qint64 row, const Variant& key) {
    SetKeyText(row, KeyToText(key));
}

// ---------------------------------------------------------------------------
// Selection
// ---------------------------------------------------------------------------

void lstKeyedRows::Sel_First() {
    if (Data_Count() > 0)
        SelectIndex(0);
}

void lstKeyedRows::Sel_Last() {
    if (Data_Count() > 0)
        SelectIndex(Data_Count() - 1);
}

void lstKeyedRows::Sel_Pos(qint64 position) {
    if (position < 0)
        Sel_First();
    else if (position >= Data_Count())
        Sel_Last();
    else
        SelectIndex(position);
}

void lstKeyedRows::Sel_Restore(const Variant& defaultKey) {
    if (Data_Count() == 0)
        return;
    // Tries the stored key first, then the default key, then falls back to row 0; an empty list is
    // left alone.
    qint64 row = evStored_Key.IsNil() ? -1 : Data_PosOfKey(evStored_Key);
    if (row < 0 && !defaultKey.IsNil())
        row = Data_PosOfKey(defaultKey);
    SelectIndex(row < 0 ? 0 : row);
}

void lstKeyedRows::Sel_Store() {
    evStored_Key = Data_Key(-1);
}

void lstKeyedRows::Event_Change() {
    const qint64 selected = SelectedIndex();
    if (selected < 0 || Data_Count() == 0)
        return;
    // A selected separator passes the selection to the next row, and SelectIndex runs Event_Change
    // for that row before returning. A separator in the last row stays selected without any
    // notification.
    if (Data_IsSeparator(selected)) {
        if (selected + 1 < Data_Count()) {
            SelectIndex(selected + 1);
            if (OnKeyChanged)
                OnKeyChanged();
            Last_Key = Data_Key(-1);
        }
        return;
    }
    const Variant key = Data_Key(selected);
    // Notifies when the key is nil, when no previous key was recorded, or when the key differs
    // from Last_Key.
    if (key.IsNil() || Last_Key.IsNil() || Last_Key.Compare(key) != 0) {
        if (OnKeyChanged)
            OnKeyChanged();
        Last_Key = Data_Key(-1);
    }
}
