#include "net/services/modXml.h"

#include <QList>

#include "core/text/modStrings.h"
#include "core/values/modJSON.h"

namespace modXml {
namespace {

bool InRange(char32_t c, char32_t low, char32_t high) {
    return c >= low && c <= high;
}

bool IsNameStartChar(char32_t c) {
    return c == ':' || InRange(c, 'A', 'Z') || c == '_' || InRange(c, 'a', 'z') || InRange(c, 0xC0, 0xD6) ||
           InRange(c, 0xD8, 0xF6) || InRange(c, 0xF8, 0x2FF) || InRange(c, 0x370, 0x37D) || InRange(c, 0x37F, 0x1FFF) ||
           InRange(c, 0x200C, 0x200D) || InRange(c, 0x2070, 0x218F) || InRange(c, 0x2C00, 0x2FEF) ||
           InRange(c, 0x3001, 0xD7FF) || InRange(c, 0xF900, 0xFDCF) || InRange(c, 0xFDF0, 0xFFFD) ||
           InRange(c, 0x10000, 0xEFFFF);
}

bool IsNameChar(char32_t c) {
    return IsNameStartChar(c) || c == '-' || c == '.' || InRange(c, '0', '9') || c == 0xB7 ||
           InRange(c, 0x300, 0x36F) || InRange(c, 0x203F, 0x2040);
}

// Text made valid for the writer: broken surrogates and the characters XML 1.0
// cannot carry become "?".
QString Clean(const QString& text) {
    return Xml_ForceValidString(modStrings::ForceEncoding(text, "UTF-8", QStringLiteral("?")), QStringLiteral("?"), 1);
}

CNamedValuesRef ConvertNode(const QDomElement& element, int depth);

Variant ValueOf(const QDomElement& child, int depth) {
    const QDomNodeList nodes = child.childNodes();
    if (nodes.count() < 2)
        return Xml_Value(child);
    if (nodes.at(0).nodeName().compare(nodes.at(1).nodeName(), Qt::CaseInsensitive) == 0)
        return Variant::Array(XML_ConvertNodeToArray(child).value_or(QStringList()));
    if (depth >= modJSON::MaxDepth)
        return Variant();
    return Variant(ConvertNode(child, depth + 1));
}

CNamedValuesRef ConvertNode(const QDomElement& element, int depth) {
    if (element.isNull())
        return nullptr;
    auto values = std::make_shared<CNamedValues>();
    for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling())
        if (node.isElement())
            values->Append(node.nodeName(), ValueOf(node.toElement(), depth), false);
    return values;
}

}  // namespace

bool Xml_CheckValidCodePoint(char32_t c, double version) {
    const bool upper = InRange(c, 0x20, 0xD7FF) || InRange(c, 0xE000, 0xFFFD) || InRange(c, 0x10000, 0x10FFFF);
    if (version <= 1)
        return c == 0x9 || c == 0xA || c == 0xD || upper;
    if (version >= 1.1)
        return InRange(c, 0x1, 0x1F) || upper;
    return false;
}

bool Xml_CheckValidChar(const QString& character, double version) {
    const QList<uint> codes = character.toUcs4();
    return !codes.isEmpty() && Xml_CheckValidCodePoint(char32_t(codes.first()), version);
}

bool Xml_CheckValidString(const QString& text, double version) {
    for (const uint c : text.toUcs4())
        if (!Xml_CheckValidCodePoint(char32_t(c), version))
            return false;
    return true;
}

QString Xml_ForceValidString(const QString& text, const QString& replacement, double version) {
    if (Xml_CheckValidString(text, version))
        return text;
    QString result;
    result.reserve(text.size());
    for (const uint c : text.toUcs4()) {
        if (Xml_CheckValidCodePoint(char32_t(c), version)) {
            const char32_t code = char32_t(c);
            result.append(QString::fromUcs4(&code, 1));
        } else {
            result.append(replacement);
        }
    }
    return result;
}

bool Xml_IsValidName(const QString& name) {
    const QList<uint> codes = name.toUcs4();
    if (codes.isEmpty() || !IsNameStartChar(char32_t(codes.first())))
        return false;
    for (qsizetype i = 1; i < codes.size(); ++i)
        if (!IsNameChar(char32_t(codes[i])))
            return false;
    return true;
}

QDomNode XML_AppendElement(QDomDocument& document, QDomElement& parent, const QString& name, const QString& text,
                           QString* error) {
    auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return QDomNode();
    };
    if (document.isNull() || parent.isNull())
        return fail(QStringLiteral("No XML document to write into"));
    if (name.isEmpty())
        return fail(QStringLiteral("A value without a name cannot be written as XML"));
    const QString cleanName = Clean(name);
    // Qt's DOM would write a broken document for such a name; refuse it here.
    if (!Xml_IsValidName(cleanName))
        return fail(QStringLiteral("The name \"%1\" is no valid XML element name").arg(cleanName));
    QDomElement element = document.createElement(cleanName);
    parent.appendChild(element);
    if (!text.isEmpty())
        element.appendChild(document.createTextNode(Clean(text)));
    return element;
}

bool XML_AppendNamedValues(QDomDocument& document, QDomElement& parent, const CNamedValues* values, QString* error) {
    if (document.isNull() || parent.isNull() || !values) {
        if (error)
            *error = QStringLiteral("No XML document or values to write");
        return false;
    }
    for (qint64 i = 0; i <= values->Last(); ++i)
        if (XML_AppendElement(document, parent, values->Name(i), values->Value(i).StringValue(), error).isNull())
            return false;
    return true;
}

QDomNode Xml_ChildByName(const QDomNode& node, const QString& name) {
    if (node.isNull())
        return QDomNode();
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
        if (child.nodeName().compare(name, Qt::CaseInsensitive) == 0)
            return child;
    return QDomNode();
}

QString Xml_Value(const QDomNode& node) {
    if (node.isNull())
        return QString();
    const QDomNodeList children = node.childNodes();
    if (node.isElement() && children.count() == 1) {
        const QDomNode only = children.at(0);
        return only.isElement() ? QString() : only.nodeValue().trimmed();
    }
    return node.nodeValue().trimmed();
}

std::optional<QStringList> XML_ConvertNodeToArray(const QDomElement& element) {
    if (element.isNull())
        return std::nullopt;
    QStringList texts;
    for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling())
        if (node.isElement())
            texts << Xml_Value(node);
    return texts;
}

CNamedValuesRef XML_ConvertNodeToNamedValues(const QDomElement& element) {
    return ConvertNode(element, 0);
}

void Xml_DropBlankText(QDomNode node) {
    // Iterative, so a deeply nested answer cannot exhaust the stack.
    QList<QDomNode> pending{node};
    while (!pending.isEmpty()) {
        QDomNode parent = pending.takeLast();
        QDomNode child = parent.firstChild();
        while (!child.isNull()) {
            QDomNode next = child.nextSibling();
            if (child.isText() && !child.isCDATASection() && child.nodeValue().trimmed().isEmpty())
                parent.removeChild(child);
            else if (child.hasChildNodes())
                pending.append(child);
            child = next;
        }
    }
}

}  // namespace modXml
