/*
 * Builds the generic table operations on the virtual cursor protocol, whose defaults here answer
 * as a table without fields or records. Current_Select_ByValues, Move_Find, RecordIDs and both
 * exports walk the records with Move_First, Move_EOT and Move_Next and read each record through
 * the Current_ reads, so they all move the shared cursor; only RecordIDs puts it back afterwards.
 * The two exports share exportAsText and differ only in how a value is escaped before quoting.
 */
#include "CDataTableAncestor.h"

#include "modConvert.h"
#include "modExtends.h"

namespace {

// The line end written after every exported line.
constexpr char16_t kLineEnd = u'\n';

// Both exports write a tab inside a value as this marker, so the value cannot
// break a tab-separated line.
const QString& tabMarker() {
    // A function-local static, built on the first call and reused by every later call.
    static const QString marker = QStringLiteral("<tab>");
    return marker;
}

// Replaces every line end (CR LF, lone CR, lone LF) by the replacement.
QString replaceLineEnds(const QString& text, const QString& replacement) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            // CR LF counts as one line end: skipping the LF means "a\r\nb" with "<eol>" gives
            // "a<eol>b", not "a<eol><eol>b".
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            result += replacement;
        } else if (c == u'\n') {
            result += replacement;
        } else {
            result += c;
        }
    }
    return result;
}

}  // namespace

CDataTableAncestor::CDataTableAncestor(const QString& tableName) : esTable_Name(tableName) {}

CDataTableAncestor::~CDataTableAncestor() {
    // Only this class's Close runs here; see the header.
    CDataTableAncestor::Close();
}

void CDataTableAncestor::Close() {}

bool CDataTableAncestor::Current_AsBoolean(const QString&) {
    return false;
}
Color CDataTableAncestor::Current_AsColor(const QString&) {
    return Color();
}
DateRef CDataTableAncestor::Current_AsDate(const QString&) {
    return nullptr;
}
double CDataTableAncestor::Current_AsDouble(const QString&) {
    return 0;
}
qint64 CDataTableAncestor::Current_AsInteger(const QString&) {
    return 0;
}
QString CDataTableAncestor::Current_AsString(const QString&) {
    return QString();
}
Variant CDataTableAncestor::Current_AsVariant(const QString&) {
    return Variant();
}
qint64 CDataTableAncestor::Current_RecordID() {
    return 0;
}
void CDataTableAncestor::Current_Value(const QString&, const Variant&) {}
qint64 CDataTableAncestor::Field_Count() {
    return 0;
}
qint64 CDataTableAncestor::Field_DataType(const QString&) {
    return 0;
}
QString CDataTableAncestor::Field_Name(qint64 fieldIndex) {
    return modConvert::IntToAlpha(fieldIndex);
}
bool CDataTableAncestor::IsEmpty() {
    return true;
}
bool CDataTableAncestor::Move_BOT() {
    return true;
}
bool CDataTableAncestor::Move_EOT() {
    return true;
}
void CDataTableAncestor::Move_First() {}
bool CDataTableAncestor::Move_Goto(qint64) {
    return false;
}
void CDataTableAncestor::Move_Next() {}
QString CDataTableAncestor::Table_Name() const {
    return esTable_Name;
}
qint64 CDataTableAncestor::Version() const {
    return 2012;
}

bool CDataTableAncestor::Current_Select_ByValues(const CNamedValuesRef& fieldValues) {
    // This returns before Move_First, so a nil or empty list leaves the cursor where it was.
    if (!fieldValues || fieldValues->Count() <= 0)
        return false;

    // Class every item once before the walk.
    enum class ItemKind { Integer, Boolean, Other };
    struct Item {
        QString name;
        ItemKind kind = ItemKind::Other;
        qint64 integer = 0;
        bool boolean = false;
        Variant value;
    };
    QList<Item> items;
    items.reserve(fieldValues->Count());
    for (qint64 i = 0; i <= fieldValues->Last(); ++i) {
        const Variant value = fieldValues->Value(i);
        Item item;
        item.name = fieldValues->Name(i);
        item.kind = ItemKind::Other;
        // Int32 and Int64 are both widened to Int64 once here, so each record needs only one
        // Current_AsInteger compare per integer item.
        if (value.Kind() == Variant::TypeInt32 || value.Kind() == Variant::TypeInt64) {
            item.kind = ItemKind::Integer;
            item.integer = value.Int64Value();
        } else if (value.Kind() == Variant::TypeBoolean) {
            item.kind = ItemKind::Boolean;
            item.boolean = value.BooleanValue();
        } else {
            item.value = value;
        }
        items.append(item);
    }

    // Each record is tested item by item, and the first item that fails ends that record's test;
    // matches stays true only when every item passed.
    Move_First();
    while (!Move_EOT()) {
        bool matches = true;
        for (const Item& item : items) {
            switch (item.kind) {
                case ItemKind::Integer:
                    matches = Current_AsInteger(item.name) == item.integer;
                    break;
                case ItemKind::Boolean:
                    matches = Current_AsBoolean(item.name) == item.boolean;
                    break;
                case ItemKind::Other:
                    matches = Current_AsVariant(item.name).Compare(item.value) == 0;
                    break;
            }
            if (!matches)
                break;
        }
        // Returns without Move_Next, so the cursor stays on the matching record; when no record
        // matches, the loop runs on to EOT and false follows.
        if (matches)
            return true;
        Move_Next();
    }
    return false;
}

CNamedValuesRef CDataTableAncestor::Current_Values() {
    auto values = std::make_shared<CNamedValues>();
    const qint64 count = Field_Count();
    // Append is called with its unique check off, so if Field_Name answers the same name twice,
    // the list gets two items.
    for (qint64 i = 0; i < count; ++i) {
        const QString name = Field_Name(i);
        values->Append(name, Current_AsVariant(name), false);
    }
    return values;
}

