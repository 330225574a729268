#include "core/values/CNamedValues.h"

#include <cmath>
#include <unordered_map>
#include <vector>

#include "core/values/Exceptions.h"
#include "core/values/TextBasics.h"
#include "core/values/modArrays.h"

// ---------------------------------------------------------------------------
// Name index: case-folded name -> position of the first item of that name and
// the number of items of that name.
//
// Built lazily on the first lookup once the list has grown past
// kIndexThreshold items and then kept in step with every change, so that edits
// in long lists never cost a rebuild:
// - appending or inserting adds the name (an insertion before the first item
//   of that name makes it the first);
// - deleting or renaming takes the name away (when it was the first of
//   several, the next one is searched from there on, only for duplicates);
// - inserting and deleting shift the stored positions behind the place. The
//   positions live in one flat array beside the hash table, so the shift is
//   one pass over plain integers, no hashing and no rebuild.
// Reordering (the sorts, a subclass changing eaNames) drops it through
// Buffer_Clear; the next lookup rebuilds it. Small lists are searched
// linearly, but over a flat array of the names' folded hashes (kept in step
// the same way, and dropped with the index): a lookup hashes its name once
// and compares names only where the hashes match, so the many small sections
// of a settings file cost neither hash-table memory nor a name comparison per
// item (loading a section looks up every key it adds). The hash folds each code point with
// the same simple case folding that QString::compare(..., Qt::CaseInsensitive)
// applies, so two names that compare equal always hash equal.
// ---------------------------------------------------------------------------

namespace {

constexpr qsizetype kIndexThreshold = 64;

char32_t FoldedCodePoint(const QChar* text, qsizetype size, qsizetype& i) {
    const char16_t unit = text[i].unicode();
    if (unit < 0x80)
        return (unit >= 'A' && unit <= 'Z') ? char32_t(unit + 32) : char32_t(unit);
    char32_t code = unit;
    if (QChar::isHighSurrogate(unit) && i + 1 < size && text[i + 1].isLowSurrogate()) {
        code = QChar::surrogateToUcs4(unit, text[i + 1].unicode());
        ++i;
    }
    return QChar::toCaseFolded(code);
}

// Deliberately not noexcept: the standard library then keeps each node's hash,
// so rehashing and chain walks do not fold the names again.
struct FoldHash {
    size_t operator()(const QString& name) const {
        // FNV-1a over the folded code points.
        quint64 hash = 1469598103934665603ull;
        const QChar* data = name.constData();
        const qsizetype size = name.size();
        for (qsizetype i = 0; i < size; ++i) {
            hash ^= FoldedCodePoint(data, size, i);
            hash *= 1099511628211ull;
        }
        return size_t(hash);
    }
};

// QString::compare(a, b, Qt::CaseInsensitive) == 0, with the common case done
// here: names of ASCII letters are compared directly, and texts of different
// lengths never compare equal (the folding maps every UTF-16 unit to one).
// From the first unit outside ASCII on, Qt's folding decides (an ASCII letter
// can equal another character, such as "k" and the Kelvin sign).
bool SameName(QStringView a, QStringView b) {
    const qsizetype size = a.size();
    if (size != b.size())
        return false;
    const char16_t* x = a.utf16();
    const char16_t* y = b.utf16();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t p = x[i];
        const char16_t q = y[i];
        if ((p | q) >= 0x80)
            return a.sliced(i).compare(b.sliced(i), Qt::CaseInsensitive) == 0;
        if (p != q) {
            const char16_t lower = p | 0x20;
            if (lower != (q | 0x20) || lower < u'a' || lower > u'z')
                return false;
        }
    }
    return true;
}

struct FoldEqual {
    bool operator()(const QString& a, const QString& b) const noexcept { return SameName(a, b); }
};

bool DoubleLess(double a, double b) {
    // NaN sorts first, so the order stays a strict weak ordering.
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && !std::isnan(b);
    return a < b;
}

void CheckPosition(qint64 position, qint64 last) {
    if (position < 0 || position > last)
        throw OutOfBoundsException(
            QStringLiteral("Position %1 außerhalb der Liste (0 bis %2)").arg(position).arg(last));
}

}  // namespace

struct CNamedValues::NameIndex {
    struct Entry {
        size_t slot;   // into positions
        qint64 count;  // items of that name
    };
    std::unordered_map<QString, Entry, FoldHash, FoldEqual> entries;
    std::vector<qint64> positions;  // first position per slot; -1 for a free slot
    std::vector<size_t> freeSlots;

