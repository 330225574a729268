#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <thread>
#include <vector>

#include "core/text/modKeys.h"
#include "core/text/modRandom.h"
#include "core/values/Environment.h"
#include "support/TestSupport.h"

using modKeys::Key_Code;
using modKeys::Key_Generate;
using modKeys::Key_Trim;

namespace {

// A new key: upper-case letters and digits only, ending with the code of the
// counter value it was made with.
void expectNewKey(const QString& key, qint64 counter) {
    static const QRegularExpression shape(QStringLiteral("^[0-9A-Z]{11,20}$"));
    EXPECT_TRUE(shape.match(key).hasMatch()) << key.toStdString();
    EXPECT_TRUE(key.endsWith(Key_Code(counter, false))) << key.toStdString() << " counter " << counter;
}

}  // namespace

TEST(Keys, KeyCodeAlphabet) {
    struct Case {
        qint64 code;
        bool lower;
        const char* expected;
    } cases[] = {
        {0, false, "0"},     {5, false, "5"},
        {9, false, "9"},     {10, false, "A"},
        {35, false, "Z"},    {-11, false, "B"},
        {-5, false, "5"},    {36, false, "36"},
        {36, true, "a"},     {61, true, "z"},
        {62, true, "62"},    {35, true, "Z"},
        {100, false, "100"}, {std::numeric_limits<qint64>::min(), false, "9223372036854775808"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " lower=" << c.lower);
        EXPECT_EQ(Key_Code(c.code, c.lower), QString::fromUtf8(c.expected));
    }
}

TEST(Keys, KeyTrimCleansStrictAndNotStrict) {
    struct Case {
        const char* text;
        const char* notStrict;
        const char* strict;
    } cases[] = {
        {" a b\tc ", "ABC", "ABC"},
        {"  \r\n \n\t", "", ""},
        {"", "", ""},
        {"O'Neil-Smith!", "ONEIL-SMITH!", "ONEILSMITH"},
        {"Müller", "MUELLER", "MUELLER"},
        {"Öl Ärger Übel", "OELAERGERUEBEL", "OELAERGERUEBEL"},
        {"Straße", "STRASSE", "STRASSE"},
        {"a\u00A0b\u00A0", "AB", "AB"},
        {"x/y\\z|w", "XYZW", "XYZW"},
        {"d´Art`s ‘q’ \"r\"", "DARTSQR", "DARTSQR"},
        {"50%§-1!", "50%§-1!", "501"},
        // Accented letters other than umlauts are kept.
        {"Café", "CAFÉ", "CAFÉ"},
        {"line1\r\nline2\rline3\n", "LINE1LINE2LINE3", "LINE1LINE2LINE3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Key_Trim(QString::fromUtf8(c.text), false), QString::fromUtf8(c.notStrict));
        EXPECT_EQ(Key_Trim(QString::fromUtf8(c.text), true), QString::fromUtf8(c.strict));
    }
}

TEST(Keys, KeyGenerateNormalisesText) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"Klasse 5a", "KLASSE5A"},
        {"5.a", "5A"},
        {"Müller, Hans", "MUELLERHANS"},
        {"A[B", "A[B"},
        {"b]c", "B]C"},
        {"a:b;c/d|e\\f'g", "ABCDEFG"},
        {"o-k!", "O-K!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const qint64 counter = modKeys::Key_Counter();
        EXPECT_EQ(Key_Generate(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected));
        EXPECT_EQ(modKeys::Key_Counter(), counter) << "no new key for a text that keeps characters";
    }
    const QString longText(100, u'x');
    EXPECT_EQ(Key_Generate(longText), QString(64, u'X'));
}

TEST(Keys, KeyGenerateMakesNewKeyForEmptyOrEmptiedText) {
    // Texts that count as empty, or lose every character on the way. The last
    // three survive the first removal and are only emptied by the cleaning:
    // they still give a new key, never the empty text.
    const QString texts[] = {QString(),
                             QStringLiteral("[Neu]"),
                             QStringLiteral("]x["),
                             QStringLiteral(" . "),
                             QStringLiteral("\t"),
                             QStringLiteral("\"\""),
                             QStringLiteral("\r\n´")};
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const qint64 counter = modKeys::Key_Counter();
        const QString key = Key_Generate(text);
        expectNewKey(key, counter);
        EXPECT_EQ(modKeys::Key_Counter(), counter + 1);
    }
}

TEST(Keys, NewKeysInARowDifferAndCarryTheCounter) {
    TestSupport::ScopedNow now(QDateTime(QDate(2026, 12, 14), QTime(15, 50, 50)));
    Environment::SeedRandom(42);  // the same random codes for both keys
    const qint64 counter = modKeys::Key_Counter();
    const QString first = Key_Generate();
    Environment::SeedRandom(42);
    const QString second = Key_Generate();
    expectNewKey(first, counter);
    expectNewKey(second, counter + 1);
    EXPECT_NE(first, second);
    EXPECT_EQ(first.chopped(Key_Code(counter, false).size()), second.chopped(Key_Code(counter + 1, false).size()));
}

