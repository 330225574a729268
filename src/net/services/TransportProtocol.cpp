/*
 * Builds and reads the envelope: XML inside Base64 inside JSON. Writers start from CreateXml, fill
 * the element GetServiceData returns, and wrap the document with CreateJSON. Readers pass an
 * answer to GetXml and take the values with GetServiceDataAsNamedValues. ReadError uses the JSON
 * "message" first and falls back to the envelope's error members.
 */
#include "net/services/TransportProtocol.h"

#include "net/services/modWeb.h"

namespace TransportProtocol {
namespace {

// Returns "" for a non-object, a missing member or a non-string member, so callers only test for
// emptiness.
QString TextMember(const JSON& object, const char* name) {
    if (!object.is_object())
        return QString();
    const auto it = object.find(name);
    if (it == object.end() || !it->is_string())
        return QString();
    return QString::fromStdString(it->get<std::string>());
}

}  // namespace

modXml::Document CreateXml(qint64 envelopeVersion) {
    modXml::Document document;
    document.Root.Name = QStringLiteral("norbekWebServices");
    // The service data becomes the root's first child and is filled in place through the returned
    // reference.
    modXml::Element& serviceData = document.Root.Children.emplace_back();
    serviceData.Name = QStringLiteral("serviceData");
    serviceData.Attributes.append({QStringLiteral("version"), QString::number(envelopeVersion)});
    return document;
}

modXml::Element* GetServiceData(modXml::Document& document) {
    // Returns the first child whose name matches without regard to letter case.
    for (modXml::Element& child : document.Root.Children)
        if (child.Name.compare(QLatin1String("serviceData"), Qt::CaseInsensitive) == 0)
            return &child;
    return nullptr;
}

JSON CreateJSON(const modXml::Document* document) {
    if (!document)
        return JSON();
    JSON body = JSON::object();
    // The JSON "version" stays 1 whatever envelope version the XML attribute carries.
    body["version"] = 1;
    body["data"] = modWeb::EncodeBase64Web(document->ToString()).toStdString();
    return body;
}

std::optional<ReadDocument> GetXml(const JSON& answer, QString* error) {
    const QString data = TextMember(answer, "data");
    // Absent or empty data is no error, so *error is left untouched here.
    if (data.isEmpty())
        return std::nullopt;
    const QString text = modWeb::DecodeBase64Web(data);
    if (text.isEmpty())
        return std::nullopt;
    const std::optional<CNamedValuesRef> serviceData =
        modXml::XML_ReadChildAsNamedValues(text, QStringLiteral("serviceData"), error);
    if (!serviceData)
        return std::nullopt;
    return ReadDocument{*serviceData};
}

CNamedValuesRef GetServiceDataAsNamedValues(const ReadDocument& document) {
    return document.ServiceData;
}

ServiceError ReadError(const JSON& answer, QString* xmlError) {
    ServiceError result;
    // A null answer counts as an error without text, so callers see Found with an empty message.
    if (answer.is_null()) {
        result.Found = true;
        return result;
    }
    const QString message = TextMember(answer, "message");
    if (!message.isEmpty()) {
        result.Message = message;
        const QString detail = TextMember(answer, "exceptionMessage");
        // Message "Bad" with exceptionMessage "Null ref" gives "Bad (Null ref)".
        if (!detail.isEmpty())
            result.Message += QStringLiteral(" (") + detail + QLatin1Char(')');
        result.Found = true;
        return result;
    }
    const std::optional<ReadDocument> document = GetXml(answer, xmlError);
    // An answer without a readable envelope yields Found false.
    if (!document)
        return result;
    const CNamedValuesRef values = GetServiceDataAsNamedValues(*document);
    if (!values)
        return result;
    QString text = values->Value(QStringLiteral("errorMessage")).StringValue().trimmed();
    // errorMessage travels as Base64 and is decoded here, while state is plain text.
    if (!text.isEmpty())
        text = modWeb::DecodeBase64Web(text);
    const QString state = values->Value(QStringLiteral("state")).StringValue().trimmed();
    if (!state.isEmpty()) {
        result.State = state;
        // Decoded text "Failed" with state "E1" gives "Failed (E1)", and state alone gives "E1".
        text = text.isEmpty() ? state : text + QStringLiteral(" (") + state + QLatin1Char(')');
    }
    result.Message = text;
    // Found follows the combined text, so an envelope holding neither member is no error.
    result.Found = !text.isEmpty();
    return result;
}

}  // namespace TransportProtocol
