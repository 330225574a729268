/*
 * Exercises CDataTable and its root CDataTableAncestor through MemoryTable, a subclass that keeps
 * field names, record IDs and rows in parallel lists and answers the storage hooks from them. Each
 * test builds a table with pupils, singleField or the constructor, moves the cursor with the Move_
 * calls, and checks the position, record ID and values read back through the Current_ and Value_
 * methods. Typed reads, arrays over all records, Move_Find, selection by named values,
 * Current_Values and the delimited export are each checked against the stored lists, including
 * where the cursor is left afterwards.
 */
#include <gtest/gtest.h>

#include "core/text/CDataTable.h"
#include "core/text/CDataTableAncestor.h"
#include "core/values/CNamedValues.h"
#include "support/TestSupport.h"

namespace {

// A table over rows kept in memory: the storage hooks a concrete table supplies.
class MemoryTable final : public CDataTable {
public:
    // The three lists are parallel: position i has ID ids[i] and row rows[i], and each row holds
    // one value per field name in the same order. The constructor takes them as given and checks
    // none of this.
    MemoryTable(QStringList fields, QList<qint64> ids, QList<VariantList> rows)
        : CDataTable(QStringLiteral("Memory")),
          eaFields(std::move(fields)),
          eaIDs(std::move(ids)),
          eaRows(std::move(rows)) {}

    qint64 Field_Count() override { return eaFields.size(); }
    // An index outside the names gives an empty string, while the ancestor answers with the index
    // as text.
    QString Field_Name(qint64 index) override {
        return index >= 0 && index < eaFields.size() ? eaFields.at(index) : QString();
    }
    // An empty table reports -1. RemoveLast lowers this value without telling the base about it.
    qint64 Record_Last() override { return eaIDs.size() - 1; }

    // Drops the last ID and row but leaves the base's cursor alone, so a cursor that sat on the
    // removed record now points past the end.
    void RemoveLast() {
        eaIDs.removeLast();
        eaRows.removeLast();
    }
    // Reads the raw list directly and skips the name lookup, so a test can see what a write really
    // stored. Position and field are plain indices.
    Variant Stored(qint64 position, qint64 field) const { return eaRows.at(position).at(field); }

