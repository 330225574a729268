/*
 * Tests the modExtends helpers on Date values: clearing the date or time, stepping by days and
 * months, month end, ISO weekday and week number, zero checks, locale texts and a loose Variant
 * Compare. Dates are checked field by field through ExpectDate. Tests that depend on the wall
 * clock pin Europe/Berlin or a locale with TestSupport scoped helpers. A nil DateRef must throw
 * NilObjectException.
 */
#include <gtest/gtest.h>

#include "core/text/modExtends.h"
#include "core/values/Exceptions.h"
#include "support/TestSupport.h"

namespace {

using TestSupport::ScopedLocale;
using TestSupport::ScopedTimeZone;

// Hour, minute and second default to 0, so a case can give just the day.
struct Ymdhms {
    int y, mo, d, h = 0, mi = 0, s = 0;
};

void ExpectDate(const Date& date, Ymdhms want) {
    EXPECT_EQ(date.Year(), want.y);
    EXPECT_EQ(date.Month(), want.mo);
    EXPECT_EQ(date.Day(), want.d);
    EXPECT_EQ(date.Hour(), want.h);
    EXPECT_EQ(date.Minute(), want.mi);
    EXPECT_EQ(date.Second(), want.s);
}

TEST(Extends, ClearGivesTheZeroDate) {
    Date d(2024, 3, 31, 17, 45, 12);
    modExtends::Clear(d);
    // TotalSeconds 0 is the zero date, which reads as 1 January 1904 at midnight.
    EXPECT_EQ(d.TotalSeconds(), 0);
    EXPECT_TRUE(modExtends::IsZero(d, false));
    EXPECT_TRUE(modExtends::TimeIsZero(d));
    ExpectDate(d, {1904, 1, 1});
}

TEST(Extends, ClearTimeKeepsTheDay) {
    // The Berlin clock jumps forward on this day, yet ClearTime must still land on midnight of the
    // same day.
    ScopedTimeZone zone("Europe/Berlin");
    Date d(2024, 3, 31, 17, 45, 12);  // the day summer time begins
    modExtends::ClearTime(d);
    ExpectDate(d, {2024, 3, 31});
}

TEST(Extends, IncDayKeepsTimeOfDayAndLeavesZeroDate) {
    ScopedTimeZone zone("Europe/Berlin");
    Date zero = *Date::Zero();
    // The zero date acts as empty, so stepping it by days leaves it at 0 seconds.
    modExtends::IncDay(zero, 5);
    EXPECT_EQ(zero.TotalSeconds(), 0);

    Date a(2024, 2, 28, 10, 0, 0);
    modExtends::IncDay(a, 2);
    ExpectDate(a, {2024, 3, 1, 10});

    Date b(2023, 3, 1);
    modExtends::IncDay(b, -1);
    ExpectDate(b, {2023, 2, 28});

    // Across the change to summer time (31 March 2024) the wall clock stays.
    Date c(2024, 3, 30, 10, 0, 0);
    // The result is 10:00 on 1 April, not 11:00, so days are added on the calendar rather than as
    // fixed 86400-second spans.
    modExtends::IncDay(c, 2);
    ExpectDate(c, {2024, 4, 1, 10});
}

TEST(Extends, IncMonthCapsAtTheRealLastDay) {
    struct Case {
        Ymdhms from;
        qint64 months;
        Ymdhms want;
    } cases[] = {
        // Leap years keep 29 February (the day is capped at the month's real length).
        {{2024, 1, 31, 9, 8, 7}, 1, {2024, 2, 29, 9, 8, 7}},
        {{2023, 1, 31, 9, 8, 7}, 1, {2023, 2, 28, 9, 8, 7}},
        {{2023, 3, 31, 12}, -1, {2023, 2, 28, 12}},
        {{2024, 3, 30}, -1, {2024, 2, 29}},
        {{2024, 2, 29}, 0, {2024, 2, 29}},
        {{2024, 2, 29}, 12, {2025, 2, 28}},
        {{2024, 5, 31, 23, 59, 59}, 1, {2024, 6, 30, 23, 59, 59}},
        {{2024, 7, 31}, 1, {2024, 8, 31}},
        {{2024, 12, 15, 1}, 1, {2025, 1, 15, 1}},
        {{2024, 1, 15}, -13, {2022, 12, 15}},
        {{2024, 1, 15}, -12, {2023, 1, 15}},
        {{2024, 11, 30}, 26, {2027, 1, 30}},
    };
    // Worked cases: 31 January 2024 plus one month is capped at 29 February. January 2024 minus 13
    // months borrows a year and gives December 2022. The time of day passes through unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.y << "-" << c.from.mo << "-" << c.from.d << " + " << c.months);
        Date d(c.from.y, c.from.mo, c.from.d, c.from.h, c.from.mi, c.from.s);
        modExtends::IncMonth(d, c.months);
        ExpectDate(d, c.want);
    }
}

