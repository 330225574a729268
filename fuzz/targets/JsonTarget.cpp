#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <string>

#include "FuzzTargets.h"
#include "core/values/Exceptions.h"
#include "core/values/modJSON.h"
#include "net/services/NBWebClient.h"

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

// Levels of nested objects and arrays, counted up to cap.
int Depth(const JSON& value, int cap) {
    if (!value.is_structured())
        return 0;
    if (cap == 0)
        return 1;
    int deepest = 0;
    for (const JSON& element : value) deepest = std::max(deepest, Depth(element, cap - 1));
    return deepest + 1;
}

// nlohmann's parser skips a byte order mark and white space before the text.
bool StartsWithObject(const char* text, size_t size) {
    size_t at = size >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    while (at < size && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) ++at;
    return at < size && text[at] == '{';
}

const char* Name(modJSON::ParseResult result) {
    switch (result) {
        case modJSON::ParseResult::Ok:
            return "Ok";
        case modJSON::ParseResult::Invalid:
            return "Invalid";
        case modJSON::ParseResult::TooDeep:
            return "TooDeep";
    }
    return "?";
}

// The two parsers web answers go through, with the web client's depth limit:
// JSON_Parse gives what nlohmann's own parser gives (parsed), refused as too
// deep exactly when that nests deeper than the limit; JSON_ParseToNamedValues
// gives for an object the list its item converts to (by the conversion's
// rules), refuses everything else, and is too deep where JSON_Parse is.
void CheckAnswerParsers(const uint8_t* data, size_t size, const JSON& parsed) {
    constexpr int kLimit = NBWebClient::kMaxAnswerDepth;
    const char* text = reinterpret_cast<const char*>(data);
    JSON item;
    const modJSON::ParseResult result = modJSON::JSON_Parse(text, qsizetype(size), kLimit, &item);
    // The input as the failure texts name it; made only for a failure.
    const auto input = [&] { return parsed.is_discarded() ? std::string(text, size) : parsed.dump(); };
    if (parsed.is_discarded()) {
        if (result == modJSON::ParseResult::Ok)
            Fail("json: JSON_Parse read " + item.dump() + " from the invalid text " + input());
    } else {
        const modJSON::ParseResult expected =
            Depth(parsed, kLimit) > kLimit ? modJSON::ParseResult::TooDeep : modJSON::ParseResult::Ok;
        if (result != expected)
            Fail(std::string("json: JSON_Parse gave ") + Name(result) + " instead of " + Name(expected) + " for " +
                 input());
        else if (result == modJSON::ParseResult::Ok && item != parsed)
            Fail("json: JSON_Parse read " + item.dump() + " instead of " + input());
    }
    if (result == modJSON::ParseResult::TooDeep &&
        size_t(std::count(text, text + size, '{') + std::count(text, text + size, '[')) <= size_t(kLimit))
        Fail("json: JSON_Parse found the text too deep with at most " + std::to_string(kLimit) +
             " openings: " + input());

    CNamedValuesRef list;
    const modJSON::ParseResult listResult = modJSON::JSON_ParseToNamedValues(text, qsizetype(size), kLimit, &list);
    if (result == modJSON::ParseResult::Ok && item.is_object()) {
        if (listResult != modJSON::ParseResult::Ok || !list) {
            Fail(std::string("json: JSON_ParseToNamedValues gave ") + Name(listResult) + " for " + input());
            return;
        }
        const JSON written = modJSON::JSON_ConvertNamedValuesToJSON(list);
        const JSON expected = ExpectedObject(item);
        if (written != expected)
            Fail("json: JSON_ParseToNamedValues read " + input() + " as " + written.dump() + " instead of " +
                 expected.dump());
        return;
    }
    // Only an object is read; a text too deep is refused as too deep unless
    // it is refused at its start for being no object.
    const modJSON::ParseResult expected = result == modJSON::ParseResult::TooDeep && StartsWithObject(text, size)
                                              ? modJSON::ParseResult::TooDeep
                                              : modJSON::ParseResult::Invalid;
    if (listResult != expected)
        Fail(std::string("json: JSON_ParseToNamedValues gave ") + Name(listResult) + " instead of " + Name(expected) +
             " for " + input());
}

}  // namespace

int JsonNamedValues(const uint8_t* data, size_t size) {
    // The web client reads no answer above its size limit.
    if (size > size_t(NBWebClient::kMaxAnswerBytes))
        return 0;
    const JSON parsed = JSON::parse(data, data + size, nullptr, false);
    CheckAnswerParsers(data, size, parsed);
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
