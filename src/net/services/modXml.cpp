/*
 * Checks and repairs characters and names for XML, writes an in-memory Element tree as text, and
 * reads one child of a document's root into named values. Writing runs from XML_AppendNamedValues
 * through XML_AppendElement, which cleans and checks each name and text before adding a child, to
 * Document::ToString, whose recursive AppendElementText escapes as it goes. Reading makes one pass
 * with QXmlStreamReader. It keeps one Frame per open element inside the chosen child and, as each
 * one closes, turns it into a value for its parent with ValueOf. No state outlives a call.
 */
#include "net/services/modXml.h"

#include <QXmlStreamReader>

#include "core/text/modStrings.h"

namespace modXml {
namespace {

// Both bounds are inclusive, so InRange(c, 'A', 'Z') accepts 'A' and 'Z'.
bool InRange(char32_t c, char32_t low, char32_t high) {
    return c >= low && c <= high;
}

// Works on whole code points, so a supplementary character such as U+10000 is judged once and not
// as two surrogate halves; digits, '-', '.', U+00B7 and the combining ranges may only follow the
// first character (IsNameChar).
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
    // Version 1 selects the XML 1.0 set, so a control character such as U+0001 becomes "?" here
    // even though the 1.1 set would take it.
    return Xml_ForceValidString(modStrings::ForceEncoding(text, "UTF-8", QStringLiteral("?")), QStringLiteral("?"), 1);
}

}  // namespace

// Versions are compared as doubles: 1.0 and below take the 1.0 set, 1.1 and above the 1.1 set, and
// a value such as 1.05 accepts nothing. U+0009 passes under both, U+0001 only under 1.1, and
// U+0000 and U+FFFE under neither.
bool Xml_CheckValidCodePoint(char32_t c, double version) {
    const bool upper = InRange(c, 0x20, 0xD7FF) || InRange(c, 0xE000, 0xFFFD) || InRange(c, 0x10000, 0x10FFFF);
    if (version <= 1)
        return c == 0x9 || c == 0xA || c == 0xD || upper;
    if (version >= 1.1)
        return InRange(c, 0x1, 0x1F) || upper;
    return false;
}

bool Xml_CheckValidChar(const QString& character, double version) {
    // Converting to UCS-4 lets a surrogate pair count as one code point; only the first code point
    // is judged, and an empty string answers false.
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
    // Text that already passes comes back unchanged, with no rebuild.
    if (Xml_CheckValidString(text, version))
        return text;
    QString result;
    result.reserve(text.size());
    for (const uint c : text.toUcs4()) {
        if (Xml_CheckValidCodePoint(char32_t(c), version)) {
            const char32_t code = char32_t(c);
            result.append(QString::fromUcs4(&code, 1));
        } else {
            // One replacement per failing code point, not per UTF-16 unit: "a", U+0001, "b" with
            // "?" under version 1 gives "a?b".
            result.append(replacement);
        }
    }
    return result;
}

bool Xml_IsValidName(const QString& name) {
    const QList<uint> codes = name.toUcs4();
    // An empty name is refused, and the first code point must be a start character: "1a" fails
    // while "a1" passes.
    if (codes.isEmpty() || !IsNameStartChar(char32_t(codes.first())))
        return false;
    for (qsizetype i = 1; i < codes.size(); ++i)
        if (!IsNameChar(char32_t(codes[i])))
            return false;
    return true;
}

// ---- Writing ------------------------------------------------------------------

namespace {

// Escapes as Qt's DOM wrote the envelope, so the bytes on the wire stay those
// the service has always been sent.
void AppendEscaped(QString& out, const QString& text, bool attribute) {
    // Walks UTF-16 units; surrogate pairs reach the default branch unit by unit and are copied
    // unchanged.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
            case '&':
                out += QLatin1String("&amp;");
                break;
            case '<':
                out += QLatin1String("&lt;");
                break;
            case '>':
                // Only "]]>" would end a CDATA section a reader might assume.
                if (i >= 2 && text.at(i - 1) == QLatin1Char(']') && text.at(i - 2) == QLatin1Char(']'))
                    out += QLatin1String("&gt;");
                else
                    out += c;
                break;
            case '\r':
                out += QLatin1String("&#xd;");
                break;
            case '"':
                // A quote, LF and tab are literal in element text; only attribute values, always
                // in double quotes, need references, because a reader normalizes white space in
                // attributes.
                out += attribute ? QLatin1String("&quot;") : QLatin1String("\"");
                break;
            case '\n':
                out += attribute ? QLatin1String("&#xa;") : QLatin1String("\n");
                break;
            case '\t':
                out += attribute ? QLatin1String("&#x9;") : QLatin1String("\t");
                break;
            default:
                out += c;
        }
    }
}

