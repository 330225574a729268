/*
 * Converts between the two Base64 forms, between ISO 8601 UTC texts and dates, and from Unix
 * seconds to dates. It also takes the file name off a URL. Both Base64 forms rest on modCrypt's
 * standard encoder and decoder, and the URL form only rewrites characters around them.
 */
#include "net/services/modWeb.h"

#include <QUrl>

#include "core/values/Environment.h"
#include "system/modCrypt.h"

namespace modWeb {

QString EncodeBase64URL(const QByteArray& bytes) {
    QByteArray text = modCrypt::Base64EncodeNB(bytes);
    // The "=" fill is dropped before the swaps, so "ab+/cd==" becomes "ab-_cd".
    text.replace('=', QByteArray()).replace('+', '-').replace('/', '_');
    return QString::fromLatin1(text);
}

QString EncodeBase64URL(const QString& text) {
    return EncodeBase64URL(text.toUtf8());
}

QByteArray DecodeBase64URL(const QString& text) {
    QByteArray standard = text.toUtf8();
    // Only the alphabet is mapped back, and missing "=" fill is left to the decoder.
    standard.replace('-', '+').replace('_', '/');
    return modCrypt::Base64DecodeNB(standard);
}

QString EncodeBase64Web(const QByteArray& bytes) {
    return QString::fromLatin1(modCrypt::Base64EncodeNB(bytes));
}

QString EncodeBase64Web(const QString& text) {
    return EncodeBase64Web(text.toUtf8());
}

QString DecodeBase64Web(const QString& text) {
    return QString::fromUtf8(modCrypt::Base64DecodeNB(text.toUtf8()));
}

QString DateToISO8601UTC(const DateRef& date) {
    if (!date)
        return QString();
    // Works on a copy, so the caller's date keeps its offset.
    Date utc(*date);
    utc.SetGMTOffset(0);
    QString text = utc.SQLDateTime();
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    // "YYYY-MM-DD hh:mm:ss" becomes "YYYY-MM-DDThh:mm:ssZ".
    if (blank >= 0)
        text[blank] = QLatin1Char('T');
    return text + QLatin1Char('Z');
}

DateRef ISO8601UTCToDate(const QString& text) {
    if (text.isEmpty())
        return nullptr;
    // A fresh date object whose offset, set to 0 for a trailing "Z", governs how SetSQLDateTime
    // reads the text.
    auto date = Date::Now();
    if (text.endsWith(QLatin1Char('Z'), Qt::CaseInsensitive))
        date->SetGMTOffset(0);
    QString sql = text;
    const qsizetype t = sql.indexOf(QLatin1Char('T'), 0, Qt::CaseInsensitive);
    if (t >= 0)
        sql[t] = QLatin1Char(' ');
    // Only the first "Z" is removed, wherever it stands.
    const qsizetype z = sql.indexOf(QLatin1Char('Z'), 0, Qt::CaseInsensitive);
    if (z >= 0)
        sql.remove(z, 1);
    if (!date->SetSQLDateTime(sql))
        return nullptr;
    return date;
}

DateRef ConvertUnixTimestampToDate(double seconds, double gmtOffsetHours) {
    return Date::FromUnixSeconds(seconds, gmtOffsetHours);
}

DateRef GetDateTimeUTC(qint64 seconds) {
    // Seconds 3600 give the instant one hour from now, at offset 0.
    return Date::FromUnixSeconds(double(Environment::Now().toMSecsSinceEpoch()) / 1000.0 + double(seconds), 0);
}

QString Filename_FromURL(const QString& url) {
    if (url.isEmpty())
        return QString();
    // Takes the piece after the last "/", so "a/b%20c.txt" gives "b c.txt".
    const QString last = url.section(QLatin1Char('/'), -1);
    return QUrl::fromPercentEncoding(last.toUtf8());
}

}  // namespace modWeb
