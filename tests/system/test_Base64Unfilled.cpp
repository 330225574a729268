#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "system/modCrypt.h"

namespace {

// Tokens and other peers send Base64 without its "=" fill: two or three
// trailing characters stand for one or two bytes.
TEST(CryptBase64, DecodesTextWithoutFill) {
    struct Case {
        const char* text;
        QByteArray bytes;
    } cases[] = {
        {"YQ", "a"},     {"YQ==", "a"},      {"YWI", "ab"},   {"YWI=", "ab"},
        {"YWJj", "abc"}, {"YWJjZA", "abcd"}, {"fn5+", "~~~"}, {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(modCrypt::Base64DecodeNB(c.text), c.bytes);
    }
    const QByteArray digest = modCrypt::SHA256NB(QByteArray("x"), false);
    QByteArray unfilled = modCrypt::Base64EncodeNB(digest);
    unfilled.chop(1);  // 32 bytes give one "="
    EXPECT_EQ(modCrypt::Base64DecodeNB(unfilled), digest);
}

}  // namespace
