/*
 * Checks modWeb's helpers: the standard and URL-safe Base64 encoders and decoders, conversion
 * between date objects and ISO 8601 UTC text, Unix timestamps and the current UTC time, and taking
 * a file name from the end of a URL. ScopedTimeZone and ScopedNow fix the local zone and the clock
 * for the tests that need them, so the expected texts are fixed values.
 */
#include <gtest/gtest.h>

#include "net/services/modWeb.h"
#include "support/TestSupport.h"
#include "system/modCrypt.h"

namespace {

// Each row pairs a UTF-8 text with its standard form (padded, using '+' and '/') and its URL form,
// which drops the padding and uses '-' and '_' instead, as "~~~" gives "fn5+" and "fn5-"; the
// empty text maps to empty in both forms.
TEST(modWeb, BothBase64FormsAndTheirWayBack) {
    struct Case {
        const char* text;
        const char* standard;
        const char* url;
    } cases[] = {
        {"abc", "YWJj", "YWJj"}, {"ab", "YWI=", "YWI"}, {"a", "YQ==", "YQ"},          {"~~~", "fn5+", "fn5-"},
        {"???", "Pz8/", "Pz8_"}, {"", "", ""},          {"äö", "w6TDtg==", "w6TDtg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(modWeb::EncodeBase64Web(text), QString::fromLatin1(c.standard));
        EXPECT_EQ(modWeb::EncodeBase64URL(text), QString::fromLatin1(c.url));
        EXPECT_EQ(modWeb::DecodeBase64Web(QString::fromLatin1(c.standard)), text);
        // DecodeBase64URL is compared with a QByteArray, so it yields raw bytes, while
        // DecodeBase64Web yields text.
        EXPECT_EQ(modWeb::DecodeBase64URL(QString::fromLatin1(c.url)), QByteArray(c.text));
    }
    // Raw bytes travel unchanged: a 32-byte digest gives 43 URL characters.
    const QByteArray digest = modCrypt::SHA256NB(QByteArray("x"), false);
    // 32 bytes are 256 bits; at 6 bits per character that is 42.67, so 43 characters once the
    // padding is dropped.
    const QString encoded = modWeb::EncodeBase64URL(digest);
    EXPECT_EQ(encoded.size(), 43);
    EXPECT_FALSE(encoded.contains(QLatin1Char('+')) || encoded.contains(QLatin1Char('/')) ||
                 encoded.contains(QLatin1Char('=')));
    EXPECT_EQ(modWeb::DecodeBase64URL(encoded), digest);
}

TEST(modWeb, DatesToAndFromISO8601UTC) {
    // With the zone fixed, a date created at 15:19:06 carries offset 1; a null date gives an empty
    // string rather than failing.
    TestSupport::ScopedTimeZone zone("Europe/Berlin");
    EXPECT_EQ(modWeb::DateToISO8601UTC(nullptr), QString());

    // 15:19:06 at +1 is 14:19:06 UTC; presented at +2 it is two hours later.
    const DateRef at1 = Date::Create(2024, 3, 5, 15, 19, 6);
    EXPECT_EQ(at1->GMTOffset(), 1);
    EXPECT_EQ(modWeb::DateToISO8601UTC(at1), QStringLiteral("2024-03-05T14:19:06Z"));
    // SetGMTOffset changes only how the same instant is presented, so the UTC text stays at
    // 14:19:06Z.
    DateRef at2 = Date::Copy(*at1);
    at2->SetGMTOffset(2);
    EXPECT_EQ(modWeb::DateToISO8601UTC(at2), QStringLiteral("2024-03-05T14:19:06Z"));

    const DateRef utc = modWeb::ISO8601UTCToDate(QStringLiteral("2024-03-05T14:19:06Z"));
    ASSERT_TRUE(utc);
    EXPECT_EQ(utc->GMTOffset(), 0);
    EXPECT_EQ(utc->SQLDateTime(), QStringLiteral("2024-03-05 14:19:06"));
    EXPECT_EQ(utc->UnixSeconds(), at1->UnixSeconds());
    // The 'T' separator and the 'Z' suffix are accepted in lower case as well.
    const DateRef lower = modWeb::ISO8601UTCToDate(QStringLiteral("2024-03-05t14:19:06z"));
    ASSERT_TRUE(lower);
    EXPECT_EQ(lower->UnixSeconds(), at1->UnixSeconds());

    // Without "Z" the text is local time (Berlin is +1 in March).
    const DateRef local = modWeb::ISO8601UTCToDate(QStringLiteral("2024-03-05T14:19:06"));
    ASSERT_TRUE(local);
    EXPECT_EQ(local->SQLDateTime(), QStringLiteral("2024-03-05 14:19:06"));
    EXPECT_EQ(local->GMTOffset(), 1);

    // Empty text, text without digits, month 13 and the separators alone each yield a null date.
    for (const char* bad : {"", "abc", "2024-13-05T10:00:00Z", "T Z"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(modWeb::ISO8601UTCToDate(QString::fromLatin1(bad)));
    }
}

TEST(modWeb, UnixTimeStampsAndTheCurrentUTCTime) {
    // The second argument is an offset in hours: 86400 seconds is one day, shown at offset 1 as
    // 01:00; negative timestamps reach back before 1970.
    EXPECT_EQ(modWeb::ConvertUnixTimestampToDate(0, 0)->SQLDateTime(), QStringLiteral("1970-01-01 00:00:00"));
    EXPECT_EQ(modWeb::ConvertUnixTimestampToDate(86400, 1)->SQLDateTime(), QStringLiteral("1970-01-02 01:00:00"));
    EXPECT_EQ(modWeb::ConvertUnixTimestampToDate(-60, 0)->SQLDateTime(), QStringLiteral("1969-12-31 23:59:00"));

    // ScopedNow pins the clock at 14:19:06 UTC; GetDateTimeUTC adds its argument in seconds, so 90
    // gives 14:20:36 and -6 gives 14:19:00, always at offset 0.
    TestSupport::ScopedNow now(QDateTime(QDate(2024, 3, 5), QTime(14, 19, 6), Qt::UTC));
    const DateRef later = modWeb::GetDateTimeUTC(90);
    EXPECT_EQ(later->GMTOffset(), 0);
    EXPECT_EQ(later->SQLDateTime(), QStringLiteral("2024-03-05 14:20:36"));
    EXPECT_EQ(modWeb::GetDateTimeUTC(-6)->SQLDateTime(), QStringLiteral("2024-03-05 14:19:00"));
}

// The name is what follows the last '/', percent-decoded as UTF-8 ("%20" to a space, "%C3%A4" to
// "ä"); query and fragment stay in it, a trailing slash gives an empty name, and text without a
// slash comes back whole.
TEST(modWeb, FileNameAtTheEndOfAURL) {
    struct Case {
        const char* url;
        const char* name;
    } cases[] = {
        {"https://192.0.2.10/dl/setup%20file.zip", "setup file.zip"},
        {"https://192.0.2.10/dl/", ""},
        {"setup.zip", "setup.zip"},
        {"", ""},
        {"https://192.0.2.10/dl/a.zip?x=1#f", "a.zip?x=1#f"},
        {"https://192.0.2.10/%C3%A4.dmg", "ä.dmg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(modWeb::Filename_FromURL(QString::fromUtf8(c.url)), QString::fromUtf8(c.name));
    }
}

}  // namespace
