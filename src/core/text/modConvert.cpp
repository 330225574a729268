#include "modConvert.h"

#include <array>
#include <cmath>
#include <limits>

#include "core/values/Variant.h"
#include "modExtends.h"

namespace modConvert {

namespace {

// The prebuilt texts of IntToAlpha: -2 to 59 and 2003 to 2020, the numbers
// that every date text and most settings consist of. QString is implicitly
// shared, so handing out a copy costs a reference count.
constexpr int kSmallLow = -2, kSmallHigh = 59;
constexpr int kYearLow = 2003, kYearHigh = 2020;

struct PrebuiltInts {
    std::array<QString, kSmallHigh - kSmallLow + 1> small;
    std::array<QString, kYearHigh - kYearLow + 1> years;
    PrebuiltInts() {
        for (int i = kSmallLow; i <= kSmallHigh; ++i) small[size_t(i - kSmallLow)] = QString::number(i);
        for (int i = kYearLow; i <= kYearHigh; ++i) years[size_t(i - kYearLow)] = QString::number(i);
    }
};

const PrebuiltInts& Prebuilt() {
    static const PrebuiltInts prebuilt;
    return prebuilt;
}

// The twelve halves and quarters that settings hold most often; each text is
// exactly what the general path writes.
struct PrebuiltFloat {
    double value;
    const char* text;
};
constexpr PrebuiltFloat kPrebuiltFloats[] = {{0.5, "0.5"},   {1.5, "1.5"},   {2.5, "2.5"},   {3.25, "3.25"},
                                             {3.5, "3.5"},   {3.75, "3.75"}, {4.25, "4.25"}, {4.5, "4.5"},
                                             {4.75, "4.75"}, {5.25, "5.25"}, {5.5, "5.5"},   {5.75, "5.75"}};

constexpr double kTwoTo63 = 9223372036854775808.0;

// The years a storage date text can hold: four digits.
constexpr int kFirstYear = 1, kLastYear = 9999;

inline bool IsAsciiDigit(QChar c) {
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// A field of a date text, read as AlphaToInt reads it. Fields of plain digits
// (the normal case) are read directly; anything else takes the general path.
qint64 DateField(const QString& text, qsizetype from, qsizetype count) {
    const qsizetype end = qMin(text.size(), from + count);
    if (from >= end)
        return 0;
    qint64 value = 0;
    for (qsizetype i = from; i < end; ++i) {
        const QChar c = text[i];
        if (!IsAsciiDigit(c))
            return AlphaToInt(text.mid(from, count));
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

// Appends value as at least `width` decimal digits (leading zeros); a longer
// number stays whole.
void AppendPadded(QString& out, qint64 value, int width) {
    const QString digits = IntToAlpha(value);
    for (qsizetype i = digits.size(); i < width; ++i) out += QLatin1Char('0');
    out += digits;
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

// "&h" followed by the (at most two) characters, read by the number reading.
int HexPair(QStringView pair) {
    if (pair.size() == 2) {
        // Fast path for two hexadecimal digits; others go to the general reading.
        auto digit = [](QChar c) {
            const char16_t u = c.unicode();
            if (u >= '0' && u <= '9')
                return int(u - '0');
            if (u >= 'A' && u <= 'F')
                return int(u - 'A' + 10);
            if (u >= 'a' && u <= 'f')
                return int(u - 'a' + 10);
            return -1;
        };
        const int hi = digit(pair[0]), lo = digit(pair[1]);
        if (hi >= 0 && lo >= 0)
            return hi * 16 + lo;
    }
    const QString text = QStringLiteral("&h") + pair;
    return int(Numbers::ClampToInt64(Numbers::Val(text)));
}

// The number reading of AlphaToInt, done on the digits themselves so that
// every Int64 reads exactly (a Double holds only 53 bits): the leading number
// ("." decimal point, exponent, "&h"/"&o"/"&b" prefixes, blanks and tabs
// before it), truncated toward zero and clamped to the Int64 range.
qint64 ReadInteger(QStringView text) {
    constexpr quint64 kMax = quint64(std::numeric_limits<qint64>::max());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    if (i + 1 < n && text[i] == u'&') {
        const char16_t kind = text[i + 1].toLower().unicode();
        const int base = kind == u'h' ? 16 : kind == u'o' ? 8 : kind == u'b' ? 2 : 0;
        if (base) {
            quint64 value = 0;
            for (qsizetype j = i + 2; j < n; ++j) {
                const char16_t c = text[j].toLower().unicode();
                const int digit = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'a' && c <= u'f' ? c - u'a' + 10 : 99;
                if (digit >= base)
                    break;
                value = value > (kMax - quint64(digit)) / quint64(base) ? kMax + 1 : value * quint64(base) + quint64(digit);
            }
            return value > kMax ? std::numeric_limits<qint64>::max() : qint64(value);
        }
    }
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    // The digits before and after the decimal point, as one digit string with
    // the point's place, which the exponent moves.
    const qsizetype wholeStart = i;
    while (i < n && IsAsciiDigit(text[i]))
        ++i;
    const qsizetype wholeEnd = i;
    qsizetype fractionStart = i, fractionEnd = i;
    if (i < n && text[i] == u'.') {
        fractionStart = fractionEnd = ++i;
        while (fractionEnd < n && IsAsciiDigit(text[fractionEnd]))
            ++fractionEnd;
        i = fractionEnd;
    }
    const qsizetype wholeDigits = wholeEnd - wholeStart, fractionDigits = fractionEnd - fractionStart;
    if (wholeDigits + fractionDigits == 0)
        return 0;
    qint64 exponent = 0;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        bool exponentNegative = false;
        if (j < n && (text[j] == u'-' || text[j] == u'+'))
            exponentNegative = text[j++] == u'-';
        const qsizetype first = j;
        while (j < n && IsAsciiDigit(text[j])) {
            exponent = qMin<qint64>(exponent * 10 + (text[j].unicode() - u'0'), qint64(1) << 40);
            ++j;
        }
        if (j > first && exponentNegative)
            exponent = -exponent;
        if (j == first)
            exponent = 0;
    }
    auto digitAt = [&](qint64 k) -> int {  // k-th digit of whole + fraction, 0 beyond
        if (k < wholeDigits)
            return text[wholeStart + k].unicode() - u'0';
        if (k < wholeDigits + fractionDigits)
            return text[fractionStart + (k - wholeDigits)].unicode() - u'0';
        return 0;
    };
    const qint64 point = qint64(wholeDigits) + exponent;  // digits before the point
    qint64 k = 0;
    while (k < point && k < wholeDigits + fractionDigits && digitAt(k) == 0)
        ++k;
    if (k >= point || k >= wholeDigits + fractionDigits)
        return 0;  // no digit other than 0 before the point
    if (point - k > 19)
        return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    quint64 magnitude = 0;
    for (; k < point; ++k)
        magnitude = magnitude * 10 + quint64(digitAt(k));
    if (negative)
        return magnitude > kMax ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
    return magnitude > kMax ? std::numeric_limits<qint64>::max() : qint64(magnitude);
}

}  // namespace

QString BooleanToAlpha(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

bool AlphaToBoolean(const QString& text) {
    const QString t = text.trimmed();
    return t.compare(QLatin1String("1")) == 0 || t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
           t.compare(QLatin1String("wahr"), Qt::CaseInsensitive) == 0 ||
           t.compare(QLatin1String("ja"), Qt::CaseInsensitive) == 0;
}

QString IntToAlpha(qint64 value) {
    if (value >= kSmallLow && value <= kSmallHigh)
        return Prebuilt().small[size_t(value - kSmallLow)];
    if (value >= kYearLow && value <= kYearHigh)
        return Prebuilt().years[size_t(value - kYearLow)];
    return QString::number(value);
}

qint64 AlphaToInt(const QString& text) {
    const qsizetype n = text.size();
    if (n == 0)
        return 0;
    if (n == 1 && text[0] == QLatin1Char('0'))
        return 0;
    if (n == 1 && text[0] == QLatin1Char('1'))
        return 1;
    if (n == 2 && text[0] == QLatin1Char('-') && text[1] == QLatin1Char('1'))
        return -1;
    return ReadInteger(text);
}

QString FloatToAlpha(double value) {
    if (value == std::floor(value) && value > -kTwoTo63 && value < kTwoTo63)
        return IntToAlpha(qint64(value));  // also -0.0 as "0"
    for (const PrebuiltFloat& p : kPrebuiltFloats) {
        if (value == p.value)
            return QString::fromLatin1(p.text);
    }
    if (std::fabs(value * 1000000.0) < 1.0)
        return QStringLiteral("0");
    return Numbers::DoubleToText(value);
}

double AlphaToFloat(const QString& text) {
    if (text.isEmpty())
        return 0;
    return Numbers::Val(text);
}

QString DateTimeToAlpha(const Date& value) {
    if (value.TotalSeconds() <= 0)
        return QString();
    QString out;
    out.reserve(15);
    AppendPadded(out, value.Year(), 4);
    AppendPadded(out, value.Month(), 2);
    AppendPadded(out, value.Day(), 2);
    if (modExtends::TimeIsZero(value))
        return out;
    out += QLatin1Char(' ');
    AppendPadded(out, value.Hour(), 2);
    AppendPadded(out, value.Minute(), 2);
    AppendPadded(out, value.Second(), 2);
    return out;
}

QString DateTimeToAlpha(const DateRef& value) {
    return value ? DateTimeToAlpha(*value) : QString();
}

DateRef AlphaToDateTime(const QString& source) {
    if (source.size() < 8)
        return Date::Zero();
    QString text = source;
    // Separators of the dashed form are dropped. The colons go whether or not
    // a "-" is present: "20200517 08:05:03" keeps its time 08:05:03 instead of
    // reading the colons as digits.
    if (text.contains(QLatin1Char('-')))
        text.remove(QLatin1Char('-'));
    if (text.contains(QLatin1Char(':')))
        text.remove(QLatin1Char(':'));
    if (text.size() < 8 || QStringView(text).left(8) == QLatin1String("00000000"))
        return Date::Zero();
    const qint64 year = DateField(text, 0, 4);
    const qint64 month = DateField(text, 4, 2);
    const qint64 day = DateField(text, 6, 2);
    qint64 hour = 0, minute = 0, second = 0;
    // Character 9 separates date and time, whatever it is (blank, "T", ...).
    if (text.size() >= 9) {
        hour = DateField(text, 9, 2);
        minute = DateField(text, 11, 2);
        second = DateField(text, 13, 2);
    }
    // Out-of-range fields carry over (31 February is a day of March), as when
    // year, month, day, hour, minute and second are set one after another.
    // Fields beyond int (only through an exponent such as "1e99") are clamped.
    auto field = [](qint64 v) { return int(qBound(qint64(-1000000), v, qint64(1000000))); };
    DateRef date = Date::Create(field(year), field(month), field(day), field(hour), field(minute), field(second));
    // A year the eight-digit form cannot hold (reached through an exponent
    // such as "1e9" or by carrying over) would be written as five digits and
    // misread: such texts are no date.
    if (date->Year() < kFirstYear || date->Year() > kLastYear)
        return Date::Zero();
    return date;
}

QString ColorToAlpha(const Color& value) {
    QString out(6, Qt::Uninitialized);
    const quint8 parts[3] = {value.Red, value.Green, value.Blue};
    for (int i = 0; i < 3; ++i) {
        out[2 * i] = QLatin1Char(kHexDigits[parts[i] >> 4]);
        out[2 * i + 1] = QLatin1Char(kHexDigits[parts[i] & 0xF]);
    }
    return out;
}

Color AlphaToColor(const QString& text) {
    if (text.size() != 6)
        return Color();
    const QStringView view(text);
    return Color(HexPair(view.mid(0, 2)), HexPair(view.mid(2, 2)), HexPair(view.mid(4, 2)));
}

QString BinaryToHexString(QByteArrayView bytes, bool spaced) {
    QString out;
    out.reserve(bytes.size() * (spaced ? 3 : 2));
    for (const char b : bytes) {
        const auto u = quint8(b);
        out += QLatin1Char(kHexDigits[u >> 4]);
        out += QLatin1Char(kHexDigits[u & 0xF]);
        if (spaced)
            out += QLatin1Char(' ');
    }
    if (spaced && !out.isEmpty())
        out.chop(1);
    return out;
}

QByteArray HexStringToBinary(const QString& source) {
    QString text = source;
    text.remove(QLatin1Char(' '));
    QByteArray out;
    out.reserve(text.size() / 2 + 1);
    const QStringView view(text);
    for (qsizetype i = 0; i < view.size(); i += 2) out += char(quint8(HexPair(view.mid(i, 2))));
    return out;
}

}  // namespace modConvert
