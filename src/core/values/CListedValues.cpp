/*
 * Keeps the four further columns (Float, Tag, Text, Variant) of CListedValues in step with the
 * inherited name and value list. A column stays compact, holding only its shared fill, until a
 * write or an insertion gives an item a different value; Column_Spread then expands it to one
 * element per item. Append and Insert hand the item to the base list first and only then call
 * Column_Insert on each column, so Count() already includes the new item. Sorts build one
 * permutation, which ApplyOrder applies to the base list and to every expanded column.
 */
#include "core/values/CListedValues.h"

#include "core/values/Exceptions.h"

#include <algorithm>

#include <cstring>

namespace {

void CheckIndex(qint64 index, qsizetype size) {
    if (index < 0 || index >= qint64(size))
        throw OutOfBoundsException(QStringLiteral("Index %1 außerhalb der Liste (0 bis %2)").arg(index).arg(size - 1));
}

// Whether a column may record the value as its shared one: only when the two
// cannot be told apart by any reader.
bool Same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool Same(qint64 a, qint64 b) { return a == b; }
// QString's == treats a null and an empty text as equal, so the isNull check keeps them apart and
// a column never swaps one for the other.
bool Same(const QString& a, const QString& b) { return a.isNull() == b.isNull() && a == b; }
// Only nil and integer kinds can count as the same; two Double or text Variants with equal content
// return false, so writing one spreads the column.
bool Same(const ::Variant& a, const ::Variant& b) {
    const int kind = a.Kind();
    if (kind != b.Kind())
        return false;
    if (kind == ::Variant::TypeNil)
        return true;
    return (kind == ::Variant::TypeInt32 || kind == ::Variant::TypeInt64) && a.Int64Value() == b.Int64Value();
}

}  // namespace

// Readers give the default for a negative index, raise past the end.
template <class T>
T CListedValues::Column_Read(const Column<T>& column, qint64 index) const {
    // A negative index is not checked against the size and yields the default value.
    if (index < 0)
        return T();
    CheckIndex(index, Count());
    return column.items.isEmpty() ? column.fill : column.items.at(index);
}

template <class T>
void CListedValues::Column_Write(Column<T>& column, qint64 index, const T& value) {
    const qint64 count = Count();
    CheckIndex(index, count);
    // For a compact column the shared value is the answer for every item; it is spread only when
    // the new value differs from it.
    if (column.items.isEmpty()) {
        if (Same(value, column.fill))
            return;
        // With a single item the shared value simply becomes the new one and nothing is spread.
        if (count == 1) {
            column.fill = value;
            return;
        }
        // Example: three items, fill 0, Tag 5 written at 1: items becomes [0,0,0], then [0,5,0]
        // below.
        Column_Spread(column, count);
    }
    column.items[index] = value;
}

template <class T>
void CListedValues::Column_Insert(Column<T>& column, qint64 index, const T& value) {
    // An expanded column already holds one element per item, so the new element goes in directly.
    if (!column.items.isEmpty()) {
        column.items.insert(index, value);
        return;
    }
    const qint64 count = Count();
    // The base list holds the new item already, so a count of 1 means it is the only item and its
    // value can become the shared one.
    if (count == 1) {
        column.fill = value;  // the only item
        return;
    }
    if (Same(value, column.fill))
        return;
    // The spread covers count - 1 items because the new one is not in the column yet; with four
    // items and fill "", inserting "x" at 2 gives ["","","x",""].
    Column_Spread(column, count - 1);
    column.items.insert(index, value);
}

// One element per item (count of them) from the shared value, with room for
// as many items as the names have.
template <class T>
void CListedValues::Column_Spread(Column<T>& column, qint64 count) {
    // The reservation takes at least one element more than count, so the insertion that usually
    // follows a spread does not reallocate.
    column.items.reserve(std::max(eaNames.capacity(), qsizetype(count) + 1));
    column.items.fill(column.fill, qsizetype(count));
}

CListedValues::CListedValues(const QStringList& lines) {
    AppendLines(lines);
}

void CListedValues::Append(const QString& name, const ::Variant& value, bool unique) {
    Append(name, value, ::Variant(), QString(), 0, unique);
}

void CListedValues::Append(const QString& name, const ::Variant& value, const ::Variant& variant, const QString& text,
                           qint64 tag, bool unique) {
    // The base Append is called with unique false, so the duplicate test is made here before
    // anything is added.
    if (unique && PosOfName(name) >= 0)
        return;
    CNamedValues::Append(name, value, false);
    // After the base append, Last() is the index of the new item.
    const qint64 index = Last();
    Column_Insert(eaTags, index, tag);
    Column_Insert(eaTexts, index, text);
    Column_Insert(eaVariants, index, variant);
    Column_Insert(eaFloats, index, 0.0);
}

void CListedValues::AppendWhere(const QString& name, const QString& text, const ::Variant& value) {
    Append(name, value, ::Variant(), text, 0, false);
}

void CListedValues::AppendValues(const CListedValues* source, bool clearFirst, bool unique) {
    if (clearFirst)
        Clear();
    if (!source)
        return;
    // The length is read only once, so items appended to the list itself are not visited again.
    const qint64 last = source->Last();
    for (qint64 i = 0; i <= last; ++i) {
        const QString name = source->Name(i);
        const ::Variant value = source->Value(i);
        const ::Variant variant = source->Variant(i);
        const QString text = source->Text(i);
        const qint64 tag = source->Tag(i);
        Append(name, value, variant, text, tag, unique);
    }
}

