/*
 * Tests modXml together with TransportProtocol's envelope. Requests are built with CreateXml,
 * filled through XML_AppendNamedValues under the serviceData element, and wrapped by CreateJSON
 * into a JSON object whose "data" field holds the XML as standard Base64. Answers take the reverse
 * path: GetXml decodes and parses that field, GetServiceDataAsNamedValues turns the serviceData
 * element into named values, and ReadError draws a service error from the same answer. The helpers
 * Answer, ReadAnswer and SentXml wrap each direction so the tests work on plain XML text; other
 * tests cover character validity per XML version, name checks, the nesting limit and byte-exact
 * output.
 */
#include <gtest/gtest.h>

#include "net/services/TransportProtocol.h"
#include "net/services/modWeb.h"
#include "net/services/modXml.h"
#include "support/TestSupport.h"

namespace {

using JSON = TransportProtocol::JSON;

// An answer body carrying the XML text.
JSON Answer(const QString& xml) {
    JSON answer = JSON::object();
    answer["version"] = 1;
    // The XML goes in the same padded standard Base64 form that CreateJSON writes, so answers and
    // sent bodies share one decoding path.
    answer["data"] = modWeb::EncodeBase64Web(xml).toStdString();
    return answer;
}

// Reads through the same path a real answer takes; a parse failure is reported with its error text
// and yields null instead of reading service data.
CNamedValuesRef ReadAnswer(const QString& xml) {
    QString error;
    const auto document = TransportProtocol::GetXml(Answer(xml), &error);
    EXPECT_TRUE(document) << error.toStdString();
    return document ? TransportProtocol::GetServiceDataAsNamedValues(*document) : nullptr;
}

// The XML text of the body sent for the values.
QString SentXml(qint64 version, const CNamedValues& values) {
    // Builds a request of the given version, appends the values under serviceData and decodes the
    // "data" field back to text, so tests can compare the exact XML sent.
    modXml::Document document = TransportProtocol::CreateXml(version);
    EXPECT_TRUE(modXml::XML_AppendNamedValues(TransportProtocol::GetServiceData(document), &values));
    const JSON body = TransportProtocol::CreateJSON(&document);
    return modWeb::DecodeBase64Web(QString::fromStdString(body["data"].get<std::string>()));
}

// Versions 1 and 0 both follow XML 1.0 (below 0x20 only tab, LF and CR), 1.1 also admits the other
// controls except 0x00, and any other version such as 1.05 rejects every code point; 0xFFFE is
// refused under both versions.
TEST(modXml, CharacterCleanUpByXmlVersion) {
    struct Case {
        char32_t code;
        bool v10, v11;
    } cases[] = {
        {0x00, false, false}, {0x07, false, true},  {0x09, true, true},     {0x0A, true, true},
        {0x0B, false, true},  {0x0D, true, true},   {0x1F, false, true},    {0x20, true, true},
        {0xE4, true, true},   {0xD7FF, true, true}, {0xFFFE, false, false}, {0x1F600, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.code));
        EXPECT_EQ(modXml::Xml_CheckValidCodePoint(c.code, 1), c.v10);
        EXPECT_EQ(modXml::Xml_CheckValidCodePoint(c.code, 0), c.v10);
        EXPECT_EQ(modXml::Xml_CheckValidCodePoint(c.code, 1.1), c.v11);
        EXPECT_FALSE(modXml::Xml_CheckValidCodePoint(c.code, 1.05));
    }
    // An empty string counts as valid text but not as a valid single character, while one
    // non-ASCII character is valid.
    EXPECT_TRUE(modXml::Xml_CheckValidString(QString(), 1));
    EXPECT_FALSE(modXml::Xml_CheckValidChar(QString(), 1));
    EXPECT_TRUE(modXml::Xml_CheckValidChar(QStringLiteral("ä"), 1));
    const QString mixed = QStringLiteral("a\tb\nc\rd") + QChar(0x0B) + QChar(0x1F) + QStringLiteral("äé");
    // Under 1.0 each invalid code point is replaced by the given text, so 0x0B and 0x1F become two
    // "?" while tab, LF, CR and non-ASCII letters are kept.
    EXPECT_EQ(modXml::Xml_ForceValidString(mixed, QStringLiteral("?"), 1), QStringLiteral("a\tb\nc\rd??äé"));
    EXPECT_EQ(modXml::Xml_ForceValidString(QStringLiteral("ok"), QStringLiteral("?"), 1), QStringLiteral("ok"));
}