TEST(Extends, IncMonthMovesTheZeroDate) {
    Date zero = *Date::Zero();
    // Unlike IncDay and EndOfTheMonth, IncMonth does move the zero date.
    modExtends::IncMonth(zero, 1);
    ExpectDate(zero, {1904, 2, 1});
}

TEST(Extends, EndOfTheMonth) {
    Date a(2024, 2, 10, 8, 30, 0);
    modExtends::EndOfTheMonth(a);
    ExpectDate(a, {2024, 2, 29, 8, 30});
    Date b(2023, 12, 5);
    modExtends::EndOfTheMonth(b);
    ExpectDate(b, {2023, 12, 31});
    Date c(2024, 4, 30);
    modExtends::EndOfTheMonth(c);
    ExpectDate(c, {2024, 4, 30});
    Date zero = *Date::Zero();
    modExtends::EndOfTheMonth(zero);
    EXPECT_EQ(zero.TotalSeconds(), 0);
}

TEST(Extends, ISODayOfWeek) {
    EXPECT_EQ(modExtends::ISODayOfWeek(Date(2024, 3, 3)), 7);  // Sunday
    EXPECT_EQ(modExtends::ISODayOfWeek(Date(2024, 3, 4)), 1);  // Monday
    EXPECT_EQ(modExtends::ISODayOfWeek(Date(2024, 3, 9)), 6);  // Saturday
}

TEST(Extends, ISOWeekOfYearAtYearEnds) {
    struct Case {
        int y, m, d;
        qint64 week;
    } cases[] = {
        {2020, 12, 28, 53}, {2020, 12, 31, 53}, {2021, 1, 3, 53},  {2021, 1, 4, 1},    {2004, 12, 31, 53},
        {2005, 1, 1, 53},   {2005, 1, 2, 53},   {2005, 1, 3, 1},   {2024, 12, 29, 52}, {2024, 12, 30, 1},
        {2025, 1, 1, 1},    {2023, 1, 1, 52},   {2023, 1, 2, 1},   {2026, 12, 31, 53}, {2027, 1, 3, 53},
        {2027, 1, 4, 1},    {2010, 4, 5, 14},   {2008, 12, 29, 1}, {2016, 1, 3, 53},   {2015, 12, 31, 53},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
        // The cases sit at year ends, where ISO weeks belong to the neighbouring year; for
        // example, 3 January 2021 is still week 53. The 13:00 time and the Day check confirm that
        // time of day is ignored and that the input is left unchanged.
        const Date date(c.y, c.m, c.d, 13, 0, 0);
        EXPECT_EQ(modExtends::ISOWeekOfYear(date), c.week);
        EXPECT_EQ(date.Day(), c.d);  // unchanged
    }
    // Cross-check a whole range against Qt's ISO week numbers.
    Date d(1999, 12, 20);
    // Compares 3000 consecutive days against QDate::weekNumber. ASSERT stops at the first mismatch
    // instead of printing thousands of failures.
    for (int i = 0; i < 3000; ++i) {
        const QDate q(d.Year(), d.Month(), d.Day());
        ASSERT_EQ(modExtends::ISOWeekOfYear(d), q.weekNumber()) << q.toString(Qt::ISODate).toStdString();
        modExtends::IncDay(d, 1);
    }
}