    using CDataTable::fiCurrentRecordIndex;
    using CDataTable::Value_AsBoolean;
    using CDataTable::Value_AsColor;
    using CDataTable::Value_AsDate;
    using CDataTable::Value_AsDouble;
    using CDataTable::Value_AsInteger;
    using CDataTable::Value_AsString;
    using CDataTable::Value_AsVariant;

protected:
    // Any position outside the list maps to ID 0, which is also a legal stored ID in
    // ArraysOverAllRecords.
    qint64 Record_IDFromPos(qint64 position) override {
        return position >= 0 && position < eaIDs.size() ? eaIDs.at(position) : 0;
    }
    // IDs below 1 are never found, even when stored, so Move_Goto(0) and Record_Exists(0) fail.
    // Repeated IDs resolve to the first position holding them.
    qint64 Record_PosOf(qint64 recordID) override { return recordID < 1 ? -1 : eaIDs.indexOf(recordID); }
    // The field is looked up without regard to case, so "name" reads the Name column. An unknown
    // field or a position outside the rows returns false, and typed reads then see the nil value.
    bool Value_ReadVariant(qint64 position, Variant& value, const QString& fieldName) override {
        const qsizetype field = fieldIndex(fieldName);
        if (position < 0 || position >= eaRows.size() || field < 0)
            return false;
        value = eaRows.at(position).at(field);
        return true;
    }
    // A bad position or field writes nothing, so Current_Value with the cursor at -1 leaves every
    // row untouched.
    void Value_WriteVariant(qint64 position, const QString& fieldName, const Variant& value) override {
        const qsizetype field = fieldIndex(fieldName);
        if (position >= 0 && position < eaRows.size() && field >= 0)
            eaRows[position][field] = value;
    }

private:
    // A linear, case-insensitive search that returns the first match. With the names A, B, A, a
    // lookup of "A" always resolves to column 0.
    qsizetype fieldIndex(const QString& name) const {
        for (qsizetype i = 0; i < eaFields.size(); ++i)
            if (eaFields.at(i).compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }

    // Column names in column order. Duplicates are allowed.
    QStringList eaFields;
    // Record IDs by position. They may hold 0, which Record_PosOf never finds.
    QList<qint64> eaIDs;
    // One VariantList per record, indexed by the field's position in the names.
    QList<VariantList> eaRows;
};

// Three pupils with IDs 10, 20, 30.
std::unique_ptr<MemoryTable> pupils() {
    // IDs differ from positions (ID 20 is position 1), so tests can tell Move_Goto by ID from
    // positional moves. Class 5a occurs twice, at IDs 10 and 30.
    return std::make_unique<MemoryTable>(
        QStringList{"Name", "Klasse", "Aktiv"}, QList<qint64>{10, 20, 30},
        QList<VariantList>{{"Anna", "5a", true}, {"Bert", "5b", false}, {"Carla", "5a", true}});
}

// A single field "v" with ID 1 holding one raw value at position 0, used to read that value
// through every conversion.
std::unique_ptr<MemoryTable> singleField(const Variant& value) {
    return std::make_unique<MemoryTable>(QStringList{"v"}, QList<qint64>{1}, QList<VariantList>{{value}});
}

// Appends the pairs in the given order, converting each name from UTF-8, and returns the list as a
// shared reference.
CNamedValuesRef namedValues(std::initializer_list<std::pair<const char*, Variant>> items) {
    auto list = std::make_shared<CNamedValues>();
    for (const auto& [name, value] : items) list->Append(QString::fromUtf8(name), value, false);
    return list;
}

}  // namespace

// ---- the abstract root and the empty position table --------------------------

TEST(DataTable, AncestorAnswersAsATableWithoutFieldsAndRecords) {
    CDataTableAncestor table(QStringLiteral("Leer"));
    EXPECT_EQ(table.Table_Name(), "Leer");
    EXPECT_TRUE(table.IsEmpty());
    EXPECT_TRUE(table.Move_BOT());
    EXPECT_TRUE(table.Move_EOT());
    EXPECT_EQ(table.Field_Name(3), "3");
    EXPECT_EQ(table.Version(), 2012);
    EXPECT_EQ(table.Current_RecordID(), 0);
    // The ancestor returns no date object at all. CDataTable instead returns a zero date, as the
    // next test expects.
    EXPECT_EQ(table.Current_AsDate("x"), nullptr);
    EXPECT_EQ(table.Current_Values()->Count(), 0);
    EXPECT_TRUE(table.RecordIDs().isEmpty());
    EXPECT_FALSE(table.Move_Find("x", "a", false));
    // Without records, even an empty search value finds nothing.
    EXPECT_FALSE(table.Move_Find("x", "", false));
    EXPECT_FALSE(table.Move_Goto(1));
    // A table without fields has an empty header line, so the export is a single line end.
    EXPECT_EQ(table.Table_ExportAsText(",", "\"", "", true, {}, nullptr), "\n");
}

TEST(DataTable, PositionTableWithoutHooksIsEmpty) {
    CDataTable table;
    EXPECT_TRUE(table.IsEmpty());
    EXPECT_TRUE(table.Move_BOT());
    EXPECT_TRUE(table.Move_EOT());
    EXPECT_EQ(table.Record_Count(), 0);
    // Move_First and Move_Last leave the cursor at -1 when there are no records.
    table.Move_First();
    EXPECT_EQ(table.Current_RecPos(), -1);
    table.Move_Last();
    EXPECT_EQ(table.Current_RecPos(), -1);
    EXPECT_TRUE(table.Record_IDIntArray().isEmpty());
    EXPECT_EQ(table.Current_AsString("any"), "");
    const DateRef date = table.Current_AsDate("any");
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->TotalSeconds(), 0);
    // With no current record, neither first nor last holds, even though the table is empty.
    EXPECT_FALSE(table.Current_IsFirstRecord());
    EXPECT_FALSE(table.Current_IsLastRecord());
}

// ---- cursor -------------------------------------------------------------------