void AppendElementText(QString& out, const Element& element) {
    // Element and attribute names are written as stored; only attribute values and text are
    // escaped.
    out += QLatin1Char('<') + element.Name;
    for (const auto& [name, value] : element.Attributes) {
        out += QLatin1Char(' ') + name + QLatin1String("=\"");
        AppendEscaped(out, value, true);
        out += QLatin1Char('"');
    }
    // Only an element with neither text nor children closes itself, e.g. <a/>; any text or any
    // child gives an open and a close tag.
    if (element.Text.isEmpty() && element.Children.empty()) {
        out += QLatin1String("/>");
        return;
    }
    out += QLatin1Char('>');
    AppendEscaped(out, element.Text, false);
    // Recursion is as deep as the tree; the text always comes before the children.
    for (const Element& child : element.Children) AppendElementText(out, child);
    out += QLatin1String("</") + element.Name + QLatin1Char('>');
}

}  // namespace

QString Document::ToString() const {
    // The declaration states UTF-8, so the QString must be encoded as UTF-8 when it is turned into
    // bytes.
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    AppendElementText(out, Root);
    return out;
}

Element* XML_AppendElement(Element* parent, const QString& name, const QString& text, QString* error) {
    // Stores the reason only when the caller gave a place for it, and yields the null pointer that
    // every failure returns.
    auto fail = [&](const QString& reason) -> Element* {
        if (error)
            *error = reason;
        return nullptr;
    };
    if (!parent)
        return fail(QStringLiteral("No XML document to write into"));
    if (name.isEmpty())
        return fail(QStringLiteral("A value without a name cannot be written as XML"));
    // Cleaning comes before the check, and "?" is no name character, so a name with a character
    // XML cannot carry always fails here.
    const QString cleanName = Clean(name);
    // A reader would refuse the whole document for such a name; refuse it here.
    if (!Xml_IsValidName(cleanName))
        return fail(QStringLiteral("The name \"%1\" is no valid XML element name").arg(cleanName));
    // emplace_back on the std::list gives an address that stays valid, so the result can serve as
    // the parent of later calls.
    Element& element = parent->Children.emplace_back();
    element.Name = cleanName;
    if (!text.isEmpty())
        element.Text = Clean(text);
    return &element;
}

bool XML_AppendNamedValues(Element* parent, const CNamedValues* values, QString* error) {
    if (!parent || !values) {
        if (error)
            *error = QStringLiteral("No XML document or values to write");
        return false;
    }
    // Items run from 0 to Last() inclusive; XML_AppendElement fills *error for the first item that
    // fails, and the elements added before it stay in the parent.
    for (qint64 i = 0; i <= values->Last(); ++i)
        if (!XML_AppendElement(parent, values->Name(i), values->Value(i).StringValue(), error))
            return false;
    return true;
}

// ---- Reading ------------------------------------------------------------------

namespace {

// An open element below the one being converted: what its children showed so
// far, enough to choose text, list or nested values when it closes.
struct Frame {
    QString Name;
    int Nodes = 0;           // child nodes, counted up to 2
    QString FirstName;       // names of the first two child nodes
    QString SecondName;
    bool FirstIsElement = false;
    QString FirstText;       // the first child's text when it is no element
    CNamedValuesRef Items;   // the element children converted, in order
};

// The value an element gives its parent, by the reading rules.
Variant ValueOf(Frame& frame) {
    // With fewer than two nodes the value is text: <a> x </a> gives "x", while <a/> and
    // <a><b/></a> give "".
    if (frame.Nodes < 2)
        return frame.Nodes == 1 && !frame.FirstIsElement ? frame.FirstText.trimmed() : QString();
    // The names of all nodes decide, not only element names: <a>x<b/></a> has "#text" and "b",
    // which differ, so it becomes nested values holding only b, and the text gives no item.
    if (frame.FirstName.compare(frame.SecondName, Qt::CaseInsensitive) != 0)
        return Variant(frame.Items ? frame.Items : std::make_shared<CNamedValues>());
    // Equal names, e.g. <a><i>1</i><i>2</i></a>, give the list {"1", "2"}; an item that ValueOf
    // made into nested values or a list contributes "".
    QStringList texts;
    if (frame.Items) {
        texts.reserve(frame.Items->Count());
        for (qint64 i = 0; i < frame.Items->Count(); ++i) {
            const Variant& value = frame.Items->Value(i);
            // An element with several children has no text of its own.
            texts << (value.Kind() == Variant::TypeText ? value.StringValue() : QString());
        }
    }
    return Variant::Array(texts);
}

void CountNode(Frame& frame, QStringView name, bool element, QStringView text) {
    // Only the first two nodes are recorded; any later element reaches the frame only through
    // Items, which EndElement fills.
    if (frame.Nodes == 0) {
        frame.FirstName = name.toString();
        frame.FirstIsElement = element;
        if (!element)
            frame.FirstText = text.toString();
    } else if (frame.Nodes == 1) {
        frame.SecondName = name.toString();
    }
    // Capping at 2 is enough, because ValueOf only tells apart 0, 1 and two or more.
    if (frame.Nodes < 2)
        ++frame.Nodes;
}

}  // namespace

