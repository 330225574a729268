#include <exception>

#include "FuzzTargets.h"
#include "core/values/Exceptions.h"
#include "core/values/modJSON.h"

namespace FuzzTargets {

int JsonNamedValues(const uint8_t* data, size_t size) {
    using modJSON::JSON;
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