// Names must be non-empty, must not start with a digit and must not hold spaces or '<'; non-ASCII
// letters, '_', '-' and '.' pass. The error text is set only on refusal, and a refused name adds
// no child, so six attempts leave two children.
TEST(modXml, AppendingRefusesWhatTheWriterCannotTake) {
    modXml::Document document = TransportProtocol::CreateXml(1);
    modXml::Element* parent = TransportProtocol::GetServiceData(document);
    ASSERT_TRUE(parent);
    struct Case {
        const char* name;
        bool written;
        const char* error;
    } cases[] = {
        {"greeting", true, ""},
        {"ä_b-1.c", true, ""},
        {"", false, "A value without a name cannot be written as XML"},
        {"1abc", false, "The name \"1abc\" is no valid XML element name"},
        {"a b", false, "The name \"a b\" is no valid XML element name"},
        {"a<b", false, "The name \"a<b\" is no valid XML element name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const modXml::Element* element = modXml::XML_AppendElement(parent, QString::fromUtf8(c.name), "x", &error);
        EXPECT_EQ(element != nullptr, c.written);
        EXPECT_EQ(error, QString::fromUtf8(c.error));
    }
    EXPECT_EQ(parent->Children.size(), 2u);
    // The error pointer is optional; a null parent gives null.
    EXPECT_FALSE(modXml::XML_AppendElement(nullptr, "a", "x"));

    // A list stops at the first item it cannot write; the items before stay.
    CNamedValues values;
    values.Append("first", "1", false);
    values.Append("", "lost", false);
    values.Append("third", "3", false);
    modXml::Document other = TransportProtocol::CreateXml(1);
    modXml::Element* data = TransportProtocol::GetServiceData(other);
    QString error;
    // The unnamed second value stops the list: the call returns false with an error and the third
    // value is never appended.
    EXPECT_FALSE(modXml::XML_AppendNamedValues(data, &values, &error));
    EXPECT_FALSE(error.isEmpty());
    ASSERT_EQ(data->Children.size(), 1u);
    EXPECT_EQ(data->Children.front().Name, QStringLiteral("first"));
    // A null list fails, an empty list succeeds without adding anything, and a null parent fails
    // even for an empty list.
    EXPECT_FALSE(modXml::XML_AppendNamedValues(data, nullptr));
    CNamedValues empty;
    EXPECT_TRUE(modXml::XML_AppendNamedValues(data, &empty));
    EXPECT_FALSE(modXml::XML_AppendNamedValues(nullptr, &empty));
}

TEST(modXml, EnvelopeWrittenAsTheServiceExpectsIt) {
    CNamedValues values;
    // The values cover an '&' to escape, an integer turned into text, a BEL that XML 1.0 does not
    // allow, and tab, LF, CR and a non-ASCII letter that must survive.
    values.Append("greeting", "Hello & welcome", false);
    values.Append("count", qint64(3), false);
    values.Append("bell", QString(QStringLiteral("ring") + QChar(0x07) + QStringLiteral("bell")), false);
    values.Append("keep", QStringLiteral("t\tn\nr\rä"), false);
    values.Append("empty", "", false);
    modXml::Document document = TransportProtocol::CreateXml(1);
    ASSERT_TRUE(modXml::XML_AppendNamedValues(TransportProtocol::GetServiceData(document), &values));

    const JSON body = TransportProtocol::CreateJSON(&document);
    const std::string dumped = body.dump();
    // The body must begin with "version" and then "data" in exactly this order, as the dump is
    // compared as text.
    ASSERT_TRUE(dumped.rfind(R"({"version":1,"data":")", 0) == 0) << dumped;

    // What the service reads back: tab, line feed and carriage return
    // survive the trip (CR as a reference, since a reader would otherwise fold
    // it into a line feed); the empty value has no child node.
    const CNamedValuesRef read = ReadAnswer(modWeb::DecodeBase64Web(QString::fromStdString(body["data"].get<std::string>())));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->Count(), 5);
    EXPECT_EQ(read->Value("greeting").StringValue(), QStringLiteral("Hello & welcome"));
    EXPECT_EQ(read->Value("count").StringValue(), QStringLiteral("3"));
    // The BEL was replaced by "?" while writing, so it cannot come back.
    EXPECT_EQ(read->Value("bell").StringValue(), QStringLiteral("ring?bell"));
    EXPECT_EQ(read->Value("keep").StringValue(), QStringLiteral("t\tn\nr\rä"));
    EXPECT_EQ(read->Value("empty").StringValue(), QString());

    // A null document gives a null JSON value rather than an envelope.
    EXPECT_TRUE(TransportProtocol::CreateJSON(nullptr).is_null());
}

TEST(modXml, EnvelopeTextIsByteExact) {
    // The service compares nothing but these bytes: declaration, no line
    // break after the root, "&" and "<" escaped, ">" only after "]]", quotes
    // raw, CR as a reference, an empty value as an empty-element tag.
    CNamedValues values;
    values.Append("marks", QStringLiteral("a&b<c>d\"e'f"), false);
    values.Append("cdataEnd", QStringLiteral("]]>x]]]>"), false);
    values.Append("blanks", QStringLiteral("\t\n\r end "), false);
    values.Append("wide", QStringLiteral("ä€😀"), false);
    values.Append("crlf", QStringLiteral("x\r\ny"), false);
    values.Append("empty", "", false);
    values.Append("a:b.c-d_1", "", false);
    values.Append("control", QString(QChar(0x01)), false);
    // The version argument lands in the serviceData version attribute (7 here). '>' is escaped
    // only after "]]", so "]]]>" becomes "]]]&gt;"; in "\r\n" only the CR becomes "&#xd;"; the
    // emoji is written raw as UTF-8; a name holding ':' is accepted.
    const char* expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<norbekWebServices><serviceData version=\"7\">"
        "<marks>a&amp;b&lt;c>d\"e'f</marks><cdataEnd>]]&gt;x]]]&gt;</cdataEnd>"
        "<blanks>\t\n&#xd; end </blanks><wide>ä€😀</wide><crlf>x&#xd;\ny</crlf><empty/><a:b.c-d_1/>"
        "<control>?</control></serviceData></norbekWebServices>";
    EXPECT_EQ(SentXml(7, values).toStdString(), std::string(expected));
    // With no values serviceData becomes an empty-element tag that still keeps its version
    // attribute.
    EXPECT_EQ(SentXml(1, CNamedValues()).toStdString(),
              std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<norbekWebServices><serviceData version=\"1\"/></norbekWebServices>"));
}