void CListedValues::Change(const QString& name, const ::Variant& value, const ::Variant& variant, const QString& text,
                           qint64 tag, bool appendWhenMissing) {
    const qint64 position = PosOfName(name);
    if (position < 0) {
        if (appendWhenMissing)
            Append(name, value, variant, text, tag, false);
        return;
    }
    Value(position, value);
    Variant(position, variant);
    Text(position, text);
    Tag(position, tag);
}

void CListedValues::Clear() {
    CNamedValues::Clear();
    // Assigning {} empties the elements and also resets each fill to its default, leaving all
    // columns compact.
    eaTags = {};
    eaTexts = {};
    eaVariants = {};
    eaFloats = {};
}

void CListedValues::Reserve(qint64 count) {
    if (count <= Count())
        return;
    CNamedValues::Reserve(count);
    // A column without elements of its own takes room only when it needs it.
    const auto reserve = [count](auto& column) {
        if (!column.items.isEmpty())
            column.items.reserve(qsizetype(count));
    };
    reserve(eaTags);
    reserve(eaTexts);
    reserve(eaVariants);
    reserve(eaFloats);
}

void CListedValues::Delete(qint64 index) {
    // The range is checked here so that no column loses an element for an index the base list
    // would refuse.
    if (index < 0 || index >= Count())
        return;
    CNamedValues::Delete(index);
    const auto remove = [index](auto& column) {
        // A compact column needs no change: its fill still covers the remaining items.
        if (!column.items.isEmpty())
            column.items.removeAt(index);
    };
    remove(eaTags);
    remove(eaTexts);
    remove(eaVariants);
    remove(eaFloats);
}

void CListedValues::DeleteByText(const QString& text) {
    Delete(PosOfText(text));
}

void CListedValues::Insert(qint64 index, const QString& name, const ::Variant& value, bool unique) {
    Insert(index, name, value, ::Variant(), QString(), 0, unique);
}

void CListedValues::Insert(qint64 index, const QString& name, const ::Variant& value, const ::Variant& variant,
                           const QString& text, qint64 tag, bool unique) {
    // The base refuses a bad index before anything changes.
    if (index < 0 || index > Count())
        throw OutOfBoundsException(
            QStringLiteral("Einfügeposition %1 außerhalb der Liste (0 bis %2)").arg(index).arg(Count()));
    // The range check comes first, so a bad index raises even when the name already exists.
    if (unique && PosOfName(name) >= 0)
        return;
    CNamedValues::Insert(index, name, value, false);
    Column_Insert(eaTags, index, tag);
    Column_Insert(eaTexts, index, text);
    Column_Insert(eaVariants, index, variant);
    Column_Insert(eaFloats, index, 0.0);
}

qint64 CListedValues::PosOfText(const QString& text) const {
    // In a compact column every item has the same Text, so the answer is the first item or none;
    // an empty list gives -1.
    if (eaTexts.items.isEmpty())
        return Count() > 0 && QString::compare(eaTexts.fill, text, Qt::CaseInsensitive) == 0 ? 0 : -1;
    for (qsizetype i = 0; i < eaTexts.items.size(); ++i) {
        if (QString::compare(eaTexts.items.at(i), text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void CListedValues::SortByName() {
    CNamedValues::SortByName(0);
}

void CListedValues::SortByText() {
    // A compact column is expanded into Count() copies so that the permutation has one key per
    // item.
    const QStringList texts = eaTexts.items.isEmpty() ? QStringList(qsizetype(Count()), eaTexts.fill) : eaTexts.items;
    ApplyOrder(ArraySort::SortPermutation(texts, ArraySort::TextLess));
    // After the reordering, the cached lookup and the name index no longer match the positions and
    // are dropped.
    Buffer_Clear();
}

void CListedValues::SortByValue(qint64 kind) {
    CNamedValues::SortByValue(kind, 0);
}

QString CListedValues::TextOfValue(const ::Variant& value) const {
    const qint64 position = PosOfValue(value);
    return position < 0 ? QString() : Text(position);
}

double CListedValues::Float(qint64 index) const {
    return Column_Read(eaFloats, index);
}

void CListedValues::Float(qint64 index, double value) {
    Column_Write(eaFloats, index, value);
}

qint64 CListedValues::Tag(qint64 index) const {
    return Column_Read(eaTags, index);
}

void CListedValues::Tag(qint64 index, qint64 value) {
    Column_Write(eaTags, index, value);
}

QString CListedValues::Text(qint64 index) const {
    return Column_Read(eaTexts, index);
}

void CListedValues::Text(qint64 index, const QString& value) {
    Column_Write(eaTexts, index, value);
}

::Variant CListedValues::Variant(qint64 index) const {
    return Column_Read(eaVariants, index);
}

void CListedValues::Variant(qint64 index, const ::Variant& value) {
    Column_Write(eaVariants, index, value);
}

// Compact columns need no reordering, because every item holds the same fill.
void CListedValues::ApplyOrder(const ArraySort::Permutation& order) {
    CNamedValues::ApplyOrder(order);
    const auto apply = [&order](auto& column) {
        if (!column.items.isEmpty())
            ArraySort::ApplyPermutation(column.items, order);
    };
    apply(eaFloats);
    apply(eaTags);
    apply(eaTexts);
    apply(eaVariants);
}
