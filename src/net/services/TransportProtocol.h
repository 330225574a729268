#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/values/CNamedValues.h"

// The transport envelope of the update web service.
//
// On the wire, both ways: a JSON object {"version":1,"data":"<Base64>"} whose
// "data" is the standard Base64 of the UTF-8 text of an XML document:
//   <norbekWebServices><serviceData version="N"><name>text</name>...</serviceData></norbekWebServices>
// N is the envelope version of the call. Readers use only "data"; the root's
// name does not matter; "serviceData" is found in any letter case; white space
// between elements is dropped before the service data are read.
//
// In an error answer the service data may hold "errorMessage" (Base64 of UTF-8
// text) and "state" (plain text).
//
// Pure functions without state; the web client wraps them (NBWebClient).
namespace TransportProtocol {

using JSON = nlohmann::ordered_json;

// The empty envelope: root and service data element with the version.
QDomDocument CreateXml(qint64 envelopeVersion);
// The JSON body for the document; null for a null document.
JSON CreateJSON(const QDomDocument& document);
// The document carried by an answer; nullopt for a null answer, a missing or
// empty "data" or data that decode to nothing (no error), and for text that is
// no XML (*error = "Could not load XML").
std::optional<QDomDocument> GetXml(const JSON& answer, QString* error);
// The service data element; null when the document has no root or no such child.
QDomElement GetServiceData(const QDomDocument& document);
// The service data as named values; null without a service data element.
CNamedValuesRef GetServiceDataAsNamedValues(const QDomDocument& document);

// The service's error in an answer.
struct ServiceError {
    bool Found = false;
    QString Message;  // "" when none
    QString State;    // the envelope's "state"
};
// A JSON "message" (with " (exceptionMessage)") wins; else the envelope's
// decoded "errorMessage" and its "state": "msg (state)", "msg" or "state".
// A null answer gives Found true with no texts. *xmlError as GetXml.
ServiceError ReadError(const JSON& answer, QString* xmlError);

}  // namespace TransportProtocol
