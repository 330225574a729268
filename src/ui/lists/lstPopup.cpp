/*
 * Implements the keyed pop-up on a QComboBox. Each row's key is held in the item data role
 * kKeyRole, usually as text, and the attached key index eoKeyIndex answers lookups by key match
 * text. Rows come in one at a time through InsertRow or in batches through AppendRows; appended
 * keys are reported to the index, and the adding paths of the Data_Add methods finish with one
 * Sel_Key(Last_Key, Sel_Pos()). Every selection ends in setCurrentIndex, whose currentIndexChanged
 * signal runs Event_Change. Event_Change_Item then lets Event_Change_Check and OnCanChange refuse
 * or redirect the change, leaves keyless separators, and raises OnKeyChanged before updating
 * Last_Key, sharing the depth counter, the processing flag and eiCurrent_Index with nested
 * notifications and key handling.
 */
#include "lstPopup.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include "ListKeys.h"
#include "app/interfaces/AppAccess.h"
#include "core/text/CDataTableAncestor.h"
#include "core/text/modStrings.h"
#include "system/modSystem.h"
#include "ui/controls/ControlMessages.h"
#include "ui/look/modControls.h"
#include "system/desktop/modSystem_Desktop.h"

namespace {

// All key reads and writes in this file go through this role.
constexpr int kKeyRole = Qt::UserRole + 1;

// Draws the separator rows of the open list as a grey line and leaves every
// other row to the delegate the combo box chose for its style, so the rows
// keep the style's own height and padding.
class PopupSeparatorDelegate : public QAbstractItemDelegate {
public:
    PopupSeparatorDelegate(QAbstractItemDelegate* styleDelegate, QObject* parent)
        : QAbstractItemDelegate(parent), eoStyle(styleDelegate) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (!IsSeparator(index)) {
            Style()->paint(painter, option, index);
            return;
        }
        // A highlighted separator still shows the highlight behind its line.
        if (option.state & QStyle::State_Selected)
            painter->fillRect(option.rect, option.palette.highlight());
        painter->save();
        painter->setPen(QColor(128, 128, 128));
        const int y = option.rect.top() + option.rect.height() / 2;
        // The line is centred vertically and inset 4 pixels on each side.
        painter->drawLine(option.rect.left() + 4, y, option.rect.right() - 4, y);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return Style()->sizeHint(option, index);
    }

private:
    static bool IsSeparator(const QModelIndex& index) {
        return lstPopup::IsSeparatorCaption(index.data(Qt::DisplayRole).toString());
    }

    // Once the combo box's delegate is gone, the QPointer reads null and the plain styled delegate
    // takes over.
    const QAbstractItemDelegate* Style() const { return eoStyle ? eoStyle.data() : &eoFallback; }

    // Owned by the combo box, which made it.
    QPointer<QAbstractItemDelegate> eoStyle;
    QStyledItemDelegate eoFallback;
};

// The item data of a key: a text key as the text itself (held in the
// QVariant without an allocation), any other key as the Variant.
QVariant KeyData(const Variant& key) {
    return key.Kind() == Variant::TypeText ? QVariant(key.StringValue()) : QVariant::fromValue(key);
}

// A row of the pop-up. A row whose key is its caption holds the text once
// and answers the key role with it; before its caption changes it keeps the
// caption it had as its key, so the key never follows a new caption. A copy
// keeps the state. (QStandardItem::multiData reads the roles through data().)
class PopupItem : public QStandardItem {
public:
    // keyIsCaption is true only when NewItem found a text key equal to the caption; the key role
    // then stays unset.
    PopupItem(const QString& caption, bool keyIsCaption) : QStandardItem(caption), ebKeyIsCaption(keyIsCaption) {}

    QStandardItem* clone() const override { return new PopupItem(*this); }

    QVariant data(int role) const override {
        // While the flag holds, the key is read from the caption.
        if (role == kKeyRole && ebKeyIsCaption)
            return QStandardItem::data(Qt::DisplayRole);
        return QStandardItem::data(role);
    }

    void setData(const QVariant& value, int role) override {
        // Example: a row "Rot" with key "Rot" renamed to "Red" first stores "Rot" in the key role,
        // then drops the flag, then takes "Red".
        if (ebKeyIsCaption && (role == Qt::DisplayRole || role == Qt::EditRole)) {
            // Kept quietly: the key role was there all along for the views.
            const QSignalBlocker quiet(model());
            QStandardItem::setData(QStandardItem::data(Qt::DisplayRole), kKeyRole);
        }
        // Writing the key or the caption ends the shared text for good; from then on the key role
        // answers from its own data.
        if (role == kKeyRole || role == Qt::DisplayRole || role == Qt::EditRole)
            ebKeyIsCaption = false;
        QStandardItem::setData(value, role);
    }

private:
    PopupItem(const PopupItem&) = default;

