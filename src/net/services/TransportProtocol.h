#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/values/CNamedValues.h"
#include "net/services/modXml.h"

// The transport envelope of the update web service.
//
// On the wire, both ways: a JSON object {"version":1,"data":"<Base64>"} whose
// "data" is the standard Base64 of the UTF-8 text of an XML document:
//   <norbekWebServices><serviceData version="N"><name>text</name>...</serviceData></norbekWebServices>
// N is the envelope version of the call. Readers use only "data"; the root's
// name does not matter; "serviceData" is found in any letter case; white space
// between elements is no node. The body is written byte for byte as it always
// was (modXml::Document::ToString).
//
// In an error answer the service data may hold "errorMessage" (Base64 of UTF-8
// text) and "state" (plain text).
//
// Pure functions without state; the web client wraps them (NBWebClient).
namespace TransportProtocol {

using JSON = nlohmann::ordered_json;

// The empty envelope: root and service data element with the version.
modXml::Document CreateXml(qint64 envelopeVersion);
// The service data element of a document being written; null for none.
modXml::Element* GetServiceData(modXml::Document& document);
// The JSON body for the document; null for no document.
JSON CreateJSON(const modXml::Document* document);

// The document of an answer, read: its service data, null when the root has
// no such child.
struct ReadDocument {
    CNamedValuesRef ServiceData;
};
// The document carried by an answer; nullopt for a null answer, a missing or
// empty "data" or data that decode to nothing (no error), and for text that is
// no XML (*error = "Could not load XML") or nests deeper than modXml::MaxDepth
// (*error says so).
std::optional<ReadDocument> GetXml(const JSON& answer, QString* error);
// The service data as named values; null without a service data element.
CNamedValuesRef GetServiceDataAsNamedValues(const ReadDocument& document);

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
