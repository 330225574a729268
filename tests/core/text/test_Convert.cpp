/*
 * Tests the storage conversions of modConvert between values and text for integers, booleans,
 * floats, dates, colours and hex byte strings. Each test runs a table of inputs against the
 * expected text or value, and several convert there and back to prove nothing is lost. The storage
 * form does not depend on the locale: it uses a dot as the decimal mark, writes dates as digits in
 * wall-clock time and colours as six hex digits. Parsing is lenient: it reads a leading number,
 * ignores the rest and clamps integers to the qint64 range instead of wrapping.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <limits>

#include "core/text/modConvert.h"
#include "core/text/modExtends.h"
#include "support/TestSupport.h"

namespace {

using TestSupport::ScopedLocale;
using TestSupport::ScopedTimeZone;

// Turns the UTF-8 literals of the tables into QString.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

TEST(ConvertStorage, IntToAlpha) {
    struct Case {
        qint64 value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {-2, "-2"},
        {-1, "-1"},
        {-3, "-3"},
        {7, "7"},
        {59, "59"},
        {60, "60"},
        {2002, "2002"},
        {2003, "2003"},
        {2020, "2020"},
        {2021, "2021"},
        {1000, "1000"},
        {std::numeric_limits<qint64>::max(), "9223372036854775807"},
        {std::numeric_limits<qint64>::min(), "-9223372036854775808"},
    };
    for (const Case& c : cases) EXPECT_EQ(modConvert::IntToAlpha(c.value), S(c.text)) << c.value;
}

// A leading number is read and truncated toward zero, so "-1.9" gives -1 and "12abc" gives 12.
// "&h" starts a hex value, and text without digits gives 0.
TEST(ConvertStorage, AlphaToInt) {
    struct Case {
        const char* text;
        qint64 value;
    } cases[] = {
        {"", 0},
        {"0", 0},
        {"1", 1},
        {"-1", -1},
        {"1.9", 1},
        {"-1.9", -1},
        {"2.9", 2},
        {"-2.9", -2},
        {"12abc", 12},
        {"abc", 0},
        {"&hFF", 255},
        {"&hff", 255},
        {"1e3", 1000},
        {"-0", 0},
        {"123456789012", 123456789012},
        // Beyond the Int64 range the value is clamped, never wrapped.
        {"1e19", std::numeric_limits<qint64>::max()},
        {"-1e19", std::numeric_limits<qint64>::min()},
        // Exact beyond the 53 bits of a Double, also through a fraction or an exponent.
        {"9007199254740993", 9007199254740993},
        {"-9007199254740993.99", -9007199254740993},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"9223372036854775808", std::numeric_limits<qint64>::max()},
        {"900719925474099.3e1", 9007199254740993},
        {"90071992547409930e-1", 9007199254740993},
        {"1e-5", 0},
        {"0e400", 0},
        {"1e400", std::numeric_limits<qint64>::max()},
        {"&h7FFFFFFFFFFFFFFF", std::numeric_limits<qint64>::max()},
        {"&h20000000000001", 9007199254740993},
        {" \t+42x", 42},
    };
    for (const Case& c : cases) EXPECT_EQ(modConvert::AlphaToInt(S(c.text)), c.value) << c.text;
}

TEST(ConvertStorage, Boolean) {
    EXPECT_EQ(modConvert::BooleanToAlpha(true), S("1"));
    EXPECT_EQ(modConvert::BooleanToAlpha(false), S("0"));
    // Only 1, true, wahr and Ja count as true, in any case and with surrounding whitespace; "yes",
    // "2" and "truex" are false.
    for (const char* t : {"1", " TRUE ", "wahr", "Ja", "\ttrue\n"}) EXPECT_TRUE(modConvert::AlphaToBoolean(S(t))) << t;
    for (const char* t : {"", "0", "yes", "nein", "2", "falsch", "truex"})
        EXPECT_FALSE(modConvert::AlphaToBoolean(S(t))) << t;
}

// Whole values lose the decimal point, and anything nearer zero than a millionth is written as 0,
// including -0.0.
TEST(ConvertStorage, FloatToAlpha) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {3.0, "3"},         {-0.0, "0"},      {2.5, "2.5"},      {5.75, "5.75"},     {0.1, "0.1"},
        {-2.125, "-2.125"}, {0.0000004, "0"}, {-0.0000009, "0"}, {1234.5, "1234.5"}, {1e15, "1000000000000000"},
    };
    for (const Case& c : cases) EXPECT_EQ(modConvert::FloatToAlpha(c.value), S(c.text)) << c.value;
    // 0.000001 is not closer to zero than a millionth: it takes the general text.
    EXPECT_NE(modConvert::FloatToAlpha(0.000001), S("0"));
    // The general text chosen for 0.000001 must still read back to exactly the same double.
    EXPECT_EQ(modConvert::AlphaToFloat(modConvert::FloatToAlpha(0.000001)), 0.000001);
}

// Each value survives FloatToAlpha and then AlphaToFloat bit for bit, with no comma even at
// extreme magnitudes; 1e19 switches to exponent form.
TEST(ConvertStorage, FloatsRoundTripExactly) {
    for (double v : {1e19, -1e19, 9.3e18, 1.0 / 3.0, 2.0 / 3.0 * 1e-5, 123456.789, -0.5, 1e300, 5e-6, 0.000001,
                     9223372036854775807.0}) {
        const QString text = modConvert::FloatToAlpha(v);
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(text.contains(QLatin1Char(',')));
        EXPECT_EQ(modConvert::AlphaToFloat(text), v);
    }
    EXPECT_EQ(modConvert::FloatToAlpha(1e19), S("1e+19"));
    EXPECT_EQ(modConvert::AlphaToFloat(S("")), 0);
    EXPECT_EQ(modConvert::AlphaToFloat(S("&h10")), 16);
    // Parsing stops at the first character that cannot continue the number, here just after
    // "1.5e2".
    EXPECT_EQ(modConvert::AlphaToFloat(S("1.5e2x")), 150);
}

TEST(ConvertStorage, NumbersIgnoreTheLocale) {
    // A German locale and a C library set to German numbers must not change
    // storage texts.
    ScopedLocale locale("de_DE");
    // The C library's LC_NUMERIC is saved here and put back at the end, so later tests see the
    // setting they had before.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(modConvert::FloatToAlpha(1234.5), S("1234.5"));
    EXPECT_EQ(modConvert::AlphaToFloat(S("1234.5")), 1234.5);
    // The comma ends the number, so "1,5" reads as 1, and "1.000" reads as 1, not as a thousand.
    EXPECT_EQ(modConvert::AlphaToFloat(S("1,5")), 1);
    EXPECT_EQ(modConvert::AlphaToInt(S("1.000")), 1);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(ConvertStorage, DateTimeToAlpha) {
    // A time of midnight writes the date digits alone, any other time adds a blank and six time
    // digits. A zero date, an empty reference and any day before 1904 give empty text.
    EXPECT_EQ(modConvert::DateTimeToAlpha(Date(2020, 5, 17)), S("20200517"));
    EXPECT_EQ(modConvert::DateTimeToAlpha(Date(2020, 5, 17, 8, 5, 3)), S("20200517 080503"));
    EXPECT_EQ(modConvert::DateTimeToAlpha(Date(2020, 5, 17, 0, 0, 1)), S("20200517 000001"));
    EXPECT_EQ(modConvert::DateTimeToAlpha(Date(10000, 1, 2)), S("100000102"));  // a longer year stays whole
    EXPECT_EQ(modConvert::FloatToAlpha(5e-300), S("0"));
    EXPECT_EQ(modConvert::DateTimeToAlpha(DateRef()), S(""));
    EXPECT_EQ(modConvert::DateTimeToAlpha(Date::Zero()), S(""));
    EXPECT_EQ(modConvert::DateTimeToAlpha(Date(1903, 12, 31)), S(""));
    EXPECT_EQ(modConvert::DateTimeToAlpha(Date(1904, 1, 1, 0, 0, 1)), S("19040101 000001"));
}

// Dashes, colons and "T" are accepted as separators; missing time digits count as zero, extra
// digits are dropped, and a day past the month's end rolls over into the next month.
TEST(ConvertStorage, AlphaToDateTime) {
    struct Case {
        const char* text;
        int y, mo, d, h, mi, s;
    } cases[] = {
        {"20200517", 2020, 5, 17, 0, 0, 0},
        {"2020-05-17", 2020, 5, 17, 0, 0, 0},
        {"20200517 080503", 2020, 5, 17, 8, 5, 3},
        {"2020-05-17 08:05:03", 2020, 5, 17, 8, 5, 3},
        {"2020-05-17T08:05:03", 2020, 5, 17, 8, 5, 3},
        // Colons without any "-" are dropped as well, so the time survives.
        {"20200517 08:05:03", 2020, 5, 17, 8, 5, 3},
        {"20200517T0805", 2020, 5, 17, 8, 5, 0},
        {"20200517 08", 2020, 5, 17, 8, 0, 0},
        {"20200517 080503999", 2020, 5, 17, 8, 5, 3},
        {"20210231", 2021, 3, 3, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const DateRef d = modConvert::AlphaToDateTime(S(c.text));
        ASSERT_TRUE(d);
        EXPECT_EQ(d->Year(), c.y);
        EXPECT_EQ(d->Month(), c.mo);
        EXPECT_EQ(d->Day(), c.d);
        EXPECT_EQ(d->Hour(), c.h);
        EXPECT_EQ(d->Minute(), c.mi);
        EXPECT_EQ(d->Second(), c.s);
    }
    // Years the eight-digit form cannot hold (through an exponent in a field or
    // by carrying over) are no date: they would be written as five digits.
    for (const char* text : {"", "00000000", "00000000 120000", "2020051", "0000-00-00", "abc", "1e9x0101",
                             "1e990101", "99991301", "99991232", "0000-01-01", "-1e30101"}) {
        SCOPED_TRACE(text);
        const DateRef d = modConvert::AlphaToDateTime(S(text));
        // Unreadable text still returns a date object, one with zero seconds.
        ASSERT_TRUE(d);
        EXPECT_EQ(d->TotalSeconds(), 0);
    }
    // Always a new date.
    EXPECT_NE(modConvert::AlphaToDateTime(S("")), modConvert::AlphaToDateTime(S("")));
}

TEST(ConvertStorage, DatesRoundTrip) {
    // Summer-time days of Berlin included: the storage form is wall-clock time.
    ScopedTimeZone zone("Europe/Berlin");
    const Date dates[] = {Date(2020, 5, 17, 8, 5, 3),   Date(2020, 5, 17), Date(2024, 3, 31, 2, 30, 0),
                          Date(2024, 10, 27, 2, 30, 0), Date(1904, 1, 2),  Date(2999, 12, 31, 23, 59, 59)};
    for (const Date& d : dates) {
        const QString text = modConvert::DateTimeToAlpha(d);
        SCOPED_TRACE(text.toStdString());
        const DateRef back = modConvert::AlphaToDateTime(text);
        EXPECT_EQ(back->TotalSeconds(), d.TotalSeconds());
        // Writing the read-back date again gives the same text, so the form is stable in both
        // directions.
        EXPECT_EQ(modConvert::DateTimeToAlpha(back), text);
    }
    const DateRef zero = modConvert::AlphaToDateTime(modConvert::DateTimeToAlpha(Date::Zero()));
    // A zero date is written as empty text, which reads back as zero again.
    EXPECT_TRUE(modExtends::IsZero(zero, false));
}

// Six hex digits in RGB order, written in upper case and read in either case. A "#" or a wrong
// length gives the default Color, while a pair that is not hex reads as 0 alone, as "GG8000"
// shows.
TEST(ConvertStorage, Colors) {
    EXPECT_EQ(modConvert::ColorToAlpha(Color(255, 128, 0)), S("FF8000"));
    EXPECT_EQ(modConvert::ColorToAlpha(Color(1, 2, 171)), S("0102AB"));
    EXPECT_EQ(modConvert::AlphaToColor(S("FF8000")), Color(255, 128, 0));
    EXPECT_EQ(modConvert::AlphaToColor(S("ff8000")), Color(255, 128, 0));
    EXPECT_EQ(modConvert::AlphaToColor(S("#FF8000")), Color());
    EXPECT_EQ(modConvert::AlphaToColor(S("FFF")), Color());
    EXPECT_EQ(modConvert::AlphaToColor(S("")), Color());
    EXPECT_EQ(modConvert::AlphaToColor(S("GG8000")), Color(0, 128, 0));
    for (quint32 rgb : {0x000000u, 0xFFFFFFu, 0x123456u, 0xA0B0C0u})
        EXPECT_EQ(modConvert::AlphaToColor(modConvert::ColorToAlpha(Color::FromRgb(rgb))), Color::FromRgb(rgb));
}

// Digits pair up from the left, and a lone last digit forms a byte of its own. A pair that is not
// hex gives 0, so "&h41" becomes two bytes. Spaces between pairs are skipped when reading.
TEST(ConvertStorage, HexBytes) {
    const QByteArray bytes("\x41\x0A", 2);
    EXPECT_EQ(modConvert::BinaryToHexString(bytes, false), S("410A"));
    EXPECT_EQ(modConvert::BinaryToHexString(bytes, true), S("41 0A"));
    EXPECT_EQ(modConvert::BinaryToHexString(QByteArray(), false), S(""));
    EXPECT_EQ(modConvert::BinaryToHexString(QByteArray(), true), S(""));
    EXPECT_EQ(modConvert::HexStringToBinary(S("41 0A")), bytes);
    EXPECT_EQ(modConvert::HexStringToBinary(S("410a")), bytes);
    EXPECT_EQ(modConvert::HexStringToBinary(S("414")), QByteArray("\x41\x04", 2));
    EXPECT_EQ(modConvert::HexStringToBinary(S("ZZ41")), QByteArray("\x00\x41", 2));
    EXPECT_EQ(modConvert::HexStringToBinary(S("&h41")), QByteArray("\x00\x41", 2));
    EXPECT_EQ(modConvert::HexStringToBinary(S("")), QByteArray());

    QByteArray all;
    // All 256 byte values must round-trip through both the spaced and the unspaced form.
    for (int i = 0; i < 256; ++i) all += char(i);
    EXPECT_EQ(modConvert::HexStringToBinary(modConvert::BinaryToHexString(all, true)), all);
    EXPECT_EQ(modConvert::HexStringToBinary(modConvert::BinaryToHexString(all, false)), all);
}

}  // namespace
