/*
 * Tests modFormat, which reads separators and the date mask from the current locale once and keeps
 * them until Format_ResetLearned. The FormatTest fixture pins the clock and a locale, and it
 * resets the learned values in SetUp, in every Pin and in TearDown, so each case sees only its own
 * locale. Other tests cover number formatting with rounding and grouping, file sizes, sort keys
 * that fold umlauts and accents, and first use from several threads at once.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <limits>
#include <memory>
#include <ostream>
#include <thread>
#include <vector>

#include "core/text/modFormat.h"
#include "core/text/modStrings.h"
#include "support/TestSupport.h"

// Readable failure messages for texts.
namespace {

// Pins the clock and a locale, and makes the module learn afresh from it.
class FormatTest : public ::testing::Test {
protected:
    void SetUp() override { Pin("de_DE"); }
    void TearDown() override {
        // The locale is restored first and the learned values are dropped after it, so nothing
        // learned from this test's locale outlives the test.
        eoLocale.reset();
        modFormat::Format_ResetLearned();
    }
    void Pin(const QString& locale) {
        // The old scoped locale is destroyed before the new one is made, so the scopes unwind in
        // order. The reset then makes the next call read the new locale.
        eoLocale.reset();
        eoLocale = std::make_unique<TestSupport::ScopedLocale>(locale);
        modFormat::Format_ResetLearned();
    }

private:
    TestSupport::ScopedNow eoNow{QDateTime(QDate(2026, 12, 15), QTime(14, 30, 5))};
    std::unique_ptr<TestSupport::ScopedLocale> eoLocale;
};

}  // namespace

TEST_F(FormatTest, SeparatorsAndMaskByLocale) {
    struct Case {
        const char* locale;
        QString date, time, dezimal, thousand, mask;
        bool european;
    } cases[] = {
        {"de_DE", ".", ":", ",", ".", "DD.MM.YY", true},
        {"en_US", "/", ":", ".", ",", "M/D/YY", false},
        {"en_GB", "/", ":", ".", ",", "DD/MM/YYYY", true},
        {"sv_SE", "-", ":", ",", QLocale("sv_SE").groupSeparator(), "YYYY-MM-DD", false},
        // "5 Apr 2010", and 1000 written without grouping.
        {"C", "", ":", ".", "'", "", false},
    };
    // For the C locale the module finds no date separator and no mask, and its thousand separator
    // is an apostrophe. For sv_SE the expected group separator is taken from QLocale itself.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        Pin(c.locale);
        EXPECT_EQ(modFormat::Format_Separator_Date(), c.date);
        EXPECT_EQ(modFormat::Format_Separator_Time(), c.time);
        EXPECT_EQ(modFormat::Format_Separator_Dezimal(), c.dezimal);
        EXPECT_EQ(modFormat::Format_Separator_Thousand(), c.thousand);
        EXPECT_EQ(modFormat::Format_Mask_Date(), c.mask);
        EXPECT_EQ(modFormat::Format_Mask_DateIsEuropean(), c.european);
    }
}

TEST_F(FormatTest, LearnedOnceUntilReset) {
    EXPECT_EQ(modFormat::Format_Separator_Dezimal(), ",");
    EXPECT_EQ(modFormat::Format_Mask_Date(), "DD.MM.YY");
    {
        TestSupport::ScopedLocale us("en_US");
        // The en_US scope is entered without a reset, so the German values stay; only the explicit
        // reset makes the module read en_US.
        EXPECT_EQ(modFormat::Format_Separator_Dezimal(), ",") << "a found value is kept";
        EXPECT_EQ(modFormat::Format_Mask_Date(), "DD.MM.YY");
        modFormat::Format_ResetLearned();
        EXPECT_EQ(modFormat::Format_Separator_Dezimal(), ".");
        EXPECT_EQ(modFormat::Format_Mask_Date(), "M/D/YY");
    }
}

TEST_F(FormatTest, UnfoundDateSeparatorIsLookedForAgain) {
    // "2010. 04. 05." holds "." three times: no separator.
    Pin("hu_HU");
    EXPECT_EQ(modFormat::Format_Separator_Date(), "");
    // Without a separator there is no mask (not a mask of stray digits that
    // would be kept for good).
    EXPECT_EQ(modFormat::Format_Mask_Date(), "");
    EXPECT_FALSE(modFormat::Format_Mask_DateIsEuropean());
    // There is no reset before switching: the empty separator was not kept as learned, so the next
    // call looks again and finds '.'.
    TestSupport::ScopedLocale german("de_DE");
    EXPECT_EQ(modFormat::Format_Separator_Date(), ".");
    EXPECT_EQ(modFormat::Format_Mask_Date(), "DD.MM.YY");
}

TEST_F(FormatTest, FloatGerman) {
    struct Case {
        double value;
        qint64 decimals;
        bool grouped;
        QString text;
    } cases[] = {
        {1234.5, 2, true, "1.234,50"},
        {1234.5, 2, false, "1234,50"},
        {2.5, -2, false, "2,5"},
        {2, -2, false, "2"},
        {2.001, -2, false, "2"},
        {1000.5, -2, true, "1.000,5"},
        {12345678, -2, true, "12.345.678"},
        {1.5, 12, false, "1,5"},
        {1.26, 10, false, "1,3"},
        {3, 10, false, "3"},
        {1234567.891, 13, true, "1.234.567,89"},
        {1.0049, 18, false, "1,005"},
        {7.6, 0, true, "8"},
        {999.6, 0, true, "1.000"},
        {999.999, 2, true, "1000,00"},
        {-1234, 0, true, "-1.234"},
        {1234, 0, true, "1.234"},
        {123, 3, true, "123,000"},
        {0.5, 0, false, "1"},
        {-2.5, 0, false, "-3"},
        {-0.001, 2, false, "0,00"},
        {0, 0, true, "0"},
        {-1234567.5, 1, true, "-1.234.567,5"},
        {100000, 0, true, "100.000"},
    };
    // A positive count gives exact digits (1234.5, 2 → 1.234,50). A negative count is a maximum,
    // with trailing zeros dropped (2.001, -2 → 2). Halves round away from zero (0.5 → 1, -2.5 →
    // -3), and -0.001 becomes 0,00 with no sign.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " decimals " << c.decimals << " grouped " << c.grouped);
        EXPECT_EQ(modFormat::Format_Float(c.value, c.decimals, c.grouped), c.text);
    }
}

TEST_F(FormatTest, FloatOtherLocales) {
    Pin("en_US");
    EXPECT_EQ(modFormat::Format_Float(1234.5, 2, true), "1,234.50");
    EXPECT_EQ(modFormat::Format_Float(2.5, -2, false), "2.5");
    EXPECT_EQ(modFormat::Format_Float(1000.25, -3, true), "1,000.25");
    EXPECT_EQ(modFormat::Format_Float(0.125, 3, false), "0.125");
    Pin("C");
    EXPECT_EQ(modFormat::Format_Float(1234.5, 2, true), "1'234.50");
}

TEST_F(FormatTest, FloatOddInput) {
    // A huge decimals count is capped instead of building a giant text.
    EXPECT_EQ(modFormat::Format_Float(1.5, 1000000000, false).size(), 102);
    EXPECT_EQ(modFormat::Format_Float(1.5, -1000000000, false), "1,5");
    EXPECT_FALSE(modFormat::Format_Float(std::numeric_limits<double>::quiet_NaN(), 2, true).isEmpty());
}

TEST_F(FormatTest, Filesize) {
    struct Case {
        const char* locale;
        quint64 bytes;
        QString text;
    } cases[] = {
        {"de_DE", 0, "0 Bytes"},
        {"de_DE", 1, "1 Bytes"},
        {"de_DE", 999, "999 Bytes"},
        {"de_DE", 1000, "1,0 KB"},
        {"de_DE", 1536, "1,5 KB"},
        {"de_DE", 1048576, "1,0 MB"},
        {"de_DE", quint64(1) << 30, "1,0 GB"},
        {"de_DE", quint64(1) << 40, "1.024,0 GB"},
        {"en_US", 1000, "1 KB"},
        {"en_US", 1536, "1.5 KB"},
        {"en_US", 1048576, "1 MB"},
        {"en_US", quint64(1) << 40, "1,024 GB"},
        {"en_US", quint64(5) * 1024 * 1024 * 1024 * 1024 * 1024, "5,242,880 GB"},
        {"C", quint64(1) << 40, "1'024 GB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.locale << " " << c.bytes);
        Pin(c.locale);
        // Below 1000 the text counts bytes; above that it divides by 1024 (1536 → 1,5 KB). GB is
        // the largest unit, so 2^40 bytes shows as 1.024,0 GB. de_DE keeps a zero decimal, while
        // en_US drops it.
        EXPECT_EQ(modFormat::Format_Filesize(c.bytes), c.text);
    }
}

TEST_F(FormatTest, StringSortValue) {
    struct Case {
        QString text;
        qint64 mode;
        QString key;
    } cases[] = {
        {"Äpfel Straße", 1, "apfel strasse"},
        {"Äpfel Straße", 2, "aepfel strasse"},
        {"Äpfel Straße", 0, "Äpfel Straße"},
        {"Äpfel Straße", -1, "apfel strasse"},
        {"Äpfel Straße", 3, "Äpfel Strasse"},
        {"Café ŒUVRE Ĝ", 1, "cafe ouvre g"},
        {"ÉCOLE Müller", 2, "ecole mueller"},
        {"Ω", 0, "Ω"},
        {"Ω", 1, "?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text.toStdString() << " mode " << c.mode);
        // Modes on "Äpfel Straße": 1 and -1 fold to lower-case single letters, 2 spells umlauts as
        // two letters, 0 leaves the text as it is, and 3 replaces only ß. In mode 1, a letter with
        // no fold, such as Ω, becomes '?'.
        EXPECT_EQ(modFormat::Format_StringSortValue(c.text, c.mode), c.key);
    }
    for (qint64 mode : {-1, 0, 1, 2, 3}) EXPECT_EQ(modFormat::Format_StringSortValue("", mode), "") << mode;
    EXPECT_EQ(modStrings::WindowsLatin1Bytes(modFormat::Format_StringSortValue("Äpfel Straße", 3)),
              QByteArray("\xC4pfel Strasse"));
}

TEST_F(FormatTest, LearnsSafelyFromManyThreads) {
    std::vector<QString> results(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i) {
        // Eight threads format 200 times each, starting from a freshly reset module. Every result
        // must equal the single-thread German text.
        threads.emplace_back([&results, i] {
            QString text;
            for (int n = 0; n < 200; ++n)
                text = modFormat::Format_Float(1234.5, 2, true) + modFormat::Format_Mask_Date();
            results[i] = text;
        });
    }
    for (auto& t : threads) t.join();
    for (const QString& r : results) EXPECT_EQ(r, "1.234,50DD.MM.YY");
}
