/*
 * Checks CListedValues, a name/value list that also carries a Text, Variant, Tag and Float for
 * each item. Rows prints every column of every item, so an expectation fails when any column
 * drifts away from its item, and Sample builds three items with a distinct value in each column.
 * The tests cover the defaults the different Append forms give, reads and writes outside the list,
 * Change, the delete forms, the sorts and AppendValues from listed and plain sources. They also
 * cover lists whose items share all column values until one item is given a value of its own.
 */
#include <gtest/gtest.h>

#include "core/values/CListedValues.h"
#include "core/values/Exceptions.h"

#include <cmath>
#include <functional>

namespace {

// All six columns of every item, so a test sees any column that slipped:
// "name=value|Text|Variant|Tag|Float" joined by ";".
QString Rows(const CListedValues& list) {
    QStringList rows;
    // Runs from 0 to Last inclusive; Last is -1 on an empty list, so an empty list gives an empty
    // string.
    for (qint64 i = 0; i <= list.Last(); ++i) {
        // The first arg call fills %1 to %4 with name, value, Text and Variant, printing a nil
        // Variant as "nil" so it differs from empty text; the next two calls fill %5 with Tag and
        // %6 with Float.
        rows.append(QStringLiteral("%1=%2|%3|%4|%5|%6")
                        .arg(list.Name(i), list.Value(i).StringValue(), list.Text(i),
                             list.Variant(i).IsNil() ? QStringLiteral("nil") : list.Variant(i).StringValue())
                        .arg(list.Tag(i))
                        .arg(list.Float(i)));
    }
    return rows.join(QLatin1Char(';'));
}

// Items a, b, c with distinct values in every column (Float set afterwards).
CListedValuesRef Sample() {
    auto list = std::make_shared<CListedValues>();
    // Argument order is name, value, Variant, Text, Tag, unique flag; no Append form takes a
    // Float, so the loop below sets it.
    list->Append(QStringLiteral("a"), 10.5, Variant(100), QStringLiteral("ta"), 1, false);
    list->Append(QStringLiteral("b"), 2.7, Variant(200), QStringLiteral("tb"), 2, false);
    list->Append(QStringLiteral("c"), 2.2, Variant(300), QStringLiteral("tc"), 3, false);
    // Gives a, b and c the Floats 0.5, 1.5 and 2.5.
    for (qint64 i = 0; i < 3; ++i) list->Float(i, 0.5 + double(i));
    return list;
}

}  // namespace

// On an empty list position 0 raises, while position -1 reads back defaults (null text, 0, nil)
// but still raises when assigned.
TEST(ListedValues, EmptyList) {
    CListedValues list;
    EXPECT_THROW(list.Text(0), OutOfBoundsException);
    EXPECT_EQ(list.Text(-1), QString());
    EXPECT_EQ(list.Tag(-1), 0);
    EXPECT_EQ(list.Float(-1), 0.0);
    EXPECT_TRUE(list.Variant(-1).IsNil());
    EXPECT_THROW(list.Tag(-1, 5), OutOfBoundsException);
    EXPECT_THROW(list.Text(0, QStringLiteral("x")), OutOfBoundsException);
    // Delete outside the range is ignored rather than raising, unlike the column setters.
    list.Delete(0);
    list.Delete(-1);
    EXPECT_EQ(list.PosOfText(QStringLiteral("x")), -1);
    EXPECT_EQ(list.TextOfValue(1), QString());
    // Sorting an empty list is expected to do nothing and raise nothing.
    list.SortByName();
    list.SortByText();
    list.SortByValue(Variant::TypeDouble);
    EXPECT_EQ(list.Count(), 0);
}