bool CDataTableAncestor::Move_Find(const QString& fieldName, const Variant& searchValue, bool caseSensitive) {
    // The search value is lowered once, outside the loop; without caseSensitive, a number becomes
    // its text, so searching 5 compares "5" with the field's lowered text.
    const Variant wanted = caseSensitive ? searchValue : Variant(searchValue.StringValue().toLower());
    auto currentMatches = [&] {
        QString text = Current_AsVariant(fieldName).StringValue();
        if (!caseSensitive)
            text = text.toLower();
        return modExtends::Compare(wanted, Variant(text)) == 0;
    };

    // Only a record under the cursor is tested: with no current record the
    // field reads as empty, which must not count as a find of the empty text.
    qint64 startID = Current_RecordID();
    // The start is remembered as an ID, not a position; the loop ends when the cursor comes back
    // to the record with that ID.
    if (startID < 1) {
        Move_First();
        startID = Current_RecordID();
        if (startID < 1)
            return false;
    }
    if (currentMatches())
        return true;

    // Example with IDs 7, 8, 9 and the cursor on 8: 8 is tested, then 9, then EOT wraps to 7, then
    // 8 is reached again and false is returned with the cursor on 8.
    for (;;) {
        Move_Next();
        if (Move_EOT())
            Move_First();
        if (Current_RecordID() == startID)
            return false;
        if (currentMatches())
            return true;
    }
}

QList<qint64> CDataTableAncestor::RecordIDs() {
    // The ID is taken before Move_First moves the cursor, so the walk can return to this record
    // later.
    const qint64 rememberedID = Current_RecordID();
    QList<qint64> ids;
    Move_First();
    while (!Move_EOT()) {
        const qint64 id = Current_RecordID();
        // IDs below 1 mean no record and are left out of the list.
        if (id > 0)
            ids.append(id);
        Move_Next();
    }
    // With no current record at the start, Move_Goto is skipped and the cursor stays at EOT, where
    // the walk ended.
    if (rememberedID >= 1)
        Move_Goto(rememberedID);
    return ids;
}

QString CDataTableAncestor::Table_ExportAsText(const QString& separator, const QString& quote,
                                               const QString& idColumnName, bool withHeader,
                                               const QStringList& excludedFields, const CNamedValuesRef& captions) {
    // false selects the "<eol>" escaping of line ends.
    return exportAsText(separator, quote, idColumnName, withHeader, excludedFields, captions, false);
}

QString CDataTableAncestor::Table_ExportAsText_VLM(const QString& separator, const QString& quote,
                                                   const QString& idColumnName, bool withHeader,
                                                   const QStringList& excludedFields, const CNamedValuesRef& captions) {
    // true selects trimming, and line ends are kept.
    return exportAsText(separator, quote, idColumnName, withHeader, excludedFields, captions, true);
}

QString CDataTableAncestor::exportAsText(const QString& separator, const QString& quote, const QString& idColumnName,
                                         bool withHeader, const QStringList& excludedFields,
                                         const CNamedValuesRef& captions, bool trimmedWithLineEnds) {
    // An empty separator stands for the tab character.
    const QString delimiter = separator.isEmpty() ? QStringLiteral("\t") : separator;
    const bool withIDColumn = !idColumnName.isEmpty();

    QStringList columns;
    QStringList headers;
    // The ID column goes first in both lists, so header and data columns stay lined up.
    if (withIDColumn) {
        columns.append(idColumnName);
        headers.append(idColumnName);
    }
    const qint64 fieldCount = Field_Count();
    for (qint64 i = 0; i < fieldCount; ++i) {
        const QString name = Field_Name(i);
        // The match ignores case: excluding "name" also drops a field "Name".
        if (excludedFields.contains(name, Qt::CaseInsensitive))
            continue;
        columns.append(name);
        // A field without a caption keeps its own name as its header.
        if (captions && captions->Exists(name))
            headers.append(captions->ValueOfName(name).StringValue());
        else
            headers.append(name);
    }

    QString text;
    if (withHeader) {
        text += headers.join(delimiter);
        text += kLineEnd;
    }

    // The doubled quote is built once for all values; with quote " the value a"b is written as
    // "a""b".
    const QString doubledQuote = quote + quote;
    QStringList line;
    Move_First();
    while (!Move_EOT()) {
        line.clear();
        for (const QString& column : columns) {
            QString value;
            // An empty ID column name means "no ID column": a field without a
            // name is an ordinary field then.
            if (withIDColumn && column.compare(idColumnName, Qt::CaseInsensitive) == 0) {
                // The ID is written in text form; a field with the same name as the ID column
                // shows the ID as well.
                value = modConvert::IntToAlpha(Current_RecordID());
            } else {
                value = Current_AsString(column);
                if (trimmedWithLineEnds) {
                    // Trimming comes before the tab replacement, so a tab at either end is cut off
                    // rather than marked: "\tx\t" becomes "x".
                    value = value.trimmed();
                    value.replace(u'\t', tabMarker());
                } else {
                    value.replace(u'\t', tabMarker());
                    // Tabs are replaced first, then line ends: "a\tb\r\nc" becomes
                    // "a<tab>b<eol>c".
                    value = replaceLineEnds(value, QStringLiteral("<eol>"));
                }
            }
            // Quoting comes after escaping, so the markers end up inside the quotes as well.
            if (!quote.isEmpty()) {
                value.replace(quote, doubledQuote);
                value = quote + value + quote;
            }
            line.append(value);
        }
        text += line.join(delimiter);
        // Every data line ends in the line end, the last one too.
        text += kLineEnd;
        Move_Next();
    }
    // The walk has left the cursor at EOT.
    return text;
}
