#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QDomNode>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/values/CNamedValues.h"

// Stateless XML helpers of the web-service clients (Qt's DOM): named values
// written as flat elements, elements read back into named values, and the
// clean-up of characters XML cannot carry. Safe on any thread for documents
// that thread owns.
//
// Reading rules of an element's children (XML_ConvertNodeToNamedValues):
//   no child node, or exactly one      -> text (Xml_Value)
//   two or more, first two names equal -> list of texts (letter case ignored)
//   two or more, first two names differ -> nested CNamedValues
// Only element children give items; names keep their case and may repeat;
// attributes are not read. Nesting deeper than modJSON::MaxDepth reads as nil.
namespace modXml {

// Whether the character (its first code point) may appear in XML of the
// version: 1 or below XML 1.0 (#x9 #xA #xD #x20-#xD7FF #xE000-#xFFFD
// #x10000-#x10FFFF); 1.1 or above XML 1.1 (#x1-#xD7FF ...); in between nothing.
bool Xml_CheckValidChar(const QString& character, double version);
bool Xml_CheckValidCodePoint(char32_t codePoint, double version);
// Every code point passes (true for "").
bool Xml_CheckValidString(const QString& text, double version);
// The text with every code point that fails replaced by the replacement.
QString Xml_ForceValidString(const QString& text, const QString& replacement, double version);

// Whether the text is a name the XML writer may use for an element (the Name
// production of XML 1.0).
bool Xml_IsValidName(const QString& name);

// Appends <name>text</name> to the parent (no text node for ""). Name and text
// are cleaned first ("?" for what XML cannot carry). A null node when the
// document or parent is null, the name is empty or the cleaned name is no XML
// name; *error then tells why when given.
QDomNode XML_AppendElement(QDomDocument& document, QDomElement& parent, const QString& name, const QString& text,
                           QString* error = nullptr);
// One element per item in list order, each value's text form as its text.
// Stops at the first item that cannot be written and answers false (the items
// before it stay); false for a null document, parent or list; true otherwise.
bool XML_AppendNamedValues(QDomDocument& document, QDomElement& parent, const CNamedValues* values,
                           QString* error = nullptr);

// The first child node whose name equals the name (letter case ignored); null
// when none.
QDomNode Xml_ChildByName(const QDomNode& node, const QString& name);
// For an element with exactly one child: that child's text ("" for an element
// child); otherwise the node's own value; trimmed. "" for a null node.
QString Xml_Value(const QDomNode& node);
// Xml_Value of every element child in order; nullopt for a null element.
std::optional<QStringList> XML_ConvertNodeToArray(const QDomElement& element);
// The element's children by the reading rules; null for a null element.
CNamedValuesRef XML_ConvertNodeToNamedValues(const QDomElement& element);

// Removes every text node holding only white space below the node, so a
// document written with indentation reads like a compact one.
void Xml_DropBlankText(QDomNode node);

}  // namespace modXml
