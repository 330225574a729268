/*
 * Checks the modDecode text helpers: the platform line end, how line ends are encoded into a
 * one-line escape and decoded back, how a text is split at its first separator, and how bits are
 * set or cleared in a 64-bit flag word. Each table-driven test runs its cases under SCOPED_TRACE,
 * so a failure names the case.
 */
#include "support/TestSupport.h"
#include <gtest/gtest.h>

#include <limits>
#include <ostream>

#include "core/text/modDecode.h"

// Readable failure messages for texts.
namespace {

// The escape that Text_Encode writes for every line end. CR LF, a lone LF and a lone CR each
// become one kEsc in the expected texts below.
const QString kEsc = "%0D%0A";

}  // namespace

TEST(Decode, NativeLineEnd) {
#ifdef Q_OS_WIN
    EXPECT_EQ(modDecode::NativeLineEnd(), "\r\n");
#else
    EXPECT_EQ(modDecode::NativeLineEnd(), "\n");
#endif
}

TEST(Decode, TextEncode) {
    struct Case {
        const char* name;
        QString text, result;
    } cases[] = {
        {"three forms of line end", "a\r\nb\nc\rd", "a" + kEsc + "b" + kEsc + "c" + kEsc + "d"},
        {"two lone LF", "\n\n", kEsc + kEsc},
        {"lone CR then pair", "\r\r\n", kEsc + kEsc},
        {"LF CR is two line ends", "\n\r", kEsc + kEsc},
        {"empty", "", ""},
        {"ends with a line end", "x\r\n", "x" + kEsc},
        {"percent unchanged", "50% of 100%0D", "50% of 100%0D"},
        {"no line end", "plain", "plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString encoded = modDecode::Text_Encode(c.text);
        EXPECT_EQ(encoded, c.result);
        // Besides matching the exact text, the encoded form must hold no CR or LF at all, so it
        // fits on one stored line.
        EXPECT_FALSE(encoded.contains('\r') || encoded.contains('\n'));
    }
}

TEST(Decode, TextDecode) {
    // Expected results use the native line end, so the same table passes on every platform. Only
    // the complete pair decodes, in any letter case; half escapes and other percent sequences stay
    // as they are.
    const QString nl = modDecode::NativeLineEnd();
    struct Case {
        const char* name;
        QString text, result;
    } cases[] = {
        {"escape", "a%0D%0Ab", "a" + nl + "b"},
        {"small letters", "a%0d%0ab", "a" + nl + "b"},
        {"mixed case", "a%0D%0ab", "a" + nl + "b"},
        {"lone percent", "50%", "50%"},
        {"half an escape", "%0Dx", "%0Dx"},
        {"other half", "%0Ax%0D", "%0Ax%0D"},
        {"two in a row", kEsc + kEsc, nl + nl},
        {"other percent sequences", "%20%0D%0A%41", "%20" + nl + "%41"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(modDecode::Text_Decode(c.text), c.result);
    }
}

TEST(Decode, RoundTrip) {
    const QString nl = modDecode::NativeLineEnd();
    // CR LF line ends come back as native line ends.
    EXPECT_EQ(modDecode::Text_Decode(modDecode::Text_Encode("one\r\ntwo\rthree\n")),
              "one" + nl + "two" + nl + "three" + nl);
    // A value holding the six characters of the escape is not kept: known
    // limit of the stored format.
    EXPECT_EQ(modDecode::Text_Decode(modDecode::Text_Encode("raw %0D%0A")), "raw " + nl);
}

TEST(Decode, TwoFields) {
    struct Case {
        const char* name;
        QString text, first, second;
    } cases[] = {
        {"only the first splits", "a=b=c", "a", "b=c"},
        {"empty first", "=x", "", "x"},
        {"empty second", "a=", "a", ""},
        {"no separator", "abc", "abc", ""},
        {"empty", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as "stale" so each case proves the second field is overwritten, and set to empty
        // when no separator is found.
        QString second = "stale";
        EXPECT_EQ(modDecode::Decode_TwoFields(c.text, second, "="), c.first);
        EXPECT_EQ(second, c.second);
    }

    // Address of section, key and default: two calls.
    QString rest, defaultValue;
    EXPECT_EQ(modDecode::Decode_TwoFields("Fenster=Position=x=1", rest, "="), "Fenster");
    EXPECT_EQ(modDecode::Decode_TwoFields(rest, defaultValue, "="), "Position");
    EXPECT_EQ(defaultValue, "x=1");

    // The same variable as text and second field.
    QString line = "key=value";
    // Text and output are the same variable. The expected "key" shows that the first field is read
    // before the second field is written back.
    EXPECT_EQ(modDecode::Decode_TwoFields(line, line, "="), "key");
    EXPECT_EQ(line, "value");
}

TEST(Decode, FlagsChange) {
    struct Case {
        qint64 flags, mask;
        bool set;
        qint64 result;
    } cases[] = {
        {5, 2, true, 7},
        {7, 2, false, 5},
        {5, 2, false, 5},
        {0, -17, true, -17},
        {-1, -17, false, 16},
        {5, 0, true, 5},
        {5, 0, false, 5},
        {0, qint64(1) << 63, true, std::numeric_limits<qint64>::min()},
        {-1, qint64(1) << 63, false, std::numeric_limits<qint64>::max()},
    };
    for (const auto& c : cases) {
        // Worked case {-1, -17, false, 16}: -1 & ~(-17) keeps only bit 4, which gives 16. A mask
        // of 0 changes nothing. Bit 63 set on 0 gives the minimum qint64, and bit 63 cleared from
        // -1 gives the maximum.
        SCOPED_TRACE(testing::Message() << c.flags << " mask " << c.mask << " set " << c.set);
        EXPECT_EQ(modDecode::Flags_Change(c.flags, c.mask, c.set), c.result);
    }
}
