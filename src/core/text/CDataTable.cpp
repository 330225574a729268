/*
 * Gives a table of records a cursor and typed reads built on a few storage hooks: every positional
 * read goes through Value_ReadVariant, every count and move through Record_Last, Record_PosOf and
 * Record_IDFromPos. The cursor, fiCurrentRecordIndex, is a zero-based position where -1 means no
 * current record; the Current_ methods pass it to the positional reads and the write. Each typed
 * read converts the stored variant by its kind and answers a fixed default (false, empty color,
 * zero date, 0, "") when the read fails. The base hooks describe an empty table.
 */
#include "CDataTable.h"

#include <QSet>
#include <cmath>

#include "modConvert.h"

namespace {

// Stored dates are written as the integer YYYYMMDD; from 29991231 on an
// integer is taken as seconds after the zero date instead.
constexpr qint64 kLargestDateInteger = 29991231;

bool isInteger(int kind) {
    return kind == Variant::TypeInt32 || kind == Variant::TypeInt64;
}
bool isFloat(int kind) {
    return kind == Variant::TypeSingle || kind == Variant::TypeDouble;
}

// To the nearest whole number, halves away from zero, clamped to Int64.
qint64 rounded(double value) {
    // 2.5 gives 3, -2.5 gives -3 and 2.4 gives 2.
    return Numbers::ClampToInt64(std::round(value));
}

DateRef dateFromSeconds(double totalSeconds) {
    // Starts at the zero date and sets the absolute second count, the scale TotalSeconds uses in
    // the date, double and integer reads.
    DateRef date = Date::Zero();
    date->SetTotalSeconds(totalSeconds);
    return date;
}

}  // namespace

CDataTable::CDataTable(const QString& tableName) : CDataTableAncestor(tableName) {}

CDataTable::~CDataTable() = default;

// ---- reads of the current record ------------------------------------------

bool CDataTable::Current_AsBoolean(const QString& fieldName) {
    return Value_AsBoolean(fiCurrentRecordIndex, fieldName);
}
Color CDataTable::Current_AsColor(const QString& fieldName) {
    return Value_AsColor(fiCurrentRecordIndex, fieldName);
}
DateRef CDataTable::Current_AsDate(const QString& fieldName) {
    return Value_AsDate(fiCurrentRecordIndex, fieldName);
}
double CDataTable::Current_AsDouble(const QString& fieldName) {
    return Value_AsDouble(fiCurrentRecordIndex, fieldName);
}
qint64 CDataTable::Current_AsInteger(const QString& fieldName) {
    return Value_AsInteger(fiCurrentRecordIndex, fieldName);
}
QString CDataTable::Current_AsString(const QString& fieldName) {
    return Value_AsString(fiCurrentRecordIndex, fieldName);
}
Variant CDataTable::Current_AsVariant(const QString& fieldName) {
    return Value_AsVariant(fiCurrentRecordIndex, fieldName);
}

bool CDataTable::Current_ReadVariant(Variant& value, const QString& fieldName) {
    return Value_ReadVariant(fiCurrentRecordIndex, value, fieldName);
}

qint64 CDataTable::Current_RecordID() {
    return Record_IDFromPos(fiCurrentRecordIndex);
}
qint64 CDataTable::Current_RecPos() {
    return fiCurrentRecordIndex;
}

void CDataTable::Current_Value(const QString& fieldName, const Variant& value) {
    // Without a current record nothing is written, so a write after running off either end is
    // dropped.
    if (fiCurrentRecordIndex >= 0)
        Value_WriteVariant(fiCurrentRecordIndex, fieldName, value);
}

// ---- cursor ---------------------------------------------------------------

bool CDataTable::IsEmpty() {
    return Record_Last() < 0;
}
bool CDataTable::Move_BOT() {
    // True whenever there is no current record, not only before the first: after Move_Next past
    // the end, both this and Move_EOT answer true.
    return fiCurrentRecordIndex < 0;
}
bool CDataTable::Move_EOT() {
    // The second test also catches a position beyond the last record, such as one left over after
    // the table shrank.
    return fiCurrentRecordIndex < 0 || fiCurrentRecordIndex > Record_Last();
}

void CDataTable::Move_First() {
    // An empty table leaves no current record rather than position 0.
    fiCurrentRecordIndex = Record_Last() < 0 ? -1 : 0;
}

void CDataTable::Move_Last() {
    const qint64 last = Record_Last();
    fiCurrentRecordIndex = last < 0 ? -1 : last;
}

void CDataTable::Move_Next() {
    const qint64 next = fiCurrentRecordIndex + 1;
    // Past the last record the cursor becomes -1. From -1 the next position is 0, so with no
    // current record this moves to the first record of a non-empty table.
    fiCurrentRecordIndex = next > Record_Last() ? -1 : next;
}

