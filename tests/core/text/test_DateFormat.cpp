/*
 * Checks the German date texts of modFormat's mask-based Format_Date and its helper formats
 * against a fixed sample date. The fixture pins the time zone, locale and current moment, so ages,
 * weekdays and names do not depend on the machine. Every test starts and ends with modFormat's
 * learned state reset, so separators come from the pinned locale. DateFormatUsTest runs the same
 * pins under en_US to show which masks follow the system's texts and which stay German.
 */
#include <gtest/gtest.h>

#include "core/text/modConvert.h"
#include "core/text/modDateFormat.h"
#include "core/text/modExtends.h"
#include "core/text/modFormat.h"
#include "support/TestSupport.h"

namespace {

using TestSupport::ScopedLocale;
using TestSupport::ScopedNow;
using TestSupport::ScopedTimeZone;

// Converts from UTF-8 so that expected texts with umlauts, such as "März", compare correctly.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Builds a local date-time, noon by default, used to pin the current moment.
QDateTime Local(int y, int mo, int d, int h = 12, int mi = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi));
}

// Pins the locale and makes modFormat learn its separators afresh.
class DateFormatTest : public testing::Test {
protected:
    // Members are built before the constructor body runs, so the reset happens with the locale
    // already pinned. The destructor resets again so the next test learns afresh.
    explicit DateFormatTest(const char* locale = "de_DE") : eoLocale(locale) { modFormat::Format_ResetLearned(); }
    ~DateFormatTest() override { modFormat::Format_ResetLearned(); }

    // The members are built in the order zone, locale, then now (1 March 2024 at noon).
    ScopedTimeZone eoZone{"Europe/Berlin"};
    ScopedLocale eoLocale;
    ScopedNow eoNow{Local(2024, 3, 1)};
    const Date eoSample{2010, 4, 5, 14, 30, 15};  // a Monday
};

class DateFormatUsTest : public DateFormatTest {
protected:
    // The same pins under en_US, where the month comes before the day.
    DateFormatUsTest() : DateFormatTest("en_US") {}
};

TEST_F(DateFormatTest, NamedMasksInGerman) {
    // Checks first that the short date is day-first, since every case below assumes it.
    ASSERT_EQ(modExtends::ShortDateNB(eoSample), S("05.04.10"));
    struct Case {
        const char* mask;
        const char* text;
    } cases[] = {
        {"ALPHA", "20100405 143015"},
        {"ALTER_PERHEUTE", "13"},
        {"ALTER", "14"},
        {"MONATJAHR_FUER_ALTER", "April 2024"},
        {"DM", "5.4"},
        {"TM", "5.4"},
        {"DMYY", "5.4.10"},
        {"TMJJ", "5.4.10"},
        {"DMYYYY", "5.4.2010"},
        {"TMJJJJ", "5.4.2010"},
        {"SHORT", "5.4.2010"},
        {"TTMMJJJJ", "05.04.2010"},
        {"TTMM", "05.04."},
        {"DDMMYYYY", "05.04.2010"},
        {"ddmmyyyy", "05.04.2010"},
        {"DMMM", "5. Apr."},
        {"TMMM", "5. Apr."},
        {"DMMMYY", "5. Apr. 10"},
        {"TMMMJJ", "5. Apr. 10"},
        {"DMMMMYYYY", "5. April 2010"},
        {"TMMMMJJJJ", "5. April 2010"},
        {"YYYY-MM-DD", "2010-04-05"},
        {"AKTUELLERTAG", "Fr"},
        {"WOCHENTAG.KURZ", "Mo"},
        {"DDD", "Mo"},
        {"TTT", "Mo"},
        {"WOCHENTAG", "Montag"},
        {"DDDD", "Montag"},
        {"TTTT", "Montag"},
        {"WOCHENTAG.WERT", "1"},
        {"WOCHE", "14"},
        {"WOCHEJAHR", "KW 14/2010"},
        {"KW", "KW 14"},
        {"kw", "KW 14"},
        {"TAG", "5"},
        {"M", "4"},
        {"MONAT", "April"},
        {"LANG", "Mo, 5. April 2010"},
        {"TAGDATUMLANG", "Montag, 5. April 2010"},
        {"YYYYMMDD", "2010-04-05"},
        {"JJJJMMTT", "2010-04-05"},
        {"SORT", "2010-04-05"},
        {"YYYYMMDD HHMMSS", "20100405 143015"},
        {"JJJJMMTT HHMMSS", "20100405 143015"},
        {"MMDDYYYY", "04-05-0014"},
        {"MMTTJJJJ", "04-05-0014"},
        {"JAHR", "2010"},
        {"MONATJAHR", "April 2010"},
        {"MMMMYYYY", "April 2010"},
        {"JAHRMONAT", "2010 04"},
        {"TIME", "14:30"},
        {"", "05.04.10"},
        {"XYZ", "05.04.10"},
    };
    // The sample is Monday 5 April 2010 and today is Friday 1 March 2024. ALTER_PERHEUTE is 13
    // because the April anniversary is still ahead. An empty or unknown mask gives the short date.
    for (const Case& c : cases) EXPECT_EQ(modFormat::Format_Date(eoSample, S(c.mask), 0), S(c.text)) << c.mask;
    // WERT is compared with IntToAlpha of the sample's whole seconds rather than with a fixed
    // text.
    EXPECT_EQ(modFormat::Format_Date(eoSample, S("WERT"), 0), modConvert::IntToAlpha(qint64(eoSample.TotalSeconds())));
}

