/*
 * Checks conversion in both directions between nlohmann JSON values and CNamedValues lists, and
 * checks the module's parsers against the library's own parse. Writing keeps list order; nil,
 * unsupported arrays and plain objects become null. Reading turns numbers into Int64 or Double and
 * keeps only arrays of integers or texts, chosen by the first element; members with an empty name
 * are dropped. Conversion is bounded by modJSON::MaxDepth and parsing by a depth passed by the
 * caller, so cyclic lists and very deep input give no result.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/values/CListedValues.h"
#include "core/values/Exceptions.h"
#include "core/values/modJSON.h"

using modJSON::JSON;

namespace {

// The library's parse throws on invalid text, so this helper is used only on valid inputs.
JSON Parse(const char* text) {
    return JSON::parse(text);
}

CNamedValuesRef Read(const char* text) {
    return modJSON::JSON_ConvertJSONToNamedValues(Parse(text));
}

}  // namespace

TEST(JSON, WritesEveryKind) {
    auto nested = std::make_shared<CNamedValues>();
    nested->Append(QStringLiteral("inner"), "x", false);
    CNamedValues list;
    list.Append(QStringLiteral("version"), 3, false);
    list.Append(QStringLiteral("text"), "Grüße \"quoted\"", false);
    list.Append(QStringLiteral("big"), qint64(1) << 40, false);
    list.Append(QStringLiteral("double"), 2.0, false);
    list.Append(QStringLiteral("fraction"), 2.5, false);
    list.Append(QStringLiteral("flag"), true, false);
    list.Append(QStringLiteral("nothing"), Variant(), false);
    list.Append(QStringLiteral("nested"), Variant(nested), false);
    list.Append(QStringLiteral("ints"), Variant::Array(QList<qint64>{3, 1, 2}), false);
    list.Append(QStringLiteral("texts"), Variant::Array(QStringList{"a", "b"}), false);
    list.Append(QStringLiteral("doubles"), Variant::Array(VariantList{1.5, 2.5}, Variant::TypeDouble), false);
    list.Append(QStringLiteral("bools"), Variant::Array(VariantList{true}, Variant::TypeBoolean), false);
    list.Append(QStringLiteral("mixed"), Variant::Array(VariantList{1, "a"}, Variant::TypeNil), false);
    list.Append(QStringLiteral("object"), Variant(std::make_shared<Object>()), false);

    // Expected: 2.0 is written with its fraction, and the quotes inside the text are escaped.
    // Arrays of doubles, booleans or mixed kinds, and a plain Object, give null. A nested
    // CNamedValues becomes an object.
    const JSON json = modJSON::JSON_ConvertNamedValuesToJSON(&list);
    // Member order follows the list; integers stay integers, doubles keep a fraction.
    EXPECT_EQ(json.dump(),
              "{\"version\":3,\"text\":\"Grüße \\\"quoted\\\"\",\"big\":1099511627776,\"double\":2.0,"
              "\"fraction\":2.5,\"flag\":true,\"nothing\":null,\"nested\":{\"inner\":\"x\"},\"ints\":[3,1,2],"
              "\"texts\":[\"a\",\"b\"],\"doubles\":null,\"bools\":null,\"mixed\":null,\"object\":null}");
    EXPECT_TRUE(json["version"].is_number_integer());
    EXPECT_TRUE(json["double"].is_number_float());
}

TEST(JSON, ReadsEveryKind) {
    // The member with an empty name is dropped. "huge" exceeds qint64, and "f" holds 2.0.
    const auto list =
        Read(R"({"s":"Grüße","i":3,"neg":-7,"huge":18446744073709551615,"f":2.0,"e":1e3,"t":true,"n":null,)"
             R"("o":{"k":1},"ints":[1,2.5,"x",3],"texts":["a",1,"b"],"": "dropped"})");
    ASSERT_TRUE(list);
    // Names keep document order.
    EXPECT_EQ(list->Names(), QStringList({"s", "i", "neg", "huge", "f", "e", "t", "n", "o", "ints", "texts"}));
    struct Case {
        const char* name;
        int kind;
        const char* text;
    } cases[] = {
        {"s", Variant::TypeText, "Grüße"}, {"i", Variant::TypeInt64, "3"},     {"neg", Variant::TypeInt64, "-7"},
        {"f", Variant::TypeDouble, "2"},   {"e", Variant::TypeDouble, "1000"}, {"t", Variant::TypeBoolean, "True"},
        {"n", Variant::TypeNil, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Variant value = list->Value(QString::fromUtf8(c.name));
        EXPECT_EQ(value.Kind(), c.kind);
        EXPECT_EQ(value.StringValue(), QString::fromUtf8(c.text));
    }
    // An unsigned number beyond Int64 reads as Double instead of wrapping.
    EXPECT_EQ(list->Value("huge").Kind(), Variant::TypeDouble);
    EXPECT_DOUBLE_EQ(list->Value("huge").DoubleValue(), 18446744073709551615.0);
    const auto nested = list->Value("o").ObjectAs<CNamedValues>();
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->Value("k").Kind(), Variant::TypeInt64);

    const Variant ints = list->Value("ints");
    EXPECT_EQ(ints.Kind(), Variant::TypeArray + Variant::TypeInt64);
    ASSERT_TRUE(ints.ArrayValue());
    // Only integer elements are kept, so 2.5 and "x" are dropped from [1,2.5,"x",3].
    EXPECT_EQ(*ints.ArrayValue(), (VariantList{qint64(1), qint64(3)}));
    const Variant texts = list->Value("texts");
    EXPECT_EQ(texts.Kind(), Variant::TypeArray + Variant::TypeText);
    EXPECT_EQ(*texts.ArrayValue(), (VariantList{"a", "b"}));
}

// A U+FEFF that a name, a text or an array's text starts with is one of its
// characters (JSON has no byte order mark inside a string): both readers
// keep it.
TEST(JSON, LeadingByteOrderMarkInsideTextsStays) {
    // The literal is split after each \xBF; otherwise the hex escape would swallow the following
    // "a" or "b".
    const QByteArray text("{\"\xEF\xBB\xBF" "a\":\"\xEF\xBB\xBF" "b\",\"c\":[\"\xEF\xBB\xBF\"]}");
    const QString mark(QChar(0xFEFF));
    CNamedValuesRef direct;
    // 64 is the depth limit given to the parser.
    ASSERT_EQ(modJSON::JSON_ParseToNamedValues(text.constData(), text.size(), 64, &direct), modJSON::ParseResult::Ok);
    const CNamedValuesRef converted = Read(text.constData());
    for (const CNamedValuesRef& list : {direct, converted}) {
        ASSERT_TRUE(list);
        EXPECT_EQ(list->Names(), QStringList({mark + "a", "c"}));
        EXPECT_EQ(list->Value(mark + "a").StringValue(), mark + "b");
        ASSERT_TRUE(list->Value("c").ArrayValue());
        EXPECT_EQ(*list->Value("c").ArrayValue(), VariantList{mark});
        // Writing back gives the same text as the library's parse of the input.
        EXPECT_EQ(modJSON::JSON_ConvertNamedValuesToJSON(list).dump(), Parse(text.constData()).dump());
    }
}

// The first element decides the kind. An integer gives an integer array and a text gives a text
// array, with non-matching elements dropped. A first element that is a double, boolean, null,
// object or array gives nil, as do an empty array and any non-array.
TEST(JSON, ArraysReadByFirstElement) {
    struct Case {
        const char* json;
        int kind;  // TypeNil: nil
        qsizetype size;
    } cases[] = {
        {"[3,1,2]", Variant::TypeArray + Variant::TypeInt64, 3},
        {"[1,2.5,\"x\",3]", Variant::TypeArray + Variant::TypeInt64, 2},
        {"[\"a\",1,\"b\"]", Variant::TypeArray + Variant::TypeText, 2},
        {"[]", Variant::TypeNil, 0},
        {"[2.5,1]", Variant::TypeNil, 0},
        {"[true]", Variant::TypeNil, 0},
        {"[null,1]", Variant::TypeNil, 0},
        {"[{}]", Variant::TypeNil, 0},
        {"[[1]]", Variant::TypeNil, 0},
        {"null", Variant::TypeNil, 0},
        {"{\"a\":1}", Variant::TypeNil, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const Variant value = modJSON::JSON_ConvertJSONToArray(Parse(c.json));
        EXPECT_EQ(value.Kind(), c.kind);
        // Size is checked only for arrays, because a nil Variant has no array value.
        if (c.kind != Variant::TypeNil) {
            EXPECT_EQ(value.ArrayValue()->size(), c.size);
        }
    }
    // Arrays of objects and empty arrays read as nil, but the name is still present in the list.
    const auto objects = Read(R"({"rows":[{"a":1}],"empty":[]})");
    EXPECT_TRUE(objects->Value("rows").IsNil());
    EXPECT_TRUE(objects->Value("empty").IsNil());
    EXPECT_TRUE(objects->Exists(QStringLiteral("rows")));

    // The typed readers keep only matching elements, and a non-array gives an empty list. A null
    // JSON gives no value at all.
    EXPECT_EQ(*modJSON::JSON_ConvertJSONToIntegerArray(Parse("[1,\"x\",2]")), (QList<qint64>{1, 2}));
    EXPECT_EQ(*modJSON::JSON_ConvertJSONToStringArray(Parse("[1,\"x\",2]")), QStringList{"x"});
    EXPECT_TRUE(modJSON::JSON_ConvertJSONToIntegerArray(Parse("{\"a\":1}"))->isEmpty());
    EXPECT_FALSE(modJSON::JSON_ConvertJSONToIntegerArray(JSON()).has_value());
    EXPECT_FALSE(modJSON::JSON_ConvertJSONToStringArray(JSON()).has_value());
}

TEST(JSON, ArraysWritten) {
    // Integer lists and Int32 arrays are written; an empty list gives "[]". Nil, a scalar and an
    // array of doubles give null.
    EXPECT_EQ(modJSON::JSON_ConvertArrayToJSON(QList<qint64>{3, 1, 2}).dump(), "[3,1,2]");
    EXPECT_EQ(modJSON::JSON_ConvertArrayToJSON(QList<qint64>{}).dump(), "[]");
    EXPECT_EQ(modJSON::JSON_ConvertArrayToJSON(QStringList{"ä"}).dump(), "[\"ä\"]");
    EXPECT_EQ(modJSON::JSON_ConvertArrayToJSON(Variant::Array(VariantList{1, 2}, Variant::TypeInt32)).dump(), "[1,2]");
    EXPECT_TRUE(modJSON::JSON_ConvertArrayToJSON(Variant()).is_null());
    EXPECT_TRUE(modJSON::JSON_ConvertArrayToJSON(Variant(5)).is_null());
    EXPECT_TRUE(modJSON::JSON_ConvertArrayToJSON(Variant::Array(VariantList{1.5}, Variant::TypeDouble)).is_null());

    // Integer arrays survive the round trip in order.
    CNamedValues list;
    list.Append(QStringLiteral("ids"), Variant::Array(QList<qint64>{3, 1, 2}), false);
    // The integers come back in their original order as qint64.
    const auto back = modJSON::JSON_ConvertJSONToNamedValues(modJSON::JSON_ConvertNamedValuesToJSON(&list));
    EXPECT_EQ(*back->Value("ids").ArrayValue(), (VariantList{qint64(3), qint64(1), qint64(2)}));
}

TEST(JSON, NamesAndNesting) {
    CNamedValues empty;
    // An empty list writes "{}". A null list pointer writes null, and a null JSON reads as a null
    // reference.
    EXPECT_EQ(modJSON::JSON_ConvertNamedValuesToJSON(&empty).dump(), "{}");
    EXPECT_EQ(Read("{}")->Count(), 0);
    EXPECT_TRUE(modJSON::JSON_ConvertNamedValuesToJSON(static_cast<const CNamedValues*>(nullptr)).is_null());
    EXPECT_FALSE(modJSON::JSON_ConvertJSONToNamedValues(JSON()));

    CNamedValues twice;
    twice.Append(QStringLiteral("a"), 1, false);
    twice.Append(QStringLiteral(""), "e", false);
    twice.Append(QStringLiteral("a"), 2, false);
    const JSON json = modJSON::JSON_ConvertNamedValuesToJSON(&twice);
    // "a" appears once, at its first place, with the later value. The empty name is written but is
    // dropped when read back.
    EXPECT_EQ(json.dump(), "{\"a\":2,\"\":\"e\"}");
    EXPECT_EQ(modJSON::JSON_ConvertJSONToNamedValues(json)->Names(), QStringList{"a"});

    // A nested listed-values list is written with names and values only and
    // reads back as a nested list with the same values.
    auto listed = std::make_shared<CListedValues>();
    // Only the name and value of each entry are written; the extra arguments of this Append do not
    // appear in the JSON.
    listed->Append(QStringLiteral("name"), "x", Variant(7), QStringLiteral("text"), 3, false);
    listed->Append(QStringLiteral("count"), 4, false);
    listed->Append(QStringLiteral("on"), false, false);
    CNamedValues outer;
    outer.Append(QStringLiteral("inner"), Variant(listed), false);
    const JSON written = modJSON::JSON_ConvertNamedValuesToJSON(&outer);
    EXPECT_EQ(written.dump(), "{\"inner\":{\"name\":\"x\",\"count\":4,\"on\":false}}");
    const auto inner = modJSON::JSON_ConvertJSONToNamedValues(written)->Value("inner").ObjectAs<CNamedValues>();
    ASSERT_TRUE(inner);
    // ItemsAsText joins name=value pairs with the given separator; booleans print as "False".
    EXPECT_EQ(inner->ItemsAsText(QStringLiteral(";")), QStringLiteral("name=x;count=4;on=False"));
    EXPECT_EQ(inner->Value("count").Kind(), Variant::TypeInt64);
    EXPECT_EQ(inner->Value("on").Kind(), Variant::TypeBoolean);
}

TEST(JSON, AppendNamedValues) {
    JSON item = {{"keep", 1}};
    // A null list or null target returns false and leaves the item unchanged; an empty list
    // returns true.
    EXPECT_FALSE(modJSON::JSON_AppendNamedValues(&item, nullptr));
    EXPECT_EQ(item.dump(), "{\"keep\":1}");
    CNamedValues empty;
    EXPECT_FALSE(modJSON::JSON_AppendNamedValues(nullptr, &empty));
    EXPECT_TRUE(modJSON::JSON_AppendNamedValues(&item, &empty));
    CNamedValues list;
    list.Append(QStringLiteral("keep"), "new", false);
    list.Append(QStringLiteral("more"), 2, false);
    EXPECT_TRUE(modJSON::JSON_AppendNamedValues(&item, &list));
    // The existing member keeps its place with the new value, and the new name is added after it.
    EXPECT_EQ(item.dump(), "{\"keep\":\"new\",\"more\":2}");
}

TEST(JSON, ArrayInsteadOfObject) {
    // An empty array reads as an empty list. A non-empty array or a scalar throws
    // TypeMismatchException instead.
    EXPECT_EQ(modJSON::JSON_ConvertJSONToNamedValues(Parse("[]"))->Count(), 0);
    EXPECT_THROW(modJSON::JSON_ConvertJSONToNamedValues(Parse("[1]")), TypeMismatchException);
    EXPECT_THROW(modJSON::JSON_ConvertJSONToNamedValues(Parse("5")), TypeMismatchException);
}

TEST(JSON, DepthLimit) {
    // A list that holds itself gives no result instead of a stack overflow.
    auto self = std::make_shared<CNamedValues>();
    self->Append(QStringLiteral("a"), 1, false);
    self->Append(QStringLiteral("me"), Variant(self), false);
    // The cycle hits the depth limit, so the result is null and appending returns false.
    EXPECT_TRUE(modJSON::JSON_ConvertNamedValuesToJSON(self).is_null());
    JSON item = JSON::object();
    EXPECT_FALSE(modJSON::JSON_AppendNamedValues(&item, self.get()));

    // Two lists holding each other.
    auto other = std::make_shared<CNamedValues>();
    auto first = std::make_shared<CNamedValues>();
    first->Append(QStringLiteral("other"), Variant(other), false);
    other->Append(QStringLiteral("first"), Variant(first), false);
    EXPECT_TRUE(modJSON::JSON_ConvertNamedValuesToJSON(first).is_null());
    self->Clear();  // break the cycles so the lists are freed
    other->Clear();

    // Nesting up to the limit converts; one level more gives no result.
    auto nest = [](int levels) {
        JSON json = JSON::object();
        for (int i = 1; i < levels; ++i) json = JSON{{"n", std::move(json)}};
        return json;
    };
    const auto deepest = modJSON::JSON_ConvertJSONToNamedValues(nest(modJSON::MaxDepth));
    ASSERT_TRUE(deepest);
    EXPECT_TRUE(modJSON::JSON_ConvertNamedValuesToJSON(deepest).is_object());
    EXPECT_FALSE(modJSON::JSON_ConvertJSONToNamedValues(nest(modJSON::MaxDepth + 1)));

    // A hostile answer nested far deeper stays safe as well.
    std::string hostile;
    // 100000 nested objects, far beyond MaxDepth; conversion gives no list.
    for (int i = 0; i < 100000; ++i) hostile += "{\"n\":";
    hostile += "1" + std::string(100000, '}');
    EXPECT_FALSE(modJSON::JSON_ConvertJSONToNamedValues(JSON::parse(hostile)));
    const JSON arrays = JSON::parse("{\"x\":" + std::string(100000, '[') + std::string(100000, ']') + "}");
    // An array whose first element is an array reads as nil, so conversion does not descend into
    // the deep arrays.
    const auto read = modJSON::JSON_ConvertJSONToNamedValues(arrays);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->Value("x").IsNil());
}

namespace {

TEST(JSON, ParseGivesWhatTheLibraryGives) {
    // Against nlohmann's own ordered parse: member order, a repeated name at
    // its first place with the last value (also past the point where names
    // are hashed), every kind, nesting, and text that is no JSON.
    QString many = QStringLiteral("{");
    // i % 23 reuses k0..k16, so 40 members carry 23 distinct names.
    for (int i = 0; i < 40; ++i) many += QStringLiteral("\"k%1\":%2,").arg(i % 23).arg(i);
    many += QStringLiteral("\"last\":[1,{\"a\":1,\"a\":[2]},\"x\"]}");
    const char* texts[] = {
        R"({"b":1,"a":2,"b":3})",
        R"({"z":{"y":{"x":[true,false,null,1.5,-7,18446744073709551615,"\u00e4"]}},"a":{}})",
        R"([{"a":1},[],{}])",
        R"("text")",
        R"( 42 )",
        R"({"a":{"a":{"a":1},"a":2}})",
        R"({})",
        R"({"a":[1,2.5,"x",3],"b":["a",1,"b"],"c":[2.5,1],"d":[true],"e":[null,1],"f":[{}],"g":[[1],2]})",
        R"({"h":[1,[2,[3]],{"x":[1]},3],"":5,"i":[18446744073709551615,1],"j":[1,18446744073709551615],"k":[]})",
        R"({"a":{"b":1},"a":[1],"b":2,"":{"c":1},"b":{"d":[{"e":1}]}})",
    };
    QList<QByteArray> inputs{many.toUtf8()};
    for (const char* text : texts) inputs << QByteArray(text);
    for (const QByteArray& text : inputs) {
        SCOPED_TRACE(text.toStdString());
        JSON parsed;
        // The module's parser must give the same text as the library's parse.
        ASSERT_EQ(modJSON::JSON_Parse(text.constData(), text.size(), 64, &parsed), modJSON::ParseResult::Ok);
        const JSON expected = JSON::parse(text.constData(), text.constData() + text.size());
        EXPECT_EQ(parsed.dump(), expected.dump());

        // Straight into a list: the list the item gives, for objects only.
        CNamedValuesRef direct;
        // Valid JSON whose top level is not an object is Invalid for the list parser; for objects
        // it must match the result of converting the parsed item.
        const modJSON::ParseResult result = modJSON::JSON_ParseToNamedValues(text.constData(), text.size(), 64, &direct);
        if (!expected.is_object()) {
            EXPECT_EQ(result, modJSON::ParseResult::Invalid);
            continue;
        }
        ASSERT_EQ(result, modJSON::ParseResult::Ok);
        EXPECT_EQ(modJSON::JSON_ConvertNamedValuesToJSON(direct).dump(),
                  modJSON::JSON_ConvertNamedValuesToJSON(modJSON::JSON_ConvertJSONToNamedValues(parsed)).dump());
    }
    // Empty text, an unclosed object, a missing value, trailing text, a trailing comma, single
    // quotes and comments are all Invalid. The output is left untouched, and the list stays null.
    for (const char* text : {"", "{", R"({"a":})", R"({"a":1}x)", "[1,]", "{'a':1}", "/* c */ {}"}) {
        SCOPED_TRACE(text);
        JSON parsed = JSON::object();
        EXPECT_EQ(modJSON::JSON_Parse(text, qsizetype(strlen(text)), 64, &parsed), modJSON::ParseResult::Invalid);
        EXPECT_EQ(parsed, JSON::object());  // left as it was
        CNamedValuesRef direct;
        EXPECT_EQ(modJSON::JSON_ParseToNamedValues(text, qsizetype(strlen(text)), 64, &direct),
                  modJSON::ParseResult::Invalid);
        EXPECT_FALSE(direct);
    }
}

