#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "core/values/ArraySort.h"
#include "core/values/Variant.h"

class CNamedValues;
using CNamedValuesRef = std::shared_ptr<CNamedValues>;

// The record and dictionary type of the program: an ordered list of items,
// each a name (text) and a value (Variant).
//
// - Items keep the order in which they were added; only Insert, Delete and the
//   sorts change it. Positions count from 0; an empty list has Last() == -1.
// - Names need not be unique; they compare without regard to letter case, and
//   a lookup by name finds the first (lowest) item of that name.
// - Searches by value find the last item whose value compares equal
//   (Variant::Compare() == 0).
// - Object values are held by reference and never copied. Lists are shared
//   objects (CNamedValuesRef) and can themselves be held in a Variant.
// - The last name lookup is remembered in a one-entry cache (eiBuffer_Position,
//   esBuffer_Name). Appending and assigning a value keep it; inserting,
//   deleting, renaming, clearing and sorting drop it where it could be wrong.
//   Larger lists also keep a private index from case-folded name to first
//   position, so lookups in big settings sections do not grow with the list.
//   Appending, inserting, deleting and renaming keep the index in step
//   (no rebuild); only reorderings drop it.
//
// Errors: reading Name/Value at a position after Last(), or assigning them at
// any position outside 0..Last(), raises OutOfBoundsException and changes
// nothing. Negative positions read as the empty text / nil. Nothing else raises.
//
// Not thread-safe: even a lookup writes the cache, so an owner sharing a list
// between threads guards every call.
//
// Every operation is virtual. Inherited operations reach one another only
// through the virtual ones (Append, Insert, Delete, Clear, Change, PosOfName,
// Name, Value, Last, ...), so a subclass that keeps further columns in step
// (CListedValues) sees every addition and removal.
class CNamedValues : public Object {
public:
    // An empty list.
    CNamedValues();
    // A list filled from lines of a name, "=" and a value (see AppendLines).
    explicit CNamedValues(const QStringList& lines);
    ~CNamedValues() override;

    // Lists are shared by reference, never copied implicitly; use
    // AppendValuesAll for a copy of the items.
    CNamedValues(const CNamedValues&) = delete;
    CNamedValues& operator=(const CNamedValues&) = delete;

    // ---- size -------------------------------------------------------------
    // Position of the last item; -1 when empty.
    virtual qint64 Last() const;
    // Number of items (Last() + 1).
    virtual qint64 Count() const;

    // ---- by position ------------------------------------------------------
    // The name at the position; "" for a negative position.
    virtual QString Name(qint64 position) const;
    // Replaces the name at the position. Drops the lookup cache when the
    // position is the cached one or the new name is the cached name.
    virtual void Name(qint64 position, const QString& name);
    // The value at the position; nil for a negative position.
    virtual Variant Value(qint64 position) const;
    // Replaces the value at the position (the lookup cache stays).
    virtual void Value(qint64 position, const Variant& value);

    // ---- by name (letter case ignored) -------------------------------------
    // Position of the first item with the name; -1 when none. Cached.
    virtual qint64 PosOfName(const QString& name) const;
    // PosOfName(name) >= 0.
    virtual bool Exists(const QString& name) const;
    // True when any item has the name and a value equal to the given one.
    virtual bool Exists(const QString& name, const Variant& value) const;
    // The value of the first item with the name; nil when none.
    virtual Variant Value(const QString& name) const;
    virtual Variant ValueOfName(const QString& name) const;

    // ---- by value ---------------------------------------------------------
    // Position of the last item whose value equals the given one; -1 when none.
    virtual qint64 PosOfValue(const Variant& value) const;
    // The name at PosOfValue(value); "" when none.
    virtual QString NameOfValue(const Variant& value) const;

    // ---- the whole list ---------------------------------------------------
    // New arrays of all names / values in item order (object values shared).
    virtual QStringList Names() const;
    virtual VariantList Values() const;

    // ---- changing the list ------------------------------------------------
    // Adds the item at the end. With unique set nothing happens when an item
    // of that name exists already (its value is not replaced).
    virtual void Append(const QString& name, const Variant& value, bool unique);
    // Inserts the item at the position (0..Count()); later items move up.
    // With unique set nothing happens when an item of that name exists.
    // A position outside 0..Count() raises OutOfBoundsException, changing nothing.
    virtual void Insert(qint64 position, const QString& name, const Variant& value, bool unique);
    // Replaces the value of the first item of that name; when none has it,
    // appends (name, value) if appendWhenMissing is set, else does nothing.
    virtual void Change(const QString& name, const Variant& value, bool appendWhenMissing);
    // Gives the first item called oldName the new name; nothing when none.
    virtual void Rename(const QString& oldName, const QString& newName);
    // Removes the item at the position; positions outside 0..Last() do nothing.
    virtual void Delete(qint64 position);
    // Removes the first item of that name; nothing when none.
    virtual void DeleteByName(const QString& name);
    // Removes the last item whose value equals the given one; nothing when none.
    virtual void DeleteByValue(const Variant& value);
    // Removes all items and empties the lookup cache.
    virtual void Clear();
    // Makes room for count items in all, so that appending up to there does
    // not grow the arrays step by step. Changes no item and no cache.
    virtual void Reserve(qint64 count);
    // Empties the lookup cache (and the name index); the items stay. Call it
    // after reordering or renaming through eaNames directly.
    virtual void Buffer_Clear() const;

