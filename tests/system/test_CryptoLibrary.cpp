#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>

#include "system/CryptoLibrary.h"
#include "system/modCrypt.h"

namespace {

bool CryptoMapped() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libcrypto.so");
}

}  // namespace

// The process maps libcrypto only when the first digest needs it, and the
// table then serves like the library itself.
TEST(CryptoLibrary, OpenedAtTheFirstDigestNotAtLoad) {
    ASSERT_FALSE(CryptoMapped());
    EXPECT_EQ(modCrypt::MD5NB(QByteArray("abc")).toHex(), QByteArray("900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_TRUE(CryptoMapped());
    ASSERT_NE(CryptoLibrary::Api(), nullptr);
    EXPECT_EQ(CryptoLibrary::Api(), CryptoLibrary::Api());
}
