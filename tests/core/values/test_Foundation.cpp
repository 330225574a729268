/*
 * Checks the basic value types. Variant is tested for kind codes, conversions and comparison. Date
 * is tested for field carry-over, seconds counted from 1904-01-01, GMT offsets and SQL text.
 * Parallel-column sorting and seeded random numbers are checked too. Tests that depend on local
 * time pin the zone with ScopedTimeZone, and the default Date reads the clock pinned by ScopedNow.
 */
#include "core/values/ArraySort.h"
#include "core/values/Date.h"
#include "core/values/Environment.h"
#include "core/values/Variant.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <limits>

using TestSupport::ScopedTimeZone;

// A qint64 gives kind 3 even though the value would also be an integer of kind 2. An array's kind
// is 4096 plus its element kind, for example 4104 for texts.
TEST(Variant, KindCodes) {
    struct Case {
        Variant value;
        int kind;
    } cases[] = {
        {Variant(), 0},
        {Variant(1), 2},
        {Variant(qint64(1) << 40), 3},
        {Variant(1.5f), 4},
        {Variant(1.5), 5},
        {Variant(Currency{12345}), 6},
        {Variant(Date::Create(2020, 5, 17)), 7},
        {Variant("text"), 8},
        {Variant(std::make_shared<Object>()), 9},
        {Variant(true), 11},
        {Variant(Color(1, 2, 3)), 16},
        {Variant::Array(QStringList{"a"}), 4096 + 8},
        {Variant::Array(QList<qint64>{1}), 4096 + 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value.Kind(), c.kind) << c.kind;
    // A null DateRef or ObjectRef wraps as nil rather than as a Date or object kind.
    EXPECT_TRUE(Variant(DateRef()).IsNil());
    EXPECT_TRUE(Variant(ObjectRef()).IsNil());
}

TEST(Variant, Conversions) {
    // Text is read from its leading digits after blanks, and "&h" marks hex. Doubles beyond range
    // saturate at the qint64 limits, and NaN gives 0.
    EXPECT_EQ(Variant("  42abc").Int64Value(), 42);
    EXPECT_EQ(Variant("&hFF").Int64Value(), 255);
    EXPECT_DOUBLE_EQ(Variant("-1.5e3").DoubleValue(), -1500.0);
    EXPECT_EQ(Variant(1e30).Int64Value(), std::numeric_limits<qint64>::max());
    EXPECT_EQ(Variant(-1e30).Int64Value(), std::numeric_limits<qint64>::min());
    EXPECT_EQ(Variant(std::nan("")).Int64Value(), 0);
    // Booleans print as "True". Text reads as true only for "true" or a nonzero number, so "abc"
    // is false.
    EXPECT_EQ(Variant(true).StringValue(), "True");
    EXPECT_TRUE(Variant("true").BooleanValue());
    EXPECT_TRUE(Variant("1").BooleanValue());
    EXPECT_FALSE(Variant("0").BooleanValue());
    EXPECT_FALSE(Variant("abc").BooleanValue());
    EXPECT_EQ(Variant(1234.5).StringValue(), "1234.5");
    // Up to 1e8 a double prints without exponent; 1e19 uses "1e+19", and that text reads back to
    // the same value.
    EXPECT_EQ(Variant(1e8).StringValue(), "100000000");
    EXPECT_EQ(Variant(1e19).StringValue(), "1e+19");
    EXPECT_DOUBLE_EQ(Variant(Variant(1e19).StringValue()).DoubleValue(), 1e19);
    EXPECT_EQ(Variant(Currency::FromDouble(-12.5)).StringValue(), "-12.5");
    // A Color prints as &h00 followed by red, green and blue (255, 0, 16 gives 00FF0010). An
    // integer 0xFF0010 reads with red in the high byte.
    EXPECT_EQ(Variant(Color(255, 0, 16)).StringValue(), "&h00FF0010");
    EXPECT_EQ(Variant(0xFF0010).ColorValue(), Color(255, 0, 16));
}

TEST(Variant, Comparison) {
    // Nil sorts before any number. Text compares without regard to case. Int and double compare by
    // value.
    EXPECT_EQ(Variant().Compare(Variant()), 0);
    EXPECT_LT(Variant().Compare(Variant(0)), 0);
    EXPECT_EQ(Variant("Schule").Compare(Variant("SCHULE")), 0);
    EXPECT_LT(Variant("a").Compare(Variant("B")), 0);
    EXPECT_EQ(Variant(2).Compare(Variant(2.0)), 0);
    // 2^62 and 2^62-1 are the same as doubles (53-bit mantissa), so this expects an exact integer
    // comparison.
    EXPECT_GT(Variant(qint64(1) << 62).Compare(Variant((qint64(1) << 62) - 1)), 0);
    auto object = std::make_shared<Object>();
    // Objects compare by identity: the same pointer gives 0, and two fresh objects differ.
    EXPECT_EQ(Variant(object).Compare(Variant(object)), 0);
    EXPECT_NE(Variant(object).Compare(Variant(std::make_shared<Object>())), 0);
    EXPECT_EQ(Variant(Date::Create(2020, 1, 1)), Variant(Date::Create(2020, 1, 1)));
}

TEST(Date, FieldsCarryOver) {
    ScopedTimeZone zone("Europe/Berlin");
    // Fields out of range carry over. Month 13 becomes January of the next year, and 31 February
    // 2021 becomes 3 March (28 days plus 3). Day 0 is the last day of the previous month, and
    // second 60 at 23:59 rolls into the next year.
    Date d(2021, 13, 1);
    EXPECT_EQ(d.SQLDate(), "2022-01-01");
    Date feb(2021, 2, 31);
    EXPECT_EQ(feb.SQLDate(), "2021-03-03");
    Date back(2021, 3, 0);
    EXPECT_EQ(back.SQLDate(), "2021-02-28");
    Date t(2020, 12, 31, 23, 59, 60);
    EXPECT_EQ(t.SQLDateTime(), "2021-01-01 00:00:00");
    // Month 0 on 1 January 2021 steps back to December 2020.
    t.SetMonth(0);
    EXPECT_EQ(t.SQLDate(), "2020-12-01");
}

TEST(Date, TotalSecondsAndWeekdays) {
    // The zero date is 1904-01-01 00:00:00, and one day is 86400 seconds.
    EXPECT_EQ(Date::Zero()->TotalSeconds(), 0);
    EXPECT_EQ(Date::Zero()->SQLDateTime(), "1904-01-01 00:00:00");
    Date d(1904, 1, 2);
    EXPECT_EQ(d.TotalSeconds(), 86400);
    // DayOfWeek counts from 1 for Sunday, so Friday is 6.
    EXPECT_EQ(Date(1904, 1, 1).DayOfWeek(), 6);  // a Friday
    EXPECT_EQ(Date(2026, 12, 13).DayOfWeek(), 1);  // a Sunday
    EXPECT_EQ(Date(2024, 12, 31).DayOfYear(), 366);
    Date copy(1904, 1, 1);
    // 86400 + 3661 seconds is one day plus 1 hour, 1 minute and 1 second.
    copy.SetTotalSeconds(d.TotalSeconds() + 3661);
    EXPECT_EQ(copy.SQLDateTime(), "1904-01-02 01:01:01");
}

TEST(Date, OffsetsAndSqlText) {
    ScopedTimeZone zone("Europe/Berlin");
    // GMTOffset is in hours: Berlin is +1 in winter and +2 in summer.
    Date winter(2024, 1, 15, 12, 0, 0);
    EXPECT_DOUBLE_EQ(winter.GMTOffset(), 1.0);
    Date summer(2024, 7, 15, 12, 0, 0);
    EXPECT_DOUBLE_EQ(summer.GMTOffset(), 2.0);
    // Changing the offset keeps the instant and moves the clock reading: 12:00 at +2 is 10:00 at
    // 0.
    summer.SetGMTOffset(0);
    EXPECT_EQ(summer.SQLDateTime(), "2024-07-15 10:00:00");
    // The text is read in the current offset 0, so 11:30 UTC on 15 July 2024 is 1721043000 Unix
    // seconds.
    EXPECT_TRUE(summer.SetSQLDateTime("2024-07-15 11:30:00"));
    EXPECT_DOUBLE_EQ(summer.GMTOffset(), 0.0);
    EXPECT_DOUBLE_EQ(summer.UnixSeconds(), 1721043000.0);
    // Text not in SQL form returns false and leaves the date as it was.
    EXPECT_FALSE(summer.SetSQLDateTime("15.07.2024"));
    EXPECT_EQ(summer.SQLDateTime(), "2024-07-15 11:30:00");
    // With 0 as the second argument the reading is UTC (00:00), not Berlin's 01:00.
    auto unix = Date::FromUnixSeconds(0, 0);
    EXPECT_EQ(unix->SQLDateTime(), "1970-01-01 00:00:00");
}

TEST(Date, NowFollowsPinnedClock) {
    ScopedTimeZone zone("UTC");
    // A default-built Date is expected to read the pinned instant, seconds included.
    TestSupport::ScopedNow now(QDateTime(QDate(2026, 12, 14), QTime(15, 50, 50), Qt::UTC));
    Date d;
    EXPECT_EQ(d.SQLDateTime(), "2026-12-14 15:50:50");
}

TEST(ArraySort, ParallelColumnsFollowTheKeys) {
    // TextLess orders without regard to case, so "C" follows "b". Every extra list is reordered by
    // the same permutation as the keys.
    QList<QString> keys{"b", "C", "a"};
    QList<qint64> tags{2, 3, 1};
    QList<double> floats{0.2, 0.3, 0.1};
    ArraySort::SortWith(keys, ArraySort::TextLess, tags, floats);
    EXPECT_EQ(keys, (QList<QString>{"a", "b", "C"}));
    EXPECT_EQ(tags, (QList<qint64>{1, 2, 3}));
    EXPECT_EQ(floats, (QList<double>{0.1, 0.2, 0.3}));
}

TEST(Environment, SeededRandomRepeats) {
    // Seeding with the same value repeats the sequence. RandomInRange includes both bounds, 0 and
    // 35.
    Environment::SeedRandom(7);
    const quint64 first = Environment::RandomNumber();
    Environment::SeedRandom(7);
    EXPECT_EQ(Environment::RandomNumber(), first);
    for (int i = 0; i < 100; ++i) {
        const qint64 n = Environment::RandomInRange(0, 35);
        ASSERT_GE(n, 0);
        ASSERT_LE(n, 35);
    }
}