TEST(modXml, AnswerReadIntoNamedValuesCompactOrIndented) {
    // "ServiceData" in other capitals is still found, and "item" and "ITEM" count as the same
    // name, so same-named children become an array and differing names a nested set of named
    // values.
    const QString compact = QStringLiteral(
        "<any><ServiceData version=\"9\"><state>OK</state><list><item>a</item><item>b</item><ITEM>c</ITEM></list>"
        "<info><x>1</x><y>2</y></info><pair><item>i</item><other>o</other></pair><note/>"
        "<wrapper><inner>5</inner></wrapper><single><item>z</item></single><dup>1</dup><dup>2</dup>"
        "<umlaut> ä é </umlaut></ServiceData></any>");
    QString indented = compact;
    // Inserting a line break and spaces between every pair of tags checks that whitespace-only
    // text between elements is ignored, so both forms must read the same.
    indented.replace(QStringLiteral("><"), QStringLiteral(">\n    <"));

    for (const QString& xml : {compact, indented}) {
        SCOPED_TRACE(xml.toStdString());
        const CNamedValuesRef values = ReadAnswer(xml);
        ASSERT_TRUE(values);
        // Ten entries: the two "dup" siblings stay separate rather than merging into an array.
        ASSERT_EQ(values->Count(), 10);
        EXPECT_EQ(values->Value("state").StringValue(), QStringLiteral("OK"));
        const VariantArrayRef list = values->Value("list").ArrayValue();
        ASSERT_TRUE(list);
        ASSERT_EQ(list->size(), 3);
        EXPECT_EQ(list->at(2).StringValue(), QStringLiteral("c"));
        const auto info = values->Value("info").ObjectAs<CNamedValues>();
        ASSERT_TRUE(info);
        EXPECT_EQ(info->Value("y").StringValue(), QStringLiteral("2"));
        const auto pair = values->Value("pair").ObjectAs<CNamedValues>();
        ASSERT_TRUE(pair);
        EXPECT_EQ(pair->Count(), 2);
        EXPECT_EQ(values->Value("note").StringValue(), QString());
        // An element whose only content is one child element has no text of its own, and a single
        // "item" child does not make an array.
        EXPECT_EQ(values->Value("wrapper").StringValue(), QString());
        EXPECT_FALSE(values->Value("single").IsArray());
        EXPECT_EQ(values->Value("single").StringValue(), QString());
        // Index 7 and 8 are the two "dup" entries, kept in document order; the value at 8 is the
        // second one.
        EXPECT_EQ(values->Name(7), QStringLiteral("dup"));
        EXPECT_EQ(values->Value(8).StringValue(), QStringLiteral("2"));
        // Text is trimmed at both ends, while the space inside stays.
        EXPECT_EQ(values->Value("umlaut").StringValue(), QStringLiteral("ä é"));
    }
}

