#pragma once

#include <QString>

#include "core/values/Date.h"
#include "core/values/Variant.h"

// Extension operations on dates and the equality test of two variants.
//
// Each operation takes the value it works on as its first argument. Every
// operation exists for a date object (Date& / const Date&) and for a shared
// date reference (DateRef). Through a DateRef, IsZero and TimeIsZero answer
// true for nil; every other operation throws NilObjectException for nil.
//
// Clear, ClearTime, IncDay, IncMonth and EndOfTheMonth change the date they are
// given; all other operations leave it unchanged. No state is kept.
namespace modExtends {

// TotalSeconds becomes 0: the date is the zero date (1904-01-01 00:00:00).
void Clear(Date& date);
void Clear(const DateRef& date);

// Hour, minute and second become 0; the calendar day stays.
void ClearTime(Date& date);
void ClearTime(const DateRef& date);

// Moves the date by whole days (negative moves back), keeping the time of day.
// A zero date (IsZero without the flag) stays unchanged.
void IncDay(Date& date, qint64 days);
void IncDay(const DateRef& date, qint64 days);

// Moves the date by whole months (negative moves back). The day is kept where
// the target month has it, otherwise it becomes the month's last day (29 February
// in leap years). The time of day is never touched; zero dates move too.
void IncMonth(Date& date, qint64 months);
void IncMonth(const DateRef& date, qint64 months);

// Moves the date to the last day of its month, keeping the time of day.
// A zero date (IsZero without the flag) stays unchanged.
void EndOfTheMonth(Date& date);
void EndOfTheMonth(const DateRef& date);

// 1 = Monday to 7 = Sunday.
qint64 ISODayOfWeek(const Date& date);
qint64 ISODayOfWeek(const DateRef& date);

// The ISO 8601 week number, 1 to 53 (weeks run Monday to Sunday and belong to
// the year of their Thursday).
qint64 ISOWeekOfYear(const Date& date);
qint64 ISOWeekOfYear(const DateRef& date);

// True for nil and for the zero date (TotalSeconds exactly 0). With the flag
// also for the calendar days 1 January 1904, 15 January 1904 and 30 December
// 1899 at any time of day. A date before 1904 is not zero without the flag.
bool IsZero(const Date& date, bool flag);
bool IsZero(const DateRef& date, bool flag);

// True for nil, for the zero date and for a time of day of 00:00:00.
bool TimeIsZero(const Date& date);
bool TimeIsZero(const DateRef& date);

// The system's short date, short time and long time of the date (the user's
// locale), passed through unchanged when not empty. Fallbacks when the system
// gives no text: "DD.MM.YYYY", "HH:MM" and "HH:MM:SS".
QString ShortDateNB(const Date& date);
QString ShortDateNB(const DateRef& date);
QString ShortTimeNB(const Date& date);
QString ShortTimeNB(const DateRef& date);
QString LongTimeNB(const Date& date);
QString LongTimeNB(const DateRef& date);

// The system's long date of the date; when the system gives no text,
// day, ". ", the German month name, a blank and the year ("5. April 2010").
// No blank-date rule of its own. Defined with the date formatting
// (modDateFormat.cpp).
QString LongDateNB(const Date& date);
QString LongDateNB(const DateRef& date);

// Equality of two values: 0 when equal, 1 when different (never negative).
//  1. When other, or else value, is a Boolean, both compare as Booleans.
//  2. When value is not a text, the variant comparison decides (only its 0
//     counts as equal).
//  3. When value is a text, other is taken as text (nil gives "") and the two
//     compare exactly: upper and lower case differ.
// Not symmetric: a text on the left and a number on the right compare as texts.
qint64 Compare(const Variant& value, const Variant& other);

}  // namespace modExtends
