#include "core/values/TextCodec.h"

#include <gtest/gtest.h>

#include <QStringDecoder>
#include <QStringEncoder>
#include <QList>

TEST(TextCodec, UnmappableCharactersBecomeTheReplacementInEveryEncoding) {
    const QString text = QString::fromUtf8("aä€😀ł");
    EXPECT_EQ(TextCodec::Encode(text, "macintosh"), QByteArray("a\x8a\xdb??"));
    EXPECT_EQ(TextCodec::Encode(text, "windows-1252"), QByteArray("a\xe4\x80??"));
    EXPECT_EQ(TextCodec::Encode(text, "UTF-8"), text.toUtf8());
    // A real control character U+001A is kept, not taken for a failure.
    EXPECT_EQ(TextCodec::Encode(QString(QChar(0x1A)), "windows-1252"), QByteArray("\x1a"));
}

TEST(TextCodec, DecodeAndValidity) {
    EXPECT_EQ(TextCodec::Decode(QByteArray("\x8a\x80", 2), "macintosh"), QString::fromUtf8("äÄ"));
    EXPECT_EQ(TextCodec::Decode(QByteArray("\xe4\x80", 2), "windows-1252"), QString::fromUtf8("ä€"));
    EXPECT_TRUE(TextCodec::IsValid("abc", "UTF-8"));
    EXPECT_FALSE(TextCodec::IsValid(QByteArray("\xc3", 1), "UTF-8"));
}

TEST(TextCodec, EncodeHalvesLongTextsDownToTheBadCharacters) {
    // Bad characters at the edges, in the middle, as a surrogate pair (one
    // "?", not two) and lone surrogates anywhere, also at the very end.
    QString text = QString::fromUtf8("ł") + QString(500, u'a') + QString::fromUtf8("😀€") + QString(501, u'b');
    text += QChar(0xDC00);
    text += QStringLiteral("c");
    text += QChar(0xD800);
    const QByteArray expected = "?" + QByteArray(500, 'a') + "?\x80" + QByteArray(501, 'b') + "?c?";
    EXPECT_EQ(TextCodec::Encode(text, "windows-1252"), expected);
    EXPECT_EQ(TextCodec::Encode(QString(QChar(0xD800)), "UTF-8"), QByteArray("?"));
    EXPECT_EQ(TextCodec::Encode("x", "no-such-encoding"), QByteArray("x"));
    EXPECT_EQ(TextCodec::Encode(QString::fromUtf8("ä"), ""), QByteArray("\xC3\xA4"));
    EXPECT_TRUE(TextCodec::IsKnown("macintosh"));
    EXPECT_FALSE(TextCodec::IsKnown("no-such-encoding"));
    EXPECT_FALSE(TextCodec::IsKnown(""));
}

TEST(TextCodec, EncoderGivesEachTextWhatEncodeGives) {
    // A failed text must not leave its error mark (or half a character) to
    // the texts after it.
    TextCodec::Encoder encoder("windows-1252");
    const QString texts[] = {QString::fromUtf8("a€"), QString::fromUtf8("ł"), QString::fromUtf8("ä"),
                             QStringLiteral("x") + QChar(0xD83D), QString(QChar(0xDE00)), QStringLiteral("z")};
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(encoder(text), TextCodec::Encode(text, "windows-1252"));
    }
    EXPECT_EQ(TextCodec::Encoder("macintosh", '_')(QString::fromUtf8("äł")), QByteArray("\x8A_"));
}

