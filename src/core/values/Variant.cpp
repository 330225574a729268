/*
 * Implements Variant's constructors, kind codes, conversions between kinds and three-way
 * comparison, plus the Numbers helpers that read and write numbers without regard to locale. Each
 * conversion either visits the alternative held in ev or checks a few kinds with get_if and hands
 * the rest to DoubleValue, which reads text through Numbers::Val. Integer results pass through
 * ClampToInt64 or a clamp, so out-of-range values saturate instead of wrapping. Compare tries
 * pairs of kinds in a fixed order and ends with a case-insensitive comparison of the StringValue
 * texts.
 */
#include "Variant.h"

#include <algorithm>
#include <cmath>
#include <limits>

// std::round rounds halves away from zero before the cast, e.g. -1.23456 gives -12345.6 and then
// -12346, i.e. -1.2346. A NaN gives 0 and values outside the Int64 range saturate.
Currency Currency::FromDouble(double value) { return Currency{Numbers::ClampToInt64(std::round(value * 10000.0))}; }

// A null date leaves the value nil, so StringValue, DoubleValue and Compare can dereference a held
// DateRef without a check.
Variant::Variant(const DateRef& value) {
    if (value)
        ev = value;
}

Variant::Variant(const ObjectRef& value) {
    if (value)
        ev = value;
}

// Null items give nil, and elementType is then dropped, so Kind reports TypeNil and not TypeArray
// plus a code.
Variant::Variant(const VariantArrayRef& items, int elementType) {
    if (items)
        ev = ArrayItems{items, elementType};
}

Variant Variant::Array(const VariantList& items, int elementType) {
    return Variant(std::make_shared<VariantList>(items), elementType);
}

// Typed TypeText, so Kind reports 4096 + 8 = 4104 even for an empty list.
Variant Variant::Array(const QStringList& texts) {
    auto items = std::make_shared<VariantList>();
    items->reserve(texts.size());
    for (const QString& t : texts)
        items->append(Variant(t));
    return Variant(items, TypeText);
}

Variant Variant::Array(const QList<qint64>& numbers) {
    auto items = std::make_shared<VariantList>();
    items->reserve(numbers.size());
    for (qint64 n : numbers)
        items->append(Variant(n));
    return Variant(items, TypeInt64);
}

// The case numbers follow the order of the alternatives in ev; reordering that list without this
// switch changes every kind code. The default is the array alternative, e.g. an array of Int64
// gives 4096 + 3 = 4099.
int Variant::Kind() const {
    switch (ev.index()) {
    case 0: return TypeNil;
    case 1: return TypeInt32;
    case 2: return TypeInt64;
    case 3: return TypeSingle;
    case 4: return TypeDouble;
    case 5: return TypeCurrency;
    case 6: return TypeDate;
    case 7: return TypeText;
    case 8: return TypeObject;
    case 9: return TypeBoolean;
    case 10: return TypeColor;
    default: return TypeArray + std::get<ArrayItems>(ev).elementType;
    }
}

// Boolean, Date and Color are not numeric, so Compare does not compare them by value against
// numbers.
bool Variant::IsNumeric() const {
    const int k = Kind();
    return k == TypeInt32 || k == TypeInt64 || k == TypeSingle || k == TypeDouble || k == TypeCurrency;
}