TEST(Extends, IsZero) {
    // With false, only nil and the exact zero count as zero. With true, the listed dates near 1
    // January 1904 and 30 December 1899 also count, even with a time set, while 2 January 1904
    // does not.
    EXPECT_TRUE(modExtends::IsZero(DateRef(), false));
    EXPECT_TRUE(modExtends::IsZero(DateRef(), true));
    EXPECT_FALSE(modExtends::IsZero(Date(1904, 1, 1, 12), false));
    EXPECT_TRUE(modExtends::IsZero(Date(1904, 1, 1, 12), true));
    EXPECT_FALSE(modExtends::IsZero(Date(1899, 12, 30), false));
    EXPECT_TRUE(modExtends::IsZero(Date(1899, 12, 30), true));
    EXPECT_FALSE(modExtends::IsZero(Date(1904, 1, 15), false));
    EXPECT_TRUE(modExtends::IsZero(Date(1904, 1, 15, 8), true));
    EXPECT_FALSE(modExtends::IsZero(Date(1904, 1, 2), false));
    EXPECT_FALSE(modExtends::IsZero(Date(1904, 1, 2), true));
}

TEST(Extends, TimeIsZero) {
    EXPECT_TRUE(modExtends::TimeIsZero(Date(2024, 5, 1)));
    EXPECT_FALSE(modExtends::TimeIsZero(Date(2024, 5, 1, 0, 0, 1)));
    EXPECT_FALSE(modExtends::TimeIsZero(Date(2024, 5, 1, 0, 1, 0)));
    EXPECT_FALSE(modExtends::TimeIsZero(Date(2024, 5, 1, 1, 0, 0)));
    EXPECT_TRUE(modExtends::TimeIsZero(DateRef()));
    EXPECT_TRUE(modExtends::TimeIsZero(Date::Zero()));
}

TEST(Extends, NilDateFailsWithNilObject) {
    const DateRef nil;
    EXPECT_THROW(modExtends::Clear(nil), NilObjectException);
    EXPECT_THROW(modExtends::IncDay(nil, 1), NilObjectException);
    EXPECT_THROW(modExtends::ISOWeekOfYear(nil), NilObjectException);
    EXPECT_THROW(modExtends::ShortDateNB(nil), NilObjectException);
}

TEST(Extends, SystemTextsPassThroughUnchanged) {
    const Date d(2024, 3, 5, 7, 5, 9);
    {
        ScopedLocale locale("de_DE");
        // In each locale the NB texts match the Date's own ShortDate and LongTime. The literal
        // texts show that the format follows the active locale: 05.03.24 against 3/5/24.
        EXPECT_EQ(modExtends::ShortDateNB(d), d.ShortDate());
        EXPECT_EQ(modExtends::ShortDateNB(d), QStringLiteral("05.03.24"));
        EXPECT_EQ(modExtends::ShortTimeNB(d), QStringLiteral("07:05"));
        EXPECT_EQ(modExtends::LongTimeNB(d), QStringLiteral("07:05:09"));
    }
    {
        ScopedLocale locale("en_US");
        EXPECT_EQ(modExtends::ShortDateNB(d), QStringLiteral("3/5/24"));
        EXPECT_EQ(modExtends::LongTimeNB(d), d.LongTime());
    }
}

TEST(Extends, Compare) {
    struct Case {
        const char* name;
        Variant value, other;
        qint64 want;
    } cases[] = {
        {"same text", "abc", "abc", 0},
        {"case counts", "Abc", "abc", 1},
        {"empty text vs nil", "", Variant(), 0},
        {"1 vs 2", 1, 2, 1},
        {"2 vs 1", 2, 1, 1},
        {"true vs false", true, false, 1},
        {"text 5 vs integer 5", "5", 5, 0},
        {"text vs boolean", "wahr", true, 1},  // "wahr" is no number: false as a Boolean
        {"number vs boolean", 1, true, 0},
        {"equal doubles", 2.5, 2.5, 0},
        {"nil vs nil", Variant(), Variant(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These cases give only 0 for equal and 1 for unequal, with no sign: 1 vs 2 and 2 vs 1
        // both give 1. Text equals an equal number, empty text equals nil, and letter case counts.
        EXPECT_EQ(modExtends::Compare(c.value, c.other), c.want);
    }
}

}  // namespace
