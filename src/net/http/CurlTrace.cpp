#include "CurlTrace.h"

#include <QRegularExpression>
#include <algorithm>

namespace CurlTrace {

QString MaskSecrets(const QString& text) {
    static const QRegularExpression authHeader(
        QStringLiteral("((?:proxy-)?authorization:[ \\t]*)(?:([A-Za-z][A-Za-z0-9_-]*)[ \\t]+)?[^\\r\\n]*"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression cookieHeader(QStringLiteral("((?:set-)?cookie:[ \\t]*)[^\\r\\n]*"),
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

bool HasUserInfo(const QByteArray& url) {
    qsizetype start = url.indexOf("://");
    const auto schemeChar = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
               c == '.';
    };
    if (start > 0 && std::all_of(url.begin(), url.begin() + start, schemeChar))
        start += 3;
    else if (url.startsWith("//"))
        start = 2;
    else
        return false;  // a relative reference keeps the current authority
    qsizetype end = start;
    while (end < url.size() && url[end] != '/' && url[end] != '?' && url[end] != '#' && url[end] != '\\') ++end;
    return url.mid(start, end - start).contains('@');
}

}  // namespace CurlTrace
