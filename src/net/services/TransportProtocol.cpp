#include "net/services/TransportProtocol.h"

#include "net/services/modWeb.h"
#include "net/services/modXml.h"

namespace TransportProtocol {
namespace {

QString TextMember(const JSON& object, const char* name) {
    if (!object.is_object())
        return QString();
    const auto it = object.find(name);
    if (it == object.end() || !it->is_string())
        return QString();
    return QString::fromStdString(it->get<std::string>());
}

}  // namespace

QDomDocument CreateXml(qint64 envelopeVersion) {
    QDomDocument document;
    document.appendChild(document.createProcessingInstruction(QStringLiteral("xml"),
                                                              QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement root = document.createElement(QStringLiteral("norbekWebServices"));
    document.appendChild(root);
    QDomElement serviceData = document.createElement(QStringLiteral("serviceData"));
    serviceData.setAttribute(QStringLiteral("version"), QString::number(envelopeVersion));
    root.appendChild(serviceData);
    return document;
}

JSON CreateJSON(const QDomDocument& document) {
    if (document.isNull())
        return JSON();
    JSON body = JSON::object();
    body["version"] = 1;
    body["data"] = modWeb::EncodeBase64Web(document.toString(-1)).toStdString();
    return body;
}

std::optional<QDomDocument> GetXml(const JSON& answer, QString* error) {
    const QString data = TextMember(answer, "data");
    if (data.isEmpty())
        return std::nullopt;
    const QString text = modWeb::DecodeBase64Web(data);
    if (text.isEmpty())
        return std::nullopt;
    QDomDocument document;
    if (!document.setContent(text)) {
        if (error)
            *error = QStringLiteral("Could not load XML");
        return std::nullopt;
    }
    modXml::Xml_DropBlankText(document);
    return document;
}

QDomElement GetServiceData(const QDomDocument& document) {
    const QDomElement root = document.documentElement();
    if (root.isNull())
        return QDomElement();
    return modXml::Xml_ChildByName(root, QStringLiteral("serviceData")).toElement();
}

CNamedValuesRef GetServiceDataAsNamedValues(const QDomDocument& document) {
    const QDomElement serviceData = GetServiceData(document);
    if (serviceData.isNull())
        return nullptr;
    return modXml::XML_ConvertNodeToNamedValues(serviceData);
}

ServiceError ReadError(const JSON& answer, QString* xmlError) {
    ServiceError result;
    if (answer.is_null()) {
        result.Found = true;
        return result;
    }
    const QString message = TextMember(answer, "message");
    if (!message.isEmpty()) {
        result.Message = message;
        const QString detail = TextMember(answer, "exceptionMessage");
        if (!detail.isEmpty())
            result.Message += QStringLiteral(" (") + detail + QLatin1Char(')');
        result.Found = true;
        return result;
    }
    const std::optional<QDomDocument> document = GetXml(answer, xmlError);
    if (!document)
        return result;
    const CNamedValuesRef values = GetServiceDataAsNamedValues(*document);
    if (!values)
        return result;
    QString text = values->Value(QStringLiteral("errorMessage")).StringValue().trimmed();
    if (!text.isEmpty())
        text = modWeb::DecodeBase64Web(text);
    const QString state = values->Value(QStringLiteral("state")).StringValue().trimmed();
    if (!state.isEmpty()) {
        result.State = state;
        text = text.isEmpty() ? state : text + QStringLiteral(" (") + state + QLatin1Char(')');
    }
    result.Message = text;
    result.Found = !text.isEmpty();
    return result;
}

}  // namespace TransportProtocol