TEST(ListedValues, AppendFormsGiveColumnDefaults) {
    CListedValues list;
    // The three-argument Append and AppendWhere leave every extra column at its default;
    // AppendWhere's second argument becomes the Text and its third the value.
    list.Append(QStringLiteral("plain"), 1, false);
    list.AppendWhere(QStringLiteral("a"), QStringLiteral("x"), 5);
    list.Insert(0, QStringLiteral("first"), 0, false);
    list.Append(QStringLiteral("full"), 2, Variant("v"), QStringLiteral("t"), 7, false);
    // Insert at 0 put "first" ahead of "plain"; the full Append form fills every column but Float,
    // which stays 0.
    EXPECT_EQ(Rows(list), QStringLiteral("first=0||nil|0|0;plain=1||nil|0|0;a=5|x|nil|0|0;full=2|t|v|7|0"));

    // Unique append and insert see names in any letter case.
    list.Append(QStringLiteral("A"), 9, Variant(), QString(), 9, true);
    // Both calls are skipped because "A" matches "a" and "FULL" matches "full", so Count stays 4.
    list.Insert(0, QStringLiteral("FULL"), 9, Variant(), QString(), 9, true);
    EXPECT_EQ(list.Count(), 4);
    // Position 9 lies past Count (4), so Insert raises and adds nothing.
    EXPECT_THROW(list.Insert(9, QStringLiteral("z"), 0, false), OutOfBoundsException);
    EXPECT_EQ(list.Count(), 4);

    // The line constructor splits "name=value" lines and leaves the extra columns at their
    // defaults.
    const CListedValues fromLines(QStringList{"k=1", "m=2"});
    EXPECT_EQ(Rows(fromLines), QStringLiteral("k=1||nil|0|0;m=2||nil|0|0"));
}

// Each setter outside 0..Last raises, and comparing the full rows before and after shows that no
// column moved or changed.
TEST(ListedValues, AssigningColumnsOutsideRaisesAndChangesNothing) {
    auto list = Sample();
    const QString before = Rows(*list);
    EXPECT_THROW(list->Tag(3, 1), OutOfBoundsException);
    EXPECT_THROW(list->Float(-1, 1), OutOfBoundsException);
    EXPECT_THROW(list->Variant(3, Variant(1)), OutOfBoundsException);
    EXPECT_THROW(list->Text(3), OutOfBoundsException);
    EXPECT_EQ(Rows(*list), before);
}

// Change hits the first match ignoring case, so "a" is changed rather than the later "A"; value,
// Variant, Text and Tag are replaced while Float keeps 0.5.
TEST(ListedValues, ChangeFirstOccurrenceKeepsFloat) {
    auto list = Sample();
    list->Append(QStringLiteral("A"), 0, Variant(), QString(), 0, false);
    list->Change(QStringLiteral("a"), 99, Variant("nv"), QStringLiteral("nt"), 42, false);
    EXPECT_EQ(Rows(*list), QStringLiteral("a=99|nt|nv|42|0.5;b=2.7|tb|200|2|1.5;c=2.2|tc|300|3|2.5;A=0||nil|0|0"));
    // With the last flag false, a missing name is not added.
    list->Change(QStringLiteral("missing"), 1, Variant(), QStringLiteral("t"), 1, false);
    EXPECT_EQ(list->Count(), 4);
    // With the flag true the missing name is appended and takes the Text given to Change.
    list->Change(QStringLiteral("missing"), 1, Variant(), QStringLiteral("t"), 1, true);
    EXPECT_EQ(list->Count(), 5);
    EXPECT_EQ(list->Text(4), QStringLiteral("t"));

    // The three-argument form reaches only the value.
    list->Change(QStringLiteral("b"), 5, false);
    // Section 1 picks b's row out of the joined rows.
    EXPECT_EQ(Rows(*list).section(QLatin1Char(';'), 1, 1), QStringLiteral("b=5|tb|200|2|1.5"));
}

TEST(ListedValues, DeleteKeepsColumnsAligned) {
    auto list = Sample();
    // After this, both a ("ta") and c ("TA") match "Ta", and DeleteByText removes only the first
    // of them, a.
    list->Text(2, QStringLiteral("TA"));  // two items share the Text "ta" (case ignored)
    list->DeleteByText(QStringLiteral("Ta"));
    EXPECT_EQ(Rows(*list), QStringLiteral("b=2.7|tb|200|2|1.5;c=2.2|TA|300|3|2.5"));
    // With a gone, c sits at position 1.
    EXPECT_EQ(list->PosOfText(QStringLiteral("ta")), 1);
    // Position 5 lies past the end and is ignored.
    list->Delete(5);
    list->DeleteByName(QStringLiteral("B"));
    EXPECT_EQ(Rows(*list), QStringLiteral("c=2.2|TA|300|3|2.5"));
    // DeleteByValue matches c's double 2.2 and empties the list.
    list->DeleteByValue(2.2);
    EXPECT_EQ(list->Count(), 0);
    // A new item after all the deletes gets default columns, so no column kept entries of the
    // deleted items.
    list->Append(QStringLiteral("n"), 1, false);
    EXPECT_EQ(Rows(*list), QStringLiteral("n=1||nil|0|0"));
    list->Clear();
    EXPECT_EQ(list->Count(), 0);
    EXPECT_THROW(list->Tag(0), OutOfBoundsException);
}

