#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

#include "support/TestSupport.h"

// Helpers of the web-service tests: running the openssl and python tools, and
// RSA key pairs made at test time.
namespace ServicesTest {

// The program's standard output when it ends with code 0; nullopt otherwise.
inline std::optional<QByteArray> Run(const QString& program, const QStringList& arguments,
                                     const QByteArray& input = QByteArray()) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return std::nullopt;
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

// A file of this test folder (scripts, fixtures).
inline QString SourceFile(const QString& name) {
    return TestSupport::SourceDir() + QStringLiteral("/tests/net/services/") + name;
}

// A 2048-bit RSA key pair in a folder of its own: <name>.key and <name>.pub.
struct KeyPair {
    QString PrivatePath, PublicPath;
    QByteArray PrivatePem, PublicPem;
};
inline std::optional<KeyPair> MakeKeyPair(const QTemporaryDir& dir, const QString& name) {
    KeyPair pair;
    pair.PrivatePath = dir.filePath(name + QStringLiteral(".key"));
    pair.PublicPath = dir.filePath(name + QStringLiteral(".pub"));
    if (!Run(QStringLiteral("openssl"), {"genrsa", "-out", pair.PrivatePath, "2048"}) ||
        !Run(QStringLiteral("openssl"), {"rsa", "-in", pair.PrivatePath, "-pubout", "-out", pair.PublicPath}))
        return std::nullopt;
    pair.PrivatePem = TestSupport::ReadFile(pair.PrivatePath);
    pair.PublicPem = TestSupport::ReadFile(pair.PublicPath);
    return pair;
}

// The independent token tool (python3 with hmac and cryptography).
inline std::optional<QString> ToolSign(const QString& alg, const QString& key, const QString& header,
                                       const QString& payload) {
    const auto out =
        Run(QStringLiteral("python3"), {SourceFile(QStringLiteral("jwt_tool.py")), "sign", alg, key, header, payload});
    if (!out)
        return std::nullopt;
    return QString::fromUtf8(out->trimmed());
}
inline bool ToolVerifies(const QString& alg, const QString& key, const QString& token) {
    return Run(QStringLiteral("python3"), {SourceFile(QStringLiteral("jwt_tool.py")), "verify", alg, key, token})
        .has_value();
}

}  // namespace ServicesTest