TEST_F(DateFormatTest, BlankDatesGiveNothing) {
    const char* masks[] = {"ALPHA", "ALTER", "ALTER_PERHEUTE", "DDMMYYYY",     "TTMMJJJJ", "KW", "LANG",
                           "TIME",  "WERT",  "WOCHENTAG",      "AKTUELLERTAG", "",         "XYZ"};
    // Null, the zero date, and dates in 1903 and 2738 all give empty text under every mask and
    // helper.
    const DateRef blanks[] = {DateRef(), Date::Zero(), Date::Create(1903, 12, 31), Date::Create(2738, 6, 1)};
    for (const DateRef& d : blanks) {
        for (const char* mask : masks) EXPECT_EQ(modFormat::Format_Date(d, S(mask), 0), S("")) << mask;
        EXPECT_EQ(modFormat::Format_DateShort(d, true, true), S(""));
        EXPECT_EQ(modFormat::Format_DateText(d, true), S(""));
        EXPECT_EQ(modFormat::Format_DateLong(d, true), S(""));
        EXPECT_EQ(modFormat::Format_Time(d, true), S(""));
        EXPECT_EQ(modFormat::Format_DateTime(d), S(""));
    }
    // 2737 and 2739 are ordinary years.
    EXPECT_EQ(modFormat::Format_Date(Date(2737, 6, 1), S("JAHR"), 0), S("2737"));
}

TEST_F(DateFormatTest, WeeksUseTheCalendarYearBesideTheISOWeek) {
    // 1 January 2021 lies in ISO week 53 of 2020 but shows the calendar year 2021. Likewise, 30
    // December 2024 is week 1 shown with 2024.
    EXPECT_EQ(modFormat::Format_Date(Date(2021, 1, 1), S("WOCHEJAHR"), 0), S("KW 53/2021"));
    EXPECT_EQ(modFormat::Format_Date(Date(2024, 12, 30), S("WOCHEJAHR"), 0), S("KW 1/2024"));
    EXPECT_EQ(modFormat::Format_Date(Date(2026, 12, 31), S("WOCHE"), 0), S("53"));
    // 1 January 2023, a Sunday, falls in ISO week 52 of the previous year.
    EXPECT_EQ(modFormat::Format_Date(Date(2023, 1, 1), S("KW"), 0), S("KW 52"));
}

TEST_F(DateFormatTest, MayHasNoAbbreviationDot) {
    // Mai gets no dot, while the abbreviation Mär does.
    EXPECT_EQ(modFormat::Format_Date(Date(2010, 5, 3), S("DMMM"), 0), S("3. Mai"));
    EXPECT_EQ(modFormat::Format_Date(Date(2010, 3, 3), S("DMMM"), 0), S("3. Mär."));
    // Format_DateText gives 2009 as 09 but writes 2000 and 1999 in full.
    EXPECT_EQ(modFormat::Format_DateText(Date(2000, 4, 5), true), S("5. Apr. 2000"));
    EXPECT_EQ(modFormat::Format_DateText(Date(2009, 4, 5), true), S("5. Apr. 09"));
    EXPECT_EQ(modFormat::Format_DateText(Date(1999, 4, 5), true), S("5. Apr. 1999"));
}

