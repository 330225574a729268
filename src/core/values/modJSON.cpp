#include "core/values/modJSON.h"

#include <limits>

#include "core/values/Exceptions.h"

namespace modJSON {

namespace {

// Thrown inside a conversion that nests deeper than MaxDepth; the public entry
// points turn it into "no result".
struct DepthExceeded {};

std::string Utf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// An integer that Int64 can hold: signed integers, and unsigned ones up to the
// Int64 maximum. Larger unsigned numbers read as Double.
bool IsInt64(const JSON& value) {
    if (value.is_number_unsigned())
        return value.get<quint64>() <= quint64(std::numeric_limits<qint64>::max());
    return value.is_number_integer();
}

void AppendItems(JSON& item, const CNamedValues& list, int depth);

JSON ToJSON(const CNamedValues& list, int depth) {
    JSON object = JSON::object();
    AppendItems(object, list, depth);
    return object;
}

JSON ValueToJSON(const Variant& value, int depth) {
    if (const auto nested = value.ObjectAs<CNamedValues>())
        return ToJSON(*nested, depth + 1);
    if (value.IsArray())
        return JSON_ConvertArrayToJSON(value);
    switch (value.Kind()) {
        case Variant::TypeNil:
        case Variant::TypeObject:
            return nullptr;
        case Variant::TypeText:
            return Utf8(value.StringValue());
        case Variant::TypeInt32:
        case Variant::TypeInt64:
            return value.Int64Value();
        case Variant::TypeSingle:
        case Variant::TypeDouble:
        case Variant::TypeCurrency:
            return value.DoubleValue();
        case Variant::TypeBoolean:
            return value.BooleanValue();
        default:
            // Dates and colours go as their storage text.
            return Utf8(value.StringValue());
    }
}

void AppendItems(JSON& item, const CNamedValues& list, int depth) {
    if (depth > MaxDepth)
        throw DepthExceeded{};
    if (item.is_null())
        item = JSON::object();
    // The count is read anew at every step, as the list may be a subclass.
    for (qint64 i = 0; i < list.Count(); ++i) item[Utf8(list.Name(i))] = ValueToJSON(list.Value(i), depth);
}

Variant ArrayFromJSON(const JSON& item);

CNamedValuesRef FromJSON(const JSON& item, int depth) {
    if (depth > MaxDepth)
        throw DepthExceeded{};
    auto list = std::make_shared<CNamedValues>();
    if (item.is_array()) {
        // Arrays have no member names: only an empty one reads as a list.
        if (!item.empty())
            throw TypeMismatchException(QStringLiteral("JSON-Array statt JSON-Objekt"));
        return list;
    }
    if (!item.is_object())
        throw TypeMismatchException(QStringLiteral("JSON-Wert ist kein Objekt"));
    for (const auto& [key, value] : item.items()) {
        if (key.empty())
            continue;
        const QString name = FromUtf8(key);
        if (value.is_object())
            list->Append(name, Variant(FromJSON(value, depth + 1)), false);
        else if (value.is_array())
            list->Append(name, ArrayFromJSON(value), false);
        else if (value.is_string())
            list->Append(name, Variant(FromUtf8(value.get_ref<const std::string&>())), false);
        else if (IsInt64(value))
            list->Append(name, Variant(value.get<qint64>()), false);
        else if (value.is_number())
            list->Append(name, Variant(value.get<double>()), false);
        else if (value.is_boolean())
            list->Append(name, Variant(value.get<bool>()), false);
        else
            list->Append(name, Variant(), false);
    }
    return list;
}

Variant ArrayFromJSON(const JSON& item) {
    if (!item.is_array() || item.empty())
        return {};
    const JSON& first = item.front();
    if (IsInt64(first))
        return Variant::Array(*JSON_ConvertJSONToIntegerArray(item));
    if (first.is_string())
        return Variant::Array(*JSON_ConvertJSONToStringArray(item));
    return {};
}

}  // namespace

JSON JSON_ConvertNamedValuesToJSON(const CNamedValues* list) {
    if (!list)
        return nullptr;
    try {
        return ToJSON(*list, 1);
    } catch (const DepthExceeded&) {
        return nullptr;
    }
}

bool JSON_AppendNamedValues(JSON* item, const CNamedValues* list) {
    if (!item || !list)
        return false;
    try {
        AppendItems(*item, *list, 1);
    } catch (const DepthExceeded&) {
        return false;
    }
    return true;
}

JSON JSON_ConvertArrayToJSON(const Variant& value) {
    const VariantArrayRef items = value.ArrayValue();
    if (!items)
        return nullptr;
    const int elementKind = value.Kind() - Variant::TypeArray;
    if (elementKind == Variant::TypeInt32 || elementKind == Variant::TypeInt64) {
        QList<qint64> numbers;
        numbers.reserve(items->size());
        for (const Variant& element : std::as_const(*items)) numbers.append(element.Int64Value());
        return JSON_ConvertArrayToJSON(numbers);
    }
    if (elementKind == Variant::TypeText) {
        QStringList texts;
        texts.reserve(items->size());
        for (const Variant& element : std::as_const(*items)) texts.append(element.StringValue());
        return JSON_ConvertArrayToJSON(texts);
    }
    return nullptr;
}

JSON JSON_ConvertArrayToJSON(const QList<qint64>& numbers) {
    JSON array = JSON::array();
    for (const qint64 number : numbers) array.push_back(number);
    return array;
}

JSON JSON_ConvertArrayToJSON(const QStringList& texts) {
    JSON array = JSON::array();
    for (const QString& text : texts) array.push_back(Utf8(text));
    return array;
}

CNamedValuesRef JSON_ConvertJSONToNamedValues(const JSON& item) {
    if (item.is_null())
        return nullptr;
    try {
        return FromJSON(item, 1);
    } catch (const DepthExceeded&) {
        return nullptr;
    }
}

Variant JSON_ConvertJSONToArray(const JSON& item) {
    return ArrayFromJSON(item);
}

std::optional<QList<qint64>> JSON_ConvertJSONToIntegerArray(const JSON& item) {
    if (item.is_null())
        return std::nullopt;
    QList<qint64> numbers;
    if (item.is_array()) {
        for (const JSON& element : item) {
            if (IsInt64(element))
                numbers.append(element.get<qint64>());
        }
    }
    return numbers;
}

std::optional<QStringList> JSON_ConvertJSONToStringArray(const JSON& item) {
    if (item.is_null())
        return std::nullopt;
    QStringList texts;
    if (item.is_array()) {
        for (const JSON& element : item) {
            if (element.is_string())
                texts.append(FromUtf8(element.get_ref<const std::string&>()));
        }
    }
    return texts;
}

}  // namespace modJSON