// Nil, objects and arrays give empty text, which is also what Compare's final fallback sees for
// them.
QString Variant::StringValue() const {
    struct Visitor {
        QString operator()(std::monostate) const { return {}; }
        QString operator()(qint32 v) const { return QString::number(v); }
        QString operator()(qint64 v) const { return QString::number(v); }
        // The float is widened first, so the shortest form is that of the double, which may show
        // more digits than the float itself holds.
        QString operator()(float v) const { return QString::number(double(v), 'g', QLocale::FloatingPointShortest); }
        QString operator()(double v) const { return Numbers::DoubleToText(v); }
        QString operator()(Currency v) const {
            // Whole amount and up to four decimals, "." as the decimal point.
            const bool negative = v.Scaled < 0;
            // The magnitude is taken in unsigned arithmetic so that the Int64 minimum does not
            // overflow on negation. For example, Scaled -12500 gives a = 12500, whole part "1",
            // fraction 2500, padded to "2500" and trimmed to "25", which yields "-1.25".
            const quint64 a = negative ? quint64(0) - quint64(v.Scaled) : quint64(v.Scaled);
            QString text = QString::number(a / 10000);
            quint64 frac = a % 10000;
            if (frac) {
                QString f = QStringLiteral("%1").arg(frac, 4, 10, QLatin1Char('0'));
                // frac is nonzero, so at least one digit is always left after trimming.
                while (f.endsWith(QLatin1Char('0')))
                    f.chop(1);
                text += QLatin1Char('.') + f;
            }
            return negative ? QLatin1Char('-') + text : text;
        }
        QString operator()(const DateRef& v) const { return v->SQLDateTime(); }
        QString operator()(const QString& v) const { return v; }
        QString operator()(const ObjectRef&) const { return {}; }
        QString operator()(bool v) const { return v ? QStringLiteral("True") : QStringLiteral("False"); }
        QString operator()(Color v) const {
            // Written as "&h00" followed by at least six upper-case hex digits, e.g. an Rgb of
            // 0xFF8000 gives "&h00FF8000".
            return QStringLiteral("&h00") + QStringLiteral("%1").arg(v.Rgb(), 6, 16, QLatin1Char('0')).toUpper();
        }
        QString operator()(const ArrayItems&) const { return {}; }
    };
    return std::visit(Visitor{}, ev);
}

// A date gives its TotalSeconds, text its Numbers::Val reading, a bool 1 or 0 and a color its Rgb
// number.
double Variant::DoubleValue() const {
    struct Visitor {
        double operator()(std::monostate) const { return 0; }
        double operator()(qint32 v) const { return v; }
        double operator()(qint64 v) const { return double(v); }
        double operator()(float v) const { return v; }
        double operator()(double v) const { return v; }
        double operator()(Currency v) const { return v.ToDouble(); }
        double operator()(const DateRef& v) const { return v->TotalSeconds(); }
        double operator()(const QString& v) const { return Numbers::Val(v); }
        double operator()(const ObjectRef&) const { return 0; }
        double operator()(bool v) const { return v ? 1 : 0; }
        double operator()(Color v) const { return v.Rgb(); }
        double operator()(const ArrayItems&) const { return 0; }
    };
    return std::visit(Visitor{}, ev);
}

// Integers come back exactly. Currency truncates toward zero by integer division (Scaled -25000
// gives -2). Everything else goes through DoubleValue and ClampToInt64, so "3.9" gives 3.
qint64 Variant::Int64Value() const {
    if (const auto* v = std::get_if<qint64>(&ev))
        return *v;
    if (const auto* v = std::get_if<qint32>(&ev))
        return *v;
    if (const auto* v = std::get_if<Currency>(&ev))
        return v->Scaled / 10000;
    return Numbers::ClampToInt64(DoubleValue());
}

