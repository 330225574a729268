// Reading what users type: numbers with the system's separators, dates in the
// system's order with German words and month names, yes-or-no words.

#include <QDate>
#include <QLocale>

#include "core/values/Environment.h"
#include "core/values/Variant.h"
#include "modConvert.h"
#include "modExtends.h"
#include "modFormat.h"
#include "modStrings.h"

namespace modConvert {

namespace {

inline bool IsAsciiDigit(QChar c) {
    return c.unicode() >= '0' && c.unicode() <= '9';
}

bool AllDigits(QStringView text) {
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!IsAsciiDigit(c))
            return false;
    }
    return true;
}

// The number at the start of the text in the system's conventions: leading
// white space, an optional "-", digits with the thousands separator allowed
// between digits, then the decimal separator and further digits. Reading stops
// at the first character that does not belong; no number gives 0.
double ReadLocaleNumber(const QString& text, const QString& decimal, const QString& thousand) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && text[i].isSpace()) ++i;
    QByteArray plain;  // the number in the locale-independent form
    if (i < n && text[i] == QLatin1Char('-')) {
        plain += '-';
        ++i;
    }
    bool anyDigit = false;
    while (i < n) {
        if (IsAsciiDigit(text[i])) {
            plain += char(text[i].unicode());
            anyDigit = true;
            ++i;
        } else if (anyDigit && !thousand.isEmpty() && QStringView(text).mid(i).startsWith(thousand) &&
                   i + thousand.size() < n && IsAsciiDigit(text[i + thousand.size()])) {
            i += thousand.size();  // a group separator between digits
        } else {
            break;
        }
    }
    if (!decimal.isEmpty() && QStringView(text).mid(i).startsWith(decimal)) {
        const qsizetype after = i + decimal.size();
        if (after < n && IsAsciiDigit(text[after])) {
            plain += '.';
            for (i = after; i < n && IsAsciiDigit(text[i]); ++i) plain += char(text[i].unicode());
            anyDigit = true;
        }
    }
    if (!anyDigit)
        return 0;
    return Numbers::Val(QString::fromLatin1(plain));
}

// 1 to 999 as typed in a date: 40..99 are 19xx, 1..39 and 100..999 are 2xxx.
qint64 ExpandYear(qint64 year) {
    if (year >= 40 && year <= 99)
        return year + 1900;
    if (year >= 1 && year <= 999)
        return year + 2000;
    return year;
}

int MonthFromName(const QString& lowered) {
    static const char16_t* const names[12] = {u"jan", u"feb", u"mär", u"apr", u"mai", u"jun",
                                              u"jul", u"aug", u"sep", u"okt", u"nov", u"dez"};
    for (int i = 0; i < 12; ++i) {
        if (lowered.contains(QStringView(names[i])))
            return i + 1;
    }
    return 0;
}

// The positions of day, month and year in the system's short date (0, 1, 2),
// from the learned date mask; false when the mask does not show all three.
bool DateOrder(int& dayAt, int& monthAt, int& yearAt) {
    const QString mask = modFormat::Format_Mask_Date();
    const QString sep = modFormat::Format_Separator_Date();
    if (mask.isEmpty() || sep.isEmpty())
        return false;
    const QStringList tokens = mask.split(sep);
    if (tokens.size() != 3)
        return false;
    dayAt = monthAt = yearAt = -1;
    for (int i = 0; i < 3; ++i) {
        const QChar c = tokens[i].isEmpty() ? QChar() : tokens[i][0];
        if (c == QLatin1Char('D'))
            dayAt = i;
        else if (c == QLatin1Char('M'))
            monthAt = i;
        else if (c == QLatin1Char('Y'))
            yearAt = i;
    }
    return dayAt >= 0 && monthAt >= 0 && yearAt >= 0;
}

// A time of day after the date: "H:MM" or "H:MM:SS" with the time separator.
bool ReadTime(const QString& text, int& hour, int& minute, int& second) {
    const QString sep = modFormat::Format_Separator_Time();
    if (sep.isEmpty())
        return false;
    const QStringList parts = text.split(sep);
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    for (const QString& p : parts) {
        if (!AllDigits(p) || p.size() > 2)
            return false;
    }
    hour = parts[0].toInt();
    minute = parts[1].toInt();
    second = parts.size() == 3 ? parts[2].toInt() : 0;
    return QTime::isValid(hour, minute, second);
}

// The platform's reading of a date text: day, month and year in the system's
// order, separated by the date separator, optionally followed by a blank and a
// time. Two-digit years are expanded as the completion does. Any other text,
// and a day that the month does not have, fails.
DateRef ReadSystemDate(const QString& text) {
    int dayAt = 0, monthAt = 1, yearAt = 2;
    if (DateOrder(dayAt, monthAt, yearAt)) {
        const QString sep = modFormat::Format_Separator_Date();
        QString datePart = text;
        int hour = 0, minute = 0, second = 0;
        const qsizetype blank = text.indexOf(QLatin1Char(' '));
        if (blank >= 0) {
            datePart = text.left(blank);
            if (!ReadTime(text.mid(blank + 1).trimmed(), hour, minute, second))
                return nullptr;
        }
        const QStringList parts = datePart.split(sep);
        if (parts.size() != 3)
            return nullptr;
        for (const QString& p : parts) {
            if (!AllDigits(p))
                return nullptr;
        }
        if (parts[dayAt].size() > 2 || parts[monthAt].size() > 2 || parts[yearAt].size() > 4)
            return nullptr;
        const int day = parts[dayAt].toInt();
        const int month = parts[monthAt].toInt();
        const int year = int(ExpandYear(parts[yearAt].toInt()));
        if (!QDate::isValid(year, month, day))
            return nullptr;
        return Date::Create(year, month, day, hour, minute, second);
    }
    // The mask did not reveal the order: the locale's own formats decide.
    const QLocale locale = Environment::Locale();
    for (const QLocale::FormatType format : {QLocale::ShortFormat, QLocale::LongFormat}) {
        const QDate date = locale.toDate(text, format);
        if (date.isValid())
            return Date::Create(date.year(), date.month(), date.day());
    }
    return nullptr;
}

}  // namespace

