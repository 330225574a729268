#pragma once

#include "Color.h"
#include "Date.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <variant>

// Base of every object a Variant can hold by reference (lists of named values,
// tables, ...). Objects are shared, never copied by a Variant.
class Object {
public:
    virtual ~Object() = default;
};
using ObjectRef = std::shared_ptr<Object>;

// A fixed-point currency amount with four decimals.
struct Currency {
    qint64 Scaled = 0;  // amount * 10000
    static Currency FromDouble(double value);
    double ToDouble() const { return double(Scaled) / 10000.0; }
    friend bool operator==(const Currency&, const Currency&) = default;
};

class Variant;
using VariantList = QList<Variant>;
using VariantArrayRef = std::shared_ptr<VariantList>;

// One value of any kind, or nil. Kind codes follow the platform's numbering;
// an array adds TypeArray to the code of its elements.
class Variant {
public:
    enum Type : int {
        TypeNil = 0,
        TypeInt32 = 2,
        TypeInt64 = 3,
        TypeSingle = 4,
        TypeDouble = 5,
        TypeCurrency = 6,
        TypeDate = 7,
        TypeText = 8,
        TypeObject = 9,
        TypeBoolean = 11,
        TypeColor = 16,
        TypeArray = 4096,
    };

    Variant() = default;
    Variant(std::nullptr_t) {}
    Variant(int value) : ev(qint32(value)) {}
    Variant(qint64 value) : ev(value) {}
    Variant(long value) : ev(qint64(value)) {}
    Variant(float value) : ev(value) {}
    Variant(double value) : ev(value) {}
    Variant(Currency value) : ev(value) {}
    Variant(bool value) : ev(value) {}
    Variant(Color value) : ev(value) {}
    Variant(const QString& value) : ev(value) {}
    Variant(const char* value) : ev(QString::fromUtf8(value)) {}
    Variant(QLatin1StringView value) : ev(QString(value)) {}
    Variant(const DateRef& value);
    Variant(const ObjectRef& value);
    template <class T, class = std::enable_if_t<std::is_base_of_v<Object, T>>>
    Variant(const std::shared_ptr<T>& value) : Variant(std::static_pointer_cast<Object>(value)) {}
    // An array; elementType is the kind code of its elements (TypeNil for mixed).
    Variant(const VariantArrayRef& items, int elementType);
    static Variant Array(const VariantList& items, int elementType);
    static Variant Array(const QStringList& texts);
    static Variant Array(const QList<qint64>& numbers);

    // The kind code (Type enum, plus TypeArray for arrays).
    int Kind() const;
    bool IsNil() const { return std::holds_alternative<std::monostate>(ev); }
    bool IsArray() const { return std::holds_alternative<ArrayItems>(ev); }
    bool IsNumeric() const;  // Int32, Int64, Single, Double, Currency

    // The platform's conversions.
    QString StringValue() const;
    qint64 Int64Value() const;
    int IntegerValue() const;
    double DoubleValue() const;
    bool BooleanValue() const;
    Color ColorValue() const;
    Currency CurrencyValue() const;
    DateRef DateValue() const;          // nil unless the value is a date
    ObjectRef ObjectValue() const;      // nil unless the value is an object
    VariantArrayRef ArrayValue() const; // nil unless the value is an array
    template <class T>
    std::shared_ptr<T> ObjectAs() const { return std::dynamic_pointer_cast<T>(ObjectValue()); }

    // Three-way comparison: negative, 0 or positive. Texts compare without regard
    // to letter case; nil equals nil and sorts before everything else; numbers
    // compare by value; dates by TotalSeconds; objects and arrays by identity;
    // other mixed kinds by their text forms, ignoring case.
    int Compare(const Variant& other) const;
    friend bool operator==(const Variant& a, const Variant& b) { return a.Compare(b) == 0; }

private:
    struct ArrayItems {
        VariantArrayRef items;
        int elementType = TypeNil;
    };
    std::variant<std::monostate, qint32, qint64, float, double, Currency, DateRef, QString, ObjectRef, bool, Color,
                 ArrayItems>
        ev;
};

// Every alternative (numbers, QString, shared pointers) keeps no pointer to
// its own address, so lists may move values as bytes: inserting into and
// deleting from the middle of long lists is one memory move, not one move
// assignment per later item.
Q_DECLARE_TYPEINFO(Variant, Q_RELOCATABLE_TYPE);

// Locale-independent number reading and writing shared by the conversions.
namespace Numbers {
// Reads the number at the start of the text: optional blanks and "-" or "+",
// decimal digits with "." as the decimal point, an optional exponent; "&h"
// followed by hexadecimal digits (also "&o" octal, "&b" binary). 0 when no
// number starts the text.
double Val(QStringView text);
// The default text of a Double: "." as the decimal point, no thousands
// separators, the shortest form that reads back exactly, the exponent form for
// very large and very small values ("1e+19").
QString DoubleToText(double value);
// A Double cut to Int64, clamped at the ends of the range; NaN gives 0.
qint64 ClampToInt64(double value);
}  // namespace Numbers