TEST(JSON, ParseStopsAtTheDepthLimit) {
    auto nested = [](int levels) { return QByteArray(QByteArray("[").repeated(levels) + QByteArray("]").repeated(levels)); };
    JSON parsed;
    // The length is twice the level count; 64 nested arrays pass a limit of 64, and 65 are
    // TooDeep.
    EXPECT_EQ(modJSON::JSON_Parse(nested(64).constData(), 128, 64, &parsed), modJSON::ParseResult::Ok);
    EXPECT_EQ(modJSON::JSON_Parse(nested(65).constData(), 130, 64, &parsed), modJSON::ParseResult::TooDeep);
    // Refused when the limit is passed, even though the text breaks off later.
    const QByteArray deep = QByteArray("{\"a\":").repeated(100000);
    // The text is never closed, so without the depth check the result would be Invalid at the end
    // of the input instead.
    EXPECT_EQ(modJSON::JSON_Parse(deep.constData(), deep.size(), 64, &parsed), modJSON::ParseResult::TooDeep);
    CNamedValuesRef direct;
    EXPECT_EQ(modJSON::JSON_ParseToNamedValues(deep.constData(), deep.size(), 64, &direct),
              modJSON::ParseResult::TooDeep);
    // Containers passed over inside an array count as well.
    const QByteArray inArray = "{\"a\":" + nested(63) + "}";
    const QByteArray overArray = "{\"a\":" + nested(64) + "}";
    EXPECT_EQ(modJSON::JSON_ParseToNamedValues(inArray.constData(), inArray.size(), 64, &direct),
              modJSON::ParseResult::Ok);
    EXPECT_EQ(modJSON::JSON_ParseToNamedValues(overArray.constData(), overArray.size(), 64, &direct),
              modJSON::ParseResult::TooDeep);
}

}  // namespace