    bool ebKeyIsCaption;
};

// The item of a row with the caption and the key.
QStandardItem* NewItem(const QString& caption, const Variant& key) {
    // The comparison is case-sensitive and an empty caption never shares its text: key "rot" with
    // caption "Rot" is stored separately.
    const bool keyIsCaption = key.Kind() == Variant::TypeText && !caption.isEmpty() && key.StringValue() == caption;
    auto* item = new PopupItem(caption, keyIsCaption);
    if (!keyIsCaption)
        item->setData(KeyData(key), kKeyRole);
    return item;
}

Variant KeyOf(const QComboBox* combo, int row) {
    const QVariant data = combo->itemData(row, kKeyRole);
    // A text key comes back from its QString and any other key from the stored Variant; missing
    // key data reads as nil.
    if (data.typeId() == QMetaType::QString)
        return Variant(data.toString());
    return data.isValid() ? data.value<Variant>() : Variant();
}

}  // namespace

lstPopup::lstPopup(QWidget* parent)
    : QComboBox(parent),
      eoKeyIndex([this](int row) { return ListsInternal::KeyMatchText(KeyOf(this, row)); },
                 [this] { return count(); }) {
    setEditable(false);
    // A pop-up starts, and stays after filling, without a selection until one
    // is made; the platform would otherwise select row 0 of a first fill.
    setPlaceholderText(QStringLiteral(" "));
    eoKeyIndex.Attach(model());
    // Every change of the current index, whether by the user or by Sel_Pos, runs the change
    // processing.
    connect(this, &QComboBox::currentIndexChanged, this, [this](int) { Event_Change(); });
}

lstPopup::~lstPopup() = default;

void lstPopup::showPopup() {
    // The delegate is installed once, at the first showing of the list, wrapping the view's
    // delegate at that moment.
    if (!ebSeparatorDelegate) {
        ebSeparatorDelegate = true;
        // Set on the view: the combo box's own setter would delete its delegate.
        if (QAbstractItemDelegate* styleDelegate = view()->itemDelegate())
            view()->setItemDelegate(new PopupSeparatorDelegate(styleDelegate, this));
    }
    QComboBox::showPopup();
}

void lstPopup::Open() {
    // The control setup runs only at the first call; showEvent calls this on every showing.
    if (ebOpened)
        return;
    ebOpened = true;
    modControls::InitControl(this);
}

void lstPopup::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // With no row selected, the placeholder text is drawn in the placeholder colour.
    if (currentIndex() < 0 && !placeholderText().isEmpty()) {
        option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
        option.currentText = placeholderText();
    }
    QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // An icon moves the field's left edge by the icon width plus 4 pixels before the caption is
    // shortened.
    if (!option.currentIcon.isNull())
        field.setLeft(field.left() + option.iconSize.width() + 4);
    // The style writes the caption into the field unshortened.
    option.currentText = option.fontMetrics.elidedText(option.currentText, Qt::ElideRight, qMax(0, field.width() - 2));
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void lstPopup::showEvent(QShowEvent* event) {
    Open();
    QComboBox::showEvent(event);
}

// ---------------------------------------------------------------------------
// Filling
// ---------------------------------------------------------------------------

void lstPopup::InsertRow(qint64 position, const QString& caption, const Variant& key) {
    const int rows = count();
    auto* standard = qobject_cast<QStandardItemModel*>(model());
    // The pop-up's own model takes the finished item; at the maximum count
    // the combo box's own insertion applies its rule.
    auto place = [&](int row) {
        // The finished item carries the key from the start; the fallback path adds the caption
        // first and sets the key data afterwards.
        if (standard && rows < maxCount()) {
            standard->insertRow(row, NewItem(caption, key));
        } else {
            insertItem(row, caption);
            setItemData(row, KeyData(key), kKeyRole);
        }
    };
    // Negative positions and positions past the end append.
    if (position < 0 || position >= rows) {
        {
            // The append is bracketed by OwnAppend, and NoteAppended then gives the index the new
            // row's number and key text.
            ListsInternal::KeyIndex::OwnAppend own(eoKeyIndex);
            place(rows);
        }
        eoKeyIndex.NoteAppended(rows, ListsInternal::KeyMatchText(key));
    } else {
        // An insertion inside the list sends no note to the key index here.
        place(int(position));
    }
}

void lstPopup::Data_Add(const QString& caption, const Variant& key, qint64 position, bool unique) {
    const qint64 existing = unique ? Data_PosOfKey(key) : -1;
    if (existing >= 0) {
        // The row keeps its place and key; only another caption is taken.
        if (QString::compare(itemText(int(existing)), caption, Qt::CaseInsensitive) != 0)
            setItemText(int(existing), caption);
    } else {
        InsertRow(position, caption, key);
    }
    // The width bookkeeping sees every caption, including one that only renamed an existing row or
    // changed nothing.
    List_SetMaxWidthOfNewCaption(caption);
    // Sel_Key does nothing while Last_Key is nil; otherwise it selects Last_Key's row, or keeps
    // the current row as the default.
    Sel_Key(Last_Key, Sel_Pos());
}