    // The name now is at position (already in the arrays): counted, and the
    // first of its name when no earlier item holds it.
    void Add(const QString& name, qint64 position) {
        // One hash and one search for both cases: a name that is new is in
        // the table already when its slot is chosen.
        const auto [found, added] = entries.try_emplace(name, Entry{0, 1});
        if (!added) {
            ++found->second.count;
            qint64& first = positions[found->second.slot];
            if (position < first)
                first = position;
            return;
        }
        size_t slot;
        if (freeSlots.empty()) {
            slot = positions.size();
            positions.push_back(position);
        } else {
            slot = freeSlots.back();
            freeSlots.pop_back();
            positions[slot] = position;
        }
        found->second.slot = slot;
    }

    // The item at position, called name, loses that name; names holds the
    // names as they are, the item still included. The next item of that name
    // (if any) becomes the first.
    void Remove(const QString& name, qint64 position, const QStringList& names) {
        const auto found = entries.find(name);
        if (found == entries.end())
            return;
        qint64& first = positions[found->second.slot];
        if (--found->second.count == 0) {
            first = -1;
            freeSlots.push_back(found->second.slot);
            entries.erase(found);
            return;
        }
        if (first != position)
            return;
        const qsizetype size = names.size();
        for (qsizetype i = qsizetype(position) + 1; i < size; ++i) {
            if (SameName(names.at(i), name)) {
                first = i;
                return;
            }
        }
    }

    // Every stored position from `from` on moves by delta (+1 or -1).
    void Shift(qint64 from, qint64 delta) {
        for (qint64& position : positions) position += (position >= from) ? delta : 0;
    }
};

// ---------------------------------------------------------------------------
// Construction and size
// ---------------------------------------------------------------------------

CNamedValues::CNamedValues() = default;

CNamedValues::CNamedValues(const QStringList& lines) {
    AppendLines(lines);
}

CNamedValues::~CNamedValues() = default;

qint64 CNamedValues::Last() const {
    return qint64(eaNames.size()) - 1;
}

qint64 CNamedValues::Count() const {
    return Last() + 1;
}

// ---------------------------------------------------------------------------
// By position
// ---------------------------------------------------------------------------

QString CNamedValues::Name(qint64 position) const {
    if (position < 0)
        return {};
    CheckPosition(position, qint64(eaNames.size()) - 1);
    return eaNames.at(position);
}

void CNamedValues::Name(qint64 position, const QString& name) {
    CheckPosition(position, qint64(eaNames.size()) - 1);
    // The cached answer goes stale when its own item is renamed, and also when
    // an earlier item takes the cached name (the first match moves forward).
    if (eiBuffer_Position >= 0 && (position == eiBuffer_Position || SameName(name, esBuffer_Name)))
        Cache_Drop();
    if (ebHashesValid && size_t(position) < eaNameHashes.size())
        eaNameHashes[size_t(position)] = quint32(FoldHash{}(name));
    if (eoIndex && !SameName(eaNames.at(position), name)) {
        eoIndex->Remove(eaNames.at(position), position, eaNames);
        eaNames[position] = name;
        eoIndex->Add(name, position);
        return;
    }
    eaNames[position] = name;
}

Variant CNamedValues::Value(qint64 position) const {
    if (position < 0)
        return {};
    CheckPosition(position, qint64(eaValues.size()) - 1);
    return eaValues.at(position);
}

void CNamedValues::Value(qint64 position, const Variant& value) {
    CheckPosition(position, qint64(eaValues.size()) - 1);
    eaValues[position] = value;
}

// ---------------------------------------------------------------------------
// By name
// ---------------------------------------------------------------------------

