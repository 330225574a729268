#pragma once

#include <QString>

#include "core/values/Date.h"
#include "modExtends.h"

// German display texts of dates (the date half of modFormat).
//
// Blank dates: every function below that takes a date returns "" for a date
// that is nil, has TotalSeconds of 0 or less, a year below 1, or the year 2738.
// The date separator, time separator and European order come from
// modFormat::Format_Separator_Date, Format_Separator_Time and
// Format_Mask_DateIsEuropean. No function changes the date it is given.
namespace modFormat {

// The date by a named mask, matched without regard to case ("DDMMYYYY",
// "TTMMJJJJ", "DMMM", "WOCHE", "KW", "LANG", "ALPHA", "ALTER", ...). The year
// offset is used by "ALTER", "MONATJAHR_FUER_ALTER", "AKTUELLERTAG" and
// "MMDDYYYY". A mask that matches no name (also "") gives the system's short
// date (modExtends::ShortDateNB).
QString Format_Date(const DateRef& date, const QString& mask, qint64 yearOffset = 0);
QString Format_Date(const Date& date, const QString& mask, qint64 yearOffset = 0);

// European order: day, separator, month, separator, year; padded gives day and
// month two digits; twoDigitYear drops the century for 1901..1999 and
// 2001..2999 (2000 stays "2000"); a one- or three-character year gets a leading
// "0". Other orders: the system's short date.
QString Format_DateShort(const DateRef& date, bool twoDigitYear, bool padded);
QString Format_DateShort(const Date& date, bool twoDigitYear, bool padded);

// "5. Apr." (no dot after "Mai"); with year " 10" (2001..2999 drop 2000).
QString Format_DateText(const DateRef& date, bool withYear);
QString Format_DateText(const Date& date, bool withYear);

// European order: "5. April 2010", with time and a time of day other than
// midnight followed by ", " and the system's long time. Other orders: the
// system's long date (modExtends::LongDateNB).
QString Format_DateLong(const DateRef& date, bool withTime);
QString Format_DateLong(const Date& date, bool withTime);

// "14:30" or "14:30:15" with the system's time separator, 24-hour clock.
QString Format_Time(const DateRef& date, bool withSeconds);
QString Format_Time(const Date& date, bool withSeconds);

// The system's short date, a blank and the system's short time.
QString Format_DateTime(const DateRef& date);
QString Format_DateTime(const Date& date);

// German month name of 1..12 ("März", short "Mär"); "" for other numbers.
QString Format_DateMonth(qint64 month, bool shortName);
// German weekday name, 1 = Sunday .. 7 = Saturday ("Sonntag", short "So");
// "" for other numbers.
QString Format_DateWochentag(qint64 dayOfWeek, bool shortName);

}  // namespace modFormat