bool StrToBoolean(const QString& text) {
    const QString t = text.trimmed().toLower();
    return !(t == QLatin1String("0") || t == QLatin1String("false") || t == QLatin1String("nein") ||
             t == QLatin1String("falsch"));
}

QString BooleanToStr(bool value, bool lower) {
    if (lower)
        return value ? QStringLiteral("ja") : QStringLiteral("nein");
    return value ? QStringLiteral("Ja") : QStringLiteral("Nein");
}

qint64 StrToInt(const QString& text, qint64 defaultValue) {
    QString t = text.trimmed();
    if (t.isEmpty())
        return defaultValue;
    const QString thousand = modFormat::Format_Separator_Thousand();
    if (!thousand.isEmpty())
        t.remove(thousand);
    return AlphaToInt(t);
}

double StrToFloat(const QString& source) {
    const QString decimal = modFormat::Format_Separator_Dezimal();
    const QString thousand = modFormat::Format_Separator_Thousand();
    QString text = source;

    // Grade ranges as typed in marks lists: "2-3" means 2.5.
    static const char* const ranges[5][2] = {
        {"1-2", "1.5"}, {"2-3", "2.5"}, {"3-4", "3.5"}, {"4-5", "4.5"}, {"5-6", "5.5"}};
    for (const auto& r : ranges) {
        if (text == QLatin1String(r[0])) {
            text = QLatin1String(r[1]);
            break;
        }
    }
    text.remove(QStringLiteral("Fr."), Qt::CaseInsensitive);

    const QString comma = QStringLiteral(",");
    if (decimal != comma && thousand != comma) {
        const qsizetype at = text.indexOf(comma);
        if (at >= 0)
            text.replace(at, 1, decimal);
    }
    if (text.size() >= 2 && text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')')))
        text = text.mid(1, text.size() - 2);
    if (text.endsWith(QLatin1Char('*')))
        text.chop(1);
    if (decimal != QLatin1String(".") && text.contains(QLatin1Char('.')) && !text.contains(decimal) &&
        !(thousand == QLatin1String(".") && text.size() > 4)) {
        text.replace(text.indexOf(QLatin1Char('.')), 1, decimal);
    }
    // A date typed into a number field is no number. Without a known date
    // separator there is nothing to guard.
    const QString dateSep = modFormat::Format_Separator_Date();
    if (!dateSep.isEmpty() && text.size() >= 6 && modStrings::CountString(text, dateSep) >= 2)
        return 0;
    return ReadLocaleNumber(text, decimal, thousand);
}

DateRef StrToDateTime(const QString& source) {
    DateRef now = Date::Now();
    QString text = source.trimmed();
    const QString lowered = text.toLower();
    if (lowered == QLatin1String("heute"))
        return now;
    if (lowered == QLatin1String("gestern")) {
        modExtends::IncDay(now, -1);
        return now;
    }
    if (lowered == QLatin1String("vorgestern")) {
        modExtends::IncDay(now, -2);
        return now;
    }
    if (lowered == QLatin1String("morgen")) {
        modExtends::IncDay(now, 1);
        return now;
    }
    if (text.isEmpty())
        return Date::Zero();

    const bool european = modFormat::Format_Mask_DateIsEuropean();
    const QString dateSep = modFormat::Format_Separator_Date();
    const QString space = QStringLiteral(" ");

    // Month names: "17. Mai 2020" becomes "17.5.2020". Not for a date followed
    // by a time ("17.05.2020 14:30").
    const qsizetype firstBlank = text.indexOf(QLatin1Char(' '));
    if (firstBlank >= 0 && european) {
        const QString timeSep = modFormat::Format_Separator_Time();
        const qsizetype firstTimeSep = timeSep.isEmpty() ? -1 : text.indexOf(timeSep);
        if (firstTimeSep <= firstBlank) {
            QString field = text.section(QLatin1Char(' '), 1, 1).trimmed();
            if (!dateSep.isEmpty())
                field.remove(dateSep);
            field = field.toLower();
            if (AlphaToInt(field) == 0) {
                const int month = MonthFromName(field);
                const QString value = month > 0 ? IntToAlpha(month) : field;
                text = modStrings::NthFieldWrite(text, value + dateSep, 2, space);
                text.remove(QLatin1Char(' '));
            }
        }
    }

    // Completion of a short date against today: "17" and "17.5" get the
    // current month and year, a two-digit year its century.
    if (text.size() <= 8 && european && !dateSep.isEmpty()) {
        QStringList fields = text.split(dateSep);
        fields << QString() << QString() << QString();
        if (fields[1].isEmpty())
            fields[1] = IntToAlpha(now->Month());
        if (!fields[2].isEmpty()) {
            const qint64 year = StrToInt(fields[2], 0);
            if (year >= 1 && year <= 999)
                fields[2] = IntToAlpha(ExpandYear(year));
        } else {
            fields[2] = IntToAlpha(now->Year());
        }
        text = fields[0] % dateSep % fields[1] % dateSep % fields[2];
    }

    DateRef result = ReadSystemDate(text);
    return result ? result : Date::Zero();
}

}  // namespace modConvert