// The value clamps instead of wrapping, e.g. 3000000000 gives 2147483647.
int Variant::IntegerValue() const {
    const qint64 v = Int64Value();
    return int(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// After trimming, text matches "true" or "false" in any case. Any other text is read as a number,
// so " 2abc" gives true and "yes" gives false. Nil, arrays, objects and dates are always false;
// every other kind is true when nonzero.
bool Variant::BooleanValue() const {
    if (const auto* v = std::get_if<bool>(&ev))
        return *v;
    if (const auto* v = std::get_if<QString>(&ev)) {
        const QString t = v->trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        return Numbers::Val(t) != 0;
    }
    if (IsNil() || IsArray() || std::holds_alternative<ObjectRef>(ev) || std::holds_alternative<DateRef>(ev))
        return false;
    return DoubleValue() != 0;
}

// Any other kind keeps the low 24 bits of Int64Value, so -1 becomes 0xFFFFFF.
Color Variant::ColorValue() const {
    if (const auto* v = std::get_if<Color>(&ev))
        return *v;
    return Color::FromRgb(quint32(Int64Value() & 0xFFFFFF));
}

// An Int64 is scaled by 10000 directly. Int32 and every other kind go through DoubleValue and
// FromDouble's rounding.
Currency Variant::CurrencyValue() const {
    if (const auto* v = std::get_if<Currency>(&ev))
        return *v;
    if (const auto* v = std::get_if<qint64>(&ev))
        return Currency{*v * 10000};
    return Currency::FromDouble(DoubleValue());
}

DateRef Variant::DateValue() const {
    if (const auto* v = std::get_if<DateRef>(&ev))
        return *v;
    return nullptr;
}

ObjectRef Variant::ObjectValue() const {
    if (const auto* v = std::get_if<ObjectRef>(&ev))
        return *v;
    return nullptr;
}

VariantArrayRef Variant::ArrayValue() const {
    if (const auto* v = std::get_if<ArrayItems>(&ev))
        return v->items;
    return nullptr;
}

namespace {
// Only operator< is used, so a NaN compares equal to every double.
template <class T>
int threeWay(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}
}  // namespace

// Pairs are tested in order: nil, text with text, number with number, then same-kind pairs. A text
// and a number fall to the text comparison, so "10" against 9 compares "10" with "9" and is
// negative. Int32 and Int64 pairs compare as Int64, which keeps them exact beyond 2^53; pairs
// involving Single, Double or Currency compare as doubles.
int Variant::Compare(const Variant& other) const {
    const bool nilA = IsNil(), nilB = other.IsNil();
    if (nilA || nilB)
        return nilA && nilB ? 0 : (nilA ? -1 : 1);

    if (const auto* a = std::get_if<QString>(&ev)) {
        if (const auto* b = std::get_if<QString>(&other.ev))
            return QString::compare(*a, *b, Qt::CaseInsensitive);
    }
    if (IsNumeric() && other.IsNumeric()) {
        const int ka = Kind(), kb = other.Kind();
        if ((ka == TypeInt32 || ka == TypeInt64) && (kb == TypeInt32 || kb == TypeInt64))
            return threeWay(Int64Value(), other.Int64Value());
        return threeWay(DoubleValue(), other.DoubleValue());
    }
    if (const auto* a = std::get_if<bool>(&ev)) {
        if (const auto* b = std::get_if<bool>(&other.ev))
            return threeWay(int(*a), int(*b));
    }
    if (const auto* a = std::get_if<DateRef>(&ev)) {
        if (const auto* b = std::get_if<DateRef>(&other.ev))
            return threeWay((*a)->TotalSeconds(), (*b)->TotalSeconds());
    }
    if (const auto* a = std::get_if<Color>(&ev)) {
        if (const auto* b = std::get_if<Color>(&other.ev))
            return threeWay(a->Rgb(), b->Rgb());
    }
    if (const auto* a = std::get_if<ObjectRef>(&ev)) {
        if (const auto* b = std::get_if<ObjectRef>(&other.ev))
            return a->get() == b->get() ? 0 : (std::less<Object*>()(a->get(), b->get()) ? -1 : 1);
    }
    if (const auto* a = std::get_if<ArrayItems>(&ev)) {
        if (const auto* b = std::get_if<ArrayItems>(&other.ev))
            return a->items == b->items ? 0 : (std::less<VariantList*>()(a->items.get(), b->items.get()) ? -1 : 1);
    }
    // A bool true against the text "TRUE" compares "True" with "TRUE", which gives 0, so == holds
    // between them.
    return QString::compare(StringValue(), other.StringValue(), Qt::CaseInsensitive);
}

namespace Numbers {

// Only spaces and tabs are skipped. "&hFF" gives 255, "&b102" stops at the '2' and gives 2, and a
// bare "&h" gives 0. Any other letter after '&' falls through to the decimal reading, which then
// finds no digits.
double Val(QStringView text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    if (i + 1 < n && text[i] == QLatin1Char('&')) {
        const QChar kind = text[i + 1].toLower();
        int base = kind == QLatin1Char('h') ? 16 : kind == QLatin1Char('o') ? 8 : kind == QLatin1Char('b') ? 2 : 0;
        if (base) {
            quint64 value = 0;
            bool any = false;
            for (qsizetype j = i + 2; j < n; ++j) {
                // Any character that is neither a digit nor a-f maps to 99, which ends the loop in
                // every base.
                const int digit = QChar(text[j]).isDigit() ? text[j].unicode() - '0'
                                  : (text[j].toLower() >= QLatin1Char('a') && text[j].toLower() <= QLatin1Char('f'))
                                      ? text[j].toLower().unicode() - 'a' + 10
                                      : 99;
                if (digit >= base)
                    break;
                value = value * quint64(base) + quint64(digit);
                any = true;
            }
            return any ? double(value) : 0.0;
        }
    }
    // Fast path: a plain whole number of up to 15 digits, the common case of
    // stored settings, is exact in a double and needs no parser.
    {
        // At most 15 digits stay below 10^15, which a double holds exactly. The number counts only
        // when the next character is not '.', 'e', 'E' or a further digit: "42 apples" gives 42
        // here, while a 16-digit number goes on to the general path.
        qsizetype j = i;
        const bool negative = j < n && text[j] == QLatin1Char('-');
        if (negative || (j < n && text[j] == QLatin1Char('+')))
            ++j;
        const qsizetype first = j;
        qint64 whole = 0;
        while (j < n && j - first < 15 && text[j].unicode() >= '0' && text[j].unicode() <= '9')
            whole = whole * 10 + (text[j++].unicode() - '0');
        const bool ends = j == n || (text[j] != QLatin1Char('.') && text[j] != QLatin1Char('e') &&
                                     text[j] != QLatin1Char('E') && !(text[j].unicode() >= '0' && text[j].unicode() <= '9'));
        if (j > first && ends)
            return negative ? -double(whole) : double(whole);
    }
    // Collect the longest prefix that forms a decimal number, then convert it
    // with the C locale's independent Qt parser.
    const qsizetype start = i;
    // The general path takes a sign, ASCII digits and an optional fraction, so "-.5" reads as
    // -0.5.
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        ++i;
    const qsizetype digitsStart = i;
    while (i < n && text[i].isDigit() && text[i].unicode() < 128)
        ++i;
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128)
            ++i;
    }
    // A lone sign, a lone "." or text with no digits gives 0.
    if (i == digitsStart || (i == digitsStart + 1 && text[digitsStart] == QLatin1Char('.')))
        return 0.0;
    // The exponent counts only when digits follow it: "2e" gives 2 and "2e3x" gives 2000.
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < n && (text[j] == QLatin1Char('-') || text[j] == QLatin1Char('+')))
            ++j;
        const qsizetype expDigits = j;
        while (j < n && text[j].isDigit() && text[j].unicode() < 128)
            ++j;
        if (j > expDigits)
            i = j;
    }
    bool ok = false;
    const double value = text.mid(start, i - start).toDouble(&ok);
    if (ok)
        return value;
    // Out of range: toDouble refuses, give the infinity of the sign.
    const bool negative = text[start] == QLatin1Char('-');
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
}

// Magnitudes in [1e-5, 1e16) use fixed notation and all others use exponent form, both with the
// shortest digits that read back exactly, e.g. 123.25 gives "123.25". -0.0 also gives "0".
QString DoubleToText(double value) {
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0)
        return QStringLiteral("0");
    const double magnitude = std::fabs(value);
    const char format = magnitude >= 1e-5 && magnitude < 1e16 ? 'f' : 'g';
    return QString::number(value, format, QLocale::FloatingPointShortest);
}

// 2^63 is exact as a double, so values at or beyond either end saturate. Inside the range the cast
// truncates toward zero, so -2.7 gives -2.
qint64 ClampToInt64(double value) {
    if (std::isnan(value))
        return 0;
    constexpr double maxAsDouble = 9223372036854775808.0;  // 2^63
    if (value >= maxAsDouble)
        return std::numeric_limits<qint64>::max();
    if (value <= -maxAsDouble)
        return std::numeric_limits<qint64>::min();
    return qint64(value);
}

}  // namespace Numbers