void lstPopup::AppendRows(const RowBatch& rows) {
    if (rows.isEmpty())
        return;
    // Widths are taken for the whole batch before any row goes in.
    for (qsizetype i = 0; i < rows.size(); ++i) List_SetMaxWidthOfNewCaption(rows.caption(i));
    auto* standard = qobject_cast<QStandardItemModel*>(model());
    // Without a QStandardItemModel, the batch falls back to one InsertRow per row.
    if (!standard) {
        for (qsizetype i = 0; i < rows.size(); ++i) InsertRow(-1, rows.caption(i), BatchKey(rows, i));
        return;
    }
    QList<QStandardItem*> items;
    items.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) items.append(NewItem(rows.caption(i), BatchKey(rows, i)));
    const int first = count();
    {
        // One insertion; the key index takes the batch's keys at once.
        ListsInternal::KeyIndex::OwnAppend own(eoKeyIndex);
        standard->invisibleRootItem()->appendRows(items);
    }
    // The rows from first on are reported to the index with their keys' match texts, in batch
    // order.
    eoKeyIndex.NoteAppendedRows(first, int(rows.size()),
                                [&rows](int i) { return ListsInternal::KeyMatchText(BatchKey(rows, i)); });
}

void lstPopup::Data_AddItems(const QString& items, const QString& itemSeparator, const QString& fieldSeparator,
                             bool unique) {
    if (items.isEmpty())
        return;
    // A trailing item separator is removed before splitting, so "a;b;" gives two items.
    const QString text = modStrings::RemoveRightChar(items, itemSeparator, true);
    // An empty item separator makes the whole text one item; an empty field separator makes each
    // item its own key and caption.
    const QStringList parts = itemSeparator.isEmpty() ? QStringList{text} : text.split(itemSeparator);
    QList<PopupRow> rows;
    rows.reserve(parts.size());
    // With unique: the batch's own rows by key, as the pop-up would find them
    // had each been added on its own.
    QHash<QString, qsizetype> batchRows;
    for (const QString& item : parts) {
        const QStringList fields = fieldSeparator.isEmpty() ? QStringList{item} : item.split(fieldSeparator);
        const QString key = fields.value(0);
        // A missing or empty caption is replaced by the key.
        const QString caption = fields.value(1).isEmpty() ? key : fields.value(1);
        if (unique) {
            // A key already in the pop-up: its row takes the caption unless the two differ only in
            // case, and no row is added.
            const qint64 existing = Data_PosOfKey(key);
            if (existing >= 0) {
                if (QString::compare(itemText(int(existing)), caption, Qt::CaseInsensitive) != 0)
                    setItemText(int(existing), caption);
                continue;
            }
            const QString lookup = ListsInternal::KeyLookupText(key);
            // A key seen earlier in this batch: the earlier batch row takes the later caption.
            // Example: "a=A;b=B;a=X" with ";" and "=" adds the captions "X" and "B" under the keys
            // "a" and "b".
            if (const auto earlier = batchRows.constFind(lookup); earlier != batchRows.cend()) {
                PopupRow& row = rows[*earlier];
                if (QString::compare(row.caption, caption, Qt::CaseInsensitive) != 0)
                    row.caption = caption;
                continue;
            }
            // A key whose lookup text is empty is not recorded, so such items never merge.
            if (!lookup.isEmpty())
                batchRows.insert(lookup, rows.size());
        }
        rows.append({caption, key});
    }
    AppendRows(rows);
    Sel_Key(Last_Key, Sel_Pos());
}