void CDataTable::Move_Previous() {
    // From 0 or from -1 the cursor becomes -1; unlike Move_Next it never turns round to the other
    // end.
    fiCurrentRecordIndex = fiCurrentRecordIndex > 0 ? fiCurrentRecordIndex - 1 : -1;
}

bool CDataTable::Move_Goto(qint64 recordID) {
    // An unknown id leaves the cursor where it was and answers false.
    const qint64 position = Record_PosOf(recordID);
    if (position < 0)
        return false;
    fiCurrentRecordIndex = position;
    return true;
}

bool CDataTable::Current_IsFirstRecord() {
    return Record_Last() != -1 && fiCurrentRecordIndex == 0;
}

bool CDataTable::Current_IsLastRecord() {
    const qint64 last = Record_Last();
    // Without the emptiness test, an empty table with no current record would answer true, since
    // the cursor and Record_Last would both be -1.
    return last != -1 && fiCurrentRecordIndex == last;
}

qint64 CDataTable::Record_Count() {
    // Record_Last is the last zero-based position, so three records give 2 + 1 = 3 and an empty
    // table -1 + 1 = 0.
    return Record_Last() + 1;
}
bool CDataTable::Record_Exists(qint64 recordID) {
    return Record_PosOf(recordID) >= 0;
}

// ---- storage hooks: an empty table ----------------------------------------

qint64 CDataTable::Record_Last() {
    // The five hooks here describe an empty table: no positions, no ids, every read failing and
    // every write ignored. The cursor and the typed reads use nothing else of the storage.
    return -1;
}
qint64 CDataTable::Record_IDFromPos(qint64) {
    return 0;
}
qint64 CDataTable::Record_PosOf(qint64) {
    return -1;
}
bool CDataTable::Value_ReadVariant(qint64, Variant&, const QString&) {
    return false;
}
void CDataTable::Value_WriteVariant(qint64, const QString&, const Variant&) {}

// ---- typed reads by position -----------------------------------------------

Variant CDataTable::Value_AsVariant(qint64 position, const QString& fieldName) {
    Variant value;
    // Answers a fresh empty Variant on failure, whatever the hook may have put into the local.
    if (!Value_ReadVariant(position, value, fieldName))
        return Variant();
    return value;
}

bool CDataTable::Value_AsBoolean(qint64 position, const QString& fieldName) {
    Variant raw;
    if (!Value_ReadVariant(position, raw, fieldName))
        return false;
    const int kind = raw.Kind();
    // Only exactly 1 counts as true: 2 or -1 give false.
    if (isInteger(kind))
        return raw.Int64Value() == 1;
    // Floats are rounded first: 0.5 and 1.4 give true, while 1.5 rounds to 2 and gives false.
    if (isFloat(kind))
        return rounded(raw.DoubleValue()) == 1;
    switch (kind) {
        case Variant::TypeDate:
        case Variant::TypeColor:
            return false;
        case Variant::TypeBoolean:
            return raw.BooleanValue();
        default:
            // Every kind not handled above, text included, goes through the text conversion.
            return modConvert::AlphaToBoolean(raw.StringValue());
    }
}

Color CDataTable::Value_AsColor(qint64 position, const QString& fieldName) {
    Variant raw;
    if (!Value_ReadVariant(position, raw, fieldName))
        return Color();
    const int kind = raw.Kind();
    // Numbers and dates have no color reading and give the empty color.
    if (isInteger(kind) || isFloat(kind) || kind == Variant::TypeDate)
        return Color();
    switch (kind) {
        case Variant::TypeBoolean:
            // True reads as white (255, 255, 255), false as the empty color.
            return raw.BooleanValue() ? Color(255, 255, 255) : Color();
        case Variant::TypeColor:
            return raw.ColorValue();
        default:
            return modConvert::AlphaToColor(raw.StringValue());
    }
}

DateRef CDataTable::Value_AsDate(qint64 position, const QString& fieldName) {
    Variant raw;
    if (!Value_ReadVariant(position, raw, fieldName))
        return Date::Zero();
    const int kind = raw.Kind();
    if (isInteger(kind)) {
        const qint64 number = raw.Int64Value();
        // Below the limit the integer is parsed through its decimal text: 20240305 becomes
        // "20240305". From 29991231 on it counts as seconds after the zero date.
        if (number < kLargestDateInteger)
            return modConvert::AlphaToDateTime(modConvert::IntToAlpha(number));
        return dateFromSeconds(double(number));
    }
    if (isFloat(kind))
        return dateFromSeconds(double(rounded(raw.DoubleValue())));
    switch (kind) {
        case Variant::TypeDate: {
            const DateRef stored = raw.DateValue();
            // Copies the stored date, so the caller can change its answer without changing the
            // table's value; a null date gives the zero date.
            return stored ? Date::Copy(*stored) : Date::Zero();
        }
        case Variant::TypeBoolean:
        case Variant::TypeColor:
            return Date::Zero();
        default:
            return modConvert::AlphaToDateTime(raw.StringValue());
    }
}

