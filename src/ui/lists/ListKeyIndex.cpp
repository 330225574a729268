/*
 * Maps list keys to comparable texts and keeps a case-insensitive open-addressing hash table from
 * key text to the first row that holds it. KeyMatchText turns a variant into a text, and
 * FoldedHash hashes that text's case folding. KeyIndex stores only the hash half and the row, and
 * reads row texts back through eoKeyTextOfRow whenever it needs to compare them. A model change
 * marks the index invalid unless an OwnAppend is alive. FirstRow then rebuilds it lazily.
 * NoteAppended and NoteAppendedRows extend the table in place, but only while the new rows sit at
 * the end.
 */
#include "ListKeyIndex.h"

#include <QAbstractItemModel>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace ListsInternal {

QString KeyLookupText(const Variant& key) {
    return KeyMatchText(key).toCaseFolded();
}

size_t FoldedHash(QStringView text) {
    // A polynomial over the folded code points, hash = hash * P + c, so four
    // ASCII units at once give the same value as one after the other. ASCII
    // folds to lower case by arithmetic; any other code unit takes the full
    // folding of its code point, as QString::compare does (a surrogate pair
    // folds as one code point).
    constexpr quint64 P = 0x100000001b3ULL;
    // The powers of P let one step of four lanes equal four single steps.
    constexpr quint64 P2 = P * P;
    constexpr quint64 P3 = P2 * P;
    constexpr quint64 P4 = P3 * P;
    // One bit pattern per 16-bit lane, so one multiplication repeats a per-lane value across all
    // four lanes.
    constexpr quint64 kLanes = 0x0001000100010001ULL;
    quint64 hash = 0xcbf29ce484222325ULL;
    const char16_t* units = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (i + 4 <= n) {
            quint64 word;
            std::memcpy(&word, units + i, sizeof word);
            // After this, lane 0 (the low 16 bits) is units[i], lane 1 is units[i + 1], and so on,
            // on any byte order.
            word = qFromLittleEndian(word);
            // The fast path runs only when all four units are below 0x80. Each lane then stays
            // under 0x100 after the additions below, so no carry crosses into the next lane.
            if ((word & (kLanes * 0xff80)) == 0) {
                // Bit 7 of a lane: at least 'A', and not past 'Z'.
                const quint64 upper = (word + kLanes * (0x80 - 'A')) & ~(word + kLanes * (0x80 - 'Z' - 1)) &
                                      (kLanes * 0x80);
                // Each upper-case lane gets bit 5 (0x20). Example: 'A' (0x41) + 0x3F = 0x80 sets
                // bit 7, and 0x41 + 0x25 = 0x66 leaves it clear, so 'A' becomes 'a'. For '['
                // (0x5B), 0x5B + 0x25 = 0x80, so it stays as it is.
                word |= upper >> 2;
                // Same as four steps hash = hash * P + c, taking lane 0 first.
                hash = hash * P4 + (word & 0xffff) * P3 + ((word >> 16) & 0xffff) * P2 +
                       ((word >> 32) & 0xffff) * P + (word >> 48);
                i += 4;
                continue;
            }
        }
        char32_t c = units[i++];
        if (c < 0x80) {
            // The unsigned subtraction wraps for codes below 'A', so only 'A' to 'Z' gain 0x20.
            c |= char32_t(c - u'A' < 26u) << 5;
        } else {
            // A lone surrogate is folded as it stands.
            if (QChar::isHighSurrogate(c) && i < n && QChar::isLowSurrogate(units[i]))
                c = QChar::surrogateToUcs4(char16_t(c), units[i++]);
            c = QChar::toCaseFolded(c);
        }
        hash = hash * P + c;
    }
    return size_t(hash);
}

QString KeyMatchText(const Variant& key) {
    // Nil gives the empty text, which FirstRow and Note treat as no key.
    if (key.IsNil())
        return QString();
    switch (key.Kind()) {
        case Variant::TypeInt32:
        case Variant::TypeInt64:
            return QString::number(key.Int64Value());
        case Variant::TypeSingle:
        case Variant::TypeDouble:
        case Variant::TypeCurrency: {
            // Numbers compare by value: a whole number reads like the integer.
            const double value = key.DoubleValue();
            // The bound stays below 2^53, so the whole number converts to qint64 exactly. Example:
            // 3.0 gives "3", the same text as the integer 3, while 2.5 falls through to
            // StringValue.
            if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.0e15)
                return QString::number(qint64(value));
            return key.StringValue();
        }
        case Variant::TypeObject:
            // Objects compare by identity.
            return QStringLiteral("\x01obj:") + QString::number(quintptr(key.ObjectValue().get()), 16);
        default:
            if (key.IsArray())
                return QStringLiteral("\x01arr:") + QString::number(quintptr(key.ArrayValue().get()), 16);
            return key.StringValue();
    }
}

KeyIndex::KeyIndex(std::function<QString(int row)> keyTextOfRow, std::function<int()> rowCount)
    : eoKeyTextOfRow(std::move(keyTextOfRow)), eoRowCount(std::move(rowCount)) {}