TEST(DataTable, CursorMovesByPosition) {
    auto table = pupils();
    EXPECT_EQ(table->Current_RecPos(), -1);
    table->Move_First();
    // The positions are collected step by step: from 0 they run 1, 2, then past the end to -1. One
    // more Move_Next from -1 starts again at 0.
    QList<qint64> positions{table->Current_RecPos()};
    for (int i = 0; i < 4; ++i) {
        table->Move_Next();
        positions.append(table->Current_RecPos());
    }
    EXPECT_EQ(positions, (QList<qint64>{0, 1, 2, -1, 0}));

    // Stepping back from position 0 goes to -1. There both BOT and EOT report true, and the record
    // ID is 0.
    table->Move_Previous();
    EXPECT_EQ(table->Current_RecPos(), -1);
    EXPECT_TRUE(table->Move_BOT());
    EXPECT_TRUE(table->Move_EOT());
    EXPECT_EQ(table->Current_RecordID(), 0);
    // Move_Previous from -1 does not wrap to the last record, unlike Move_Next from -1.
    table->Move_Previous();
    EXPECT_EQ(table->Current_RecPos(), -1);

    table->Move_Last();
    EXPECT_EQ(table->Current_RecPos(), 2);
    EXPECT_TRUE(table->Current_IsLastRecord());
    EXPECT_FALSE(table->Current_IsFirstRecord());
    // The lower-case field name still reads the Name column.
    EXPECT_EQ(table->Current_AsString("name"), "Carla");
    EXPECT_EQ(table->Record_Count(), 3);

    // Move_Goto takes a record ID, not a position: ID 20 is position 1.
    EXPECT_TRUE(table->Move_Goto(20));
    EXPECT_EQ(table->Current_RecPos(), 1);
    // A failed Goto keeps the cursor where it was.
    EXPECT_FALSE(table->Move_Goto(99));
    EXPECT_EQ(table->Current_RecPos(), 1);
    EXPECT_TRUE(table->Record_Exists(30));
    EXPECT_FALSE(table->Record_Exists(0));

    // The class does not watch its storage.
    table->Move_Last();
    // The cursor stays at position 2 while only positions 0 and 1 remain. EOT then holds and BOT
    // does not.
    table->RemoveLast();
    EXPECT_TRUE(table->Move_EOT());
    EXPECT_FALSE(table->Move_BOT());
}

TEST(DataTable, OneRecordIsFirstAndLast) {
    auto table = singleField("x");
    table->Move_First();
    EXPECT_TRUE(table->Current_IsFirstRecord());
    EXPECT_TRUE(table->Current_IsLastRecord());
}

TEST(DataTable, CurrentValueWritesOnlyOnARecord) {
    auto table = pupils();
    table->Current_Value("Name", "Zora");  // position -1: nothing is written
    // The rows are read directly, so this check does not depend on the base's read path.
    for (qint64 position = 0; position < 3; ++position) EXPECT_NE(table->Stored(position, 0).StringValue(), "Zora");
    table->Move_Goto(20);
    // With the cursor on ID 20, the write lands in row 1, column 0.
    table->Current_Value("Name", "Zora");
    EXPECT_EQ(table->Stored(1, 0).StringValue(), "Zora");
}

// ---- typed reads ------------------------------------------------------------------

TEST(DataTable, TypedReadsConvertByKind) {
    const Color white(255, 255, 255);
    const Color black;
    // One raw value per case, with the expected result of each typed read for it.
    struct Case {
        const char* label;
        Variant raw;
        bool asBoolean;
        Color asColor;
        double asDouble;
        qint64 asInteger;
        QString asString;
    } cases[] = {
        {"int 1", Variant(1), true, black, 1, 1, "1"},
        {"int 2", Variant(2), false, black, 2, 2, "2"},
        {"int64", Variant(qint64(-7)), false, black, -7, -7, "-7"},
        {"double 0.6", Variant(0.6), true, black, 0.6, 1, "0.6"},
        {"double 2.6", Variant(2.6), false, black, 2.6, 3, "2.6"},
        {"double -2.5", Variant(-2.5), false, black, -2.5, -3, "-2.5"},
        {"single 1.25", Variant(1.25f), true, black, 1.25, 1, "1.25"},
        {"true", Variant(true), true, white, 1, 1, "true"},
        {"false", Variant(false), false, black, 0, 0, "false"},
        {"color", Variant(Color(255, 128, 0)), false, Color(255, 128, 0), 0, 0, "FF8000"},
        {"text ja", Variant("ja"), true, black, 0, 0, "ja"},
        {"text number", Variant("12.75abc"), false, black, 12.75, 12, "12.75abc"},
        {"text colour", Variant("00FF00"), false, Color(0, 255, 0), 0, 0, "00FF00"},
        {"nil", Variant(), false, black, 0, 0, ""},
    };
    // Each case gets a fresh one-field table. Among the rows: the integer 1 reads as true but 2
    // and -7 do not, and -2.5 rounds to -3 for the integer read. The text "ja" reads as true,
    // "12.75abc" yields its leading number, "00FF00" yields a colour, and true yields white.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto table = singleField(c.raw);
        EXPECT_EQ(table->Value_AsBoolean(0, "v"), c.asBoolean);
        EXPECT_EQ(table->Value_AsColor(0, "v"), c.asColor);
        EXPECT_DOUBLE_EQ(table->Value_AsDouble(0, "v"), c.asDouble);
        EXPECT_EQ(table->Value_AsInteger(0, "v"), c.asInteger);
        EXPECT_EQ(table->Value_AsString(0, "v"), c.asString);
        table->Move_First();
        // Current_AsString at the cursor must agree with Value_AsString at position 0.
        EXPECT_EQ(table->Current_AsString("v"), c.asString);
    }

    // A missing field or record reads as no raw value.
    auto table = singleField(5);
    EXPECT_EQ(table->Value_AsInteger(0, "missing"), 0);
    EXPECT_EQ(table->Value_AsString(3, "v"), "");
    EXPECT_TRUE(table->Value_AsVariant(0, "missing").IsNil());
    // A plain int literal is stored as a 32-bit integer, and Value_AsVariant returns it with that
    // kind.
    EXPECT_EQ(table->Value_AsVariant(0, "v").Kind(), Variant::TypeInt32);
}