TEST_F(DateFormatTest, AgesAgainstToday) {
    // Today is 1 March 2024.
    EXPECT_EQ(modFormat::Format_Date(Date(2023, 3, 1), S("ALTER_PERHEUTE"), 0), S("1"));
    // On 1 March 2024 the anniversary of 2 March 2023 is still a day away, so the age is 0.
    EXPECT_EQ(modFormat::Format_Date(Date(2023, 3, 2), S("ALTER_PERHEUTE"), 0), S("0"));
    EXPECT_EQ(modFormat::Format_Date(Date(2023, 2, 28), S("ALTER_PERHEUTE"), 0), S("1"));
    EXPECT_EQ(modFormat::Format_Date(Date(2000, 4, 1), S("ALTER_PERHEUTE"), 0), S("23"));
    // Dates after today give 0, not a negative age.
    EXPECT_EQ(modFormat::Format_Date(Date(2025, 1, 1), S("ALTER_PERHEUTE"), 0), S("0"));
    EXPECT_EQ(modFormat::Format_Date(Date(2024, 3, 5), S("ALTER_PERHEUTE"), 0), S("0"));
    // With the last argument 1, the sample date gives 15, against 14 with 0 in NamedMasksInGerman.
    EXPECT_EQ(modFormat::Format_Date(Date(2010, 4, 5), S("ALTER"), 1), S("15"));
    EXPECT_EQ(modFormat::Format_Date(Date(2030, 4, 5), S("ALTER"), 0), S("0"));
}

TEST_F(DateFormatTest, DaysMovedIntoTheCurrentYear) {
    // This overrides the fixture's pinned moment with 1 June 2023.
    ScopedNow now(Local(2023, 6, 1));
    Date leap(2012, 2, 29);
    // 29 February 2012 moved into 2023, which has no such day, becomes 1 March 2023.
    EXPECT_EQ(modFormat::Format_Date(leap, S("MONATJAHR_FUER_ALTER"), 0), S("März 2023"));
    EXPECT_EQ(modFormat::Format_Date(leap, S("AKTUELLERTAG"), 0), S("Mi"));              // 1 March 2023
    EXPECT_EQ(modFormat::Format_Date(Date(2010, 4, 5), S("AKTUELLERTAG"), 1), S("Fr"));  // 5 April 2024
    // The passed date is left unchanged by the masks that move it into the current year.
    EXPECT_EQ(leap.Year(), 2012);
    EXPECT_EQ(leap.Day(), 29);
}

TEST_F(DateFormatTest, ShortDates) {
    struct Case {
        int year;
        bool twoDigits, padded;
        const char* text;
    } cases[] = {
        {2010, true, true, "05.04.10"},  {2010, false, false, "5.4.2010"}, {1999, true, false, "5.4.99"},
        {2005, true, false, "5.4.05"},   {2000, true, false, "5.4.2000"},  {2100, true, false, "5.4.0100"},
        {3000, true, false, "5.4.3000"}, {2999, true, false, "5.4.0999"},  {1950, true, true, "05.04.50"},
    };
    // Each case checks the year form and the zero padding of day and month.
    for (const Case& c : cases)
        EXPECT_EQ(modFormat::Format_DateShort(Date(c.year, 4, 5), c.twoDigits, c.padded), S(c.text)) << c.year;
    // Padding adds nothing to a day and month of two digits.
    EXPECT_EQ(modFormat::Format_DateShort(Date(2010, 11, 25), false, true), S("25.11.2010"));
}