// With a and c both holding 2.2, TextOfValue returns the Text of the later item, c; an absent
// value gives a null string.
TEST(ListedValues, TextOfValueTakesLastItem) {
    auto list = Sample();
    list->Value(0, Variant(2.2));
    EXPECT_EQ(list->TextOfValue(2.2), QStringLiteral("tc"));
    EXPECT_EQ(list->TextOfValue(7), QString());
}

// The cached position of "b" has to move up by one on an insert before it and back down on the
// delete.
TEST(ListedValues, LookupCacheAfterInsert) {
    auto list = Sample();
    ASSERT_EQ(list->PosOfName(QStringLiteral("b")), 1);
    list->Insert(0, QStringLiteral("z"), 0, false);
    EXPECT_EQ(list->PosOfName(QStringLiteral("b")), 2);
    list->Delete(0);
    EXPECT_EQ(list->PosOfName(QStringLiteral("b")), 1);
}

TEST(ListedValues, SortsMoveAllColumns) {
    auto list = Sample();
    // Ascending doubles 2.2, 2.7, 10.5 order the items c, b, a, with every column following its
    // item.
    list->SortByValue(Variant::TypeDouble);
    EXPECT_EQ(Rows(*list), QStringLiteral("c=2.2|tc|300|3|2.5;b=2.7|tb|200|2|1.5;a=10.5|ta|100|1|0.5"));
    list->SortByName();
    EXPECT_EQ(Rows(*list), QStringLiteral("a=10.5|ta|100|1|0.5;b=2.7|tb|200|2|1.5;c=2.2|tc|300|3|2.5"));
    list->Text(0, QStringLiteral("zz"));
    // With a's Text now "zz", the text order tb, tc, zz puts b first and a last, still carrying
    // Tag 1.
    list->SortByText();
    EXPECT_EQ(list->Name(0), QStringLiteral("b"));
    EXPECT_EQ(list->Name(2), QStringLiteral("a"));
    EXPECT_EQ(list->Tag(2), 1);
    EXPECT_EQ(list->PosOfName(QStringLiteral("a")), 2);  // the cache was dropped

    const QString before = Rows(*list);
    // The test expects sorting these double values as Boolean or Date to leave the order as it
    // was.
    list->SortByValue(Variant::TypeBoolean);
    list->SortByValue(Variant::TypeDate);
    EXPECT_EQ(Rows(*list), before);

    auto texts = std::make_shared<CListedValues>();
    texts->AppendWhere(QStringLiteral("n"), QStringLiteral("nine"), "9");
    texts->AppendWhere(QStringLiteral("t"), QStringLiteral("ten"), "10");
    // As text, "10" sorts before "9" because characters are compared one by one.
    texts->SortByValue(Variant::TypeText);
    EXPECT_EQ(Rows(*texts), QStringLiteral("t=10|ten|nil|0|0;n=9|nine|nil|0|0"));

    // The inherited sorts with a mode keep the columns with their items too.
    texts->SortByName(1);
    // Mode 1 orders the names n before t.
    EXPECT_EQ(Rows(*texts), QStringLiteral("n=9|nine|nil|0|0;t=10|ten|nil|0|0"));
    // As Int64 values, 9 comes before 10, so the order stays as it is.
    texts->SortByValue(Variant::TypeInt64, 0);
    EXPECT_EQ(Rows(*texts), QStringLiteral("n=9|nine|nil|0|0;t=10|ten|nil|0|0"));
}

