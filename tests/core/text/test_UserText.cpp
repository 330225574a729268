/*
 * Checks how typed user text becomes dates, numbers and booleans under a pinned time zone, locale
 * and clock. The fixture sets Europe/Berlin, a locale (de_DE unless a subclass passes another) and
 * a fixed "now" of 14 December 2026 10:15. It clears the learned format conventions before and
 * after each test, so every test learns them again from the active locale. Dates are compared
 * field by field through IsDate. Unreadable text is expected to give a non-null date whose
 * TotalSeconds is 0. A US subclass runs the same readers with month-first order and American
 * separators.
 */
#include <gtest/gtest.h>

#include "core/text/modConvert.h"
#include "core/text/modFormat.h"
#include "support/TestSupport.h"

namespace {

using TestSupport::ScopedLocale;
using TestSupport::ScopedNow;
using TestSupport::ScopedTimeZone;

// Converts from UTF-8 so literals with umlauts such as "März" or "nö" reach the readers intact.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The default 10:15 matches the pinned clock, so day words such as "heute" are expected to keep
// that time of day.
QDateTime Local(int y, int mo, int d, int h = 10, int mi = 15) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi));
}

// The time fields default to 0, so a date-only case expects midnight.
struct Ymdhms {
    int y, mo, d, h = 0, mi = 0, s = 0;
};

::testing::AssertionResult IsDate(const DateRef& date, Ymdhms want) {
    // A null reference fails as "nil", which is distinct from the zero date: that one is a real
    // object with TotalSeconds 0.
    if (!date)
        return ::testing::AssertionFailure() << "nil";
    if (date->Year() == want.y && date->Month() == want.mo && date->Day() == want.d && date->Hour() == want.h &&
        date->Minute() == want.mi && date->Second() == want.s)
        return ::testing::AssertionSuccess();
    // Prints the SQL form of what was read, so the wrong field can be seen in the failure.
    return ::testing::AssertionFailure() << "got " << date->SQLDateTime().toStdString();
}

// German conventions, today 14 December 2026 10:15:00.
class UserTextTest : public testing::Test {
protected:
    // Members are built in declaration order (zone, locale, clock) before this body runs, so the
    // reset happens with the new locale in place; the destructor body runs before the members are
    // torn down.
    explicit UserTextTest(const char* locale = "de_DE") : eoLocale(locale) { modFormat::Format_ResetLearned(); }
    ~UserTextTest() override { modFormat::Format_ResetLearned(); }

    ScopedTimeZone eoZone{"Europe/Berlin"};
    ScopedLocale eoLocale;
    ScopedNow eoNow{Local(2026, 12, 14)};
};

class UserTextUsTest : public UserTextTest {
protected:
    UserTextUsTest() : UserTextTest("en_US") {}
};

// Under de_DE the expected conventions are "." between date parts, "," as the decimal mark, "."
// for thousands, and day-before-month order.
TEST_F(UserTextTest, GermanConventionsAreLearned) {
    EXPECT_EQ(modFormat::Format_Separator_Date(), S("."));
    EXPECT_EQ(modFormat::Format_Separator_Dezimal(), S(","));
    EXPECT_EQ(modFormat::Format_Separator_Thousand(), S("."));
    EXPECT_TRUE(modFormat::Format_Mask_DateIsEuropean());
}

