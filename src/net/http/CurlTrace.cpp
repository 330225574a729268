#include "CurlTrace.h"

#include <QRegularExpression>

namespace CurlTrace {

QString MaskSecrets(const QString& text) {
    static const QRegularExpression authHeader(
        QStringLiteral("((?:proxy-)?authorization:[ \\t]*)(?:([A-Za-z][A-Za-z0-9_-]*)[ \\t]+)?[^\\r\\n]*"),
        QRegularExpression::CaseInsensitiveOption);
    // Every header that carries cookies: Cookie, Set-Cookie, Set-Cookie2.
    static const QRegularExpression cookieHeader(QStringLiteral("((?:set-)?cookie2?[ \\t]*:[ \\t]*)[^\\r\\n]*"),
                                                 QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bearer(QStringLiteral("(bearer[ \\t]+)[^\\s\"',;]+"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression userInfo(
        QStringLiteral("((?:[A-Za-z][A-Za-z0-9+.-]*://)?)[^\\s/@:\"'<>]+:[^\\s/@\"'<>]*@"));

    QString masked = text;
    // Header values first, so that the scheme word is kept once.
    QString result;
    qsizetype last = 0;
    auto it = authHeader.globalMatch(masked);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        result += QStringView(masked).mid(last, m.capturedStart() - last);
        result += m.captured(1);
        if (!m.captured(2).isEmpty())
            result += m.captured(2) + QLatin1Char(' ');
        result += QStringLiteral("****");
        last = m.capturedEnd();
    }
    result += QStringView(masked).mid(last);
    masked = result;

    masked.replace(cookieHeader, QStringLiteral("\\1****"));
    masked.replace(bearer, QStringLiteral("\\1****"));
    masked.replace(userInfo, QStringLiteral("\\1****@"));
    return masked;
}

}  // namespace CurlTrace
