/*
 * Holds a date and time as local wall-clock seconds counted from 1904-01-01 (Zero builds that day
 * and sets the total to 0), plus an offset from UTC in hours. Field getters and setters convert
 * through day counts, using proleptic Gregorian day arithmetic in place of any calendar library.
 * When ebSystemZone is set, every change to the wall time calls updateOffset, which asks the C
 * library's zone tables for the system offset at that wall time. SetGMTOffset instead pins a fixed
 * offset and shifts the wall time so the instant stays the same. UnixSeconds and ToQDateTime
 * subtract the offset to reach the instant, and the text forms read the wall-clock fields.
 */
#include "Date.h"

#include "Environment.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <ctime>

namespace {

constexpr qint64 kSecondsPerDay = 86400;

// Howard Hinnant's civil-from-days, on days since 1970-01-01.
void civilFromDays(qint64 z, qint64& y, int& m, int& d) {
    // Shifts the epoch so that day 0 is 0000-03-01; putting February last in the year makes the
    // leap day the final day of each 400-year era (146097 days).
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = yoe + era * 400;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    if (m <= 2)
        ++y;
}

qint64 daysFromCivil(qint64 y, qint64 m, qint64 d) {
    // Counts January and February as months of the previous year, matching civilFromDays'
    // March-based year.
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Rounds toward negative infinity, unlike the / operator: floorDiv(-7, 2) gives -4, where -7 / 2
// gives -3. Negative totals then map to earlier days rather than to day 0.
qint64 floorDiv(qint64 a, qint64 b) {
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

constexpr qint64 kDays1904To1970 = Date::kSecondsTo1970 / kSecondsPerDay;

// The system zone's offset in seconds at a wall-clock time. The C library's
// zone tables are used directly: they are read once per process and make this
// cheap, where a local QDateTime per call is not.
int systemOffsetAtWall(double wallSeconds) {
    const double unixWall = wallSeconds - double(Date::kSecondsTo1970);
    const qint64 whole = qint64(std::floor(unixWall));
    const qint64 days = floorDiv(whole, kSecondsPerDay);
    const qint64 secs = whole - days * kSecondsPerDay;
    qint64 y;
    int m, d;
    civilFromDays(days, y, m, d);
    std::tm fields{};
    // The clamp keeps the year within int before the 1900 bias is taken off.
    fields.tm_year = int(std::clamp<qint64>(y, -100000, 100000) - 1900);
    fields.tm_mon = m - 1;
    fields.tm_mday = d;
    fields.tm_hour = int(secs / 3600);
    fields.tm_min = int(secs % 3600 / 60);
    fields.tm_sec = int(secs % 60);
    // -1 lets mktime decide whether daylight saving applies at this wall time. mktime fills
    // tm_gmtoff with the offset it chose.
    fields.tm_isdst = -1;
    // A failed mktime that reported no offset falls back to UTC.
    if (mktime(&fields) == time_t(-1) && fields.tm_gmtoff == 0)
        return 0;
    return int(fields.tm_gmtoff);
}

// The system zone's offset in seconds at an instant.
int systemOffsetAtInstant(qint64 unixSeconds) {
    const time_t t = time_t(unixSeconds);
    std::tm fields{};
    // localtime_r fails for instants the C library cannot represent; those read as offset 0.
    if (!localtime_r(&t, &fields))
        return 0;
    return int(fields.tm_gmtoff);
}

}  // namespace

Date::Date() {
    const QDateTime now = Environment::Now();
    // Flooring the milliseconds rounds instants before 1970 down to the earlier whole second.
    const qint64 unix = qint64(std::floor(double(now.toMSecsSinceEpoch()) / 1000.0));
    const int offset = systemOffsetAtInstant(unix);
    edTotalSeconds = double(unix) + double(kSecondsTo1970) + offset;
    edGMTOffset = offset / 3600.0;
    ebSystemZone = true;
}

Date::Date(int year, int month, int day, int hour, int minute, int second) {
    SetFields(year, month, day, hour, minute, second);
}

DateRef Date::Now() { return std::make_shared<Date>(); }

DateRef Date::Create(int year, int month, int day, int hour, int minute, int second) {
    return std::make_shared<Date>(year, month, day, hour, minute, second);
}

DateRef Date::Copy(const Date& other) { return std::make_shared<Date>(other); }

DateRef Date::Zero() {
    auto d = std::make_shared<Date>(1904, 1, 1);
    // Setting the total directly makes the value exactly 0. For the system zone, updateOffset then
    // recomputes the offset at that wall time.
    d->SetTotalSeconds(0);
    return d;
}

DateRef Date::FromQDateTime(const QDateTime& instant) {
    // The 1904 construction only gives a valid object; all three fields are overwritten below.
    auto d = std::make_shared<Date>(1904, 1, 1);
    const qint64 unix = qint64(std::floor(double(instant.toMSecsSinceEpoch()) / 1000.0));
    const int offset = systemOffsetAtInstant(unix);
    d->edTotalSeconds = double(unix) + double(kSecondsTo1970) + offset;
    d->edGMTOffset = offset / 3600.0;
    d->ebSystemZone = true;
    return d;
}

DateRef Date::FromUnixSeconds(double secondsSince1970Utc, double gmtOffsetHours) {
    auto d = std::make_shared<Date>(1904, 1, 1);
    d->ebSystemZone = false;
    d->edGMTOffset = gmtOffsetHours;
    d->edTotalSeconds = secondsSince1970Utc + double(kSecondsTo1970) + gmtOffsetHours * 3600.0;
    return d;
}

qint64 Date::DaysFrom1904(qint64 year, qint64 month, qint64 day) {
    // Carry the month into the year first, then let the day run freely.
    const qint64 m0 = month - 1;
    // Months outside 1..12 carry into the year: month 14 of 2023 gives year 2024, month 2, and
    // month 0 gives December of the year before. Day 0 or day 32 then runs into the neighbouring
    // month through day - 1.
    const qint64 y = year + floorDiv(m0, 12);
    const qint64 m = m0 - floorDiv(m0, 12) * 12 + 1;
    return daysFromCivil(y, m, 1) + (day - 1) + kDays1904To1970;
}

// 1900 is not a leap year, 2000 is.
bool Date::IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int Date::DaysInMonth(int year, int month) {
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // An invalid month reports 0 days.
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

Date::Fields Date::fields() const {
    // Fractional seconds are dropped. A negative total belongs to the day before 1904-01-01.
    const qint64 whole = qint64(std::floor(edTotalSeconds));
    const qint64 days = floorDiv(whole, kSecondsPerDay);
    qint64 secs = whole - days * kSecondsPerDay;
    qint64 y;
    int m, d;
    civilFromDays(days - kDays1904To1970, y, m, d);
    Fields f;
    f.year = int(y);
    f.month = m;
    f.day = d;
    f.hour = int(secs / 3600);
    secs %= 3600;
    f.minute = int(secs / 60);
    f.second = int(secs % 60);
    return f;
}

void Date::updateOffset() {
    // A fixed offset (ebSystemZone cleared) keeps both its offset and its wall time.
    if (ebSystemZone)
        edGMTOffset = systemOffsetAtWall(edTotalSeconds) / 3600.0;
}

int Date::Year() const { return fields().year; }
int Date::Month() const { return fields().month; }
int Date::Day() const { return fields().day; }
int Date::Hour() const { return fields().hour; }
int Date::Minute() const { return fields().minute; }
int Date::Second() const { return fields().second; }

void Date::SetFields(int year, int month, int day, int hour, int minute, int second) {
    edTotalSeconds = double(DaysFrom1904(year, month, day)) * kSecondsPerDay + double(hour) * 3600.0 +
                     double(minute) * 60.0 + double(second);
    updateOffset();
}

void Date::SetYear(int year) {
    // Every setter re-derives all fields and rebuilds the total through SetFields, so out-of-range
    // values carry over and a system-zone offset is re-read, for example across a daylight-saving
    // change.
    const Fields f = fields();
    SetFields(year, f.month, f.day, f.hour, f.minute, f.second);
}
void Date::SetMonth(int month) {
    const Fields f = fields();
    SetFields(f.year, month, f.day, f.hour, f.minute, f.second);
}
void Date::SetDay(int day) {
    const Fields f = fields();
    SetFields(f.year, f.month, day, f.hour, f.minute, f.second);
}
void Date::SetHour(int hour) {
    const Fields f = fields();
    SetFields(f.year, f.month, f.day, hour, f.minute, f.second);
}
void Date::SetMinute(int minute) {
    const Fields f = fields();
    SetFields(f.year, f.month, f.day, f.hour, minute, f.second);
}
void Date::SetSecond(int second) {
    const Fields f = fields();
    SetFields(f.year, f.month, f.day, f.hour, f.minute, second);
}

int Date::DayOfWeek() const {
    const qint64 days = floorDiv(qint64(std::floor(edTotalSeconds)), kSecondsPerDay);
    // 1904-01-01 was a Friday (6).
    return int(((days % 7) + 7 + 5) % 7) + 1;
}

int Date::DayOfYear() const {
    const Fields f = fields();
    return int(DaysFrom1904(f.year, f.month, f.day) - DaysFrom1904(f.year, 1, 1)) + 1;
}

int Date::WeekOfYear() const {
    const Fields f = fields();
    const Date jan1(f.year, 1, 1);
    // Weeks begin on Sunday, and the partial first week counts as week 1. With Jan 1 on a Friday
    // (6), Jan 3 (day 3) gives (2 + 5) / 7 + 1 = 2.
    return (DayOfYear() - 1 + jan1.DayOfWeek() - 1) / 7 + 1;
}

void Date::SetTotalSeconds(double seconds) {
    edTotalSeconds = seconds;
    updateOffset();
}

double Date::GMTOffset() const { return edGMTOffset; }

void Date::SetGMTOffset(double hours) {
    // Moving from +1 to +3 hours adds 7200 seconds to the wall time, so UnixSeconds stays
    // unchanged.
    edTotalSeconds += (hours - edGMTOffset) * 3600.0;
    edGMTOffset = hours;
    ebSystemZone = false;
}

double Date::UnixSeconds() const { return edTotalSeconds - edGMTOffset * 3600.0 - double(kSecondsTo1970); }

QDateTime Date::ToQDateTime() const {
    // Rounding to the nearest millisecond avoids losing one through floating-point error in the
    // subtraction.
    const qint64 msecs = qint64(std::llround(UnixSeconds() * 1000.0));
    if (ebSystemZone)
        return QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime);
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::OffsetFromUTC, int(std::lround(edGMTOffset * 3600.0)));
}

QString Date::SQLDate() const {
    const Fields f = fields();
    return QStringLiteral("%1-%2-%3")
        .arg(f.year, 4, 10, QLatin1Char('0'))
        .arg(f.month, 2, 10, QLatin1Char('0'))
        .arg(f.day, 2, 10, QLatin1Char('0'));
}

QString Date::SQLDateTime() const {
    const Fields f = fields();
    return SQLDate() + QStringLiteral(" %1:%2:%3")
                           .arg(f.hour, 2, 10, QLatin1Char('0'))
                           .arg(f.minute, 2, 10, QLatin1Char('0'))
                           .arg(f.second, 2, 10, QLatin1Char('0'));
}

bool Date::SetSQLDate(const QString& text) { return SetSQLDateTime(text); }

bool Date::SetSQLDateTime(const QString& text) {
    // Accepts "2024-2-29", "2024-02-29 07:05" and "2024-02-29T07:05:09". Missing time groups
    // capture the empty text, which toInt turns into 0.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d{1,4})-(\\d{1,2})-(\\d{1,2})(?:[ T](\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?\\s*$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return false;
    const int month = m.captured(2).toInt();
    const int day = m.captured(3).toInt();
    const int hour = m.captured(4).toInt();
    const int minute = m.captured(5).toInt();
    const int second = m.captured(6).toInt();
    // Only the ranges are checked here; the digits in the pattern already exclude negative values.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59)
        return false;
    // SetFields keeps edGMTOffset and ebSystemZone, so only a system-zone date re-reads its
    // offset.
    SetFields(m.captured(1).toInt(), month, day, hour, minute, second);  // a fixed offset stays fixed
    return true;
}

namespace {
QDateTime wallClock(const Date& d) {
    // The QDateTime is built from the wall-clock fields alone, so locale formatting prints them
    // without any zone conversion.
    return QDateTime(QDate(d.Year(), d.Month(), d.Day()), QTime(d.Hour(), d.Minute(), d.Second()));
}
}  // namespace

QString Date::ShortDate() const { return Environment::Locale().toString(wallClock(*this).date(), QLocale::ShortFormat); }
QString Date::LongDate() const { return Environment::Locale().toString(wallClock(*this).date(), QLocale::LongFormat); }
QString Date::ShortTime() const { return Environment::Locale().toString(wallClock(*this).time(), QLocale::ShortFormat); }
QString Date::LongTime() const {
    // The long time of the user's locale without the zone name, which the
    // wall-clock fields do not carry.
    QString format = Environment::Locale().timeFormat(QLocale::LongFormat);
    // Removing the zone letter can leave doubled or edge spaces; the replace and trimmed tidy
    // them.
    format.remove(QLatin1Char('t')).replace(QStringLiteral("  "), QStringLiteral(" "));
    return Environment::Locale().toString(wallClock(*this).time(), format.trimmed());
}