TEST_F(UserTextTest, DayWords) {
    // Day words match regardless of case and surrounding blanks, and they shift only the calendar
    // day.
    EXPECT_TRUE(IsDate(modConvert::StrToDateTime(S("heute")), {2026, 12, 14, 10, 15}));
    EXPECT_TRUE(IsDate(modConvert::StrToDateTime(S(" Gestern ")), {2026, 12, 13, 10, 15}));
    EXPECT_TRUE(IsDate(modConvert::StrToDateTime(S("MORGEN")), {2026, 12, 15, 10, 15}));
    EXPECT_TRUE(IsDate(modConvert::StrToDateTime(S("vorgestern")), {2026, 12, 12, 10, 15}));
    {
        // From 1 March 2026, a non-leap year, two days back is 27 February; from 1 March 2024 it
        // is 28 February, because 29 February lies between.
        ScopedNow march(Local(2026, 3, 1));
        EXPECT_TRUE(IsDate(modConvert::StrToDateTime(S("vorgestern")), {2026, 2, 27, 10, 15}));
    }
    {
        ScopedNow march(Local(2024, 3, 1));
        EXPECT_TRUE(IsDate(modConvert::StrToDateTime(S("vorgestern")), {2024, 2, 28, 10, 15}));
    }
    {
        // Across the change to summer time the time of day stays.
        ScopedNow april(Local(2024, 4, 1));
        // Going back from 1 April 2024 steps over 31 March; subtracting 48 hours instead would
        // give 09:15 on 30 March.
        EXPECT_TRUE(IsDate(modConvert::StrToDateTime(S("vorgestern")), {2024, 3, 30, 10, 15}));
    }
}

TEST_F(UserTextTest, PartialDatesAreCompletedAgainstToday) {
    struct Case {
        const char* text;
        Ymdhms want;
    } cases[] = {
        {"17", {2026, 12, 17}},         {"17.5", {2026, 5, 17}},
        {"17.5.", {2026, 5, 17}},       {"1.2.25", {2025, 2, 1}},
        {"1.2.85", {1985, 2, 1}},       {"1.2.39", {2039, 2, 1}},
        {"1.2.40", {1940, 2, 1}},       {"1.2.123", {2123, 2, 1}},
        {"1.2.3.4", {2003, 2, 1}},      {"01.02.2020", {2020, 2, 1}},
        {"29.2.24", {2024, 2, 29}},     {"17. Mai 2020", {2020, 5, 17}},
        {"3. Dezember", {2026, 12, 3}}, {"17. März 20", {2020, 3, 17}},
        {"1. okt", {2026, 10, 1}},      {"17.05.2020 14:30", {2020, 5, 17, 14, 30}},
    };
    // The case text is streamed into the failure message, so the failing input is named.
    for (const Case& c : cases) EXPECT_TRUE(IsDate(modConvert::StrToDateTime(S(c.text)), c.want)) << c.text;
}

// Impossible days, months and hours are expected to give the zero date rather than rolling over
// into the next month or day.
TEST_F(UserTextTest, UnreadableTextGivesTheZeroDate) {
    // "17.Mai.2020" has no blank, so its month name is not rewritten.
    for (const char* text :
         {"", "   ", "xyz", "17.Mai.2020", "31.2.2020", "32.1.2020", "1.13.2020", "17. foo 2020", "17.05.2020 25:00"}) {
        const DateRef d = modConvert::StrToDateTime(S(text));
        // Asserted first, because the zero date is a real object and dereferencing a null result
        // would crash.
        ASSERT_TRUE(d) << text;
        EXPECT_EQ(d->TotalSeconds(), 0) << text;
    }
}

// The cases expect these readings. A range "2-3" gives its midpoint. A lone "," or "." is taken as
// the decimal mark unless exactly three digits follow a dot ("1.000" is 1000, "1.5" is 1.5).
// Parentheses do not negate. Leading "Fr. " and trailing "*", "kg" or "," are ignored. A date-like
// "1.2.2020" or "1.234.567" gives 0.
TEST_F(UserTextTest, Floats) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"2-3", 2.5},      {"5-6", 5.5},    {"1,5", 1.5},        {"1.5", 1.5},    {"1.234,5", 1234.5},
        {"(4,5)", 4.5},    {"5*", 5},       {"Fr. 12,50", 12.5}, {"1.2.2020", 0}, {"1.234.567", 0},
        {"-3", -3},        {"", 0},         {"abc", 0},          {" 7,25", 7.25}, {"-1.000,5", -1000.5},
        {"12,5 kg", 12.5}, {"1.000", 1000}, {"3,", 3},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(modConvert::StrToFloat(S(c.text)), c.value) << c.text;
}