TEST(DataTable, DateReads) {
    // Dates are built in local time, so the zone is pinned to keep the expected wall-clock texts
    // fixed.
    TestSupport::ScopedTimeZone zone("Europe/Berlin");
    auto dateOf = [](const Variant& raw) { return singleField(raw)->Value_AsDate(0, "v"); };

    // An integer below 29991231 is a stored date YYYYMMDD.
    const DateRef day = dateOf(20240315);
    EXPECT_EQ(day->SQLDateTime(), "2024-03-15 00:00:00");
    // From 29991231 on it counts seconds after the zero date.
    EXPECT_EQ(dateOf(29991231)->TotalSeconds(), 29991231.0);
    // A double is rounded to whole seconds, so 2.6 gives 3. Booleans and colours give the zero
    // date.
    EXPECT_EQ(dateOf(2.6)->TotalSeconds(), 3.0);
    EXPECT_EQ(dateOf(true)->TotalSeconds(), 0.0);
    EXPECT_EQ(dateOf(Color(1, 2, 3))->TotalSeconds(), 0.0);
    // Text in the form YYYYMMDD HHMMSS is parsed as a local date and time.
    EXPECT_EQ(dateOf("20201231 235958")->SQLDateTime(), "2020-12-31 23:59:58");
    EXPECT_EQ(dateOf(Variant())->TotalSeconds(), 0.0);

    // A stored date is read as a date of its own, never the stored object.
    const DateRef stored = Date::Create(2021, 5, 17, 8, 30, 15);
    auto table = singleField(stored);
    const DateRef read = table->Value_AsDate(0, "v");
    // The read returns a different object for the same instant. Changing that object's year leaves
    // the stored date at 2021.
    EXPECT_NE(read.get(), stored.get());
    EXPECT_EQ(read->TotalSeconds(), stored->TotalSeconds());
    read->SetYear(1999);
    EXPECT_EQ(stored->Year(), 2021);
    // A date reads as the integer of its seconds and as text in the same YYYYMMDD HHMMSS form that
    // the text read accepts. It never reads as true.
    EXPECT_EQ(table->Value_AsInteger(0, "v"), qint64(stored->TotalSeconds()));
    EXPECT_EQ(table->Value_AsString(0, "v"), "20210517 083015");
    EXPECT_FALSE(table->Value_AsBoolean(0, "v"));

    const DateRef fractional = Date::Zero();
    fractional->SetTotalSeconds(100.75);
    // The integer read of a date truncates, so 100.75 gives 100, whereas a double value such as
    // 2.6 rounds to 3.
    EXPECT_EQ(singleField(fractional)->Value_AsInteger(0, "v"), 100);
}