TEST_F(DateFormatTest, LongDatesAndTimes) {
    EXPECT_EQ(modFormat::Format_DateLong(Date(2010, 4, 5), true), S("5. April 2010"));
    // The time part is checked against LongTimeNB and against the fixed text 14:30:15.
    EXPECT_EQ(modFormat::Format_DateLong(eoSample, true), S("5. April 2010, ") + modExtends::LongTimeNB(eoSample));
    EXPECT_EQ(modFormat::Format_DateLong(eoSample, true), S("5. April 2010, 14:30:15"));
    EXPECT_EQ(modFormat::Format_DateLong(eoSample, false), S("5. April 2010"));

    const Date morning(2024, 7, 1, 9, 5, 7);
    // Hours and minutes are zero-padded, and true adds the seconds.
    EXPECT_EQ(modFormat::Format_Time(morning, false), S("09:05"));
    EXPECT_EQ(modFormat::Format_Time(morning, true), S("09:05:07"));
    // Joins the padded two-digit short date with the time without seconds.
    EXPECT_EQ(modFormat::Format_DateTime(eoSample), S("05.04.10 14:30"));
    EXPECT_EQ(modExtends::LongDateNB(eoSample), eoSample.LongDate());
    EXPECT_FALSE(modExtends::LongDateNB(eoSample).isEmpty());
}

TEST_F(DateFormatTest, SummerTimeShowsTheWallClock) {
    // 31 March 2024 is the day Berlin moves its clocks from 02:00 to 03:00.
    const Date after(2024, 3, 31, 3, 30, 0);
    EXPECT_EQ(modFormat::Format_Date(after, S("TIME"), 0), S("03:30"));
    EXPECT_EQ(modFormat::Format_Date(after, S("ALPHA"), 0), S("20240331 033000"));
    // 27 October 2024 is the night the clocks go back, and 23:00 must still fall on the 27th.
    EXPECT_EQ(modFormat::Format_Date(Date(2024, 10, 27, 23, 0, 0), S("TTMMJJJJ"), 0), S("27.10.2024"));
}

TEST_F(DateFormatTest, MonthAndWeekdayNames) {
    const char* longMonths[] = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                                "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
    const char* shortMonths[] = {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
    for (int m = 1; m <= 12; ++m) {
        EXPECT_EQ(modFormat::Format_DateMonth(m, false), S(longMonths[m - 1]));
        EXPECT_EQ(modFormat::Format_DateMonth(m, true), S(shortMonths[m - 1]));
    }
    const char* longDays[] = {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"};
    const char* shortDays[] = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
    for (int d = 1; d <= 7; ++d) {
        EXPECT_EQ(modFormat::Format_DateWochentag(d, false), S(longDays[d - 1]));
        EXPECT_EQ(modFormat::Format_DateWochentag(d, true), S(shortDays[d - 1]));
    }
    // Numbers outside 1 to 12 and 1 to 7 give empty text. Weekdays count from Sunday as 1.
    EXPECT_EQ(modFormat::Format_DateMonth(0, false), S(""));
    EXPECT_EQ(modFormat::Format_DateMonth(13, true), S(""));
    EXPECT_EQ(modFormat::Format_DateWochentag(8, true), S(""));
    EXPECT_EQ(modFormat::Format_DateWochentag(0, false), S(""));
}

TEST_F(DateFormatUsTest, OtherOrdersUseTheSystemTexts) {
    ASSERT_FALSE(modFormat::Format_Mask_DateIsEuropean());
    const QString shortDate = modExtends::ShortDateNB(eoSample);
    EXPECT_EQ(shortDate, S("4/5/10"));
    // Under en_US, these masks give the system short date instead of a day-first German order.
    for (const char* mask : {"DMYY", "DMYYYY", "SHORT", "DDMMYYYY"})
        EXPECT_EQ(modFormat::Format_Date(eoSample, S(mask), 0), shortDate) << mask;
    EXPECT_EQ(modFormat::Format_Date(eoSample, S("DMMMMYYYY"), 0), eoSample.LongDate());
    // TTMMJJJJ keeps its fixed day-first form whatever the locale.
    EXPECT_EQ(modFormat::Format_Date(eoSample, S("TTMMJJJJ"), 0), S("05.04.2010"));
    // DM still puts the day first but uses a slash.
    EXPECT_EQ(modFormat::Format_Date(eoSample, S("DM"), 0), S("5/4"));
    // German names whatever the locale.
    EXPECT_EQ(modFormat::Format_Date(eoSample, S("WOCHENTAG"), 0), S("Montag"));
    EXPECT_EQ(modFormat::Format_Date(eoSample, S("TIME"), 0), S("14:30"));
}

}  // namespace
