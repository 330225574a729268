#pragma once

#include <QByteArray>
#include <QString>

#include "core/values/Date.h"

// Stateless helpers of the web-service clients: the two Base64 forms, ISO 8601
// UTC date texts, Unix time stamps, the current UTC time, and the file name at
// the end of a URL. Safe on any thread.
//
// Base64 forms (RFC 4648, never line breaks):
//   URL form       "-" and "_" for "+" and "/", no "=" fill when encoding, none
//                  needed when decoding (JSON web tokens)
//   standard form  "+" and "/", "=" fill kept (the transport envelope)
// Text goes in as UTF-8; a QByteArray overload takes raw bytes (a digest, a
// signature) unchanged. Characters outside the alphabet are skipped on
// decoding.
namespace modWeb {

QString EncodeBase64URL(const QString& text);
QString EncodeBase64URL(const QByteArray& bytes);
// Raw bytes; the caller decides how to read them.
QByteArray DecodeBase64URL(const QString& text);

QString EncodeBase64Web(const QString& text);
QString EncodeBase64Web(const QByteArray& bytes);
// The decoded bytes read as UTF-8 (invalid sequences become U+FFFD).
QString DecodeBase64Web(const QString& text);

// "YYYY-MM-DDTHH:MM:SSZ" of the instant in UTC; "" for no date.
QString DateToISO8601UTC(const DateRef& date);
// A new date: "…Z" (letter case ignored) is read at GMT offset 0, a text
// without "Z" in local time. The first "T" and the first "Z" are dropped and the
// rest read as an SQL date-time. Null for "" and for an unreadable text.
DateRef ISO8601UTCToDate(const QString& text);

// 1970-01-01 00:00:00 UTC plus the seconds, presented at the offset (hours).
DateRef ConvertUnixTimestampToDate(double seconds, double gmtOffsetHours);
// The current instant plus the seconds, presented at GMT offset 0.
DateRef GetDateTimeUTC(qint64 seconds);

// The last "/"-separated piece of the URL, percent escapes decoded; "" for ""
// and for a URL ending in "/"; the whole text when it holds no "/". A query or
// fragment stays part of the name.
QString Filename_FromURL(const QString& url);

}  // namespace modWeb
