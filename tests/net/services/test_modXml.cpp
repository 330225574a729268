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
    answer["data"] = modWeb::EncodeBase64Web(xml).toStdString();
    return answer;
}

CNamedValuesRef ReadAnswer(const QString& xml) {
    QString error;
    const auto document = TransportProtocol::GetXml(Answer(xml), &error);
    EXPECT_TRUE(document) << error.toStdString();
    return document ? TransportProtocol::GetServiceDataAsNamedValues(*document) : nullptr;
}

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
    EXPECT_TRUE(modXml::Xml_CheckValidString(QString(), 1));
    EXPECT_FALSE(modXml::Xml_CheckValidChar(QString(), 1));
    EXPECT_TRUE(modXml::Xml_CheckValidChar(QStringLiteral("ä"), 1));
    const QString mixed = QStringLiteral("a\tb\nc\rd") + QChar(0x0B) + QChar(0x1F) + QStringLiteral("äé");
    EXPECT_EQ(modXml::Xml_ForceValidString(mixed, QStringLiteral("?"), 1), QStringLiteral("a\tb\nc\rd??äé"));
    EXPECT_EQ(modXml::Xml_ForceValidString(QStringLiteral("ok"), QStringLiteral("?"), 1), QStringLiteral("ok"));
}

TEST(modXml, AppendingRefusesWhatTheWriterCannotTake) {
    QDomDocument document = TransportProtocol::CreateXml(1);
    QDomElement parent = TransportProtocol::GetServiceData(document);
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
        const QDomNode node = modXml::XML_AppendElement(document, parent, QString::fromUtf8(c.name), "x", &error);
        EXPECT_EQ(!node.isNull(), c.written);
        EXPECT_EQ(error, QString::fromUtf8(c.error));
    }
    QDomDocument none;
    QDomElement noParent;
    EXPECT_TRUE(modXml::XML_AppendElement(none, parent, "a", "x").isNull());
    EXPECT_TRUE(modXml::XML_AppendElement(document, noParent, "a", "x").isNull());

    // A list stops at the first item it cannot write; the items before stay.
    CNamedValues values;
    values.Append("first", "1", false);
    values.Append("", "lost", false);
    values.Append("third", "3", false);
    QDomDocument other = TransportProtocol::CreateXml(1);
    QDomElement data = TransportProtocol::GetServiceData(other);
    QString error;
    EXPECT_FALSE(modXml::XML_AppendNamedValues(other, data, &values, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(data.childNodes().count(), 1);
    EXPECT_FALSE(modXml::XML_AppendNamedValues(other, data, nullptr));
    CNamedValues empty;
    EXPECT_TRUE(modXml::XML_AppendNamedValues(other, data, &empty));
}

TEST(modXml, EnvelopeWrittenAsTheServiceExpectsIt) {
    CNamedValues values;
    values.Append("greeting", "Hello & welcome", false);
    values.Append("count", qint64(3), false);
    values.Append("bell", QString(QStringLiteral("ring") + QChar(0x07) + QStringLiteral("bell")), false);
    values.Append("keep", QStringLiteral("t\tn\nr\rä"), false);
    values.Append("empty", "", false);
    QDomDocument document = TransportProtocol::CreateXml(1);
    QDomElement data = TransportProtocol::GetServiceData(document);
    ASSERT_TRUE(modXml::XML_AppendNamedValues(document, data, &values));

    const JSON body = TransportProtocol::CreateJSON(document);
    const std::string dumped = body.dump();
    ASSERT_TRUE(dumped.rfind(R"({"version":1,"data":")", 0) == 0) << dumped;
    const QString xml = modWeb::DecodeBase64Web(QString::fromStdString(body["data"].get<std::string>()));

    QDomDocument sent;
    ASSERT_TRUE(sent.setContent(xml));
    const QDomElement root = sent.documentElement();
    EXPECT_EQ(root.tagName(), QStringLiteral("norbekWebServices"));
    ASSERT_EQ(root.childNodes().count(), 1);
    const QDomElement serviceData = root.firstChildElement();
    EXPECT_EQ(serviceData.tagName(), QStringLiteral("serviceData"));
    EXPECT_EQ(serviceData.attribute("version"), QStringLiteral("1"));
    EXPECT_TRUE(xml.contains(QStringLiteral("<greeting>Hello &amp; welcome</greeting>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<count>3</count>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<bell>ring?bell</bell>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<empty/>")));
    // Tab, line feed and carriage return survive the trip (CR as a reference,
    // since a reader would otherwise fold it into a line feed).
    EXPECT_EQ(serviceData.firstChildElement("keep").text(), QStringLiteral("t\tn\nr\rä"));
    EXPECT_FALSE(serviceData.firstChildElement("empty").hasChildNodes());

    EXPECT_TRUE(TransportProtocol::CreateJSON(QDomDocument()).is_null());
    const QDomDocument bare = TransportProtocol::CreateXml(7);
    EXPECT_EQ(TransportProtocol::GetServiceData(bare).attribute("version"), QStringLiteral("7"));
}

TEST(modXml, AnswerReadIntoNamedValuesCompactOrIndented) {
    const QString compact = QStringLiteral(
        "<any><ServiceData version=\"9\"><state>OK</state><list><item>a</item><item>b</item><ITEM>c</ITEM></list>"
        "<info><x>1</x><y>2</y></info><pair><item>i</item><other>o</other></pair><note/>"
        "<wrapper><inner>5</inner></wrapper><single><item>z</item></single><dup>1</dup><dup>2</dup>"
        "<umlaut> ä é </umlaut></ServiceData></any>");
    QString indented = compact;
    indented.replace(QStringLiteral("><"), QStringLiteral(">\n    <"));

    for (const QString& xml : {compact, indented}) {
        SCOPED_TRACE(xml.toStdString());
        const CNamedValuesRef values = ReadAnswer(xml);
        ASSERT_TRUE(values);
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
        EXPECT_EQ(values->Value("wrapper").StringValue(), QString());
        EXPECT_FALSE(values->Value("single").IsArray());
        EXPECT_EQ(values->Value("single").StringValue(), QString());
        EXPECT_EQ(values->Name(7), QStringLiteral("dup"));
        EXPECT_EQ(values->Value(8).StringValue(), QStringLiteral("2"));
        EXPECT_EQ(values->Value("umlaut").StringValue(), QStringLiteral("ä é"));
    }
}

TEST(modXml, AnswersWithoutUsableData) {
    QString error;
    EXPECT_FALSE(TransportProtocol::GetXml(JSON(), &error));
    EXPECT_FALSE(TransportProtocol::GetXml(JSON::parse(R"({"version":1})"), &error));
    EXPECT_FALSE(TransportProtocol::GetXml(JSON::parse(R"({"data":""})"), &error));
    EXPECT_FALSE(TransportProtocol::GetXml(JSON::parse(R"({"data":5})"), &error));
    EXPECT_EQ(error, QString());
    EXPECT_FALSE(TransportProtocol::GetXml(Answer("<a><b></a>"), &error));
    EXPECT_EQ(error, QStringLiteral("Could not load XML"));

    const auto noServiceData = TransportProtocol::GetXml(Answer("<root><other/></root>"), &error);
    ASSERT_TRUE(noServiceData);
    EXPECT_FALSE(TransportProtocol::GetServiceDataAsNamedValues(*noServiceData));
    EXPECT_FALSE(modXml::XML_ConvertNodeToNamedValues(QDomElement()));
    EXPECT_FALSE(modXml::XML_ConvertNodeToArray(QDomElement()));
    EXPECT_EQ(modXml::Xml_Value(QDomNode()), QString());
}

TEST(modXml, ServiceErrorOfAnEnvelopeAnswer) {
    auto envelope = [](const QString& inner) {
        return Answer(QStringLiteral("<r><serviceData>") + inner + QStringLiteral("</serviceData></r>"));
    };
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
