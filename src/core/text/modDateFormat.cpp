/*
 * Turns Date values into German display texts. Format_Date upper-cases a mask name, looks it up in
 * a static table of aliases mapped to a Mask value and dispatches to a builder; the other
 * Format_Date* functions build the standard short, text, long and time forms. Each modFormat entry
 * point first returns "" for a blank date (IsBlank). The date and time separators and the
 * European-order test come from modFormat. Non-European orders and unknown masks fall back to the
 * system texts of modExtends. The DateRef overloads give "" for nil, while LongDateNB throws for
 * nil.
 */
#include "modDateFormat.h"

#include <QHash>

#include "core/values/Exceptions.h"
#include "modConvert.h"
#include "modExtends.h"
#include "modFormat.h"

namespace {

// A number as decimal text, filled on the left with "0" to `width` characters;
// a longer text stays whole.
QString Pad(qint64 value, int width) {
    return modConvert::IntToAlpha(value).rightJustified(width, QLatin1Char('0'));
}

QString Num(qint64 value) {
    return modConvert::IntToAlpha(value);
}

// Nil, TotalSeconds 0 or below, a year below 1 and the year 2738 (a marker some
// old files hold for "no date") show as nothing.
bool IsBlank(const Date& date) {
    if (date.TotalSeconds() <= 0)
        return true;
    const int year = date.Year();
    return year < 1 || year == 2738;
}

// The current year plus an offset, as the masks that depend on today use it.
qint64 CurrentYear() {
    // No offset is added here: each caller in Format_Date adds yearOffset to the returned year
    // itself.
    return Date().Year();
}

// "2005" -> "05" and "2100" -> "0100" in the short date: a year text of one or
// three characters gets a leading "0".
QString ShortYear(int year, bool twoDigitYear) {
    qint64 y = year;
    if (twoDigitYear) {
        // 1900 and 2000 fall outside both ranges and keep four digits. Without twoDigitYear a
        // short year is still padded: 999 gives "0999" and 5 gives "05".
        if (y >= 1901 && y <= 1999)
            y -= 1900;
        else if (y >= 2001 && y <= 2999)
            y -= 2000;
    }
    QString text = Num(y);
    if (text.size() == 1 || text.size() == 3)
        text.prepend(QLatin1Char('0'));
    return text;
}

// Age in completed years at today's date, calendar days only.
QString AgeToday(const Date& date) {
    const Date today;
    const qint64 years = qint64(today.Year()) - date.Year();
    if (years < 0)
        return QStringLiteral("0");
    // Used when the birthday is still ahead this year; the guard keeps a date later in the current
    // year at "0" instead of "-1". Born 15 June 2000 with today 10 March 2024: years 24, June is
    // after March, so the result is "23".
    auto oneLess = [years] { return years < 1 ? QStringLiteral("0") : Num(years - 1); };
    if (date.Month() < today.Month())
        return Num(years);
    if (today.Month() < date.Month())
        return oneLess();
    if (date.Day() < today.Day())
        return Num(years);
    if (today.Day() < date.Day())
        return oneLess();
    return Num(years);
}

// Shared by the names YYYY-MM-DD, YYYYMMDD, JJJJMMTT and SORT, so each of them gives the dashed
// form: 5 April 2010 gives "2010-04-05".
QString IsoDate(const Date& date) {
    return Pad(date.Year(), 4) % QLatin1Char('-') % Pad(date.Month(), 2) % QLatin1Char('-') % Pad(date.Day(), 2);
}

// One value per output form; several mask names (for example DMYY and TMJJ) map to the same value
// in Masks().
enum class Mask {
    Alpha,
    AgeToday,
    Age,
    MonthYearForAge,
    DayMonth,
    ShortTwoDigitYear,
    ShortFullYear,
    DottedFull,
    DottedDayMonth,
    ShortPadded,
    TextNoYear,
    TextWithYear,
    Long,
    Iso,
    WeekdayThisYear,
    WeekdayShort,
    WeekdayLong,
    WeekdayNumber,
    Week,
    WeekYear,
    KW,
    Day,
    Month,
    MonthName,
    LongWithShortWeekday,
    LongWithLongWeekday,
    Compact,
    MonthDayAge,
    Year,
    MonthNameYear,
    YearMonth,
    Time,
    Seconds,
};

// Built once on first use as a function-local static. All keys are upper case because Format_Date
// upper-cases the mask before looking it up. Keys holding blanks, dots or dashes must match those
// characters exactly.
const QHash<QString, Mask>& Masks() {
    static const QHash<QString, Mask> masks = {
        {QStringLiteral("ALPHA"), Mask::Alpha},
        {QStringLiteral("ALTER_PERHEUTE"), Mask::AgeToday},
        {QStringLiteral("ALTER"), Mask::Age},
        {QStringLiteral("MONATJAHR_FUER_ALTER"), Mask::MonthYearForAge},
        {QStringLiteral("DM"), Mask::DayMonth},
        {QStringLiteral("TM"), Mask::DayMonth},
        {QStringLiteral("DMYY"), Mask::ShortTwoDigitYear},
        {QStringLiteral("TMJJ"), Mask::ShortTwoDigitYear},
        {QStringLiteral("DMYYYY"), Mask::ShortFullYear},
        {QStringLiteral("TMJJJJ"), Mask::ShortFullYear},
        {QStringLiteral("SHORT"), Mask::ShortFullYear},
        {QStringLiteral("TTMMJJJJ"), Mask::DottedFull},
        {QStringLiteral("TTMM"), Mask::DottedDayMonth},
        {QStringLiteral("DDMMYYYY"), Mask::ShortPadded},
        {QStringLiteral("DMMM"), Mask::TextNoYear},
        {QStringLiteral("TMMM"), Mask::TextNoYear},
        {QStringLiteral("DMMMYY"), Mask::TextWithYear},
        {QStringLiteral("TMMMJJ"), Mask::TextWithYear},
        {QStringLiteral("DMMMMYYYY"), Mask::Long},
        {QStringLiteral("TMMMMJJJJ"), Mask::Long},
        {QStringLiteral("YYYY-MM-DD"), Mask::Iso},
        {QStringLiteral("AKTUELLERTAG"), Mask::WeekdayThisYear},
        {QStringLiteral("WOCHENTAG.KURZ"), Mask::WeekdayShort},
        {QStringLiteral("DDD"), Mask::WeekdayShort},
        {QStringLiteral("TTT"), Mask::WeekdayShort},
        {QStringLiteral("WOCHENTAG"), Mask::WeekdayLong},
        {QStringLiteral("DDDD"), Mask::WeekdayLong},
        {QStringLiteral("TTTT"), Mask::WeekdayLong},
        {QStringLiteral("WOCHENTAG.WERT"), Mask::WeekdayNumber},
        {QStringLiteral("WOCHE"), Mask::Week},
        {QStringLiteral("WOCHEJAHR"), Mask::WeekYear},
        {QStringLiteral("KW"), Mask::KW},
        {QStringLiteral("TAG"), Mask::Day},
        {QStringLiteral("M"), Mask::Month},
        {QStringLiteral("MONAT"), Mask::MonthName},
        {QStringLiteral("LANG"), Mask::LongWithShortWeekday},
        {QStringLiteral("TAGDATUMLANG"), Mask::LongWithLongWeekday},
        {QStringLiteral("YYYYMMDD"), Mask::Iso},
        {QStringLiteral("JJJJMMTT"), Mask::Iso},
        {QStringLiteral("SORT"), Mask::Iso},
        {QStringLiteral("YYYYMMDD HHMMSS"), Mask::Compact},
        {QStringLiteral("JJJJMMTT HHMMSS"), Mask::Compact},
        {QStringLiteral("MMDDYYYY"), Mask::MonthDayAge},
        {QStringLiteral("MMTTJJJJ"), Mask::MonthDayAge},
        {QStringLiteral("JAHR"), Mask::Year},
        {QStringLiteral("MONATJAHR"), Mask::MonthNameYear},
        {QStringLiteral("MMMMYYYY"), Mask::MonthNameYear},
        {QStringLiteral("JAHRMONAT"), Mask::YearMonth},
        {QStringLiteral("TIME"), Mask::Time},
        {QStringLiteral("WERT"), Mask::Seconds},
    };
    return masks;
}

}  // namespace