void lstPopup::Data_AddNamedValues(const CNamedValues* values, bool captionFromName, bool allowEmpty,
                                   bool skipExistingKeys) {
    if (!values)
        return;
    QList<PopupRow> rows;
    rows.reserve(values->Last() + 1);
    // The keys this batch adds, for skipExistingKeys (only then: folding a
    // key for the lookup costs about as much as adding its row).
    QSet<QString> batchKeys;
    auto present = [&](const Variant& key) {
        // A key counts as present when the pop-up has it or this batch has already taken it.
        return Data_PosOfKey(key) >= 0 || batchKeys.contains(ListsInternal::KeyLookupText(key));
    };
    auto take = [&](const QString& caption, const Variant& key) {
        if (skipExistingKeys) {
            const QString lookup = ListsInternal::KeyLookupText(key);
            if (!lookup.isEmpty())
                batchKeys.insert(lookup);
        }
        rows.append({caption, key});
    };
    for (qint64 i = 0; i <= values->Last(); ++i) {
        const QString name = values->Name(i);
        const Variant value = values->Value(i);
        // A pair whose name and value are both the separator caption becomes a separator row with
        // a nil key, whatever allowEmpty and skipExistingKeys say.
        if (name == SeparatorCaption() && value.StringValue() == SeparatorCaption()) {
            rows.append({SeparatorCaptionToAdd(), Variant()});
            continue;
        }
        // With captionFromName, the name is the caption and the value the key; otherwise the
        // value's text is the caption and the name the key.
        if (captionFromName) {
            if (!allowEmpty && name.isEmpty())
                continue;
            if (skipExistingKeys && present(value))
                continue;
            take(name, value);
        } else {
            const QString caption = value.StringValue();
            if (!allowEmpty && caption.isEmpty())
                continue;
            if (skipExistingKeys && present(name))
                continue;
            take(caption, name);
        }
    }
    AppendRows(rows);
    Sel_Key(Last_Key, Sel_Pos());
}

void lstPopup::Data_AddSeparator(qint64 position, bool avoidDouble) {
    const qint64 rows = count();
    // With avoidDouble nothing is added to an empty pop-up, after a trailing keyless separator
    // when appending, past the last row, or at a row that is already a keyless separator.
    if (avoidDouble) {
        if (rows == 0)
            return;
        if (position < 0 && IsSeparatorWithoutKey(rows - 1))
            return;
        if (position >= rows)
            return;
        if (position >= 0 && IsSeparatorWithoutKey(position))
            return;
    }
    // The separator is the caption SeparatorCaptionToAdd with a nil key.
    InsertRow(position, SeparatorCaptionToAdd(), Variant());
    Sel_Key(Last_Key, Sel_Pos());
}

void lstPopup::Data_AddStrings(const QStringList& strings, bool allowDuplicates) {
    if (allowDuplicates) {
        // With duplicates allowed, the texts go in unchanged as one batch.
        AppendRows(strings);
        Sel_Key(Last_Key, Sel_Pos());
        return;
    }
    QStringList rows;
    rows.reserve(strings.size());
    // The captions present, and those the batch adds, case-folded.
    QSet<QString> captions;
    // Example: with "Bern" present, the texts "bern", "Genf", "GENF" add only "Genf".
    for (int i = 0; i < count(); ++i) captions.insert(itemText(i).toCaseFolded());
    for (const QString& text : strings) {
        const QString folded = text.toCaseFolded();
        if (captions.contains(folded))
            continue;
        captions.insert(folded);
        rows.append(text);
    }
    AppendRows(rows);
    Sel_Key(Last_Key, Sel_Pos());
}

void lstPopup::Data_AddTable(CDataTableAncestor* table, const QString& fieldName) {
    if (!table)
        return;
    // An empty field name means the table's first field.
    const QString field = fieldName.isEmpty() ? table->Field_Name(0) : fieldName;
    QList<PopupRow> rows;
    // One row per record, from the first record to the end of the table: the field's text as the
    // caption and the record ID as the key.
    for (table->Move_First(); !table->Move_EOT(); table->Move_Next())
        rows.append({table->Current_AsString(field), Variant(table->Current_RecordID())});
    AppendRows(rows);
    Sel_Key(Last_Key, Sel_Pos());
}

void lstPopup::Data_Copy(lstPopup* source) {
    // The pop-up is emptied first, even when source is null.
    Data_Clear(false);
    if (!source)
        return;
    const QString tenDashes(10, QChar(0x2014));
    QList<PopupRow> rows;
    rows.reserve(source->Data_Count());
    for (qint64 i = 0; i < source->Data_Count(); ++i) {
        const QString caption = source->Data_Caption(i);
        // A source caption that begins with ten em dashes becomes this pop-up's own separator
        // without a key; other rows keep their caption and key.
        if (caption.left(10) == tenDashes)
            rows.append({SeparatorCaptionToAdd(), Variant()});
        else
            rows.append({caption, source->Data_Key(i)});
    }
    AppendRows(rows);
    Sel_Key(Last_Key, Sel_Pos());
}

// ---------------------------------------------------------------------------
// Rows
// ---------------------------------------------------------------------------

QString lstPopup::Data_Caption(qint64 row) const {
    if (row < 0)
        row = currentIndex();
    // With no selection, the result is the empty text.
    if (row < 0)
        return QString();
    return itemText(int(row));
}

void lstPopup::Data_Caption(qint64 row, const QString& caption) {
    if (row < 0)
        row = currentIndex();
    if (row < 0 || row >= count())
        return;
    // An identical caption, compared with case, changes nothing.
    if (itemText(int(row)) == caption)
        return;
    // Replaced in place: the row keeps its key and its selection.
    setItemText(int(row), caption);
}