    // ---- text forms, merging, sorting --------------------------------------
    // Parses a delimited text into items and appends them (text values):
    // clears first (or only drops the cache), trims the end and one trailing
    // item separator, splits at every item separator, splits each item at its
    // first name separator. A lone word without name separator is both name
    // and value. With valueFirst the first field is the value.
    virtual void AppendItems(const QString& text, bool clearFirst, bool unique, const QString& itemSeparator,
                             const QString& nameSeparator, bool valueFirst);
    // One item per name, each with the empty text as value (not nil).
    virtual void AppendNamesWithEmptyValue(const QStringList& names);
    // Takes over the items of other (nil: nothing, after clearing). With unique
    // set, names present here (also ones added in this loop) are skipped; with
    // unique cleared, the first item of that name takes the value (Change).
    virtual void AppendValues(const CNamedValues* other, bool clearFirst, bool unique);
    // Appends every item of other (nil: nothing); the cache is not dropped.
    virtual void AppendValuesAll(const CNamedValues* other);
    // Moves the first item of that name into target (through target->Change
    // with append when missing) and deletes it here. Nil target, or this list
    // itself as target: nothing (the item would otherwise be lost).
    virtual void Move(CNamedValues* target, const QString& name);
    // Removes every item whose value an earlier item also holds (equal by
    // Variant::Compare or with byte-identical text forms); the first stays.
    virtual void DeleteDuplicateValues();
    // Removes every item whose name other has (first item of that name) with a
    // value that is equal and has a byte-identical text form. Nil: nothing.
    virtual void DeleteIdenticalValues(const CNamedValues* other);
    // "name=value" + CR LF per item (the last one too); line ends inside a
    // value written as "%0D%0A". Empty list: "".
    virtual QString IniStream() const;
    // The same lines joined by CR LF (none after the last), as UTF-8 bytes.
    virtual QByteArray IniStreamUTF8() const;
    // "name=value" per item joined by the separator; values not escaped.
    virtual QString ItemsAsText(const QString& separator) const;
    // Sorts by name (mode 0, letter case ignored) or by the sort key of the
    // name for the mode (1: lower case, umlauts and accents folded to single
    // letters; 2: umlauts as two letters; -1: mode 1; others: the text with
    // "ß" as "ss"). Drops the lookup cache.
    virtual void SortByName(qint64 mode);
    // Sorts by value taken as kind: 2 or 3 Int64 order, 5 Double order, 8 the
    // sort key of the text form for the mode; other kinds leave the order.
    // Always drops the lookup cache.
    virtual void SortByValue(qint64 kind, qint64 mode);

protected:
    // Appends one item per line "name=value" (a line without "=" gives the
    // whole line as name and ""; "%0D%0A" in the value becomes the native line
    // end), duplicates included, through the virtual Append. Subclass
    // constructors call it so their own Append runs.
    void AppendLines(const QStringList& lines);

    // Reorders the items so that item i becomes the item at order[i].
    // Subclasses with further columns override it and reorder those too.
    virtual void ApplyOrder(const ArraySort::Permutation& order);

    // The two parallel columns and the one-entry lookup cache. A subclass that
    // changes eaNames directly (reordering) calls Buffer_Clear afterwards.
    QStringList eaNames;
    VariantList eaValues;
    mutable qint64 eiBuffer_Position = -1;
    mutable QString esBuffer_Name;

private:
    struct NameIndex;
    // Position of the first name equal to name, by the index or linearly.
    qint64 FindName(const QString& name) const;
    void Index_Drop() const;
    // Buffer_Clear for a change that keeps the name index in step itself.
    void Cache_Drop() const;

    // Keeps eaNameHashes in step with a name added at position (after eaNames
    // took it); past kIndexThreshold names the hashes are dropped.
    void Hashes_Insert(qsizetype position, const QString& name);

    mutable std::unique_ptr<NameIndex> eoIndex;
    mutable bool ebKeepIndex = false;  // set while Cache_Drop runs Buffer_Clear
    // Small lists: the folded hash of every name, while ebHashesValid (built on
    // the first lookup, dropped with the index).
    mutable std::vector<quint32> eaNameHashes;
    mutable bool ebHashesValid = false;
};
