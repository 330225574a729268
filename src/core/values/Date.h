#pragma once

#include <QDateTime>
#include <QString>
#include <memory>

class Date;
// Dates are mutable objects handed over by reference.
using DateRef = std::shared_ptr<Date>;

// A date and time: an instant presented in a GMT offset.
//
// TotalSeconds counts seconds from 1904-01-01 00:00:00 in the date's own
// presentation (its wall clock), so setting a field never shifts another field.
// A date made from the clock or from fields follows the system time zone: its
// GMT offset is the zone's offset at its wall-clock time and follows it as the
// fields change (summer time). Setting GMTOffset fixes the offset: the instant
// is kept and the fields are presented in the new offset.
//
// Setting Day, Month or Year (or any time field) out of range carries over into
// the next larger field: month 13 is January of the next year, 31 February a
// day of March, hour 25 a time of the next day.
class Date {
public:
    // Seconds from 1904-01-01 00:00:00 to 1970-01-01 00:00:00.
    static constexpr qint64 kSecondsTo1970 = 2082844800;

    // The current local date and time (Environment::Now()).
    Date();
    // Year, month and day at 00:00:00 local time; the fields may be out of range.
    Date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    Date(const Date& other) = default;
    Date& operator=(const Date& other) = default;

    static DateRef Now();
    static DateRef Create(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    static DateRef Copy(const Date& other);
    // The zero date (TotalSeconds 0: 1904-01-01 00:00:00), which stands for "no date".
    static DateRef Zero();
    // A date at the given instant, presented in the system zone or, when
    // gmtOffsetHours is given, in that fixed offset.
    static DateRef FromQDateTime(const QDateTime& instant);
    static DateRef FromUnixSeconds(double secondsSince1970Utc, double gmtOffsetHours);

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    void SetYear(int year);
    void SetMonth(int month);
    void SetDay(int day);
    void SetHour(int hour);
    void SetMinute(int minute);
    void SetSecond(int second);
    // Sets all six fields at once, with carry-over.
    void SetFields(int year, int month, int day, int hour, int minute, int second);

    // 1 = Sunday to 7 = Saturday.
    int DayOfWeek() const;
    // 1 = 1 January.
    int DayOfYear() const;
    // Week count of the year: week 1 holds 1 January, weeks start on Sunday.
    int WeekOfYear() const;

    double TotalSeconds() const { return edTotalSeconds; }
    void SetTotalSeconds(double seconds);

    // Hours east of GMT (fractions allowed).
    double GMTOffset() const;
    void SetGMTOffset(double hours);
    bool FollowsSystemZone() const { return ebSystemZone; }

    // Seconds since 1970-01-01 00:00:00 UTC of the instant.
    double UnixSeconds() const;
    // The instant as a QDateTime (UTC offset of the date).
    QDateTime ToQDateTime() const;

    // "YYYY-MM-DD" and "YYYY-MM-DD HH:MM:SS" in the date's own offset.
    QString SQLDate() const;
    QString SQLDateTime() const;
    // Reads "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS" (also "HH:MM") in the date's
    // own offset. Returns false and changes nothing when the text is unreadable.
    bool SetSQLDate(const QString& text);
    bool SetSQLDateTime(const QString& text);

    // The system's texts of the user's locale (Environment::Locale()).
    QString ShortDate() const;
    QString LongDate() const;
    QString ShortTime() const;
    QString LongTime() const;

    // Same instant and same fields.
    friend bool operator==(const Date& a, const Date& b) { return a.edTotalSeconds == b.edTotalSeconds; }

    // Days from 1904-01-01 for a proleptic Gregorian date; month and day may be out of range.
    static qint64 DaysFrom1904(qint64 year, qint64 month, qint64 day);
    static bool IsLeapYear(int year);
    static int DaysInMonth(int year, int month);

private:
    struct Fields {
        int year, month, day, hour, minute, second;
    };
    Fields fields() const;
    void updateOffset();

    double edTotalSeconds = 0;    // wall-clock seconds from 1904-01-01
    double edGMTOffset = 0;       // hours
    bool ebSystemZone = true;
};