qint64 CNamedValues::FindName(const QString& name) const {
    const qsizetype size = eaNames.size();
    if (size < kIndexThreshold) {
        if (!ebHashesValid || eaNameHashes.size() != size_t(size)) {
            eaNameHashes.resize(size_t(size));
            for (qsizetype i = 0; i < size; ++i)
                eaNameHashes[size_t(i)] = quint32(FoldHash{}(eaNames.at(i)));
            ebHashesValid = true;
        }
        const quint32 hash = quint32(FoldHash{}(name));
        const quint32* const hashes = eaNameHashes.data();
        for (qsizetype i = 0; i < size; ++i) {
            if (hashes[i] == hash && SameName(eaNames.at(i), name))
                return i;
        }
        return -1;
    }
    if (!eoIndex) {
        auto index = std::make_unique<NameIndex>();
        // As large as the list is to become (Reserve), so that filling a
        // reserved list never rehashes the table.
        const size_t expected = size_t(std::max(size * 2, eaNames.capacity()));
        index->entries.reserve(expected);
        index->positions.reserve(expected);
        for (qsizetype i = 0; i < size; ++i) {
            const auto [found, added] = index->entries.try_emplace(eaNames.at(i), NameIndex::Entry{0, 1});
            if (added) {
                found->second.slot = index->positions.size();
                index->positions.push_back(i);
            } else {
                ++found->second.count;
            }
        }
        eoIndex = std::move(index);
    }
    const auto found = eoIndex->entries.find(name);
    return found == eoIndex->entries.end() ? -1 : eoIndex->positions[found->second.slot];
}

void CNamedValues::Index_Drop() const {
    eoIndex.reset();
    ebHashesValid = false;
}

void CNamedValues::Hashes_Insert(qsizetype position, const QString& name) {
    if (!ebHashesValid)
        return;
    if (eaNames.size() >= kIndexThreshold || eaNameHashes.size() + 1 != size_t(eaNames.size())) {
        ebHashesValid = false;
        eaNameHashes = {};
        return;
    }
    eaNameHashes.insert(eaNameHashes.begin() + position, quint32(FoldHash{}(name)));
}

void CNamedValues::Cache_Drop() const {
    // Buffer_Clear is the overridable step, but its own drop of the index is
    // for reorderings: the callers here keep the index in step themselves.
    ebKeepIndex = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{ebKeepIndex};
    Buffer_Clear();
}

qint64 CNamedValues::PosOfName(const QString& name) const {
    if (eiBuffer_Position >= 0 && SameName(esBuffer_Name, name))
        return eiBuffer_Position;
    const qint64 position = FindName(name);
    eiBuffer_Position = position;
    esBuffer_Name = name;
    return position;
}

bool CNamedValues::Exists(const QString& name) const {
    return PosOfName(name) >= 0;
}

bool CNamedValues::Exists(const QString& name, const Variant& value) const {
    if (!Exists(name))
        return false;
    const qint64 last = Last();
    for (qint64 i = 0; i <= last; ++i) {
        if (SameName(Name(i), name) && Value(i).Compare(value) == 0)
            return true;
    }
    return false;
}

Variant CNamedValues::Value(const QString& name) const {
    return Value(PosOfName(name));
}

Variant CNamedValues::ValueOfName(const QString& name) const {
    return Value(PosOfName(name));
}

// ---------------------------------------------------------------------------
// By value
// ---------------------------------------------------------------------------

qint64 CNamedValues::PosOfValue(const Variant& value) const {
    for (qsizetype i = eaValues.size() - 1; i >= 0; --i) {
        if (eaValues.at(i).Compare(value) == 0)
            return i;
    }
    return -1;
}

QString CNamedValues::NameOfValue(const Variant& value) const {
    const qint64 position = PosOfValue(value);
    return position < 0 ? QString() : Name(position);
}

// ---------------------------------------------------------------------------
// The whole list
// ---------------------------------------------------------------------------

QStringList CNamedValues::Names() const {
    return modArrays::ArrayString_Copy(eaNames);
}

VariantList CNamedValues::Values() const {
    VariantList values;
    const qint64 last = Last();
    values.reserve(last + 1);
    for (qint64 i = 0; i <= last; ++i) values.append(Value(i));
    return values;
}

// ---------------------------------------------------------------------------
// Changing the list
// ---------------------------------------------------------------------------

void CNamedValues::Append(const QString& name, const Variant& value, bool unique) {
    if (unique && PosOfName(name) >= 0)
        return;
    eaNames.append(name);
    eaValues.append(value);
    // No existing item moves: the cache stays; the index counts the name.
    if (eoIndex)
        eoIndex->Add(name, qint64(eaNames.size()) - 1);
    Hashes_Insert(eaNames.size() - 1, name);
}

void CNamedValues::Insert(qint64 position, const QString& name, const Variant& value, bool unique) {
    if (position < 0 || position > qint64(eaNames.size()))
        throw OutOfBoundsException(
            QStringLiteral("Einfügeposition %1 außerhalb der Liste (0 bis %2)").arg(position).arg(eaNames.size()));
    if (unique && PosOfName(name) >= 0)
        return;
    if (eiBuffer_Position >= position)
        Cache_Drop();
    eaNames.insert(position, name);
    eaValues.insert(position, value);
    if (eoIndex) {
        eoIndex->Shift(position, 1);
        eoIndex->Add(name, position);
    }
    Hashes_Insert(qsizetype(position), name);
}

