#pragma once

#include <QList>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/values/CNamedValues.h"

// Conversion between lists of named values and JSON items. A list becomes a
// JSON object (members in list order), a JSON object becomes a list (items in
// member order); nested lists and objects convert recursively; arrays of
// integers and of texts travel as JSON arrays. Parsing and writing JSON text is
// nlohmann's work, not this module's.
//
// A nil JSON item is the JSON null value. No state; safe on any thread as long
// as nobody changes the list or the JSON item during a conversion.
//
// Nesting is limited to MaxDepth levels of objects: a list that contains
// itself (directly or through nested lists), or a JSON answer nested deeper
// than that, gives no result (null / nil / false) instead of exhausting the
// stack.
namespace modJSON {

using JSON = nlohmann::ordered_json;

// Levels of nested objects a conversion follows.
inline constexpr int MaxDepth = 128;

// Writing (list value -> JSON value):
//   nested CNamedValues (also a CListedValues: names and values only) -> object
//   array of Int32/Int64 -> array of integers; array of texts -> array of strings
//   array of any other element kind -> null; nil -> null
//   text -> string; Int32/Int64 -> integer; Single/Double/Currency -> number
//   with a fraction; Boolean -> true/false; date -> "YYYY-MM-DD HH:MM:SS" text;
//   colour -> its text form; any other object -> null.

// A new JSON object holding the list's items; null for a nil list or when the
// nesting goes deeper than MaxDepth.
JSON JSON_ConvertNamedValuesToJSON(const CNamedValues* list);
inline JSON JSON_ConvertNamedValuesToJSON(const CNamedValuesRef& list) {
    return JSON_ConvertNamedValuesToJSON(list.get());
}

// Sets one member per item, in list order (a later item of the same name
// replaces the earlier value; the empty name is a member too). False and
// nothing written when item or list is nil; false when the nesting goes deeper
// than MaxDepth (members set before stay); true otherwise. An item that is
// JSON null becomes an object; any other non-object raises nlohmann's
// type_error.
bool JSON_AppendNamedValues(JSON* item, const CNamedValues* list);

// A new JSON array for a Variant holding an array of Int32/Int64 or of texts;
// null for nil, for a value that is no array and for other element kinds.
JSON JSON_ConvertArrayToJSON(const Variant& value);
JSON JSON_ConvertArrayToJSON(const QList<qint64>& numbers);
JSON JSON_ConvertArrayToJSON(const QStringList& texts);

// Parsing JSON text (UTF-8) into an item, in time linear in the text: members
// in text order, a repeated member name keeps its first place and takes the
// last value (as nlohmann's own parser gives it, which spends time growing
// with the square of an object's member count on an ordered item). A text
// nested deeper than maxDepth objects and arrays is refused as soon as the
// parser gets there.
enum class ParseResult { Ok, Invalid, TooDeep };
ParseResult JSON_Parse(const char* text, qsizetype size, int maxDepth, JSON* out);

// JSON text of an object straight into a list, in time linear in the text:
// the same list JSON_ConvertJSONToNamedValues makes of JSON_Parse's item, but
// without building that item. Invalid for text that is no JSON or no object.
ParseResult JSON_ParseToNamedValues(const char* text, qsizetype size, int maxDepth, CNamedValuesRef* out);

// Reading (JSON value -> list value):
//   object -> nested CNamedValues; array -> JSON_ConvertJSONToArray
//   string -> text; integer (fits Int64) -> Int64; other number -> Double
//   true/false -> Boolean; null -> nil

// A new list with one item per member with a non-empty name, in member order
// (Append without unique). Nil for null and when the nesting goes deeper than
// MaxDepth. An empty array gives an empty list; a non-empty array or a scalar
// raises TypeMismatchException (arrays have no member names).
CNamedValuesRef JSON_ConvertJSONToNamedValues(const JSON& item);

// By the kind of element 0: an integer gives an Int64 array of the integer
// elements, a string an array of the string elements (other elements dropped);
// nil for null, a non-array, an empty array or any other first element.
Variant JSON_ConvertJSONToArray(const JSON& item);

// The integer (string) elements of an array in order; nullopt for null; an
// empty array for an item that is no array.
std::optional<QList<qint64>> JSON_ConvertJSONToIntegerArray(const JSON& item);
std::optional<QStringList> JSON_ConvertJSONToStringArray(const JSON& item);

}  // namespace modJSON