TEST(modXml, AnswersWithoutUsableData) {
    QString error;
    // A null JSON value, a missing, empty or non-string "data" field all give no document and
    // leave the error empty; only XML that is there but fails to parse sets "Could not load XML".
    EXPECT_FALSE(TransportProtocol::GetXml(JSON(), &error));
    EXPECT_FALSE(TransportProtocol::GetXml(JSON::parse(R"({"version":1})"), &error));
    EXPECT_FALSE(TransportProtocol::GetXml(JSON::parse(R"({"data":""})"), &error));
    EXPECT_FALSE(TransportProtocol::GetXml(JSON::parse(R"({"data":5})"), &error));
    EXPECT_EQ(error, QString());
    EXPECT_FALSE(TransportProtocol::GetXml(Answer("<a><b></a>"), &error));
    EXPECT_EQ(error, QStringLiteral("Could not load XML"));

    // The first node of the root named so decides, even when it is no element.
    for (const char* xml : {"<root><other/></root>", "<root><?serviceData x?><serviceData><a/></serviceData></root>"}) {
        SCOPED_TRACE(xml);
        const auto noServiceData = TransportProtocol::GetXml(Answer(xml), &error);
        ASSERT_TRUE(noServiceData);
        EXPECT_FALSE(TransportProtocol::GetServiceDataAsNamedValues(*noServiceData));
    }
    // Empty text, two roots, an unclosed element, bare text and an undeclared entity all fail to
    // parse with the same message.
    for (const char* xml : {"", "<r/><r/>", "<r><serviceData></r>", "text", "<r>&undeclared;</r>"}) {
        SCOPED_TRACE(xml);
        error.clear();
        EXPECT_FALSE(modXml::XML_ReadChildAsNamedValues(QString::fromUtf8(xml), "serviceData", &error));
        EXPECT_EQ(error, QStringLiteral("Could not load XML"));
    }
}