void CNamedValues::Change(const QString& name, const Variant& value, bool appendWhenMissing) {
    const qint64 position = PosOfName(name);
    if (position >= 0)
        Value(position, value);
    else if (appendWhenMissing)
        Append(name, value, false);
}

void CNamedValues::Rename(const QString& oldName, const QString& newName) {
    const qint64 position = PosOfName(oldName);
    if (position < 0)
        return;
    Name(position, newName);
    Cache_Drop();
}

void CNamedValues::Delete(qint64 position) {
    if (position < 0 || position >= qint64(eaNames.size()))
        return;
    if (eiBuffer_Position >= position)
        Cache_Drop();
    if (eoIndex) {
        eoIndex->Remove(eaNames.at(position), position, eaNames);
        eoIndex->Shift(position + 1, -1);
        // Lists that shrink below the threshold are searched linearly again.
        if (eaNames.size() <= kIndexThreshold)
            Index_Drop();
    }
    if (ebHashesValid && size_t(position) < eaNameHashes.size())
        eaNameHashes.erase(eaNameHashes.begin() + position);
    eaNames.removeAt(position);
    eaValues.removeAt(position);
}

void CNamedValues::DeleteByName(const QString& name) {
    Delete(PosOfName(name));
}

void CNamedValues::DeleteByValue(const Variant& value) {
    Delete(PosOfValue(value));
}

void CNamedValues::Clear() {
    eaNames.clear();
    eaValues.clear();
    Buffer_Clear();
}

void CNamedValues::Reserve(qint64 count) {
    if (count <= eaNames.size())
        return;
    eaNames.reserve(qsizetype(count));
    eaValues.reserve(qsizetype(count));
    // A list that stays small keeps the folded hash of every name beside it.
    if (count < kIndexThreshold)
        eaNameHashes.reserve(size_t(count));
}

void CNamedValues::Buffer_Clear() const {
    eiBuffer_Position = -1;
    esBuffer_Name.clear();
    if (!ebKeepIndex)
        Index_Drop();
}

// ---------------------------------------------------------------------------
// Text forms and merging
// ---------------------------------------------------------------------------

void CNamedValues::AppendLines(const QStringList& lines) {
    for (const QString& line : lines) {
        QString rest = line;
        const QString name = TextBasics::RemoveFirstField(rest, QStringLiteral("="));
        Append(name, Variant(TextBasics::Text_Decode(rest)), false);
    }
}

void CNamedValues::AppendItems(const QString& text, bool clearFirst, bool unique, const QString& itemSeparator,
                               const QString& nameSeparator, bool valueFirst) {
    if (clearFirst)
        Clear();
    else
        Cache_Drop();
    if (text.isEmpty())
        return;
    const QString trimmed = TextBasics::RemoveRightChar(text, itemSeparator, true);
    const QStringList items = itemSeparator.isEmpty() ? QStringList{trimmed} : trimmed.split(itemSeparator);
    for (const QString& item : items) {
        QString rest = item;
        const QString first = TextBasics::RemoveFirstField(rest, nameSeparator);
        if (rest.isEmpty() && (nameSeparator.isEmpty() || !item.contains(nameSeparator)))
            rest = first;
        if (valueFirst)
            Append(rest, Variant(first), unique);
        else
            Append(first, Variant(rest), unique);
    }
}

void CNamedValues::AppendNamesWithEmptyValue(const QStringList& names) {
    for (const QString& name : names) Append(name, Variant(QString()), false);
}

void CNamedValues::AppendValues(const CNamedValues* other, bool clearFirst, bool unique) {
    if (clearFirst)
        Clear();
    else
        Cache_Drop();
    if (!other)
        return;
    const qint64 last = other->Last();
    for (qint64 i = 0; i <= last; ++i) {
        const QString name = other->Name(i);
        const Variant value = other->Value(i);
        if (unique)
            Append(name, value, true);
        else
            Change(name, value, true);
    }
}

void CNamedValues::AppendValuesAll(const CNamedValues* other) {
    if (!other)
        return;
    const qint64 last = other->Last();
    for (qint64 i = 0; i <= last; ++i) {
        const QString name = other->Name(i);
        const Variant value = other->Value(i);
        Append(name, value, false);
    }
}

