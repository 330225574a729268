#include "CurlTrace.h"

#include <QRegularExpression>

namespace {

const QRegularExpression& authHeader() {
    static const QRegularExpression re(
        QStringLiteral("((?:proxy-)?authorization:[ \\t]*)(?:([A-Za-z][A-Za-z0-9_-]*)[ \\t]+)?[^\\r\\n]*"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Every header that carries cookies: Cookie, Set-Cookie, Set-Cookie2.
const QRegularExpression& cookieHeader() {
    static const QRegularExpression re(QStringLiteral("((?:set-)?cookie2?[ \\t]*:[ \\t]*)[^\\r\\n]*"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// The value of an authorization header; the scheme word is kept once.
QString maskAuthHeaders(const QString& text) {
    QString result;
    qsizetype last = 0;
    auto it = authHeader().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        result += QStringView(text).mid(last, m.capturedStart() - last);
        result += m.captured(1);
        if (!m.captured(2).isEmpty())
            result += m.captured(2) + QLatin1Char(' ');
        result += QStringLiteral("****");
        last = m.capturedEnd();
    }
    result += QStringView(text).mid(last);
    return result;
}

// The rules of MaskSecrets for one line; secretHeader tells whether the line
// is an authorization or cookie header.
QString maskLine(const QString& line, bool* secretHeader) {
    static const QRegularExpression bearer(QStringLiteral("(bearer[ \\t]+)[^\\s\"',;]+"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression userInfo(
        QStringLiteral("((?:[A-Za-z][A-Za-z0-9+.-]*://)?)[^\\s/@:\"'<>]+:[^\\s/@\"'<>]*@"));
    // libcurl's "Server auth using Basic with user 'name'"; the name ends at
    // the line's last quote, so a quote inside it hides nothing.
    static const QRegularExpression loginName(QStringLiteral("( with user ')[^\\r\\n]*'"),
                                              QRegularExpression::CaseInsensitiveOption);

    *secretHeader = authHeader().match(line).hasMatch() || cookieHeader().match(line).hasMatch();
    QString masked = maskAuthHeaders(line);
    masked.replace(cookieHeader(), QStringLiteral("\\1****"));
    masked.replace(bearer, QStringLiteral("\\1****"));
    masked.replace(userInfo, QStringLiteral("\\1****@"));
    masked.replace(loginName, QStringLiteral("\\1****'"));
    return masked;
}

bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

}  // namespace

namespace CurlTrace {

QString HeaderMasker::Line(const QString& line) {
    if (!line.isEmpty() && isBlank(line.front())) {
        if (ebInSecretHeader) {
            qsizetype blanks = 0;
            while (blanks < line.size() && isBlank(line.at(blanks))) ++blanks;
            return line.left(blanks) + QStringLiteral("****");
        }
        bool ignored = false;
        return maskLine(line, &ignored);  // continues a header that is no secret
    }
    return maskLine(line, &ebInSecretHeader);
}

QString MaskSecrets(const QString& text) {
    HeaderMasker masker;
    QString result;
    result.reserve(text.size());
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        const bool last = end < 0;
        if (last)
            end = text.size();
        // The line without its line end (LF or CR LF), which stays as it was.
        qsizetype lineEnd = end;
        if (lineEnd > start && text.at(lineEnd - 1) == QLatin1Char('\r'))
            --lineEnd;
        result += masker.Line(text.mid(start, lineEnd - start));
        result += QStringView(text).mid(lineEnd, last ? end - lineEnd : end + 1 - lineEnd);
        if (last)
            break;
        start = end + 1;
    }
    return result;
}

}  // namespace CurlTrace