TEST(ListedValues, AppendValuesOfListedSource) {
    const auto source = Sample();
    auto list = std::make_shared<CListedValues>();
    list->Append(QStringLiteral("B"), 0, Variant(), QStringLiteral("old"), 9, false);

    // Unique set: existing names are skipped, all other columns come along, Float 0.
    list->AppendValues(source.get(), false, true);
    // The existing "B" keeps its own Text and Tag 9, and the copied items keep their order from
    // the source.
    EXPECT_EQ(Rows(*list), QStringLiteral("B=0|old|nil|9|0;a=10.5|ta|100|1|0;c=2.2|tc|300|3|0"));

    // Unique cleared: every item is appended, duplicates included.
    list->AppendValues(source.get(), true, false);
    // The call above cleared the list and put in three items; this one appends three more, giving
    // six, and row 4 is the second copy of b with Float 0.
    list->AppendValues(source.get(), false, false);
    EXPECT_EQ(list->Count(), 6);
    EXPECT_EQ(Rows(*list).section(QLatin1Char(';'), 4, 4), QStringLiteral("b=2.7|tb|200|2|0"));

    // Itself: doubled once without clearing, nothing added with unique set,
    // emptied with clearing; a nil source after clearing leaves it empty.
    auto self = Sample();
    // Every name already exists, so the unique self-append adds nothing.
    self->AppendValues(self.get(), false, true);
    EXPECT_EQ(self->Count(), 3);
    // Only the three items present when the call starts are copied, so rows 3 onward hold one copy
    // of each, all with Float 0.
    self->AppendValues(self.get(), false, false);
    EXPECT_EQ(Rows(*self).section(QLatin1Char(';'), 3),
              QStringLiteral("a=10.5|ta|100|1|0;b=2.7|tb|200|2|0;c=2.2|tc|300|3|0"));
    self->AppendValues(self.get(), true, false);
    EXPECT_EQ(self->Count(), 0);
    auto cleared = Sample();
    // The cast selects the CListedValues overload for the null pointer.
    cleared->AppendValues(static_cast<const CListedValues*>(nullptr), true, false);
    EXPECT_EQ(cleared->Count(), 0);
}

TEST(ListedValues, InheritedMergingKeepsColumnsAligned) {
    // The base AppendValues (any CNamedValues source) carries names and values
    // only; unique cleared overwrites values of existing names in place.
    auto list = Sample();
    // In the plain source, "B" matches the existing b, whose value becomes 7 while its other
    // columns stay; "d" is new and gets defaults.
    CNamedValues plain;
    plain.Append(QStringLiteral("B"), 7, false);
    plain.Append(QStringLiteral("d"), 8, false);
    // The cast selects the base overload, which carries names and values only.
    list->AppendValues(static_cast<const CNamedValues*>(&plain), false, false);
    EXPECT_EQ(Rows(*list), QStringLiteral("a=10.5|ta|100|1|0.5;b=7|tb|200|2|1.5;c=2.2|tc|300|3|2.5;d=8||nil|0|0"));
    // With unique set, both names already exist, so nothing is added.
    list->AppendValues(static_cast<const CNamedValues*>(&plain), false, true);
    EXPECT_EQ(list->Count(), 4);

    // A listed source seen as CNamedValues goes the same way.
    auto copy = std::make_shared<CListedValues>();
    // The qualified call clears copy and brings only names and values, so every extra column stays
    // at its default.
    copy->CNamedValues::AppendValues(Sample().get(), true, true);
    EXPECT_EQ(Rows(*copy), QStringLiteral("a=10.5||nil|0|0;b=2.7||nil|0|0;c=2.2||nil|0|0"));

    // Line parsing, Move and duplicate removal go through the overridden
    // Append and Delete.
    list->AppendItems(QStringLiteral("e=1;f=2"), false, false, QStringLiteral(";"), QStringLiteral("="), false);
    EXPECT_EQ(list->Count(), 6);
    CListedValues target;
    // Move takes b out of list and gives target only its name and value; b's Text, Variant and Tag
    // do not come along.
    list->Move(&target, QStringLiteral("b"));
    EXPECT_EQ(Rows(target), QStringLiteral("b=7||nil|0|0"));
    // Giving a the value 8 makes it equal to d's.
    list->Value(0, Variant(8));
    list->DeleteDuplicateValues();  // a=8 and d=8: d goes
    EXPECT_EQ(Rows(*list), QStringLiteral("a=8|ta|100|1|0.5;c=2.2|tc|300|3|2.5;e=1||nil|0|0;f=2||nil|0|0"));
}