TEST(DataTable, ArraysOverAllRecords) {
    // ID 0 at position 1, plus names that differ only in case, show how the arrays treat unusable
    // IDs and duplicates.
    MemoryTable table({"Name", "Nr"}, {5, 0, 7}, {{"Anna", 3}, {"anna", 3}, {"Bert", 4}});
    table.Move_First();
    table.Move_Next();
    // The ID array keeps the 0 that RecordIDs later drops.
    EXPECT_EQ(table.Record_IDIntArray(), (QList<qint64>{5, 0, 7}));
    const VariantList ids = table.Record_IDVarArray();
    ASSERT_EQ(ids.size(), 3);
    EXPECT_EQ(ids.at(2).Kind(), Variant::TypeInt64);
    EXPECT_EQ(ids.at(2).Int64Value(), 7);
    // With false, duplicates are removed ignoring case, keeping the first spelling "Anna" and
    // listing 3 only once. With true, every record is listed.
    EXPECT_EQ(table.Values_StringArray("Name", false), (QStringList{"Anna", "Bert"}));
    EXPECT_EQ(table.Values_StringArray("Name", true), (QStringList{"Anna", "anna", "Bert"}));
    EXPECT_EQ(table.Values_IntArray("Nr", false), (QList<qint64>{3, 4}));
    EXPECT_EQ(table.Values_IntArray("Nr", true), (QList<qint64>{3, 3, 4}));
    EXPECT_EQ(table.Current_RecPos(), 1) << "the arrays do not move the cursor";
    // RecordIDs walks the cursor and leaves out IDs below 1.
    EXPECT_EQ(table.RecordIDs(), (QList<qint64>{5, 7}));
}

// ---- generic operations of the cursor ------------------------------------------------

TEST(DataTable, MoveFindWrapsAroundAndHonoursCase) {
    auto table = pupils();

    // Case-insensitive finds a differently written value; case-sensitive does not.
    EXPECT_TRUE(table->Move_Find("Name", "bert", false));
    // From cursor -1 the search starts at the first record and stops on the first match.
    EXPECT_EQ(table->Current_RecordID(), 20);
    table->Move_First();
    EXPECT_FALSE(table->Move_Find("Name", "bert", true));
    EXPECT_EQ(table->Current_RecordID(), 10) << "no match ends on the start record";
    EXPECT_TRUE(table->Move_Find("Name", "Bert", true));
    EXPECT_EQ(table->Current_RecordID(), 20);

    // A matching current record answers at once.
    table->Move_Goto(30);
    // Record 30 is also the last. The ID stays 30 instead of wrapping to 10, which also has 5a, so
    // the match on the current record is taken first.
    EXPECT_TRUE(table->Move_Find("Klasse", "5A", false));
    EXPECT_EQ(table->Current_RecordID(), 30);

    // From the last record the search wraps to the first.
    table->Move_Last();
    // Anna is at position 0, which is reached only by wrapping from position 2.
    EXPECT_TRUE(table->Move_Find("Name", "anna", false));
    EXPECT_EQ(table->Current_RecordID(), 10);

    // Starting in the middle without a match: all records once, back at the start.
    table->Move_Goto(20);
    // There is no Zora. After positions 1, 2 and 0, the cursor returns to position 1, which is ID
    // 20.
    EXPECT_FALSE(table->Move_Find("Name", "Zora", false));
    EXPECT_EQ(table->Current_RecordID(), 20);

    // With no current record the search begins on the first record.
    table->Move_Last();
    table->Move_Next();
    // Move_Next from the last record leaves the cursor at -1. The search then walks from ID 10 and
    // stops at 20.
    EXPECT_TRUE(table->Move_Find("Klasse", "5b", false));
    EXPECT_EQ(table->Current_RecordID(), 20);

    // The field is compared in its text form ("True" for a Boolean); a search
    // value that is not text keeps its kind when case-sensitive.
    EXPECT_FALSE(table->Move_Find("Aktiv", "true", true));
    EXPECT_EQ(table->Current_RecordID(), 20);
    // The search starts at inactive record 20 and stops at the next active one, 30.
    EXPECT_TRUE(table->Move_Find("Aktiv", Variant(true), true));
    EXPECT_EQ(table->Current_RecordID(), 30);
    // Case-insensitively, "TRUE" matches record 30 at once.
    EXPECT_TRUE(table->Move_Find("Aktiv", "TRUE", false));
    EXPECT_EQ(table->Current_RecordID(), 30);
}