// The default is expected only for blank text; "abc" gives 0. "12,7" stops at the decimal comma
// (12). "12.7" treats the dot as a thousands separator (127).
TEST_F(UserTextTest, Integers) {
    EXPECT_EQ(modConvert::StrToInt(S("1.000"), 7), 1000);
    EXPECT_EQ(modConvert::StrToInt(S("12,7"), 7), 12);
    EXPECT_EQ(modConvert::StrToInt(S("12.7"), 7), 127);
    EXPECT_EQ(modConvert::StrToInt(S("   "), 7), 7);
    EXPECT_EQ(modConvert::StrToInt(S(""), -1), -1);
    EXPECT_EQ(modConvert::StrToInt(S("abc"), 7), 0);
    EXPECT_EQ(modConvert::StrToInt(S(" -1.234.567 "), 7), -1234567);
}

// Runs without the fixture, so no locale is pinned. Only the listed words and "0" read as false,
// regardless of case or blanks; empty text, "2" and "no" are expected to read as true. The second
// argument of BooleanToStr gives lower case.
TEST(UserText, Booleans) {
    for (const char* t : {"Nein", " FALSCH ", "0", "false", "nein"}) EXPECT_FALSE(modConvert::StrToBoolean(S(t))) << t;
    for (const char* t : {"", "nö", "2", "ja", "no"}) EXPECT_TRUE(modConvert::StrToBoolean(S(t))) << t;
    EXPECT_EQ(modConvert::BooleanToStr(true), S("Ja"));
    EXPECT_EQ(modConvert::BooleanToStr(false), S("Nein"));
    EXPECT_EQ(modConvert::BooleanToStr(true, true), S("ja"));
    EXPECT_EQ(modConvert::BooleanToStr(false, true), S("nein"));
}

// In month-first order, "12/31/99" follows the same two-digit pivot and gives 1999. German day
// words are still recognised. The dereferences rely on unreadable text giving a non-null zero
// date.
TEST_F(UserTextUsTest, AmericanOrder) {
    ASSERT_FALSE(modFormat::Format_Mask_DateIsEuropean());
    EXPECT_TRUE(IsDate(modConvert::StrToDateTime(S("4/5/2010")), {2010, 4, 5}));
    EXPECT_TRUE(IsDate(modConvert::StrToDateTime(S("12/31/99")), {1999, 12, 31}));
    EXPECT_TRUE(IsDate(modConvert::StrToDateTime(S("heute")), {2026, 12, 14, 10, 15}));
    // No completion outside European order.
    EXPECT_EQ(modConvert::StrToDateTime(S("17"))->TotalSeconds(), 0);
    // Month 13 in first position gives the zero date rather than being swapped with the day.
    EXPECT_EQ(modConvert::StrToDateTime(S("13/1/2020"))->TotalSeconds(), 0);

    // Here "," groups thousands and "." is the decimal mark, the reverse of de_DE.
    EXPECT_DOUBLE_EQ(modConvert::StrToFloat(S("1,234.5")), 1234.5);
    EXPECT_DOUBLE_EQ(modConvert::StrToFloat(S("2.5")), 2.5);
    EXPECT_EQ(modConvert::StrToInt(S("1,000"), 0), 1000);
}

TEST_F(UserTextTest, CommaBecomesTheDecimalPointWhereNoSeparatorIsAComma) {
    // Swiss conventions: "." decimal, "'" thousands.
    ScopedLocale swiss("de_CH");
    // The learned conventions come from the locale that was active when they were learned, so they
    // must be reset after switching to de_CH.
    modFormat::Format_ResetLearned();
    // Qt versions differ in the de_CH thousands mark (straight or typographic apostrophe); other
    // data makes the expectation meaningless, so the test is skipped.
    if (modFormat::Format_Separator_Dezimal() != S(".") ||
        (modFormat::Format_Separator_Thousand() != S("'") && modFormat::Format_Separator_Thousand() != S("’")))
        GTEST_SKIP() << "de_CH separators differ in this Qt";
    // No de_CH separator is a comma, so a comma is taken as the decimal mark.
    EXPECT_DOUBLE_EQ(modConvert::StrToFloat(S("1,5")), 1.5);
    modFormat::Format_ResetLearned();
}

}  // namespace
