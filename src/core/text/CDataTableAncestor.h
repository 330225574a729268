#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "core/values/CNamedValues.h"
#include "core/values/Color.h"
#include "core/values/Date.h"
#include "core/values/Variant.h"

// The abstract root of the record tables: a cursor over records, each record
// with named fields and an integer record ID.
//
// Records: every record has an ID above 0, unique within its table; an ID
// below 1 stands for "no record" and is what Current_RecordID answers while the
// cursor stands on no record (BOT, before the first record, or EOT, after the
// last one). Fields have an order, 0 to Field_Count() - 1, and are addressed by
// name in every value operation.
//
// The class fixes the cursor protocol as virtual operations and builds the
// generic ones (Move_Find, Current_Select_ByValues, Current_Values, RecordIDs,
// the two exports) on that protocol alone. In the class itself the protocol
// answers as a table without fields and records would. A subclass must supply:
//  - Move_First: cursor on the first record; on an empty table Move_EOT is
//    true afterwards;
//  - Move_Next: cursor on the following record; after the last, Move_EOT;
//  - Current_RecordID: the current record's ID, below 1 on no record;
//  - Move_Goto: cursor on the record with the ID and true, false when none;
//  - Current_AsVariant / _AsInteger / _AsBoolean / _AsString of the current
//    record's field;
//  - Field_Count and Field_Name;
//  - Close, when it holds a record source.
//
// Errors raised inside a subclass's operation reach the caller of a generic
// operation unchanged; the cursor stays wherever it was at that moment.
// A table is not thread-safe: its owner guards it when threads share it.
class CDataTableAncestor : public Object {
public:
    // The table is made with its name (Table_Name).
    explicit CDataTableAncestor(const QString& tableName = QString());
    // Calls Close(). A C++ base destructor cannot reach an override, so a
    // subclass that holds a source calls Close() in its own destructor too.
    ~CDataTableAncestor() override;

    CDataTableAncestor(const CDataTableAncestor&) = delete;
    CDataTableAncestor& operator=(const CDataTableAncestor&) = delete;

    // Releases what the table holds. The class itself holds nothing.
    virtual void Close();

    // Typed reads of a field of the current record. The class itself answers
    // false, black, nil, 0, 0, the empty text and nil.
    virtual bool Current_AsBoolean(const QString& fieldName);
    virtual Color Current_AsColor(const QString& fieldName);
    virtual DateRef Current_AsDate(const QString& fieldName);
    virtual double Current_AsDouble(const QString& fieldName);
    virtual qint64 Current_AsInteger(const QString& fieldName);
    virtual QString Current_AsString(const QString& fieldName);
    virtual Variant Current_AsVariant(const QString& fieldName);

    // The ID of the current record; below 1 (the class: 0) on no record.
    virtual qint64 Current_RecordID();

    // Puts the cursor on the first record, in cursor order, whose fields
    // equal every item of the list (item name = field name). Integer items
    // (Int32/Int64) compare with Current_AsInteger, Boolean items with
    // Current_AsBoolean, all others with Current_AsVariant under the variant
    // comparison. True with the cursor on that record; false at EOT when none
    // matches. A nil or empty list answers false and leaves the cursor.
    virtual bool Current_Select_ByValues(const CNamedValuesRef& fieldValues);

    // Stores the value in the field of the current record. The class: nothing.
    virtual void Current_Value(const QString& fieldName, const Variant& value);

    // A new list with one item per field, in field order (Field_Name,
    // Current_AsVariant), appended without the unique check. Empty for a table
    // without fields. Does not move the cursor.
    virtual CNamedValuesRef Current_Values();

    virtual qint64 Field_Count();
    // Codes are the subclass's to define; the class answers 0.
    virtual qint64 Field_DataType(const QString& fieldName);
    // The class answers the index in storage text form ("0", "1", ...).
    virtual QString Field_Name(qint64 fieldIndex);

    virtual bool IsEmpty();
    // Tests, despite their names: true while the cursor stands before the
    // first record (Move_BOT) or after the last one (Move_EOT). The class
    // answers true for both.
    virtual bool Move_BOT();
    virtual bool Move_EOT();

    // Searches, starting with the current record, for a record whose field,
    // in its text form, equals the search value (modExtends::Compare with the
    // search value first). Without caseSensitive both sides are lower-cased
    // (the search value becomes a text). Goes on after the current record,
    // wraps from the end to the first record and stops back at the start.
    // With no current record the search starts on the first record.
    // True only with the cursor on a matching record; false on an empty table
    // and when nothing matches (the cursor then stands on the start record).
    virtual bool Move_Find(const QString& fieldName, const Variant& searchValue, bool caseSensitive);

    virtual void Move_First();
    virtual bool Move_Goto(qint64 recordID);
    virtual void Move_Next();

    // The IDs above 0 of all records, in cursor order. Afterwards the cursor
    // is back on the record it stood on, or at EOT when it stood on none.
    virtual QList<qint64> RecordIDs();

    // The whole table as delimited text, one line per record ending in "\n".
    //  separator: between two values; "" stands for the tab character.
    //  quote: put around every value of a data line, each quote inside a value
    //    doubled; "" writes values bare.
    //  idColumnName: when not empty, a record-ID column in front of the fields
    //    under this name; any field of that name (case ignored) shows the ID.
    //  withHeader: begin with a line of captions (never quoted or escaped).
    //  excludedFields: fields of these names (case ignored) are left out.
    //  captions: header caption by field name (case ignored); may be nil.
    // Table_ExportAsText writes tabs in values as "<tab>" and line ends as
    // "<eol>"; Table_ExportAsText_VLM trims white space at both ends of each
    // value, writes tabs as "<tab>" and keeps line ends. Both leave the cursor
    // at EOT.
    virtual QString Table_ExportAsText(const QString& separator, const QString& quote, const QString& idColumnName,
                                       bool withHeader, const QStringList& excludedFields,
                                       const CNamedValuesRef& captions);
    virtual QString Table_ExportAsText_VLM(const QString& separator, const QString& quote, const QString& idColumnName,
                                           bool withHeader, const QStringList& excludedFields,
                                           const CNamedValuesRef& captions);

    virtual QString Table_Name() const;
    // 2012.
    virtual qint64 Version() const;

protected:
    QString esTable_Name;

private:
    QString exportAsText(const QString& separator, const QString& quote, const QString& idColumnName, bool withHeader,
                         const QStringList& excludedFields, const CNamedValuesRef& captions, bool trimmedWithLineEnds);
};
