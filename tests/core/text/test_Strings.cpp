/*
 * Tests the modStrings helpers for joining, counting, padding, trimming and field handling, for
 * checking and forcing encodings on bytes and on characters, and for folding umlauts and accents.
 * EncodedText pairs bytes with the name of the encoding they claim. Most tests are tables of named
 * cases run under SCOPED_TRACE.
 */
#include "support/TestSupport.h"
#include <gtest/gtest.h>

#include <QStringList>
#include <ostream>

#include "core/text/modStrings.h"

// Readable failure messages for texts.
namespace {

// The character with code 6, which the field helpers use as separator when none is given.
const QString kSix = QString(QChar(6));

}  // namespace

TEST(Strings, AddString) {
    // The separator is added only when both sides are non-empty.
    EXPECT_EQ(modStrings::AddString("", "x", ", "), "x");
    EXPECT_EQ(modStrings::AddString("a", "", ", "), "a");
    EXPECT_EQ(modStrings::AddString("a", "b", ", "), "a, b");
    EXPECT_EQ(modStrings::AddString("", "", ", "), "");
}

TEST(Strings, CountString) {
    struct Case {
        const char* name;
        QString text, search;
        qint64 count;
    } cases[] = {
        {"empty text", "", "a", 0},
        {"empty text, empty search", "", "", 0},
        {"overlapping", "aaaa", "aa", 3},
        {"case ignored", "Aa", "a", 2},
        {"search longer than text", "ab", "abc", 0},
        {"empty search matches every position", "abc", "", 3},
        {"date separators", "05.04.10", ".", 2},
        {"match at the very end", "xab", "ab", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Matches may overlap: "aaaa" holds "aa" 3 times, at positions 0, 1 and 2. Letter case is
        // ignored. An empty search counts every position of a non-empty text, but gives 0 for an
        // empty text.
        EXPECT_EQ(modStrings::CountString(c.text, c.search), c.count);
    }
}

TEST(Strings, FillUpAndRepeat) {
    EXPECT_EQ(modStrings::FillUpString("7", "0", 2, false), "07");
    EXPECT_EQ(modStrings::FillUpString("123", "0", 2, false), "123");
    // The fill is added length minus current length times and is not cut to fit, so "ab" to 4 with
    // "xy" adds two copies. True appends and false prepends. A text already long enough, an empty
    // fill or a negative length leaves the text unchanged.
    EXPECT_EQ(modStrings::FillUpString("ab", "xy", 4, true), "abxyxy");
    EXPECT_EQ(modStrings::FillUpString("ab", "", 4, true), "ab");
    EXPECT_EQ(modStrings::FillUpString("Info", " ", 10, true), "Info      ");
    EXPECT_EQ(modStrings::FillUpString("ab", "0", -5, false), "ab");

    EXPECT_EQ(modStrings::RepeatString("ab", 3), "ababab");
    EXPECT_EQ(modStrings::RepeatString("ab", 0), "");
    EXPECT_EQ(modStrings::RepeatString("ab", -1), "");
}

TEST(Strings, RemoveRightChar) {
    struct Case {
        const char* name;
        QString text, suffix;
        bool trim;
        QString result;
    } cases[] = {
        {"trimmed then cut", "a;b; ", ";", true, "a;b"},
        {"untrimmed stays", "a;b; ", ";", false, "a;b; "},
        {"only one cut", "a;b;;", ";", false, "a;b;"},
        {"case ignored", "ABC", "c", false, "AB"},
        {"empty suffix, trimmed", "ab \t", "", true, "ab"},
        {"empty suffix, untrimmed", "ab ", "", false, "ab "},
        {"no suffix, trimmed anyway", "ab \r\n", ";", true, "ab"},
        {"decimal separator", "1234,", ",", true, "1234"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With trim, surrounding white space goes first, and then one copy of the suffix is cut,
        // ignoring case; trimming happens even when there is no suffix. Without trim, a trailing
        // blank hides the suffix.
        EXPECT_EQ(modStrings::RemoveRightChar(c.text, c.suffix, c.trim), c.result);
    }
}

TEST(Strings, RemoveRightChars) {
    EXPECT_EQ(modStrings::RemoveRightChars("1.500", "0"), "1.5");
    EXPECT_EQ(modStrings::RemoveRightChars("000", "0"), "");
    EXPECT_EQ(modStrings::RemoveRightChars("", "0"), "");
    // Every trailing copy is removed, ignoring case, so "abXx" loses both x. An empty second
    // argument removes nothing.
    EXPECT_EQ(modStrings::RemoveRightChars("abXx", "x"), "ab");
    EXPECT_EQ(modStrings::RemoveRightChars("100", ""), "100");
}

TEST(Strings, RemoveFirstField) {
    struct Case {
        const char* name;
        QString text, separator, field, rest;
    } cases[] = {
        {"first of three", "a=b=c", "=", "a", "b=c"},
        {"empty first field", "=x", "=", "", "x"},
        {"no separator", "abc", "=", "abc", ""},
        {"empty text", "", "=", "", ""},
        {"separator of two characters", "a::b", "::", "a", "b"},
        {"path at colon", "Volume:Folder:File", ":", "Volume", "Folder:File"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString text = c.text;
        // Returns the part before the first separator and leaves the rest in the argument. Without
        // a separator, the whole text is returned and the rest becomes empty, which ends the loop
        // below.
        EXPECT_EQ(modStrings::RemoveFirstField(text, c.separator), c.field);
        EXPECT_EQ(text, c.rest);
    }

    // Repeated calls take the fields off from the left.
    QString list = "x;y;z";
    QStringList fields;
    while (!list.isEmpty()) fields << modStrings::RemoveFirstField(list, ";");
    EXPECT_EQ(fields, QStringList({"x", "y", "z"}));
}

TEST(Strings, ReplaceFirst) {
    EXPECT_EQ(modStrings::ReplaceFirst("a %Caption% b %caption%", "%caption%", "X"), "a X b %caption%");
    EXPECT_EQ(modStrings::ReplaceFirst("ohne", "%caption%", "X"), "ohne");
    // Only the first match is replaced, ignoring case. An empty search matches at position 0, so
    // the replacement is put in front.
    EXPECT_EQ(modStrings::ReplaceFirst("abc", "", "X"), "Xabc");
}

TEST(Strings, NthFieldWrite) {
    struct Case {
        const char* name;
        QString text, value;
        qint64 field;
        QString separator, result;
    } cases[] = {
        {"fields appended", "a;b", "c", 4, ";", "a;b;;c"},
        {"same value returns the text", "a;b", "b", 2, ";", "a;b"},
        {"empty value far out adds nothing", "a;b", "", 5, ";", "a;b"},
        {"comparison is exact", "a;b", "B", 2, ";", "a;B"},
        {"trailing separator stays", "a;b;", "x", 2, ";", "a;x;"},
        {"field 0 unchanged", "a;b", "x", 0, ";", "a;b"},
        {"negative field unchanged", "a;b", "x", -3, ";", "a;b"},
        {"first field", "a;b", "z", 1, ";", "z;b"},
        {"empty separator means code 6", "", "x", 2, "", kSix + "x"},
        {"window position", "10;20;300;400", "25", 2, ";", "10;25;300;400"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fields count from 1. Writing past the end first adds empty fields ("a;b" field 4 →
        // "a;b;;c"), unless the value is empty, in which case the text is unchanged. Field 0 or a
        // negative field changes nothing, and a value that differs only in case still replaces the
        // field.
        EXPECT_EQ(modStrings::NthFieldWrite(c.text, c.value, c.field, c.separator), c.result);
    }
    EXPECT_EQ(modStrings::NthFieldWrite("a" + kSix + "b", "c", 2), "a" + kSix + "c");
}

TEST(Strings, CheckEncoding) {
    const QByteArray valid =
        "Gr\xC3\xBC\xC3\x9F"
        "e";  // "Grüße" in UTF-8
    // True only when the mark names the requested encoding, under any alias, and the bytes are
    // valid in it. Empty bytes with a matching mark are true.
    EXPECT_TRUE(modStrings::CheckEncoding({valid, "UTF-8"}, "UTF-8"));
    EXPECT_TRUE(modStrings::CheckEncoding({valid, "utf8"}, "UTF-8")) << "same encoding under another name";
    EXPECT_FALSE(modStrings::CheckEncoding({valid, ""}, "UTF-8")) << "unmarked text";
    EXPECT_FALSE(modStrings::CheckEncoding({valid, "UTF-8"}, "")) << "no encoding given";
    EXPECT_FALSE(modStrings::CheckEncoding({valid, "windows-1252"}, "UTF-8")) << "other mark";
    EXPECT_FALSE(modStrings::CheckEncoding({"a\xFF"
                                            "b",
                                            "UTF-8"},
                                           "UTF-8"))
        << "invalid bytes";
    EXPECT_FALSE(modStrings::CheckEncoding({"a\xC3", "UTF-8"}, "UTF-8")) << "cut sequence at the end";
    EXPECT_TRUE(modStrings::CheckEncoding({"", "UTF-8"}, "UTF-8"));
}

TEST(Strings, ForceEncodingOnBytes) {
    const QByteArray valid =
        "Gr\xC3\xBC\xC3\x9F"
        "e";
    {
        SCOPED_TRACE("unmarked valid UTF-8 keeps its bytes");
        const auto forced = modStrings::ForceEncoding({valid, ""}, "UTF-8", "?");
        EXPECT_EQ(forced, (modStrings::EncodedText{valid, "UTF-8"}));
    }
    {
        SCOPED_TRACE("each invalid byte replaced, valid characters kept");
        const auto forced = modStrings::ForceEncoding({"a\xFF\xC3\xBC\xC3"
                                                       "b\xE2\x82",
                                                       ""},
                                                      "UTF-8", "?");
        EXPECT_EQ(forced.Bytes, QByteArray("a?\xC3\xBC?b??"));
        EXPECT_TRUE(modStrings::CheckEncoding(forced, "UTF-8"));
    }
    {
        SCOPED_TRACE("other mark is converted");
        const auto forced = modStrings::ForceEncoding({"Gr\xFC\xDF"
                                                       "e",
                                                       "windows-1252"},
                                                      "UTF-8", "?");
        EXPECT_EQ(forced, (modStrings::EncodedText{valid, "UTF-8"}));
    }
    {
        SCOPED_TRACE("a byte order mark is a valid character");
        // The three mark bytes are kept, not stripped; only the stray byte after x is replaced.
        const QByteArray bom = "\xEF\xBB\xBFx\xFF";
        EXPECT_EQ(modStrings::ForceEncoding({bom, ""}, "UTF-8", "?").Bytes, QByteArray("\xEF\xBB\xBFx?"));
    }
    // An empty or unknown target gives an empty EncodedText instead of the input.
    EXPECT_EQ(modStrings::ForceEncoding({valid, "UTF-8"}, "", "?"), modStrings::EncodedText());
    EXPECT_EQ(modStrings::ForceEncoding({valid, "UTF-8"}, "no-such-encoding", "?"), modStrings::EncodedText());
}

TEST(Strings, ForceEncodingConvertsCharactersTheTargetLacksToQuestionMarks) {
    // The platform's Windows-1252 converter would put 0x1A there.
    const auto forced = modStrings::ForceEncoding({QByteArray("\xE2\x82\xAC\xC5\x82"), "UTF-8"}, "windows-1252", "_");
    EXPECT_EQ(forced, (modStrings::EncodedText{QByteArray("\x80?"), "windows-1252"}));
    EXPECT_EQ(modStrings::ForceEncoding(QString::fromUtf8("€ł"), "windows-1252", "_"), QString::fromUtf8("€_"));
}

TEST(Strings, ForceEncodingOnCharacters) {
    EXPECT_EQ(modStrings::ForceEncoding(QString("Grüße €"), "UTF-8", "?"), "Grüße €");
    QString broken = "a";
    broken += QChar(0xD800);  // lone surrogate
    broken += "b";
    // A lone surrogate is invalid and becomes the replacement. Each character outside ISO-8859-1
    // becomes one '_', and an empty encoding name gives an empty text.
    EXPECT_EQ(modStrings::ForceEncoding(broken, "UTF-8", "?"), "a?b");
    EXPECT_EQ(modStrings::ForceEncoding(QString("Grüße Ω €"), "ISO-8859-1", "_"), "Grüße _ _");
    EXPECT_EQ(modStrings::ForceEncoding(QString("x"), "", "?"), "");
}

// ---------------------------------------------------------------------------
// Umlaut and accent folding
// ---------------------------------------------------------------------------

TEST(Fold, EmptyTextUnchanged) {
    // A null QString must come back null, not just empty.
    EXPECT_TRUE(modStrings::ReplaceEgus(QString(), true).isNull());
    EXPECT_TRUE(modStrings::ReplaceUmlaute(QString(), true, true, true).isNull());
    EXPECT_TRUE(modStrings::DecodeUmlaute(QString()).isNull());
}

TEST(Fold, DecodeUmlaute) {
    struct Case {
        QString text, result;
    } cases[] = {
        // pairs decoded
        {"Schueler", "Schüler"},
        {"Uebung", "Übung"},
        {"UEBUNG", "ÜBUNG"},
        {"Oel", "Öl"},
        {"AERGER", "ÄRGER"},
        {"Gebaeude", "Gebäude"},
        {"Michael", "Michäl"},
        {"Manuel", "Manül"},
        {"zuerst", "zürst"},
        {"Poet", "Pöt"},
        {"Queue", "Qüue"},
        {"AKTUELL", "AKTÜLL"},
        {"aE stays", "aE stays"},
        // protected groups
        {"Feuerwehr", "Feuerwehr"},
        {"Steuer", "Steuer"},
        {"Abenteuer", "Abenteuer"},
        {"neue", "neue"},
        {"NEUE", "NEUE"},
        {"Bauer", "Bauer"},
        {"BAUER", "BAUER"},
        {"Frauen", "Frauen"},
        {"aktuell", "aktuell"},
        {"Quelle", "Quelle"},
        {"Duell", "Duell"},
        {"Mueller", "Mueller"},
        {"duel", "duel"},
        // umlauts present stay; the marker of the input goes
        {"Grüße", "Grüße"},
        {QString("a") + QChar(1) + "ue", "aü"},
        {"Schueler_Export", "Schüler_Export"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Letter pairs become umlauts even where that is wrong for the word ("Michael" →
        // "Michäl"). Certain letter groups are left alone, and the group check depends on case:
        // "aktuell" stays, while "AKTUELL" is decoded. The code-1 marker is removed from the
        // result.
        EXPECT_EQ(modStrings::DecodeUmlaute(c.text), c.result);
    }
}

TEST(Fold, DecodeUmlauteGivesWindows1252) {
    // The output keeps only what Windows-1252 can hold, so € stays and Ω becomes '?'.
    const QString result = modStrings::DecodeUmlaute("Schueler \u20AC \u03A9");
    EXPECT_EQ(result, "Schüler € ?");
    EXPECT_EQ(modStrings::WindowsLatin1Bytes(result), QByteArray("Sch\xFCler \x80 ?"));
}

TEST(Fold, ReplaceUmlaute) {
    struct Case {
        const char* name;
        QString text;
        bool accents, singleLetters, capitals;
        QString result;
    } cases[] = {
        {"two letters with capitals", "Ärger über Öl", false, false, true, "Aerger ueber Oel"},
        {"sharp s untouched", "Grüße", false, false, true, "Grueße"},
        {"two letters without capitals", "Ärger über Öl", false, false, false, "Ärger ueber Öl"},
        {"single letters without capitals", "Ärger über Öl", false, true, false, "Ärger uber Öl"},
        {"single letters with capitals", "Ärger über Öl", false, true, true, "Arger uber Ol"},
        {"accented capital always folded", "ÉCOLE", true, false, false, "ECOLE"},
        {"umlaut capital follows its flag", "Ärger", true, false, false, "Ärger"},
        {"accents and two letters", "Café Müller", true, false, false, "Cafe Mueller"},
        {"accents off leaves accents", "Café", false, false, true, "Café"},
        {"decomposed umlaut composed first", QString("Mu\u0308ller"), false, false, false, "Mueller"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // On "Ärger über Öl", capitals false leaves Ä and Ö alone, singleLetters gives u instead
        // of ue, and ß is never changed. With accents on, ÉCOLE is folded even with capitals
        // false, so that flag decides only umlaut capitals. A decomposed ü is composed before
        // folding.
        EXPECT_EQ(modStrings::ReplaceUmlaute(c.text, c.accents, c.singleLetters, c.capitals), c.result);
    }
}

TEST(Fold, ReplaceEgus) {
    struct Case {
        const char* name;
        QString text;
        bool capitals;
        QString result;
    } cases[] = {
        {"capital not folded without flag", "Ångström", false, "Ångström"},
        {"capital folded with flag", "Ångström", true, "Angström"},
        {"ligature small", "cœur", false, "cour"},
        {"ligature capital", "Œuvre", true, "Ouvre"},
        {"ae ligature with flag", "Æsop", true, "Asop"},
        {"ae ligature without flag", "Æsop", false, "Æsop"},
        {"cedilla", "façade", false, "facade"},
        {"tilde", "Señor", false, "Senor"},
        {"umlauts and sharp s have no row", "äöüß", true, "äöüß"},
        {"letters beyond the code page fold too", "Ěĝ Ĝŝ Ŝ", true, "Eg Gs S"},
        {"letters beyond the code page, capitals off", "ĝŝĚ", false, "gs?"},
        {"question marks are kept", "Was? ĝ", true, "Was? g"},
        {"other letters beyond the code page", "Ω", true, "?"},
        {"every small letter", "âãáàåæçéèêëñõôóòøœšûúùîíìïýÿž", false, "aaaaaaceeeenoooooosuuuiiiiyyz"},
        {"every capital", "ÂÃÁÀÅÆÇÉÈÊËÑÕÔÓÒØŒŠÛÚÙÎÍÌÏÝŸŽ", true, "AAAAAACEEEENOOOOOOSUUUIIIIYYZ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Accented letters fold to their base letter, œ to o, and capitals only when the flag is
        // set; umlauts and ß pass through. Letters outside Windows-1252 fold when they have a base
        // letter. They become '?' when they have no fold, or when they are capitals and the flag
        // is off.
        EXPECT_EQ(modStrings::ReplaceEgus(c.text, c.capitals), c.result);
    }
}

TEST(Fold, WindowsLatin1Bytes) {
    EXPECT_EQ(modStrings::WindowsLatin1Bytes("Äpfel Œ € Ω"), QByteArray("\xC4pfel \x8C \x80 ?"));
    // Windows1252Text returns characters, not bytes: each character Windows-1252 lacks becomes one
    // '?', including an emoji made of two UTF-16 units.
    EXPECT_EQ(modStrings::Windows1252Text("Äpfel Œ € Ω 😀"), "Äpfel Œ € ? ?");
}
