#pragma once

#include "core/values/CNamedValues.h"

class CListedValues;
using CListedValuesRef = std::shared_ptr<CListedValues>;

// A list of named values whose items carry four further columns: a Text, a
// Variant, a Tag (Int64) and a Float (Double). The item list of a settings
// section (Variant = record id, Tag = save state), the pages of the page header
// and the export entries of a new export section.
//
// Invariant: after every operation, position i of all six columns (name, value,
// Float, Tag, Text, Variant) belongs to the same item. Every inherited operation
// that adds or removes items goes through the overridden Append, Insert, Delete
// and Clear; the inherited sorts reorder all six columns; the inherited
// AppendValues, AppendValuesAll and Move carry names and values only (the items
// they add get the column defaults: Variant nil, Text "", Tag 0, Float 0.0).
// A Float other than 0.0 comes only from the assigning Float().
//
// Errors: the readers of the four columns give the default for a negative
// index and raise OutOfBoundsException past the last item; the assigning forms
// raise OutOfBoundsException for any index outside 0..Last() and change nothing.
//
// Note: inside this class the member functions named Variant hide the type, so
// the type is spelled ::Variant here.
class CListedValues : public CNamedValues {
public:
    CListedValues() = default;
    // Filled from lines "name=value" like the base; every item gets the
    // column defaults.
    explicit CListedValues(const QStringList& lines);

    using CNamedValues::AppendValues;
    using CNamedValues::Change;
    using CNamedValues::Insert;
    using CNamedValues::SortByName;
    using CNamedValues::SortByValue;

    // The three-argument form: Variant nil, Text "", Tag 0.
    void Append(const QString& name, const ::Variant& value, bool unique) override;
    // Appends one item with these columns and Float 0.0. With unique set
    // nothing happens when an item of that name exists (letter case ignored).
    virtual void Append(const QString& name, const ::Variant& value, const ::Variant& variant, const QString& text,
                        qint64 tag, bool unique);
    // Append(name, value, nil, text, 0, false); note the Text before the value.
    virtual void AppendWhere(const QString& name, const QString& text, const ::Variant& value);
    // Takes over every item of the source with all its columns but the Float
    // (0.0). unique false appends every item, duplicates included; unique true
    // skips names present here. The source's length is read once, so appending
    // a list to itself doubles it. Nil source: nothing (after clearing).
    virtual void AppendValues(const CListedValues* source, bool clearFirst, bool unique);
    // Changes value, Variant, Text and Tag of the first item of that name
    // (name and Float stay); when none has it, appends the item if
    // appendWhenMissing is set.
    virtual void Change(const QString& name, const ::Variant& value, const ::Variant& variant, const QString& text,
                        qint64 tag, bool appendWhenMissing);
    // Removes all items from all six columns and empties the lookup cache.
    void Clear() override;
    void Reserve(qint64 count) override;
    // Removes the item at the index from all six columns; an index outside
    // 0..Last() does nothing.
    void Delete(qint64 index) override;
    // Removes the first item whose Text equals text (letter case ignored).
    virtual void DeleteByText(const QString& text);
    // The four-argument form: Variant nil, Text "", Tag 0.
    void Insert(qint64 index, const QString& name, const ::Variant& value, bool unique) override;
    // Inserts one item at the index (0..Count()) with Float 0.0; later items
    // move back. Outside 0..Count() raises OutOfBoundsException, changing nothing.
    virtual void Insert(qint64 index, const QString& name, const ::Variant& value, const ::Variant& variant,
                        const QString& text, qint64 tag, bool unique);
    // Position of the first item whose Text equals text (letter case ignored); -1 when none.
    virtual qint64 PosOfText(const QString& text) const;
    // Sort all items by name / by Text, ascending, letter case ignored.
    virtual void SortByName();
    virtual void SortByText();
    // Sorts all items by value taken as kind: 2 or 3 Int64 order, 5 Double
    // order, 8 text order; any other kind leaves the order. Drops the cache.
    virtual void SortByValue(qint64 kind);
    // The Text of the item PosOfValue finds (the last with an equal value); "" when none.
    virtual QString TextOfValue(const ::Variant& value) const;

    virtual double Float(qint64 index) const;
    virtual void Float(qint64 index, double value);
    virtual qint64 Tag(qint64 index) const;
    virtual void Tag(qint64 index, qint64 value);
    virtual QString Text(qint64 index) const;
    virtual void Text(qint64 index, const QString& value);
    virtual ::Variant Variant(qint64 index) const;
    virtual void Variant(qint64 index, const ::Variant& value);

protected:
    void ApplyOrder(const ArraySort::Permutation& order) override;

    // One of the four further columns. Most lists hold the same value in a
    // column for every item (a settings section: Float 0.0, Text "", Variant
    // 0, one save state), so a column keeps no element per item until an
    // item's value differs from that shared one: with `items` empty every item
    // holds `fill`; otherwise `items` has one element per item.
    template <class T>
    struct Column {
        QList<T> items;
        T fill{};
    };

    Column<double> eaFloats;
    Column<qint64> eaTags;
    Column<QString> eaTexts;
    Column<::Variant> eaVariants;

private:
    template <class T>
    T Column_Read(const Column<T>& column, qint64 index) const;
    template <class T>
    void Column_Write(Column<T>& column, qint64 index, const T& value);
    // Called after the base list has taken the new item at the index.
    template <class T>
    void Column_Insert(Column<T>& column, qint64 index, const T& value);
    template <class T>
    void Column_Spread(Column<T>& column, qint64 count);
};