TEST(Keys, NewKeyFromClockRandomCodesAndCounter) {
    TestSupport::ScopedTimeZone zone("Europe/Berlin");
    const QDateTime instant(QDate(2026, 12, 14), QTime(15, 50, 50));
    TestSupport::ScopedNow now(instant);

    const DateRef at = Date::Create(2026, 12, 14, 15, 50, 50);
    ASSERT_EQ(at->WeekOfYear(), 51);
    EXPECT_EQ(modKeys::Key_New(*at, 7, 20, 35, 0), "LYCEFNN7KZ0");
    EXPECT_EQ(modKeys::Key_New(*at, 7, 20, 35, 36), "LYCEFNN7KZ36");

    // Key_Generate draws its three codes from the shared generator: replay them.
    Environment::SeedRandom(2026);
    const qint64 counter = modKeys::Key_Counter();
    const QString key = Key_Generate();
    Environment::SeedRandom(2026);
    modRandom::Generator& random = modRandom::Randomizer();
    const qint64 r1 = random.InRange(0, 35), r2 = random.InRange(0, 35), r3 = random.InRange(0, 35);
    EXPECT_EQ(key, modKeys::Key_New(*at, r1, r2, r3, counter));
    EXPECT_TRUE(key.startsWith("LYCEFNN"));
}

TEST(Keys, NewKeyPartsAtTheEndsOfTheirRanges) {
    // 2005-01-01 00:00:00: week 1 gives "A"; minute and second 59 give "R".
    EXPECT_EQ(modKeys::Key_New(*Date::Create(2005, 1, 1, 0, 0, 0), 0, 0, 0, 0), "0A110000000");
    EXPECT_EQ(modKeys::Key_New(*Date::Create(2040, 12, 31, 23, 59, 59), 35, 35, 35, 35), "ZZCVNRRZZZZ");
    // From 2041 the year takes two digits; before 2005 the distance counts.
    EXPECT_TRUE(modKeys::Key_New(*Date::Create(2041, 6, 1), 1, 2, 3, 4).startsWith("36"));
    EXPECT_TRUE(modKeys::Key_New(*Date::Create(2000, 6, 1), 1, 2, 3, 4).startsWith("5"));
    // The cut to 20 characters bites only for very large counters.
    const QString big = modKeys::Key_New(*Date::Create(2026, 1, 1), 1, 2, 3, 123456789012345);
    EXPECT_EQ(big.size(), 20);
    EXPECT_EQ(big, QStringLiteral("L") + big.mid(1, 9) + QStringLiteral("1234567890"));
}

TEST(Keys, NewKeysFromManyThreadsCarryEveryCounterOnce) {
    // The clock is pinned, so the ten characters of date, time and random
    // codes come first and the counter's code is the rest of each key. Every
    // counter value of the run must occur exactly once: a counter raised
    // without guard would hand one value to two threads.
    TestSupport::ScopedNow now(QDateTime(QDate(2026, 12, 14), QTime(15, 50, 50)));
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;
    const qint64 first = modKeys::Key_Counter();
    std::vector<QStringList> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&made, t] {
            for (int i = 0; i < kPerThread; ++i) made[t].append(Key_Generate());
        });
    for (std::thread& thread : threads) thread.join();

    QSet<QString> keys;
    QSet<qint64> counters;
    for (const QStringList& list : made)
        for (const QString& key : list) {
            keys.insert(key);
            const QString code = key.mid(10);
            bool isNumber = false;
            const qint64 value = code.size() == 1 ? QStringView(u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ").indexOf(code)
                                                  : code.toLongLong(&isNumber);
            counters.insert(value);
        }
    EXPECT_EQ(keys.size(), kThreads * kPerThread);
    EXPECT_EQ(counters.size(), kThreads * kPerThread);
    EXPECT_EQ(modKeys::Key_Counter(), first + kThreads * kPerThread);
    for (qint64 c = first; c < first + kThreads * kPerThread; ++c) ASSERT_TRUE(counters.contains(c)) << c;
}

TEST(Keys, RandomizerIsOneGeneratorInRange) {
    EXPECT_EQ(&modRandom::Randomizer(), &modRandom::Randomizer());
    for (int i = 0; i < 1000; ++i) {
        const qint64 value = modRandom::Randomizer().InRange(0, 35);
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 35);
    }
    EXPECT_EQ(modRandom::Randomizer().InRange(7, 7), 7);
}