// Lists whose items all hold the same Text, Variant, Tag and Float (as the
// items of a settings section do) until one item gets a value of its own: every
// item must keep its own values through the change and every later edit.
TEST(ListedValues, ColumnsAlikeUntilOneItemDiffers) {
    // Builds count items k0, k1 and so on, with value i, Variant Int64 0, null Text and Tag 1, so
    // only name and value differ between them.
    const auto uniform = [](int count) {
        auto list = std::make_shared<CListedValues>();
        for (int i = 0; i < count; ++i)
            list->Append(QStringLiteral("k%1").arg(i), Variant(i), Variant(qint64(0)), QString(), 1, false);
        return list;
    };
    // Each case names the edit, applies it to a fresh list and states the rows expected
    // afterwards.
    struct Case {
        const char* what;
        std::function<void(CListedValues&)> edit;
        const char* rows;
    };
    const Case cases[] = {
        {"nothing", [](CListedValues&) {}, "k0=0||0|1|0;k1=1||0|1|0;k2=2||0|1|0"},
        {"one Tag in the middle", [](CListedValues& l) { l.Tag(1, 0); }, "k0=0||0|1|0;k1=1||0|0|0;k2=2||0|1|0"},
        {"the same Tag again", [](CListedValues& l) { l.Tag(2, 1); }, "k0=0||0|1|0;k1=1||0|1|0;k2=2||0|1|0"},
        {"Float and Text of the last", [](CListedValues& l) { l.Float(2, 2.5); l.Text(2, QStringLiteral("t")); },
         "k0=0||0|1|0;k1=1||0|1|0;k2=2|t|0|1|2.5"},
        {"an item of its own inserted first",
         [](CListedValues& l) { l.Insert(0, QStringLiteral("n"), Variant(9), Variant(7), QStringLiteral("x"), 5, false); },
         "n=9|x|7|5|0;k0=0||0|1|0;k1=1||0|1|0;k2=2||0|1|0"},
        {"a differing item appended, then the first deleted",
         [](CListedValues& l) { l.Append(QStringLiteral("n"), Variant(9), Variant(), QStringLiteral("x"), 2, false); l.Delete(0); },
         "k1=1||0|1|0;k2=2||0|1|0;n=9|x|nil|2|0"},
        {"all deleted, then another kind appended",
         [](CListedValues& l) {
             while (l.Count() > 0) l.Delete(0);
             // Both new items start with Text "x" and Tag 4, and then only m's Tag is changed to
             // 6.
             l.Append(QStringLiteral("n"), Variant(1), Variant(), QStringLiteral("x"), 4, false);
             l.Append(QStringLiteral("m"), Variant(2), Variant(), QStringLiteral("x"), 4, false);
             l.Tag(1, 6);
         },
         "n=1|x|nil|4|0;m=2|x|nil|6|0"},
        {"sorted by Text after one differs",
         [](CListedValues& l) { l.Text(1, QStringLiteral("a")); l.Text(2, QStringLiteral("b")); l.SortByText(); },
         "k0=0||0|1|0;k1=1|a|0|1|0;k2=2|b|0|1|0"},
        {"sorted by name descending input",
         [](CListedValues& l) { l.Name(0, QStringLiteral("z")); l.Tag(0, 3); l.SortByName(); },
         "k1=1||0|1|0;k2=2||0|1|0;z=0||0|3|0"},
    };
    // Every case starts from a fresh three-item list, so one case's edits cannot leak into the
    // next.
    for (const Case& c : cases) {
        const CListedValuesRef list = uniform(3);
        c.edit(*list);
        EXPECT_EQ(Rows(*list), QString::fromUtf8(c.rows)) << c.what;
    }

    // Values a reader can tell apart never count as alike.
    const CListedValuesRef list = uniform(2);
    list->Variant(1, Variant(0));  // Int32 0 beside Int64 0
    EXPECT_EQ(list->Variant(0).Kind(), Variant::TypeInt64);
    EXPECT_EQ(list->Variant(1).Kind(), Variant::TypeInt32);
    list->Text(1, QStringLiteral(""));  // empty beside null
    EXPECT_TRUE(list->Text(0).isNull());
    EXPECT_FALSE(list->Text(1).isNull());
    // -0.0 compares equal to 0.0, but signbit tells them apart, so item 1 has to keep its own
    // sign.
    list->Float(1, -0.0);
    EXPECT_FALSE(std::signbit(list->Float(0)));
    EXPECT_TRUE(std::signbit(list->Float(1)));

    const CListedValuesRef alike = uniform(3);
    // All items share a null Text, so searching for the null text finds the first item.
    EXPECT_EQ(alike->PosOfText(QString()), 0);
    EXPECT_EQ(alike->PosOfText(QStringLiteral("x")), -1);
    // Reads and writes past the three items still raise.
    EXPECT_THROW(alike->Tag(3), OutOfBoundsException);
    EXPECT_THROW(alike->Tag(3, 1), OutOfBoundsException);
}
