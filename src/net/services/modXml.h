#pragma once

#include <QList>
#include <QString>
#include <list>
#include <optional>
#include <utility>

#include "core/values/CNamedValues.h"

// Stateless XML helpers of the web-service clients: named values written as
// flat elements of a small document, the service data of an answer read into
// named values in one pass of Qt's stream reader, and the clean-up of
// characters XML cannot carry. Safe on any thread for documents that thread
// owns.
//
// Reading rules of an element's children (XML_ReadChildAsNamedValues). Child
// nodes are elements, texts, CDATA sections, comments and processing
// instructions; text that is only white space is no node.
//   no child node, or exactly one      -> text: that one node's text trimmed,
//                                         "" when it is an element
//   two or more, first two names equal -> list of texts (letter case ignored):
//                                         per element child its text as above
//                                         ("" when it has several children)
//   two or more, first two names differ -> nested CNamedValues
// A node's name is the element's qualified name, a processing instruction's
// target, "#text", "#cdata-section" or "#comment". Only element children give
// items; names keep their case and may repeat; attributes are not read.
namespace modXml {

// Deepest element nesting a document read may have (its root is level 1).
inline constexpr int MaxDepth = 64;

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

// ---- Writing ------------------------------------------------------------------

// An element of a document being written: its name, its attributes in order
// and its text, or its child elements (a text is written before them).
// Children live in a std::list, so an element handed out stays valid while
// more are appended.
struct Element {
    QString Name;
    QList<std::pair<QString, QString>> Attributes;
    QString Text;
    std::list<Element> Children;
};

// A document being written: the declaration
// <?xml version="1.0" encoding="UTF-8"?>, a line feed, then the root element.
struct Document {
    Element Root;
    // The document's text with no further line break or indentation: "&" and
    // "<" escaped, ">" only after "]]", a CR as "&#xd;" (so a reader cannot
    // fold it into a line feed), quotes in texts kept, attribute values in
    // double quotes with '"', tab, LF and CR escaped, and an element without
    // text and children as "<name/>".
    QString ToString() const;
};

// Appends <name>text</name> to the parent (no text for ""). Name and text are
// cleaned first ("?" for what XML cannot carry). Null when the parent is null,
// the name is empty or the cleaned name is no XML name; *error then tells why
// when given.
Element* XML_AppendElement(Element* parent, const QString& name, const QString& text, QString* error = nullptr);
// One element per item in list order, each value's text form as its text.
// Stops at the first item that cannot be written and answers false (the items
// before it stay); false for a null parent or list; true otherwise.
bool XML_AppendNamedValues(Element* parent, const CNamedValues* values, QString* error = nullptr);

// ---- Reading ------------------------------------------------------------------

// Reads the XML text in one pass and converts the first child node of the
// root whose name equals childName (letter case ignored) by the reading rules.
// nullopt with *error set for text that is no well-formed XML ("Could not load
// XML") and for elements nested deeper than MaxDepth; a null list when that
// first node is missing or no element. Time and memory grow linearly with the
// text.
std::optional<CNamedValuesRef> XML_ReadChildAsNamedValues(const QString& text, const QString& childName,
                                                          QString* error = nullptr);

}  // namespace modXml