void CNamedValues::Move(CNamedValues* target, const QString& name) {
    // Moving an item into its own list would change nothing and then delete
    // the item: it stays where it is instead.
    if (!target || target == this)
        return;
    const qint64 position = PosOfName(name);
    if (position < 0)
        return;
    target->Change(name, Value(position), true);
    Delete(position);
}

void CNamedValues::DeleteDuplicateValues() {
    const qint64 start = Last();
    for (qint64 a = start; a >= 0; --a) {
        if (a > Last())
            continue;
        const Variant value = Value(a);
        const QString text = value.StringValue();
        bool duplicate = false;
        for (qint64 i = 0; i <= Last() && !duplicate; ++i) {
            if (i == a)
                continue;
            const Variant other = Value(i);
            duplicate = other.Compare(value) == 0 || other.StringValue() == text;
        }
        if (duplicate)
            Delete(a);
    }
}

void CNamedValues::DeleteIdenticalValues(const CNamedValues* other) {
    if (!other || other->Count() == 0)
        return;
    for (qint64 a = Last(); a >= 0; --a) {
        const qint64 found = other->PosOfName(Name(a));
        if (found < 0)
            continue;
        const Variant mine = Value(a);
        const Variant theirs = other->Value(found);
        if (mine.Compare(theirs) == 0 && mine.StringValue() == theirs.StringValue())
            Delete(a);
    }
}

QString CNamedValues::IniStream() const {
    QString text;
    const qint64 last = Last();
    for (qint64 i = 0; i <= last; ++i)
        text += Name(i) + QLatin1Char('=') + TextBasics::Text_Encode(Value(i).StringValue()) + QStringLiteral("\r\n");
    return text;
}

QByteArray CNamedValues::IniStreamUTF8() const {
    QStringList lines;
    const qint64 last = Last();
    lines.reserve(last + 1);
    for (qint64 i = 0; i <= last; ++i)
        lines.append(Name(i) + QLatin1Char('=') + TextBasics::Text_Encode(Value(i).StringValue()));
    return lines.join(QStringLiteral("\r\n")).toUtf8();
}

QString CNamedValues::ItemsAsText(const QString& separator) const {
    QString text;
    const qint64 last = Last();
    for (qint64 i = 0; i <= last; ++i) {
        if (!text.isEmpty())
            text += separator;
        text += Name(i) + QLatin1Char('=') + Value(i).StringValue();
    }
    return text;
}

// ---------------------------------------------------------------------------
// Sorting
// ---------------------------------------------------------------------------

void CNamedValues::ApplyOrder(const ArraySort::Permutation& order) {
    ArraySort::ApplyPermutation(eaNames, order);
    ArraySort::ApplyPermutation(eaValues, order);
    ebHashesValid = false;
}

void CNamedValues::SortByName(qint64 mode) {
    if (mode == 0) {
        ApplyOrder(ArraySort::SortPermutation(eaNames, ArraySort::TextLess));
    } else {
        QStringList keys;
        keys.reserve(eaNames.size());
        for (const QString& name : std::as_const(eaNames)) keys.append(TextBasics::StringSortValue(name, mode));
        ApplyOrder(ArraySort::SortPermutation(keys, ArraySort::TextLess));
    }
    Buffer_Clear();
}

void CNamedValues::SortByValue(qint64 kind, qint64 mode) {
    if (kind == Variant::TypeInt32 || kind == Variant::TypeInt64) {
        QList<qint64> keys;
        keys.reserve(eaValues.size());
        for (const Variant& value : std::as_const(eaValues)) keys.append(value.Int64Value());
        ApplyOrder(ArraySort::SortPermutation(keys));
    } else if (kind == Variant::TypeDouble) {
        QList<double> keys;
        keys.reserve(eaValues.size());
        for (const Variant& value : std::as_const(eaValues)) keys.append(value.DoubleValue());
        ApplyOrder(ArraySort::SortPermutation(keys, DoubleLess));
    } else if (kind == Variant::TypeText) {
        QStringList keys;
        keys.reserve(eaValues.size());
        for (const Variant& value : std::as_const(eaValues))
            keys.append(TextBasics::StringSortValue(value.StringValue(), mode));
        ApplyOrder(ArraySort::SortPermutation(keys, ArraySort::TextLess));
    }
    Buffer_Clear();
}
