#include "modExtends.h"

#include "core/values/Exceptions.h"

namespace modExtends {

namespace {

constexpr double kSecondsPerDay = 86400.0;

Date& Need(const DateRef& date) {
    if (!date)
        throw NilObjectException(QStringLiteral("Datum ist nil"));
    return *date;
}

// A number with at least `width` digits, leading zeros added.
QString Padded(int value, int width) {
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

}  // namespace

void Clear(Date& date) {
    date.SetTotalSeconds(0);
}
void Clear(const DateRef& date) {
    Clear(Need(date));
}

void ClearTime(Date& date) {
    date.SetFields(date.Year(), date.Month(), date.Day(), 0, 0, 0);
}
void ClearTime(const DateRef& date) {
    ClearTime(Need(date));
}

void IncDay(Date& date, qint64 days) {
    if (IsZero(date, false))
        return;
    // TotalSeconds counts wall-clock seconds, so whole days keep the time of
    // day even across a change of summer time.
    date.SetTotalSeconds(date.TotalSeconds() + double(days) * kSecondsPerDay);
}
void IncDay(const DateRef& date, qint64 days) {
    IncDay(Need(date), days);
}

void IncMonth(Date& date, qint64 months) {
    // Whole years at once, then the remaining months; the same target month as
    // stepping month by month from day 1, without a loop over huge counts.
    qint64 year = date.Year() + months / 12;
    qint64 month = date.Month() + months % 12;
    if (month > 12) {
        month -= 12;
        ++year;
    } else if (month < 1) {
        month += 12;
        --year;
    }
    // Capped at the target month's real last day: 31 January + 1 month is
    // 29 February in a leap year, not 28 February. The time of day stays.
    const int day = qMin(date.Day(), Date::DaysInMonth(int(year), int(month)));
    date.SetFields(int(year), int(month), day, date.Hour(), date.Minute(), date.Second());
}
void IncMonth(const DateRef& date, qint64 months) {
    IncMonth(Need(date), months);
}

void EndOfTheMonth(Date& date) {
    if (IsZero(date, false))
        return;
    date.SetDay(1);
    date.SetMonth(date.Month() + 1);  // month 13 carries into January
    date.SetTotalSeconds(date.TotalSeconds() - kSecondsPerDay);
}
void EndOfTheMonth(const DateRef& date) {
    EndOfTheMonth(Need(date));
}

qint64 ISODayOfWeek(const Date& date) {
    const int d = date.DayOfWeek();
    return d == 1 ? 7 : d - 1;
}
qint64 ISODayOfWeek(const DateRef& date) {
    return ISODayOfWeek(Need(date));
}

qint64 ISOWeekOfYear(const Date& date) {
    // The Thursday of the date's Monday-to-Sunday week decides the year. Moved
    // on a copy through TotalSeconds, so the zero date gets its week too.
    Date thursday(date);
    thursday.SetTotalSeconds(date.TotalSeconds() + double(4 - ISODayOfWeek(date)) * kSecondsPerDay);
    const int a = thursday.DayOfYear();
    const Date january1(thursday.Year(), 1, 1);
    // Day of year of the Monday that starts week 1, by the weekday of 1 January
    // (index 1 = Sunday .. 7 = Saturday).
    static constexpr int kFirstMonday[8] = {0, 2, 1, 0, -1, -2, 4, 3};
    const int m = kFirstMonday[january1.DayOfWeek()];
    return (a - m) / 7 + 1;
}
qint64 ISOWeekOfYear(const DateRef& date) {
    return ISOWeekOfYear(Need(date));
}

bool IsZero(const Date& date, bool flag) {
    if (flag) {
        const int day = date.Day(), month = date.Month(), year = date.Year();
        if ((day == 1 && month == 1 && year == 1904) || (day == 15 && month == 1 && year == 1904) ||
            (day == 30 && month == 12 && year == 1899))
            return true;
    }
    return date.TotalSeconds() == 0;
}
bool IsZero(const DateRef& date, bool flag) {
    return !date || IsZero(*date, flag);
}

bool TimeIsZero(const Date& date) {
    if (date.TotalSeconds() == 0)
        return true;
    return date.Hour() < 1 && date.Minute() < 1 && date.Second() < 1;
}
bool TimeIsZero(const DateRef& date) {
    return !date || TimeIsZero(*date);
}

QString ShortDateNB(const Date& date) {
    QString text = date.ShortDate();
    if (!text.isEmpty())
        return text;
    return Padded(date.Day(), 2) % QLatin1Char('.') % Padded(date.Month(), 2) % QLatin1Char('.') %
           Padded(date.Year(), 4);
}
QString ShortDateNB(const DateRef& date) {
    return ShortDateNB(Need(date));
}

QString ShortTimeNB(const Date& date) {
    QString text = date.ShortTime();
    if (!text.isEmpty())
        return text;
    return Padded(date.Hour(), 2) % QLatin1Char(':') % Padded(date.Minute(), 2);
}
QString ShortTimeNB(const DateRef& date) {
    return ShortTimeNB(Need(date));
}

QString LongTimeNB(const Date& date) {
    QString text = date.LongTime();
    if (!text.isEmpty())
        return text;
    return Padded(date.Hour(), 2) % QLatin1Char(':') % Padded(date.Minute(), 2) % QLatin1Char(':') %
           Padded(date.Second(), 2);
}
QString LongTimeNB(const DateRef& date) {
    return LongTimeNB(Need(date));
}

qint64 Compare(const Variant& value, const Variant& other) {
    if (other.Kind() == Variant::TypeBoolean || value.Kind() == Variant::TypeBoolean)
        return value.BooleanValue() == other.BooleanValue() ? 0 : 1;
    if (value.Kind() != Variant::TypeText)
        return value.Compare(other) == 0 ? 0 : 1;
    // Texts are held in one encoding (UTF-16), so the exact comparison also
    // decides what a comparison of the UTF-8 bytes would.
    return value.StringValue() == other.StringValue() ? 0 : 1;
}

}  // namespace modExtends