TEST(DataTable, MoveFindFindsOnlyRecordsUnderTheCursor) {
    // An empty table: the empty search value once matched the field of "no
    // record", which reads as the empty text.
    MemoryTable empty({"Name"}, {}, {});
    EXPECT_FALSE(empty.Move_Find("Name", "x", false));
    EXPECT_FALSE(empty.Move_Find("Name", "", false));
    EXPECT_EQ(empty.Current_RecPos(), -1);

    // No current record and the first record without an ID: no table to walk.
    MemoryTable noID({"Name"}, {0, 2}, {{"a"}, {"b"}});
    EXPECT_FALSE(noID.Move_Find("Name", "b", false));
    EXPECT_FALSE(noID.Move_Find("Name", "", false));

    // No current record, no empty field: the empty text is not found.
    auto table = pupils();
    // Even though it fails, the search started from -1 leaves the cursor on ID 10, where its walk
    // began.
    EXPECT_FALSE(table->Move_Find("Name", "", false));
    EXPECT_EQ(table->Current_RecordID(), 10);

    // An empty field is found, with the cursor on its record.
    MemoryTable withEmpty({"Name"}, {1, 2}, {{"a"}, {""}});
    // From -1 the search starts at ID 1 ("a") and stops at ID 2, whose field is empty.
    EXPECT_TRUE(withEmpty.Move_Find("Name", "", false));
    EXPECT_EQ(withEmpty.Current_RecordID(), 2);
}

TEST(DataTable, SelectByValues) {
    // Records 3 and 4 differ only in the case of the name, so a case-insensitive match has to
    // choose between them by order.
    MemoryTable table({"Name", "Nr", "Aktiv"}, {1, 2, 3, 4},
                      {{"Anna", "1", true}, {"Bert", "2", false}, {"carla", "3", true}, {"Carla", "3", true}});
    table.Move_Goto(2);
    // An empty list and a null reference both select nothing.
    EXPECT_FALSE(table.Current_Select_ByValues(std::make_shared<CNamedValues>()));
    EXPECT_FALSE(table.Current_Select_ByValues(nullptr));
    EXPECT_EQ(table.Current_RecordID(), 2) << "an empty list does not move the cursor";

    // Integer items compare as integers (the field holds the text "3"), Boolean
    // items as Booleans, others by the variant comparison (ignoring case).
    EXPECT_TRUE(table.Current_Select_ByValues(namedValues({{"Nr", qint64(3)}, {"Aktiv", true}, {"Name", "CARLA"}})));
    EXPECT_EQ(table.Current_RecordID(), 3) << "the first match wins";

    // Record 2 lies before the cursor at 3 and is still found.
    EXPECT_TRUE(table.Current_Select_ByValues(namedValues({{"Aktiv", false}})));
    EXPECT_EQ(table.Current_RecordID(), 2);

    // No record has Nr 3 with Aktiv false. The failed selection leaves the cursor at EOT rather
    // than on its earlier record.
    EXPECT_FALSE(table.Current_Select_ByValues(namedValues({{"Nr", 3}, {"Aktiv", false}})));
    EXPECT_TRUE(table.Move_EOT());
}

TEST(DataTable, RecordIDsRestoresTheCursor) {
    auto table = pupils();
    table->Move_Goto(20);
    // The walk visits all three IDs and then puts the cursor back on ID 20.
    EXPECT_EQ(table->RecordIDs(), (QList<qint64>{10, 20, 30}));
    EXPECT_EQ(table->Current_RecordID(), 20);

    table->Move_Last();
    table->Move_Next();
    // Started from -1, the walk ends at -1 again, so EOT holds.
    EXPECT_EQ(table->RecordIDs(), (QList<qint64>{10, 20, 30}));
    EXPECT_TRUE(table->Move_EOT());
}

TEST(DataTable, CurrentValuesInFieldOrder) {
    // The name A occurs in columns 0 and 2, with the values 1 and 3.
    MemoryTable table({"A", "B", "A"}, {1}, {{1, "x", 3}});
    table.Move_First();
    const CNamedValuesRef values = table.Current_Values();
    ASSERT_EQ(values->Count(), 3);
    EXPECT_EQ(values->Name(0), "A");
    EXPECT_EQ(values->Name(1), "B");
    EXPECT_EQ(values->Name(2), "A");
    EXPECT_EQ(values->Value(qint64(1)).StringValue(), "x");
    // Repeated names read the first field of that name.
    EXPECT_EQ(values->Value(qint64(2)).Int64Value(), 1);
    EXPECT_EQ(table.Current_RecPos(), 0);
}

// ---- export as delimited text ------------------------------------------------------------