std::optional<CNamedValuesRef> XML_ReadChildAsNamedValues(const QString& text, const QString& childName,
                                                          QString* error) {
    auto fail = [&](const QString& reason) -> std::optional<CNamedValuesRef> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    QXmlStreamReader reader(text);
    // With namespace processing off, names are compared as written, prefixes included.
    reader.setNamespaceProcessing(false);
    // level: elements open (1 inside the root). The chosen child is the
    // frame at the stack's bottom; frames exist only while inside it.
    int level = 0;
    bool childSeen = false;
    bool inChild = false;
    QList<Frame> frames;
    CNamedValuesRef result;

    // A node of the open element (level): directly below the root it may be
    // the chosen child; inside the chosen child it counts for its parent.
    auto node = [&](QStringView name, bool element, QStringView nodeText) {
        if (inChild) {
            CountNode(frames.last(), name, element, nodeText);
        } else if (level == 1 && !childSeen && name.compare(childName, Qt::CaseInsensitive) == 0) {
            childSeen = true;
            return element;
        }
        return false;
    };

    // The loop goes on to the end after the child has closed, so a malformed rest of the text
    // still fails the whole read.
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
            case QXmlStreamReader::StartElement: {
                // Checked before level grows: with MaxDepth 64, the 65th nested start element
                // fails.
                if (level >= MaxDepth)
                    return fail(QStringLiteral("Das XML der Antwort ist tiefer als %1 Ebenen verschachtelt.").arg(MaxDepth));
                const QStringView name = reader.qualifiedName();
                const bool chosen = node(name, true, {});
                ++level;
                // Once inside the chosen child, every further start element gets a frame until
                // that child closes.
                inChild = inChild || chosen;
                if (inChild)
                    frames.append(Frame{name.toString()});
                break;
            }
            case QXmlStreamReader::EndElement:
                if (inChild) {
                    // The closing element is converted with everything it saw and appended to its
                    // parent by name with unique false, so repeated names stay separate items.
                    Frame frame = frames.takeLast();
                    if (frames.isEmpty()) {
                        // The chosen child itself does not go through ValueOf: the result is
                        // always its element children as named values, an empty list when it has
                        // none.
                        result = frame.Items ? frame.Items : std::make_shared<CNamedValues>();
                        inChild = false;
                    } else {
                        Frame& parent = frames.last();
                        if (!parent.Items)
                            parent.Items = std::make_shared<CNamedValues>();
                        parent.Items->Append(frame.Name, ValueOf(frame), false);
                    }
                }
                --level;
                break;
            case QXmlStreamReader::Characters:
                // CDATA counts even when it holds only white space; other text counts only when it
                // has more than white space.
                if (reader.isCDATA())
                    node(u"#cdata-section", false, reader.text());
                else if (!reader.isWhitespace())
                    node(u"#text", false, reader.text());
                break;
            case QXmlStreamReader::Comment:
                node(u"#comment", false, reader.text());
                break;
            case QXmlStreamReader::ProcessingInstruction:
                // Processing instructions before or after the root are skipped, since level is 0
                // there.
                if (level > 0)
                    node(reader.processingInstructionTarget(), false, reader.processingInstructionData());
                break;
            case QXmlStreamReader::EntityReference:
                node(reader.name(), false, {});
                break;
            default:
                break;
        }
    }
    if (reader.hasError())
        return fail(QStringLiteral("Could not load XML"));
    // result is still null when no matching element was found.
    return result;
}

}  // namespace modXml