void lstPopup::Data_Caption_Change(qint64 row, bool select, const QString& caption) {
    if (row < 0)
        row = currentIndex();
    Data_Caption(row, caption);
    // The row is resolved before the caption changes, so select picks that same row.
    if (select)
        Sel_Pos(row);
}

void lstPopup::Data_Clear(bool storeSelection) {
    // The selected key is kept in evStored_Key before the rows go, so Sel_Restore can find it
    // after a refill.
    if (storeSelection)
        Sel_Store();
    clear();
}

qint64 lstPopup::Data_Count() const {
    return count();
}

void lstPopup::Data_DeleteByKey(const Variant& key) {
    const qint64 row = Data_PosOfKey(key);
    // Only the first row with the key is removed.
    if (row >= 0)
        removeItem(int(row));
}

qint64 lstPopup::Data_FirstDataPos() const {
    return count() > 0 ? 0 : -1;
}

CNamedValuesRef lstPopup::Data_GetNamedValues() const {
    auto values = std::make_shared<CNamedValues>();
    for (int i = 0; i < count(); ++i) values->Append(itemText(i), KeyOf(this, i), false);
    return values;
}

qint64 lstPopup::Data_ID(qint64 row) const {
    const Variant key = Data_Key(row);
    // A row without a key, or no selection, gives 0.
    return key.IsNil() ? 0 : key.Int64Value();
}

QList<qint64> lstPopup::Data_IDs() const {
    QList<qint64> ids;
    ids.reserve(count());
    for (int i = 0; i < count(); ++i) ids.append(Data_ID(i));
    return ids;
}

bool lstPopup::Data_IsSeparator(qint64 row) const {
    if (row < 0)
        row = currentIndex();
    // A row out of range, or no selection, is not a separator.
    if (row < 0 || row >= count())
        return false;
    return IsSeparatorCaption(itemText(int(row)));
}

Variant lstPopup::Data_Key(qint64 row) const {
    if (row < 0)
        row = currentIndex();
    if (row < 0 || row >= count())
        return Variant();
    return KeyOf(this, int(row));
}