double CDataTable::Value_AsDouble(qint64 position, const QString& fieldName) {
    Variant raw;
    if (!Value_ReadVariant(position, raw, fieldName))
        return 0;
    const int kind = raw.Kind();
    if (isInteger(kind))
        return double(raw.Int64Value());
    if (isFloat(kind))
        return raw.DoubleValue();
    switch (kind) {
        case Variant::TypeDate: {
            const DateRef stored = raw.DateValue();
            // A date reads as its total seconds, the same scale the date read uses for integers
            // from 29991231 on.
            return stored ? stored->TotalSeconds() : 0;
        }
        case Variant::TypeBoolean:
            return raw.BooleanValue() ? 1 : 0;
        case Variant::TypeColor:
            return 0;
        default:
            return modConvert::AlphaToFloat(raw.StringValue());
    }
}

qint64 CDataTable::Value_AsInteger(qint64 position, const QString& fieldName) {
    Variant raw;
    if (!Value_ReadVariant(position, raw, fieldName))
        return 0;
    const int kind = raw.Kind();
    if (isInteger(kind))
        return raw.Int64Value();
    if (isFloat(kind))
        return rounded(raw.DoubleValue());
    switch (kind) {
        case Variant::TypeDate: {
            const DateRef stored = raw.DateValue();
            // Dates are truncated, not rounded like floats: 2.7 seconds give 2 here, while a float
            // 2.7 gives 3.
            return stored ? Numbers::ClampToInt64(std::trunc(stored->TotalSeconds())) : 0;
        }
        case Variant::TypeBoolean:
            return raw.BooleanValue() ? 1 : 0;
        case Variant::TypeColor:
            return 0;
        default:
            return modConvert::AlphaToInt(raw.StringValue());
    }
}

QString CDataTable::Value_AsString(qint64 position, const QString& fieldName) {
    Variant raw;
    if (!Value_ReadVariant(position, raw, fieldName))
        return QString();
    const int kind = raw.Kind();
    if (isInteger(kind))
        return modConvert::IntToAlpha(raw.Int64Value());
    if (isFloat(kind))
        return modConvert::FloatToAlpha(raw.DoubleValue());
    switch (kind) {
        case Variant::TypeDate:
            // Dates and colors use the same text conversions whose reverse the date and color
            // reads apply to text.
            return modConvert::DateTimeToAlpha(raw.DateValue());
        case Variant::TypeBoolean:
            // Not the storage form "1"/"0": readers of a table see words.
            return raw.BooleanValue() ? QStringLiteral("true") : QStringLiteral("false");
        case Variant::TypeColor:
            return modConvert::ColorToAlpha(raw.ColorValue());
        default:
            return raw.StringValue();
    }
}

// ---- arrays over all records -------------------------------------------------

QList<qint64> CDataTable::Record_IDIntArray() {
    QList<qint64> ids;
    const qint64 last = Record_Last();
    // Ids in position order, one per record from 0 to Record_Last; an empty table gives an empty
    // list.
    for (qint64 position = 0; position <= last; ++position) ids.append(Record_IDFromPos(position));
    return ids;
}

VariantList CDataTable::Record_IDVarArray() {
    VariantList ids;
    const qint64 last = Record_Last();
    for (qint64 position = 0; position <= last; ++position) ids.append(Variant(Record_IDFromPos(position)));
    return ids;
}

QList<qint64> CDataTable::Values_IntArray(const QString& fieldName, bool withDuplicates) {
    QList<qint64> values;
    QSet<qint64> seen;
    const qint64 last = Record_Last();
    for (qint64 position = 0; position <= last; ++position) {
        // A failed read counts as 0, so a field that no record has gives one 0 per record, or a
        // single 0 without duplicates.
        const qint64 value = Value_AsInteger(position, fieldName);
        if (withDuplicates) {
            values.append(value);
        } else if (!seen.contains(value)) {
            seen.insert(value);
            values.append(value);
        }
    }
    return values;
}

QStringList CDataTable::Values_StringArray(const QString& fieldName, bool withDuplicates) {
    QStringList values;
    // Case-folded texts seen so far: the same test as a case-insensitive
    // search in the array, without searching it for every record.
    QSet<QString> seen;
    const qint64 last = Record_Last();
    for (qint64 position = 0; position <= last; ++position) {
        // A failed read gives "", which is collected like any other value.
        const QString value = Value_AsString(position, fieldName);
        if (withDuplicates) {
            values.append(value);
            continue;
        }
        const QString folded = value.toCaseFolded();
        // Only the first spelling is kept: "Berlin", "BERLIN" and "berlin" give just "Berlin".
        if (!seen.contains(folded)) {
            seen.insert(folded);
            values.append(value);
        }
    }
    return values;
}