TEST(DataTable, ExportQuotesAndSeparates) {
    // The second field holds quotes and a comma, to show how each is escaped.
    MemoryTable table({"Name", "Notiz"}, {1, 2}, {{"Anna", "sagt \"hallo\""}, {"Bert", "a,b"}});
    // An empty separator gives a tab. Without a quote character, values are written as stored and
    // no header is written.
    EXPECT_EQ(table.Table_ExportAsText("", "", "", false, {}, nullptr), "Anna\tsagt \"hallo\"\nBert\ta,b\n");
    // With the quote character ", each value is wrapped and embedded quotes are doubled. Header
    // names stay unquoted.
    EXPECT_EQ(table.Table_ExportAsText(",", "\"", "", true, {}, nullptr),
              "Name,Notiz\n\"Anna\",\"sagt \"\"hallo\"\"\"\n\"Bert\",\"a,b\"\n");
    // Without quoting, the comma inside a,b is written as is.
    EXPECT_EQ(table.Table_ExportAsText(";", "", "", false, {}, nullptr), "Anna;sagt \"hallo\"\nBert;a,b\n");
    EXPECT_TRUE(table.Move_EOT()) << "the export leaves the cursor at EOT";
}

TEST(DataTable, ExportCleansTabsAndLineEnds) {
    // The value has outer spaces, a tab and all three kinds of line end.
    MemoryTable table({"v"}, {1}, {{"  a\tb\r\nc\rd\ne  "}});
    // The plain export writes <tab> for a tab and <eol> for each of CRLF, CR and LF, and keeps the
    // outer spaces.
    EXPECT_EQ(table.Table_ExportAsText(";", "", "", false, {}, nullptr), "  a<tab>b<eol>c<eol>d<eol>e  \n");
    // The _VLM export trims the outer spaces and keeps the line ends, replacing only the tab.
    EXPECT_EQ(table.Table_ExportAsText_VLM(";", "", "", false, {}, nullptr), "a<tab>b\r\nc\rd\ne\n");
}

TEST(DataTable, ExportWithIDColumnExclusionsAndCaptions) {
    MemoryTable table({"Name", "id", "Klasse", "Geheim"}, {7, 12},
                      {{"Anna", "x", "5a", "s1"}, {"Bert", "y", "5b", "s2"}});
    const auto captions = namedValues({{"KLASSE", "Schulklasse"}, {"Fremd", "nie"}});
    // The ID column name "ID" adds a leading column of record IDs, and the stored id values x and
    // y also come out as 7 and 12. Excluding "geheim" drops Geheim. The caption under KLASSE
    // renames Klasse, and Fremd, which names no field, adds nothing.
    EXPECT_EQ(table.Table_ExportAsText(",", "'", "ID", true, {"geheim"}, captions),
              "ID,Name,id,Schulklasse\n'7','Anna','7','5a'\n'12','Bert','12','5b'\n");
    // Without a header only data lines; captions are never quoted.
    EXPECT_EQ(table.Table_ExportAsText(",", "", "", false, {"GEHEIM", "ID"}, nullptr), "Anna,5a\nBert,5b\n");
    EXPECT_EQ(
        table.Table_ExportAsText(",", "\"", "", true, {}, namedValues({{"Name", "Vor \"Name\""}})).section('\n', 0, 0),
        "Vor \"Name\",id,Klasse,Geheim");
}

TEST(DataTable, ExportOfTablesWithoutRecordsOrFields) {
    MemoryTable noRecords({"A", "B"}, {}, {});
    // Without records, the export is the header line alone, or nothing when no header is asked
    // for.
    EXPECT_EQ(noRecords.Table_ExportAsText(",", "\"", "", true, {}, nullptr), "A,B\n");
    EXPECT_EQ(noRecords.Table_ExportAsText(",", "\"", "", false, {}, nullptr), "");

    MemoryTable noFields({}, {1, 2}, {{}, {}});
    // Each record still gives a line, empty because there are no fields. The header adds one more
    // empty line.
    EXPECT_EQ(noFields.Table_ExportAsText(",", "\"", "", false, {}, nullptr), "\n\n");
    EXPECT_EQ(noFields.Table_ExportAsText(",", "\"", "", true, {}, nullptr), "\n\n\n");
    // With only the ID column, the output is the header Nr followed by one quoted ID per record.
    EXPECT_EQ(noFields.Table_ExportAsText(",", "\"", "Nr", true, {}, nullptr), "Nr\n\"1\"\n\"2\"\n");
}