// The table encodings against the platform's converters: every byte decoded,
// every character of the Basic Multilingual Plane (and a few beyond it, lone
// surrogates included) encoded, each compared with the platform converter
// itself and with the general path of TextCodec (reached through an alias
// name the tables do not take).
TEST(TextCodec, TableEncodingsGiveThePlatformsAnswers) {
    struct Case {
        const char* name;
        const char* alias;  // same platform encoding, general path
    };
    const Case cases[] = {{"macintosh", "x-mac-roman"}, {"windows-1252", "cp1252"}, {"WINDOWS-1252", "x-cp1252"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(TextCodec::IsKnown(c.alias));

        QByteArray all;
        for (int byte = 0; byte < 256; ++byte) {
            const QByteArray one(1, char(byte));
            QStringDecoder platform(c.name, QStringConverter::Flag::Stateless);
            const QString expected = platform(one);
            ASSERT_FALSE(platform.hasError()) << byte;
            ASSERT_EQ(TextCodec::Decode(one, c.name), expected) << byte;
            ASSERT_EQ(TextCodec::Decode(one, c.alias), expected) << byte;
            ASSERT_EQ(TextCodec::DecodeStrict(one, c.name), std::optional<QString>(expected)) << byte;
            all += one;
        }
        const QString text = TextCodec::Decode(all, c.name);
        EXPECT_EQ(text, TextCodec::Decode(all, c.alias));
        EXPECT_EQ(TextCodec::Encode(text, c.name), all);  // every byte comes back
        EXPECT_TRUE(TextCodec::IsValid(all, c.name));

        QString characters;
        for (char32_t code = 1; code < 0x10000; ++code) {
            if (code < 0xD800 || code > 0xDFFF)
                characters += QChar(char16_t(code));
        }
        characters += QString::fromUtf8("😀\xF4\x8F\xBF\xBF");  // beyond the plane
        characters += QChar(0xD800);  // lone surrogates
        characters += QStringLiteral("x");
        characters += QChar(0xDFFF);
        TextCodec::Encoder table(c.name, '_'), general(c.alias, '_');
        // Made in place, never assigned: the converter keeps the address of its error count.
        std::optional<QStringEncoder> platform;
        platform.emplace(c.name, QStringConverter::Flag::Stateless);
        for (qsizetype i = 0; i < characters.size(); ++i) {
            const qsizetype length = characters[i].isHighSurrogate() && i + 1 < characters.size() &&
                                             characters[i + 1].isLowSurrogate()
                                         ? 2
                                         : 1;
            const QString one = characters.mid(i, length);
            i += length - 1;
            QByteArray expected = (*platform)(one);
            if (platform->hasError() || expected.isEmpty()) {
                expected = "_";
                platform.emplace(c.name, QStringConverter::Flag::Stateless);
            }
            ASSERT_EQ(table(one), expected) << "U+" << std::hex << one.toUcs4().value(0);
            ASSERT_EQ(general(one), expected) << "U+" << std::hex << one.toUcs4().value(0);
        }
        // All of it in one text: the same bytes as one character at a time.
        EXPECT_EQ(TextCodec::Encode(characters, c.name, '_'), TextCodec::Encode(characters, c.alias, '_'));
    }
}

// Whether a text is written as it is, and which of its characters are not,
// on the tables and on the general path (an alias the tables do not take).
TEST(TextCodec, EncoderTellsWhichCharactersTheEncodingCannotHold) {
    struct Case {
        const char* encoding;
        QString text;
        QStringList unheld;
    };
    const QString lone = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") + QChar(0xDC00);
    const Case cases[] = {
        {"macintosh", QStringLiteral("Jürgen ó ‰"), {}},
        {"macintosh", QStringLiteral("Łódź Łeba"), {QStringLiteral("Ł"), QStringLiteral("ź")}},
        {"x-mac-roman", QStringLiteral("Łódź Łeba"), {QStringLiteral("Ł"), QStringLiteral("ź")}},
        {"macintosh", QStringLiteral("a😀b😀"), {QStringLiteral("😀")}},
        {"windows-1252", QStringLiteral("€ Š") + QChar(0x1A), {}},
        {"cp1252", QStringLiteral("€ Š") + QChar(0x1A), {}},
        {"windows-1252", QStringLiteral("Ayşe Yılmaz"), {QStringLiteral("ş"), QStringLiteral("ı")}},
        {"UTF-8", QStringLiteral("任务 😀 ł"), {}},
        {"UTF-8", lone, {QString(QChar(0xD800)), QString(QChar(0xDC00))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.encoding) + ": " + c.text.toStdString());
        TextCodec::Encoder encoder(c.encoding);
        QByteArray bytes("x");
        EXPECT_EQ(encoder.Append(bytes, c.text), c.unheld.isEmpty());
        EXPECT_EQ(bytes, "x" + TextCodec::Encode(c.text, c.encoding));
        EXPECT_EQ(encoder.Unheld(c.text), c.unheld);
        // Each text stands alone: the next one is held again.
        EXPECT_TRUE(encoder.Append(bytes, QStringLiteral("ok")));
    }
}
