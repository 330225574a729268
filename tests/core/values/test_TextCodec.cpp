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
