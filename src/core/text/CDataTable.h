#pragma once

#include "CDataTableAncestor.h"

// A record table over record positions.
//
// The cursor is a position, 0 to Record_Last(), or -1 while it stands on no
// record (BOT and EOT are that one state). Where the records come from is left
// to five storage hooks a concrete subclass overrides; in the class itself they
// answer as an empty table:
//  - Record_Last: the last position (record count - 1), -1 when empty;
//  - Record_IDFromPos: the ID (above 0) at a position, below 1 for any
//    position outside 0..Record_Last (-1 included);
//  - Record_PosOf: the position of the record with the ID, -1 when none;
//  - Value_ReadVariant: the raw value of a field at a position and true,
//    false (value untouched) when the position or the field does not exist;
//  - Value_WriteVariant: stores a value in a field at a position.
// A subclass also supplies Field_Count, Field_Name and, where it holds a
// source, Close.
//
// The typed reads convert the raw value by its kind:
//   raw          Boolean       Color   Date                  Double / Integer       String
//   none         false         black   zero date             0                      ""
//   Int32/Int64  only 1: true  black   (a)                   the integer            decimal text
//   Single/Dbl   round == 1    black   round as TotalSecs    number / rounded       FloatToAlpha
//   Date         false         black   copy                  TotalSeconds / whole   DateTimeToAlpha
//   Boolean      itself        white   zero date             1 or 0                 "true" / "false"
//   Color        false         itself  zero date             0                      ColorToAlpha
//   other        AlphaToBoolean, AlphaToColor, AlphaToDateTime, AlphaToFloat and
//                AlphaToInt of its text form; String: the text form
// (a) below 29991231 the integer is read as a stored date (YYYYMMDD), from
//     29991231 on as TotalSeconds.
// Rounding is to the nearest whole number, halves away from zero. Value_AsDate
// always answers a new date, never the stored one.
//
// The class does not watch its storage: after records disappear Move_EOT also
// answers true for a position beyond the new last position.
class CDataTable : public CDataTableAncestor {
public:
    explicit CDataTable(const QString& tableName = QString());
    ~CDataTable() override;

    // Reads of the current record: the read by position for the current
    // position, also when it is -1.
    bool Current_AsBoolean(const QString& fieldName) override;
    Color Current_AsColor(const QString& fieldName) override;
    DateRef Current_AsDate(const QString& fieldName) override;
    double Current_AsDouble(const QString& fieldName) override;
    qint64 Current_AsInteger(const QString& fieldName) override;
    QString Current_AsString(const QString& fieldName) override;
    Variant Current_AsVariant(const QString& fieldName) override;
    // Record_IDFromPos of the current position.
    qint64 Current_RecordID() override;
    // Writes through Value_WriteVariant only when a record is current.
    void Current_Value(const QString& fieldName, const Variant& value) override;

    // Record_Last() below 0.
    bool IsEmpty() override;
    // Position below 0.
    bool Move_BOT() override;
    // Position below 0 or above Record_Last().
    bool Move_EOT() override;
    // Position 0, or -1 when the table is empty.
    void Move_First() override;
    // Position of the ID and true; false with the position unchanged when no
    // record has the ID.
    bool Move_Goto(qint64 recordID) override;
    // Position + 1, or -1 past the last record (so from -1 to the first).
    void Move_Next() override;

    // Not empty and on position 0 / on the last position.
    virtual bool Current_IsFirstRecord();
    virtual bool Current_IsLastRecord();
    // The current position, -1 on no record.
    virtual qint64 Current_RecPos();
    // Position Record_Last(), or -1 when empty.
    virtual void Move_Last();
    // Position - 1, never below -1.
    virtual void Move_Previous();
    // Record_Last() + 1.
    virtual qint64 Record_Count();
    virtual bool Record_Exists(qint64 recordID);
    // Record_IDFromPos of every position 0..Record_Last(), IDs below 1
    // included; as Int64 or as variants holding Int64. The cursor stays.
    virtual QList<qint64> Record_IDIntArray();
    virtual VariantList Record_IDVarArray();
    // Storage hook: the last position; -1 in the class itself.
    virtual qint64 Record_Last();
    // Value_AsInteger / Value_AsString of the field for every position. Without
    // duplicates each value appears once, at its first position (texts that
    // differ only in letter case count as the same). The cursor stays.
    virtual QList<qint64> Values_IntArray(const QString& fieldName, bool withDuplicates);
    virtual QStringList Values_StringArray(const QString& fieldName, bool withDuplicates);

protected:
    // Value_ReadVariant for the current position.
    virtual bool Current_ReadVariant(Variant& value, const QString& fieldName);
    // Storage hook: the ID at the position; 0 in the class itself.
    virtual qint64 Record_IDFromPos(qint64 position);
    // Storage hook: the position of the ID; -1 in the class itself.
    virtual qint64 Record_PosOf(qint64 recordID);

    // Typed reads by position (see the class comment).
    virtual bool Value_AsBoolean(qint64 position, const QString& fieldName);
    virtual Color Value_AsColor(qint64 position, const QString& fieldName);
    virtual DateRef Value_AsDate(qint64 position, const QString& fieldName);
    virtual double Value_AsDouble(qint64 position, const QString& fieldName);
    virtual qint64 Value_AsInteger(qint64 position, const QString& fieldName);
    virtual QString Value_AsString(qint64 position, const QString& fieldName);
    // The raw value, or nil when the hook answers false.
    virtual Variant Value_AsVariant(qint64 position, const QString& fieldName);

    // Storage hook: the raw value into value and true; false and value
    // untouched in the class itself.
    virtual bool Value_ReadVariant(qint64 position, Variant& value, const QString& fieldName);
    // Storage hook: stores the value; nothing in the class itself.
    virtual void Value_WriteVariant(qint64 position, const QString& fieldName, const Variant& value);

    // The cursor: a position from 0, or -1 on no record.
    qint64 fiCurrentRecordIndex = -1;
};