void KeyIndex::Attach(QAbstractItemModel* model, int column) {
    if (!model)
        return;
    auto changed = [this] { ModelChanged(); };
    QObject::connect(model, &QAbstractItemModel::rowsInserted, changed);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, changed);
    QObject::connect(model, &QAbstractItemModel::rowsMoved, changed);
    QObject::connect(model, &QAbstractItemModel::modelReset, changed);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, changed);
    QObject::connect(model, &QAbstractItemModel::dataChanged,
                     [this, column](const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                    const QList<int>& roles) {
                         // A negative column makes every data change drop the index.
                         if (column >= 0) {
                             if (column < topLeft.column() || column > bottomRight.column())
                                 return;
                             // An empty role list means every role may have changed.
                             if (!roles.isEmpty() && !roles.contains(Qt::DisplayRole) &&
                                 !roles.contains(Qt::EditRole))
                                 return;
                         }
                         ModelChanged();
                     });
}

void KeyIndex::ModelChanged() {
    // Notifications raised while an OwnAppend is alive are ignored; the list reports those rows
    // itself.
    if (eiSuspended == 0)
        ebValid = false;
}

void KeyIndex::Clear(qsizetype expected) {
    size_t size = 16;
    int bits = 4;
    // The smallest power of two, at least 16, that holds twice the expected count. Example: 100
    // gives size 256 and bits 8.
    while (size < size_t(expected) * 2) {
        size <<= 1;
        ++bits;
    }
    // An equal size reuses the allocation.
    if (eaSlots.size() == size)
        std::fill(eaSlots.begin(), eaSlots.end(), Slot());
    else
        eaSlots.assign(size, Slot());
    // Home then takes the top bits of the 32-bit mixed hash; in the example, the shift is 24.
    eiShift = 32 - bits;
    eiUsed = 0;
}

void KeyIndex::Grow() {
    std::vector<Slot> old;
    old.swap(eaSlots);
    // The old size as the expected count at least doubles the table, for example 16 to 32.
    Clear(qsizetype(old.size()));
    const size_t mask = eaSlots.size() - 1;
    for (const Slot& slot : old) {
        // The old entries are distinct already, so they are placed by stored hash alone, without
        // reading any row text.
        if (slot.rowPlus1 == 0)
            continue;
        size_t at = Home(slot.hash);
        while (eaSlots[at].rowPlus1 != 0) at = (at + 1) & mask;
        eaSlots[at] = slot;
        ++eiUsed;
    }
}

size_t KeyIndex::Place(quint32 mixed, const QString& text) const {
    const size_t mask = eaSlots.size() - 1;
    size_t at = Home(mixed);
    for (; eaSlots[at].rowPlus1 != 0; at = (at + 1) & mask) {
        const Slot& slot = eaSlots[at];
        // The stored hash is compared first, so the row's text is fetched only when the hashes
        // agree.
        if (slot.hash == mixed &&
            QString::compare(eoKeyTextOfRow(slot.rowPlus1 - 1), text, Qt::CaseInsensitive) == 0)
            break;
    }
    return at;
}

void KeyIndex::Note(int row, const QString& text) {
    const quint32 mixed = Mixed(FoldedHash(text));
    const size_t at = Place(mixed, text);
    // An earlier row already holds a matching text, and the first holder keeps its place.
    if (eaSlots[at].rowPlus1 != 0)
        return;
    eaSlots[at] = Slot{mixed, row + 1};
    // Keeps the table at most half used, which keeps probe runs short and ends every probe.
    if (++eiUsed * 2 > qsizetype(eaSlots.size()))
        Grow();
}

void KeyIndex::Rebuild() {
    const int count = eoRowCount();
    // Sized as though every row had a distinct text.
    Clear(count);
    for (int row = 0; row < count; ++row) {
        const QString text = eoKeyTextOfRow(row);
        if (!text.isEmpty())
            Note(row, text);
    }
    ebValid = true;
}

int KeyIndex::FirstRow(const QString& lookupText) {
    if (lookupText.isEmpty())
        return -1;
    if (!ebValid)
        Rebuild();
    // A free place holds rowPlus1 0, which gives -1.
    return eaSlots[Place(Mixed(FoldedHash(lookupText)), lookupText)].rowPlus1 - 1;
}

void KeyIndex::NoteAppended(int row, const QString& lookupText) {
    // The row count must already include the row. An append anywhere but the end, or onto a
    // dropped index, leaves the index dropped for the next lookup to rebuild.
    if (!ebValid || row != eoRowCount() - 1) {
        ebValid = false;
        return;
    }
    if (!lookupText.isEmpty())
        Note(row, lookupText);
}

void KeyIndex::NoteAppendedRows(int firstRow, int count, const std::function<QString(int i)>& textOf) {
    // Rows that do not end the list drop the index.
    if (firstRow + count != eoRowCount()) {
        ebValid = false;
        return;
    }
    if (!ebValid) {
        // A dropped index with earlier rows present cannot be extended from these texts alone.
        if (firstRow != 0)
            return;
        Clear(count);
        ebValid = true;
    }
    for (int i = 0; i < count; ++i) {
        const QString text = textOf(i);
        if (!text.isEmpty())
            Note(firstRow + i, text);
    }
}

}  // namespace ListsInternal
