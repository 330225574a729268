#include "core/values/TextCodec.h"

#include <gtest/gtest.h>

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