namespace modExtends {

QString LongDateNB(const Date& date) {
    QString text = date.LongDate();
    if (!text.isEmpty())
        return text;
    // Fallback when the system gives no long date; a month outside 1..12 leaves the month name
    // empty.
    return Num(date.Day()) % QStringLiteral(". ") % modFormat::Format_DateMonth(date.Month(), false) %
           QLatin1Char(' ') % Num(date.Year());
}

QString LongDateNB(const DateRef& date) {
    // Unlike the modFormat DateRef overloads, nil is an error here, not an empty text.
    if (!date)
        throw NilObjectException(QStringLiteral("Datum ist nil"));
    return LongDateNB(*date);
}

}  // namespace modExtends

namespace modFormat {

QString Format_DateMonth(qint64 month, bool shortName) {
    static const QString longNames[12] = {
        QStringLiteral("Januar"),    QStringLiteral("Februar"), QStringLiteral("März"),     QStringLiteral("April"),
        QStringLiteral("Mai"),       QStringLiteral("Juni"),    QStringLiteral("Juli"),     QStringLiteral("August"),
        QStringLiteral("September"), QStringLiteral("Oktober"), QStringLiteral("November"), QStringLiteral("Dezember")};
    static const QString shortNames[12] = {QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mär"),
                                           QStringLiteral("Apr"), QStringLiteral("Mai"), QStringLiteral("Jun"),
                                           QStringLiteral("Jul"), QStringLiteral("Aug"), QStringLiteral("Sep"),
                                           QStringLiteral("Okt"), QStringLiteral("Nov"), QStringLiteral("Dez")};
    // Guards the month - 1 index, so 0 or 13 cannot read outside the twelve-entry arrays.
    if (month < 1 || month > 12)
        return QString();
    return shortName ? shortNames[month - 1] : longNames[month - 1];
}

QString Format_DateWochentag(qint64 dayOfWeek, bool shortName) {
    static const QString longNames[7] = {
        QStringLiteral("Sonntag"),    QStringLiteral("Montag"),  QStringLiteral("Dienstag"), QStringLiteral("Mittwoch"),
        QStringLiteral("Donnerstag"), QStringLiteral("Freitag"), QStringLiteral("Samstag")};
    static const QString shortNames[7] = {QStringLiteral("So"), QStringLiteral("Mo"), QStringLiteral("Di"),
                                          QStringLiteral("Mi"), QStringLiteral("Do"), QStringLiteral("Fr"),
                                          QStringLiteral("Sa")};
    // Guards the dayOfWeek - 1 index into the seven-entry arrays; 1 is the Sunday entry.
    if (dayOfWeek < 1 || dayOfWeek > 7)
        return QString();
    return shortName ? shortNames[dayOfWeek - 1] : longNames[dayOfWeek - 1];
}

QString Format_DateShort(const Date& date, bool twoDigitYear, bool padded) {
    if (IsBlank(date))
        return QString();
    // In a non-European order both flags are ignored, and the system's short date is returned as
    // it is.
    if (!Format_Mask_DateIsEuropean())
        return modExtends::ShortDateNB(date);
    const QString sep = Format_Separator_Date();
    const int width = padded ? 2 : 1;
    // 5 April 2010 with separator ".": unpadded with a two-digit year gives "5.4.10"; padded with
    // the full year gives "05.04.2010".
    return Pad(date.Day(), width) % sep % Pad(date.Month(), width) % sep % ShortYear(date.Year(), twoDigitYear);
}

QString Format_DateText(const Date& date, bool withYear) {
    if (IsBlank(date))
        return QString();
    const int month = date.Month();
    // This text ignores the European-order test and is always German day-month order, for example
    // "5. Apr." for 5 April 2010.
    QString text = Num(date.Day()) % QStringLiteral(". ") % Format_DateMonth(month, true);
    if (month != 5)
        text += QLatin1Char('.');  // "Mai" is no abbreviation
    if (withYear) {
        // Only 2001..2999 are shortened: 2010 gives " 10", while 1999 and 2000 stay four digits,
        // since Pad never cuts a longer text.
        qint64 year = date.Year();
        if (year >= 2001 && year <= 2999)
            year -= 2000;
        text += QLatin1Char(' ') % Pad(year, 2);
    }
    return text;
}

QString Format_DateLong(const Date& date, bool withTime) {
    if (IsBlank(date))
        return QString();
    if (!Format_Mask_DateIsEuropean())
        return modExtends::LongDateNB(date);
    QString text = Num(date.Day()) % QStringLiteral(". ") % Format_DateMonth(date.Month(), false) % QLatin1Char(' ') %
                   Num(date.Year());
    // TimeIsZero is true at 00:00:00, so a date at midnight shows only the day even when withTime
    // is set.
    if (withTime && !modExtends::TimeIsZero(date))
        text += QStringLiteral(", ") % modExtends::LongTimeNB(date);
    return text;
}

QString Format_Time(const Date& date, bool withSeconds) {
    if (IsBlank(date))
        return QString();
    const QString sep = Format_Separator_Time();
    // Always 24-hour with two-digit fields: 9:05:07 gives "09:05" or "09:05:07" with ":" as
    // separator.
    QString text = Pad(date.Hour(), 2) % sep % Pad(date.Minute(), 2);
    if (withSeconds)
        text += sep % Pad(date.Second(), 2);
    return text;
}

QString Format_DateTime(const Date& date) {
    if (IsBlank(date))
        return QString();
    // Always the system's short date and time, whatever the European-order test says.
    return modExtends::ShortDateNB(date) % QLatin1Char(' ') % modExtends::ShortTimeNB(date);
}

QString Format_Date(const Date& date, const QString& mask, qint64 yearOffset) {
    if (IsBlank(date))
        return QString();
    // Case is ignored ("ddmmyyyy" finds DDMMYYYY), but blanks are not trimmed, so " KW" matches
    // nothing and gives the short date.
    const auto found = Masks().constFind(mask.toUpper());
    if (found == Masks().constEnd())
        return modExtends::ShortDateNB(date);

    switch (found.value()) {
        case Mask::Alpha:
            return modConvert::DateTimeToAlpha(date);
        case Mask::AgeToday:
            return AgeToday(date);
        case Mask::Age: {
            // Counts whole years only, with month and day ignored. Born 1990 with current year
            // 2024 gives "34", or "35" with offset 1; a result below 1 shows as "0".
            const qint64 age = CurrentYear() + yearOffset - date.Year();
            return Num(age < 1 ? 0 : age);
        }
        case Mask::MonthYearForAge: {
            // The date's day and month in that year; 29 February rolls into March
            // in a year without it.
            const Date inYear(int(CurrentYear() + yearOffset), date.Month(), date.Day());
            return Format_DateMonth(inYear.Month(), false) % QLatin1Char(' ') % Num(inYear.Year());
        }
        case Mask::DayMonth:
            // Neither part is padded and no separator is written after the month: 5 April 2010
            // gives "5.4" with ".".
            return Num(date.Day()) % Format_Separator_Date() % Num(date.Month());
        case Mask::ShortTwoDigitYear:
            return Format_DateShort(date, true, false);
        case Mask::ShortFullYear:
            return Format_DateShort(date, false, false);
        case Mask::DottedFull:
            // Written with a fixed "." whatever the system separator: "05.04.2010".
            return Pad(date.Day(), 2) % QLatin1Char('.') % Pad(date.Month(), 2) % QLatin1Char('.') %
                   Pad(date.Year(), 4);
        case Mask::DottedDayMonth:
            // Ends with a dot: "05.04.".
            return Pad(date.Day(), 2) % QLatin1Char('.') % Pad(date.Month(), 2) % QLatin1Char('.');
        case Mask::ShortPadded:
            return Format_DateShort(date, false, true);
        case Mask::TextNoYear:
            return Format_DateText(date, false);
        case Mask::TextWithYear:
            return Format_DateText(date, true);
        case Mask::Long:
            return Format_DateLong(date, false);
        case Mask::Iso:
            return IsoDate(date);
        case Mask::WeekdayThisYear: {
            // Works on a copy, so the caller's date keeps its year; gives the short weekday of the
            // same day and month in the current year plus offset.
            Date copy(date);
            copy.SetYear(int(CurrentYear() + yearOffset));
            return Format_DateWochentag(copy.DayOfWeek(), true);
        }
        case Mask::WeekdayShort:
            return Format_DateWochentag(date.DayOfWeek(), true);
        case Mask::WeekdayLong:
            return Format_DateWochentag(date.DayOfWeek(), false);
        case Mask::WeekdayNumber:
            // Monday is 1 and Sunday 7, unlike the 1 = Sunday order of Format_DateWochentag.
            return Num(modExtends::ISODayOfWeek(date));
        case Mask::Week:
            return Num(modExtends::ISOWeekOfYear(date));
        case Mask::WeekYear:
            // The calendar year, not the ISO week's year: 1 January 2021 is "KW 53/2021".
            return QStringLiteral("KW ") % Num(modExtends::ISOWeekOfYear(date)) % QLatin1Char('/') % Num(date.Year());
        case Mask::KW:
            return QStringLiteral("KW ") % Num(modExtends::ISOWeekOfYear(date));
        case Mask::Day:
            return Num(date.Day());
        case Mask::Month:
            return Num(date.Month());
        case Mask::MonthName:
            return Format_DateMonth(date.Month(), false);
        case Mask::LongWithShortWeekday:
            // 5 April 2010 gives "Mo, 5. April 2010"; in a non-European order the part after the
            // comma is the system's long date.
            return Format_DateWochentag(date.DayOfWeek(), true) % QStringLiteral(", ") % Format_DateLong(date, false);
        case Mask::LongWithLongWeekday:
            return Format_DateWochentag(date.DayOfWeek(), false) % QStringLiteral(", ") % Format_DateLong(date, false);
        case Mask::Compact:
            // Digits only in each half, with one blank between them: "20100405 143015" for
            // 14:30:15.
            return Pad(date.Year(), 4) % Pad(date.Month(), 2) % Pad(date.Day(), 2) % QLatin1Char(' ') %
                   Pad(date.Hour(), 2) % Pad(date.Minute(), 2) % Pad(date.Second(), 2);
        case Mask::MonthDayAge:
            // The third field is the year difference, not the year: born 5 April 1990 with current
            // year 2024 gives "04-05-0034".
            return Pad(date.Month(), 2) % QLatin1Char('-') % Pad(date.Day(), 2) % QLatin1Char('-') %
                   Pad(CurrentYear() + yearOffset - date.Year(), 4);
        case Mask::Year:
            return Num(date.Year());
        case Mask::MonthNameYear:
            return Format_DateMonth(date.Month(), false) % QLatin1Char(' ') % Num(date.Year());
        case Mask::YearMonth:
            // The year unpadded, the month two digits: "2010 04".
            return Num(date.Year()) % QLatin1Char(' ') % Pad(date.Month(), 2);
        case Mask::Time:
            return Format_Time(date, false);
        case Mask::Seconds:
            // The raw TotalSeconds count as a number text, with no calendar fields.
            return modConvert::FloatToAlpha(date.TotalSeconds());
    }
    // Every Mask value returns inside the switch; this return gives the function a result on every
    // path.
    return modExtends::ShortDateNB(date);
}

// Shared-reference forms: nil is a blank date.
QString Format_Date(const DateRef& date, const QString& mask, qint64 yearOffset) {
    // Nil counts as a blank date, so these forms never throw.
    return date ? Format_Date(*date, mask, yearOffset) : QString();
}
QString Format_DateShort(const DateRef& date, bool twoDigitYear, bool padded) {
    return date ? Format_DateShort(*date, twoDigitYear, padded) : QString();
}
QString Format_DateText(const DateRef& date, bool withYear) {
    return date ? Format_DateText(*date, withYear) : QString();
}
QString Format_DateLong(const DateRef& date, bool withTime) {
    return date ? Format_DateLong(*date, withTime) : QString();
}
QString Format_Time(const DateRef& date, bool withSeconds) {
    return date ? Format_Time(*date, withSeconds) : QString();
}
QString Format_DateTime(const DateRef& date) {
    return date ? Format_DateTime(*date) : QString();
}

}  // namespace modFormat
