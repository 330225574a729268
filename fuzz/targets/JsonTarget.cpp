#include <exception>
#include <limits>

#include "FuzzTargets.h"
#include "core/values/Exceptions.h"
#include "core/values/modJSON.h"

namespace FuzzTargets {

namespace {

using modJSON::JSON;

// Integers beyond Int64 are "other numbers" to the conversion: they read as
// Double, and an array starting with one is no integer array.
bool IsInt64(const JSON& value) {
    if (value.is_number_unsigned())
        return value.get<quint64>() <= quint64(std::numeric_limits<qint64>::max());
    return value.is_number_integer();
}

JSON ExpectedObject(const JSON& object);

// The JSON the conversion writes for a member value it read: the reading
// rules, then the writing rules. What they drop is what the mapping defines
// away, each by name:
//   - an empty array, and an array whose first element is neither an integer
//     nor a string, read as nil and come back as null (an array of objects
//     or of arrays among them);
//   - an array keeps only the elements of its first element's kind;
//   - a number with a fraction or an exponent reads as Double.
JSON ExpectedValue(const JSON& value) {
    if (value.is_object())
        return ExpectedObject(value);
    if (value.is_array()) {
        if (value.empty())
            return nullptr;
        const bool integers = IsInt64(value.front());
        if (!integers && !value.front().is_string())
            return nullptr;
        JSON kept = JSON::array();
        for (const JSON& element : value) {
            if (integers ? IsInt64(element) : element.is_string())
                kept.push_back(element);
        }
        return kept;
    }
    if (value.is_number() && !IsInt64(value))
        return value.get<double>();
    return value;
}

// A member with the empty name is not read (the list keeps no nameless
// item); every other member keeps its place.
JSON ExpectedObject(const JSON& object) {
    JSON expected = JSON::object();
    for (const auto& [name, value] : object.items()) {
        if (!name.empty())
            expected[name] = ExpectedValue(value);
    }
    return expected;
}

}  // namespace

int JsonNamedValues(const uint8_t* data, size_t size) {
    const JSON parsed = JSON::parse(data, data + size, nullptr, false);
    if (parsed.is_discarded())
        return 0;
    CNamedValuesRef list;
    try {
        list = modJSON::JSON_ConvertJSONToNamedValues(parsed);
    } catch (const std::exception&) {
        return 0;  // a scalar or a non-empty array has no member names
    }
    if (!list)
        return 0;  // null, or nested deeper than the conversion follows
    const JSON once = modJSON::JSON_ConvertNamedValuesToJSON(list);
    // An empty array is read as the empty list.
    const JSON expected = parsed.is_array() ? JSON::object() : ExpectedObject(parsed);
    if (once != expected)
        Fail("json: " + parsed.dump() + " became " + once.dump() + " instead of " + expected.dump());
    const CNamedValuesRef again = modJSON::JSON_ConvertJSONToNamedValues(once);
    const JSON twice = modJSON::JSON_ConvertNamedValuesToJSON(again);
    if (twice != once)
        Fail("json: converting again changed " + once.dump() + " into " + twice.dump());
    const std::string text = once.dump();
    const JSON reparsed = JSON::parse(text, nullptr, false);
    if (reparsed.is_discarded() || reparsed != once)
        Fail("json: the text " + text + " does not parse back to its value");
    return 0;
}

}  // namespace FuzzTargets