qint64 lstPopup::Data_PosOfCaption(const QString& caption, bool) const {
    for (int i = 0; i < count(); ++i)
        if (QString::compare(itemText(i), caption, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

qint64 lstPopup::Data_PosOfKey(const Variant& key) const {
    if (key.IsNil())
        return -1;
    // The index gives the first row whose key has the same match text; that row is then confirmed
    // with Compare.
    const int row = eoKeyIndex.FirstRow(ListsInternal::KeyMatchText(key));
    if (row < 0)
        return -1;
    if (KeyOf(this, row).Compare(key) == 0)
        return row;
    // Equal lookup texts of keys the comparison tells apart (seldom): scan.
    for (int i = 0; i < count(); ++i) {
        const Variant own = KeyOf(this, i);
        // Rows without a key are skipped in the scan.
        if (!own.IsNil() && own.Compare(key) == 0)
            return i;
    }
    return -1;
}

void lstPopup::Data_Sort() {
    // The selected key is stored before the rows are read, sorted by caption and added again with
    // empty captions kept and no keys skipped; Sel_Restore then picks the stored key's row, else
    // row 0.
    Sel_Store();
    CNamedValuesRef values = Data_GetNamedValues();
    values->SortByName(0);
    Data_Clear(false);
    Data_AddNamedValues(values.get(), true, true, false);
    Sel_Restore(Variant());
}

// Keyless separators are removed from both ends until each end holds a different row or the pop-up
// is empty.
void lstPopup::Data_TrimSeparators() {
    while (count() > 0 && IsSeparatorWithoutKey(0)) removeItem(0);
    while (count() > 0 && IsSeparatorWithoutKey(count() - 1)) removeItem(count() - 1);
}

bool lstPopup::IsSeparatorWithoutKey(qint64 row) const {
    if (row < 0 || row >= count())
        return false;
    // A separator that has a key counts as a row that can be chosen.
    return IsSeparatorCaption(itemText(int(row))) && KeyOf(this, int(row)).IsNil();
}

// ---------------------------------------------------------------------------
// Selection
// ---------------------------------------------------------------------------

void lstPopup::Sel_Caption(const QString& caption, qint64 defaultPosition) {
    if (count() == 0)
        return;
    // The second argument of Data_PosOfCaption is not used.
    qint64 position = Data_PosOfCaption(caption, false);
    if (position < 0)
        position = defaultPosition == -1 ? Sel_PosDefault_Last() : defaultPosition;
    if (position >= count())
        return;
    Sel_Pos(position);
}

void lstPopup::Sel_First() {
    if (count() > 0)
        Sel_Pos(0);
}

bool lstPopup::Sel_Item(const Variant& key) {
    // Nothing happens for a nil key or for the key already selected; false tells the caller no
    // selection was made.
    if (key.IsNil() || key.Compare(Data_Key(-1)) == 0)
        return false;
    // A key not in the pop-up selects row 0, and true is still returned.
    Sel_Key(key, 0);
    return true;
}

void lstPopup::Sel_Key(const Variant& key, qint64 defaultPosition) {
    // A nil key does nothing, so a fill while Last_Key is nil leaves the selection alone.
    if (count() == 0 || key.IsNil())
        return;
    qint64 position = Data_PosOfKey(key);
    if (position < 0)
        position = defaultPosition == -9 ? Sel_PosDefault_Last() : defaultPosition;
    // -1 passes and clears the selection; other out-of-range positions leave it unchanged.
    if (position >= count() || position < -1)
        return;
    Sel_Pos(position);
}

void lstPopup::Sel_KeyAdding(const Variant& key, const QString& caption, bool addSeparator) {
    const qint64 row = Data_PosOfKey(key);
    if (row >= 0) {
        Sel_Pos(row);
        return;
    }
    if (addSeparator && count() > 0)
        Data_AddSeparator(-1, false);
    // Without a caption, the row's caption comes from the key's text through UnknownKeyCaption.
    Data_Add(caption.isEmpty() ? ListsInternal::UnknownKeyCaption(key.StringValue()) : caption, key, -1, false);
    // Data_Add first selected Last_Key's row again; the new key's row is then selected, with the
    // last row as the default.
    Sel_Key(key, -9);
}

void lstPopup::Sel_Last() {
    if (count() > 0)
        Sel_Pos(count() - 1);
}

qint64 lstPopup::Sel_Pos() const {
    return currentIndex();
}

void lstPopup::Sel_Pos(qint64 position) {
    // Positions below -1 become -1, which clears the selection.
    if (position < -1)
        position = -1;
    // The same row, or a row past the end, changes nothing, so no change processing runs.
    if (position == currentIndex() || position > count() - 1)
        return;
    setCurrentIndex(int(position));
}

qint64 lstPopup::Sel_PosDefault_Last() const {
    return count() - 1;
}

void lstPopup::Sel_Restore(const Variant& defaultKey) {
    if (count() == 0)
        return;
    // The stored key's row comes first, then defaultKey's row, then row 0.
    qint64 row = evStored_Key.IsNil() ? -1 : Data_PosOfKey(evStored_Key);
    if (row < 0 && !defaultKey.IsNil())
        row = Data_PosOfKey(defaultKey);
    Sel_Pos(row < 0 ? 0 : row);
}

void lstPopup::Sel_Store() {
    // With no selection, nil is stored.
    evStored_Key = Data_Key(-1);
}

// ---------------------------------------------------------------------------
// Change processing
// ---------------------------------------------------------------------------

void lstPopup::Event_Change() {
    Event_Change_Item();
    List_SetFixWidth();
    // With HelpTagWithValue, the tooltip shows the selected caption, or nothing when no row is
    // selected.
    if (HelpTagWithValue)
        setToolTip(currentIndex() >= 0 ? itemText(currentIndex()) : QString());
}

// The default check allows every change and leaves the key as it is; an override may refuse, or
// write another key into the second argument.
bool lstPopup::Event_Change_Check(const Variant&, Variant&) {
    return true;
}

void lstPopup::Event_Change_Item() {
    if (currentIndex() < 0 || count() == 0)
        return;
    // Reached either while processing is running (a nested notification) or with DoChangeEvent
    // off.
    if (!ebChange_Allowed || !DoChangeEvent) {
        // A nested notification only guards the running processing.
        if (eiChange_Counter == 0)
            return;
        // A selection moved during processing, for example by a handler, is put back on the
        // processed row, and Last_Key follows it without OnKeyChanged.
        if (currentIndex() != eiCurrent_Index) {
            Sel_Pos(eiCurrent_Index);
            Last_Key = Data_Key(-1);
        }
        return;
    }

    // The processing blocks further processing, notes the row it is handling and raises the depth.
    ebChange_Allowed = false;
    eiCurrent_Index = currentIndex();
    ++eiChange_Counter;
    // A handler that throws must not leave the pop-up locked: the depth and
    // the processing flag come back, then the exception goes on.
    bool ended = false;
    auto unlock = qScopeGuard([this, &ended] {
        if (ended)
            return;
        eiChange_Counter = qMax<qint64>(0, eiChange_Counter - 1);
        ebChange_Down = true;
        if (eiChange_Counter == 0)
            ebChange_Allowed = true;
    });

    const Variant checkedKey = Data_Key(eiCurrent_Index);
    Variant newKey = checkedKey;
    bool allow = Event_Change_Check(Last_Key, newKey);
    // A check that rewrote the key to another kind or value redirects the selection to that key's
    // row.
    if (allow && (newKey.Kind() != checkedKey.Kind() || newKey.Compare(checkedKey) != 0)) {
        eiCurrent_Index = Data_PosOfKey(newKey);
        Sel_Pos(eiCurrent_Index);
    }
    // OnCanChange sees the old Last_Key and the new row's key and can still refuse.
    if (allow && OnCanChange)
        OnCanChange(Last_Key, Data_Key(eiCurrent_Index), allow);

    if (!allow) {
        // Refused: the selection goes back to Last_Key's row; with a nil Last_Key there is no row
        // to go back to, and the new row stays selected.
        if (!Last_Key.IsNil()) {
            eiCurrent_Index = Data_PosOfKey(Last_Key);
            Sel_Pos(eiCurrent_Index);
        }
    } else if (IsSeparatorWithoutKey(eiCurrent_Index)) {
        LeaveSeparator();
    } else {
        const Variant key = Data_Key(eiCurrent_Index);
        // OnKeyChanged runs for a new key, for a row without a key, and whenever Last_Key is nil;
        // the handler still sees the old Last_Key. Example: Last_Key "A" and a row with key "B"
        // chosen: OnKeyChanged, then Last_Key "B"; choosing "B" again raises nothing.
        if (key.IsNil() || Last_Key.IsNil() || Last_Key.Compare(key) != 0) {
            if (OnKeyChanged)
                OnKeyChanged();
            Last_Key = Data_Key(eiCurrent_Index);
        }
    }

    // Normal end: the guard is disarmed and the same unlocking is done here by hand.
    ended = true;
    --eiChange_Counter;
    // The direction is set back to downward after each processing; only the next key press can set
    // it again.
    ebChange_Down = true;
    if (eiChange_Counter == 0) {
        ebChange_Allowed = true;
        // Only the outermost processing reopens; if the selection stands somewhere other than the
        // processed row, it is put back there, with Last_Key following it.
        if (currentIndex() != eiCurrent_Index) {
            Sel_Pos(eiCurrent_Index);
            Last_Key = Data_Key(-1);
        }
    }
}

void lstPopup::LeaveSeparator() {
    // Downward moves to the next row and upward to the previous one; at the end in that direction
    // the index stays on the separator. Example: "Rot", separator, "Blau": landing on the
    // separator moving down selects "Blau", moving up selects "Rot".
    if (ebChange_Down) {
        if (eiCurrent_Index + 1 < count())
            ++eiCurrent_Index;
    } else if (eiCurrent_Index - 1 >= 0) {
        --eiCurrent_Index;
    }
    // A neighbour whose key is enclosed in "%" is no choice: back to Last_Key.
    try {
        const QString keyText = Data_Key(eiCurrent_Index).StringValue();
        if (keyText.startsWith(QLatin1Char('%')) && keyText.endsWith(QLatin1Char('%')))
            eiCurrent_Index = Data_PosOfKey(Last_Key);
    } catch (const std::exception&) {
        // A key without text form counts as not enclosed.
    }
    // Still on a keyless separator, such as one at the end or one next to another separator: back
    // to Last_Key's row.
    if (IsSeparatorWithoutKey(eiCurrent_Index))
        eiCurrent_Index = Data_PosOfKey(Last_Key);
    Sel_Pos(eiCurrent_Index);
    // OnKeyChanged is raised whether or not the key differs from Last_Key.
    if (OnKeyChanged)
        OnKeyChanged();
    Last_Key = Data_Key(-1);
}

// ---------------------------------------------------------------------------
// Keys, mouse, focus
// ---------------------------------------------------------------------------

bool lstPopup::Event_KeyDown(const QString& key) {
    // While processing runs, or with DoChangeEvent off, true is returned at once and the key goes
    // nowhere else.
    if (!ebChange_Allowed || !DoChangeEvent)
        return true;
    const int code = ListsInternal::KeyCode(key);
    // The key codes 1, 11 and 30 set the direction for a following separator skip to upward; any
    // other key sets it to downward.
    ebChange_Down = !(code == 1 || code == 11 || code == 30);
    if (OnKeyDown && OnKeyDown(key))
        return true;
    QString shared = key;
    return modControls::KeyDown_TextEdit(this, shared);
}

bool lstPopup::event(QEvent* event) {
    // Tab is taken out of the event stream and handed to Event_KeyDown as "\t"; the event then
    // counts as handled.
    if (modExtends::ChainKey_Event(event, modExtends::ChainKeys::Tab,
                                   [this](QKeyEvent*) { Event_KeyDown(QStringLiteral("\t")); }))
        return true;
    return QComboBox::event(event);
}

void lstPopup::keyPressEvent(QKeyEvent* event) {
    ListsInternal::KeyPress_Route(
        event, [this](const QString& key) { return Event_KeyDown(key); },
        [this, event] { QComboBox::keyPressEvent(event); });
}

bool lstPopup::Event_MouseDown(qint64 x, qint64 y, bool contextClick, const QPoint& globalPos) {
    // A right press on an enabled pop-up opens the context menu at once; Construct returns true
    // for any menu it is given, so the MouseDown hook does not run then.
    if (contextClick && isEnabled()) {
        QMenu menu(this);
        if (ContextualMenu_Construct(&menu)) {
            // exec blocks until the menu closes and gives null when nothing was chosen, which
            // ContextualMenu_Action turns down.
            ContextualMenu_Action(menu.exec(globalPos));
            return true;
        }
    }
    // Otherwise MouseDown decides; without it, the press goes on to the combo box.
    return MouseDown ? MouseDown(x, y) : false;
}

void lstPopup::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // A handled press is accepted and kept from the combo box's own press handling.
    if (Event_MouseDown(at.x(), at.y(), event->button() == Qt::RightButton, event->globalPosition().toPoint())) {
        event->accept();
        return;
    }
    QComboBox::mousePressEvent(event);
}

void lstPopup::contextMenuEvent(QContextMenuEvent* event) {
    // The menu is built from the mouse press; the platform's own request adds nothing.
    event->accept();
}

void lstPopup::focusInEvent(QFocusEvent* event) {
    QComboBox::focusInEvent(event);
    // The fixed width is applied on every focus gain, before OnGotFocus.
    List_SetFixWidth();
    if (OnGotFocus)
        OnGotFocus();
}

void lstPopup::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    if (OnLostFocus)
        OnLostFocus();
}

// ---------------------------------------------------------------------------
// Context menu
// ---------------------------------------------------------------------------

namespace {

QAction* AddNamedItem(QMenu* menu, const QString& caption, const QString& name) {
    QAction* item = menu->addAction(caption);
    // The object name is what ContextualMenu_Action dispatches on.
    item->setObjectName(name);
    return item;
}

bool ShowsInternalIds() {
    infApp* app = AppAccess::App();
    // Without an application object, the ID item is not shown.
    return app && (app->IsDevVersion() || app->IsTestsuiteVersion());
}

}  // namespace

bool lstPopup::ContextualMenu_Construct(QMenu* base) {
    if (!base)
        return false;
    // A handler that returns true supplies the whole menu, and the pop-up's own items are left
    // out.
    if (OnPopupMenu && OnPopupMenu(base))
        return true;
    // A separator keeps the pop-up's own items apart from entries already in the menu.
    if (!base->actions().isEmpty())
        base->addSeparator();
    AddNamedItem(base, QStringLiteral("&Kopieren"), QStringLiteral("popCopy"));
    // Search appears only while enabled, and the internal ID item only in dev or test builds.
    if (isEnabled())
        AddNamedItem(base, QStringLiteral("&Gehe zu..."), QStringLiteral("popSearch"));
    if (ShowsInternalIds())
        AddNamedItem(base, QStringLiteral("Interne ID anzeigen..."), QStringLiteral("popShowID"));
    return true;
}

bool lstPopup::ContextualMenu_Action(QAction* item) {
    if (!isEnabled() || !item)
        return false;
    const QString name = item->objectName();
    // OnPopupMenu_Action gets the object name first and can take the action over.
    if (OnPopupMenu_Action && OnPopupMenu_Action(name))
        return true;
    // Names are compared without regard to case.
    if (name.compare(QLatin1String("popCopy"), Qt::CaseInsensitive) == 0) {
        modSystem::Clipboard_WriteText(Data_Caption(-1));
    } else if (name.compare(QLatin1String("popSearch"), Qt::CaseInsensitive) == 0) {
        QString text;
        if (modControlMessages::Input_Execute(text, QStringLiteral("Gehe zu"), QStringLiteral("Eintrag"), window()) &&
            !text.isEmpty()) {
            const qint64 byCaption = Data_PosOfCaption(text, true);
            if (byCaption >= 0)
                Sel_Pos(byCaption);
            // A key match wins over a caption match.
            const qint64 byKey = Data_PosOfKey(text);
            if (byKey >= 0)
                Sel_Pos(byKey);
        }
    } else if (name.compare(QLatin1String("popShowID"), Qt::CaseInsensitive) == 0) {
        modControlMessages::MsgBox_ShowInternalID(Data_Caption(-1), Data_Key(-1));
    }
    // Any other named item also reports true.
    return true;
}

// ---------------------------------------------------------------------------
// Focus contract
// ---------------------------------------------------------------------------

bool lstPopup::Writeable() const {
    return isVisible() && isEnabled();
}

QWidget* lstPopup::GetNextFocusControl() {
    // Without OnGetNextFocusControl there is no next control.
    return OnGetNextFocusControl ? OnGetNextFocusControl() : nullptr;
}