TEST(modXml, NodesOtherThanElementsCountAsChildren) {
    struct Case {
        const char* inner;
        // Each row gives the content of "v" and how it reads: text, CDATA, comment and
        // processing-instruction nodes count when choosing between text, list and nested values,
        // yet only elements become entries, so two CDATA sections read as an empty array and two
        // comments before one "i" as an array of one.
        const char* value;  // the text of "v", or "list:n" / "nested:n" for its items
    } cases[] = {
        {"<![CDATA[ x ]]>", "x"},
        {"<![CDATA[ ]]>", ""},
        {"<!-- note -->", "note"},
        {"<?target data ?>", "data"},
        {"x<!--c-->y", "nested:0"},
        {"<![CDATA[x]]><![CDATA[y]]>", "list:0"},
        {"<!--a--><!--b--><i>1</i>", "list:1"},
        {"\n  <i>1</i>\n  <I>2</I>\n", "list:2"},
        {"<i>1</i>text", "nested:1"},
        {"a&amp;b &#65;", "a&b A"},
        {"<i><j>1</j><k>2</k></i><i>x</i>", "list:2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inner);
        const CNamedValuesRef values =
            ReadAnswer(QStringLiteral("<r><serviceData><v>") + QString::fromUtf8(c.inner) + "</v></serviceData></r>");
        ASSERT_TRUE(values);
        const Variant v = values->Value("v");
        const QString expected = QString::fromUtf8(c.value);
        if (expected.startsWith("list:")) {
            ASSERT_TRUE(v.IsArray());
            EXPECT_EQ(v.ArrayValue()->size(), expected.mid(5).toInt());
        } else if (expected.startsWith("nested:")) {
            const auto nested = v.ObjectAs<CNamedValues>();
            ASSERT_TRUE(nested);
            EXPECT_EQ(nested->Count(), expected.mid(7).toInt());
        } else {
            // Content of one node reads as trimmed text (CDATA " x " gives "x"), with the data of
            // a comment or processing instruction taken as the value and entities and character
            // references resolved.
            EXPECT_EQ(v.Kind(), Variant::TypeText);
            EXPECT_EQ(v.StringValue(), expected);
        }
    }
    // A list item with children of its own has no text.
    const CNamedValuesRef values =
        ReadAnswer("<r><serviceData><v><i><j>1</j><k>2</k></i><i>x</i></v></serviceData></r>");
    ASSERT_TRUE(values);
    EXPECT_EQ(values->Value("v").ArrayValue()->at(0).StringValue(), QString());
    // The second item has only text, so its value is that text.
    EXPECT_EQ(values->Value("v").ArrayValue()->at(1).StringValue(), QStringLiteral("x"));
}

TEST(modXml, NestingIsBoundedAndWideAnswersRead) {
    // Builds n nested "a" elements around the text "x".
    auto levels = [](int n) -> QString {
        return QStringLiteral("<a>").repeated(n) + QStringLiteral("x") + QStringLiteral("</a>").repeated(n);
    };
    QString error;
    // Exactly MaxDepth levels are read and one more is refused with the depth error, whose text
    // names 64 levels, so that text and MaxDepth have to match.
    EXPECT_TRUE(modXml::XML_ReadChildAsNamedValues(levels(modXml::MaxDepth), "a", &error)) << error.toStdString();
    EXPECT_FALSE(modXml::XML_ReadChildAsNamedValues(levels(modXml::MaxDepth + 1), "a", &error));
    EXPECT_EQ(error, QStringLiteral("Das XML der Antwort ist tiefer als 64 Ebenen verschachtelt."));
    // Far deeper than any stack would take: refused at once, not parsed on.
    EXPECT_FALSE(modXml::XML_ReadChildAsNamedValues(levels(200000), "a", &error));

    // Many siblings, every one read in order.
    QString wide = QStringLiteral("<r><serviceData>");
    // Names cycle through n0 to n6 by i % 7; 19997 = 7 * 2856 + 5, so entry 19997 is "n5" holding
    // "5".
    for (int i = 0; i < 20000; ++i) wide += QStringLiteral("<n%1>%1</n%1>").arg(i % 7);
    wide += QStringLiteral("</serviceData></r>");
    const auto read = modXml::XML_ReadChildAsNamedValues(wide, "serviceData");
    // The result is checked twice: the outer value says the XML was read, the inner pointer holds
    // the values.
    ASSERT_TRUE(read && *read);
    ASSERT_EQ((*read)->Count(), 20000);
    EXPECT_EQ((*read)->Name(19997), QStringLiteral("n5"));
    EXPECT_EQ((*read)->Value(19997).StringValue(), QStringLiteral("5"));
}

TEST(modXml, ServiceErrorOfAnEnvelopeAnswer) {
    // Wraps the given XML in serviceData inside a root and then in an answer body.
    auto envelope = [](const QString& inner) {
        return Answer(QStringLiteral("<r><serviceData>") + inner + QStringLiteral("</serviceData></r>"));
    };
    // The errorMessage element carries Base64 text, which ReadError decodes back to "No file".
    const QString noFile = modWeb::EncodeBase64Web(QStringLiteral("No file"));
    struct Case {
        const char* name;
        JSON answer;
        bool found;
        QString message, state;
    } cases[] = {
        {"message and state", envelope("<errorMessage>" + noFile + "</errorMessage><state>FAILED</state>"), true,
         "No file (FAILED)", "FAILED"},
        {"state only", envelope("<state> FAILED </state>"), true, "FAILED", "FAILED"},
        {"message only", envelope("<errorMessage>" + noFile + "</errorMessage>"), true, "No file", ""},
        {"neither", envelope("<other>1</other>"), false, "", ""},
        {"no service data", Answer("<r/>"), false, "", ""},
        {"JSON message wins",
         [&] {
             JSON a = envelope("<state>FAILED</state>");
             a["message"] = "Denied";
             a["exceptionMessage"] = "Expired";
             return a;
         }(),
         true, "Denied (Expired)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString xmlError;
        const TransportProtocol::ServiceError error = TransportProtocol::ReadError(c.answer, &xmlError);
        EXPECT_EQ(error.Found, c.found);
        EXPECT_EQ(error.Message, c.message);
        EXPECT_EQ(error.State, c.state);
    }
}

}  // namespace
