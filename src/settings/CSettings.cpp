/*
 * Holds settings in memory as sections, each a named list of items, and reads and writes them as
 * text, either under an address "section=key=default" or under a section name and a key. Every
 * typed getter and setter converts its value through modConvert and ends in AsString_ByNames or
 * SetAsString_ByNames. Reads ask Item_Load for a missing key and remember the default; writes go
 * through Item_Add, which tags the item and offers it to Item_Save. As shown, the Item_ hooks load
 * and save nothing and IsWritable answers false. Init runs Item_Init once before the first section
 * access, and Snapshot_Take and Snapshot_Restore copy all sections and put them back.
 */
#include "settings/CSettings.h"

#include "core/text/modConvert.h"
#include "core/text/modDecode.h"
#include "core/text/modExtends.h"
#include "system/FileHelpers.h"
#include "system/PathTokens.h"

namespace {

// The text an item holds, or "" for no value. A key stored with an empty text
// reads like a missing key, so both count as "no value".
QString ItemText(const CListedValues& section, qint64 position) {
    // A negative position is PosOfName's answer for no item.
    if (position < 0)
        return QString();
    return section.Value(position).StringValue();
}

// QStringView::toString().toLower(), done directly for the usual ASCII names:
// every getter lower-cases the section and the key of its address.
QString LowerCase(QStringView text) {
    // Each ASCII unit is lowered by adding 32 to 'A'..'Z'. The first unit at or above 0x80
    // discards the partial result and lowers the whole text with QString::toLower: "Main" takes
    // the fast path to "main", while "Über" takes the fallback.
    QString result(text.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(result.data());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80)
            return text.toString().toLower();
        out[i] = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    }
    return result;
}

// Whether LowerCase(text) would give `lower`, for ASCII text (false from the
// first character outside ASCII on).
bool LowersTo(QStringView text, const QString& lower) {
    // Different lengths cannot match; a non-ASCII unit answers false, so the caller lowers the
    // text and refreshes its cache instead of applying Unicode case rules here.
    if (text.size() != lower.size())
        return false;
    const QChar* const expected = lower.constData();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80 || ((c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c) != expected[i].unicode())
            return false;
    }
    return true;
}

// Removes every NUL and every line end (CR LF, CR, LF) of an RTF text.
QString StripForRTF(const QString& text) {
    // Example: "a\r\nb" gives "ab".
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (c != QChar(0) && c != u'\r' && c != u'\n')
            result.append(c);
    }
    return result;
}

}  // namespace

// The section list exists from construction, so eoSections is never null below; the items
// themselves come only when Init runs on first access.
CSettings::CSettings() : eoSections(std::make_shared<CNamedValues>()) {}

CSettings::~CSettings() = default;

// ---- Settings address --------------------------------------------------------

bool CSettings::Decode(const QString& address, QString& section, QString& key, QString& defaultValue) const {
    // An empty address is the only one refused; every other address yields at least a section.
    if (address.isEmpty())
        return false;
    // The two splits of modDecode::Decode_TwoFields at the first "=", done on
    // views: every getter decodes its address, so this runs for every read.
    const QStringView text(address);
    // Both "=" in one pass over the (short) address.
    qsizetype first = -1;
    qsizetype second = -1;
    const char16_t* const units = text.utf16();
    // The scan stops at the second '='; any further '=' belongs to the default: "View=Filter=a=b"
    // gives section "view", key "filter" and default "a=b".
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (units[i] != u'=')
            continue;
        if (first >= 0) {
            second = i;
            break;
        }
        first = i;
    }
    // With no '=', the whole address is the section: "Main" gives "main" with an empty key and an
    // empty default.
    if (first < 0) {
        section = LowerCase(address);
        key.clear();
        defaultValue.clear();
        return true;
    }
    // esDecodedSection caches the last section lowered. When the next address names the same
    // section in any letter case, the cached QString is reused instead of building a new one. This
    // const method writes the cache.
    if (first > 0 && LowersTo(text.first(first), esDecodedSection)) {
        section = esDecodedSection;
    } else {
        section = LowerCase(text.first(first));
        esDecodedSection = section;
    }
    if (second < 0) {
        key = LowerCase(text.sliced(first + 1));
        defaultValue.clear();
    } else {
        key = LowerCase(text.sliced(first + 1, second - first - 1));
        // The key is lowered; the default keeps its letter case.
        defaultValue = text.sliced(second + 1).toString();
    }
    return true;
}

QString CSettings::DefaultValue(const QString& address) const {
    QString section, key, defaultValue;
    if (!Decode(address, section, key, defaultValue))
        return QString();
    return defaultValue;
}

// ---- Typed access by address ---------------------------------------------------

bool CSettings::AsBoolean(const QString& address) { return modConvert::AlphaToBoolean(AsString(address)); }

void CSettings::SetAsBoolean(const QString& address, bool value) {
    SetAsString(address, modConvert::BooleanToAlpha(value));
}

Color CSettings::AsColor(const QString& address) { return modConvert::AlphaToColor(AsString(address)); }

void CSettings::SetAsColor(const QString& address, const Color& value) {
    SetAsString(address, modConvert::ColorToAlpha(value));
}

DateRef CSettings::AsDateTime(const QString& address) { return modConvert::AlphaToDateTime(AsString(address)); }

void CSettings::SetAsDateTime(const QString& address, const DateRef& value) {
    SetAsString(address, modConvert::DateTimeToAlpha(value));
}

double CSettings::AsDouble(const QString& address) { return modConvert::AlphaToFloat(AsString(address)); }

void CSettings::SetAsDouble(const QString& address, double value) {
    SetAsString(address, modConvert::FloatToAlpha(value));
}

double CSettings::AsFloat(const QString& address) { return AsDouble(address); }

void CSettings::SetAsFloat(const QString& address, double value) { SetAsDouble(address, value); }

qint64 CSettings::AsInteger(const QString& address) { return modConvert::AlphaToInt(AsString(address)); }

void CSettings::SetAsInteger(const QString& address, qint64 value) {
    SetAsString(address, modConvert::IntToAlpha(value));
}

QString CSettings::AsRTF(const QString& address) {
    QString section, key, defaultValue;
    if (!Decode(address, section, key, defaultValue))
        return QString();
    return AsRTF_ByNames(section, key, defaultValue);
}

void CSettings::SetAsRTF(const QString& address, const QString& value) {
    QString section, key, defaultValue;
    if (!Decode(address, section, key, defaultValue))
        return;
    SetAsRTF_ByNames(section, key, value);
}

QString CSettings::AsString(const QString& address) {
    QString section, key, defaultValue;
    if (!Decode(address, section, key, defaultValue))
        return QString();
    // The default of the address is handed on as text, so a typed getter by address parses
    // whatever comes back, default included.
    return AsString_ByNames(section, key, defaultValue);
}

void CSettings::SetAsString(const QString& address, const QString& value) {
    QString section, key, defaultValue;
    if (!Decode(address, section, key, defaultValue))
        return;
    SetAsString_ByNames(section, key, value);
}

QString CSettings::AsText(const QString& address) {
    QString section, key, defaultValue;
    if (!Decode(address, section, key, defaultValue))
        return QString();
    return AsText_ByNames(section, key, defaultValue);
}

void CSettings::SetAsText(const QString& address, const QString& value) {
    QString section, key, defaultValue;
    if (!Decode(address, section, key, defaultValue))
        return;
    SetAsText_ByNames(section, key, value);
}

// ---- Typed access by names -------------------------------------------------------

bool CSettings::AsBoolean_ByNames(const QString& section, const QString& key, bool defaultValue) {
    // The typed default is passed as text so AsString_ByNames can remember it; only an empty
    // result falls back to the typed value itself.
    const QString text = AsString_ByNames(section, key, modConvert::BooleanToAlpha(defaultValue));
    return text.isEmpty() ? defaultValue : modConvert::AlphaToBoolean(text);
}

void CSettings::SetAsBoolean_ByNames(const QString& section, const QString& key, bool value) {
    SetAsString_ByNames(section, key, modConvert::BooleanToAlpha(value));
}

Color CSettings::AsColor_ByNames(const QString& section, const QString& key, const Color& defaultValue) {
    const QString text = AsString_ByNames(section, key, modConvert::ColorToAlpha(defaultValue));
    return text.isEmpty() ? defaultValue : modConvert::AlphaToColor(text);
}

void CSettings::SetAsColor_ByNames(const QString& section, const QString& key, const Color& value) {
    SetAsString_ByNames(section, key, modConvert::ColorToAlpha(value));
}

DateRef CSettings::AsDateTime_ByNames(const QString& section, const QString& key, const DateRef& defaultValue) {
    const QString text = AsString_ByNames(section, key, modConvert::DateTimeToAlpha(defaultValue));
    return text.isEmpty() ? defaultValue : modConvert::AlphaToDateTime(text);
}

void CSettings::SetAsDateTime_ByNames(const QString& section, const QString& key, const DateRef& value) {
    SetAsString_ByNames(section, key, modConvert::DateTimeToAlpha(value));
}

double CSettings::AsDouble_ByNames(const QString& section, const QString& key, double defaultValue) {
    const QString text = AsString_ByNames(section, key, modConvert::FloatToAlpha(defaultValue));
    return text.isEmpty() ? defaultValue : modConvert::AlphaToFloat(text);
}

void CSettings::SetAsDouble_ByNames(const QString& section, const QString& key, double value) {
    SetAsString_ByNames(section, key, modConvert::FloatToAlpha(value));
}

qint64 CSettings::AsInteger_ByNames(const QString& section, const QString& key, qint64 defaultValue) {
    const QString text = AsString_ByNames(section, key, modConvert::IntToAlpha(defaultValue));
    return text.isEmpty() ? defaultValue : modConvert::AlphaToInt(text);
}

void CSettings::SetAsInteger_ByNames(const QString& section, const QString& key, qint64 value) {
    SetAsString_ByNames(section, key, modConvert::IntToAlpha(value));
}

QString CSettings::AsRTF_ByNames(const QString& section, const QString& key, const QString& defaultValue) {
    return AsString_ByNames(section, key, defaultValue);
}

void CSettings::SetAsRTF_ByNames(const QString& section, const QString& key, const QString& value) {
    SetAsString_ByNames(section, key, StripForRTF(value));
}

QString CSettings::AsString_ByNames(const QString& section, const QString& key, const QString& defaultValue) {
    // A missing section is created for reading; it is marked as created by read and does not set
    // IsModified.
    CListedValuesRef items = Section_Find(section);
    if (!items)
        items = Section_AddForRead(section);

    // A value already in memory is returned without calling Item_Load.
    QString text = ItemText(*items, items->PosOfName(key));
    if (!text.isEmpty())
        return text;

    // Item_Load is asked only for a missing or empty item, and the lookup runs again because the
    // load may have filled this same list.
    Item_Load(section, key);
    text = ItemText(*items, items->PosOfName(key));
    if (!text.isEmpty())
        return text;

    // Remembered default: only when the key has no item at all (unique append).
    items->Append(key, ::Variant(defaultValue), ::Variant(), QString(), 3, true);
    return defaultValue;
}

void CSettings::SetAsString_ByNames(const QString& section, const QString& key, const QString& value) {
    Init();
    // Values written here are tracked (true) and carry no record id (0).
    Item_Add(section, key, value, true, 0);
}

QString CSettings::AsText_ByNames(const QString& section, const QString& key, const QString& defaultValue) {
    // The default passes through Text_Decode just like a stored value.
    return modDecode::Text_Decode(AsString_ByNames(section, key, defaultValue));
}

void CSettings::SetAsText_ByNames(const QString& section, const QString& key, const QString& value) {
    SetAsString_ByNames(section, key, modDecode::Text_Encode(value));
}

// ---- Presence and removal ------------------------------------------------------------

bool CSettings::Exists(const QString& address) {
    QString section, key, defaultValue;
    if (!Decode(address, section, key, defaultValue))
        return false;
    return Exists_ByNames(section, key);
}

// Unlike the getters, this neither creates a missing section nor asks Item_Load for one. An empty
// item counts as absent, while a remembered default counts as present.
bool CSettings::Exists_ByNames(const QString& section, const QString& key) {
    const CListedValuesRef items = Section_Find(section);
    if (!items)
        return false;
    if (!ItemText(*items, items->PosOfName(key)).isEmpty())
        return true;
    Item_Load(section, key);
    return !ItemText(*items, items->PosOfName(key)).isEmpty();
}

void CSettings::Delete(const QString& address) {
    QString section, key, defaultValue;
    if (!Decode(address, section, key, defaultValue))
        return;
    Delete_ByNames(section, key);
}

// Only the first item of that key is removed, and only in memory: no Item_ hook is called, and
// IsModified is set.
void CSettings::Delete_ByNames(const QString& section, const QString& key) {
    const CListedValuesRef items = Section_Find(section);
    if (!items)
        return;
    const qint64 position = items->PosOfName(key);
    if (position < 0)
        return;
    items->Delete(position);
    IsModified = true;
}

// ---- Sections ----------------------------------------------------------------------

CListedValuesRef CSettings::Section_Find(const QString& name) {
    // Init comes first, so the first search already sees what Item_Init loaded.
    Init();
    // An exactly equal name finds the same list as the case-blind search:
    // section names are unique regardless of letter case.
    if (eoFoundSection && name == esFoundSectionName)
        return eoFoundSection;
    CListedValuesRef items = eoSections->ValueOfName(name).ObjectAs<CListedValues>();
    // Only a hit is cached; a miss leaves the previous cache in place.
    if (items) {
        eoFoundSection = items;
        esFoundSectionName = name;
    }
    return items;
}

void CSettings::Section_ForgetFound() {
    eoFoundSection.reset();
    esFoundSectionName.clear();
}

bool CSettings::Section_Exists(const QString& name) { return Section_Find(name) != nullptr; }

CListedValuesRef CSettings::Section_Add(const QString& name) {
    // An existing list of that name stops counting as created by read; the empty check skips the
    // lookup in the usual case.
    if (!eaCreatedByRead.empty())
        Section_ForgetRead(eoSections->ValueOfName(name).ObjectAs<CListedValues>());
    auto items = std::make_shared<CListedValues>();
    eoSections->Append(name, ::Variant(items), true);
    // Unlike Section_AddForRead, this marks the store modified.
    IsModified = true;
    return items;
}

CListedValuesRef CSettings::Section_AddForRead(const QString& name) {
    auto items = std::make_shared<CListedValues>();
    eoSections->Append(name, ::Variant(items), true);
    // A weak_ptr, so the record never keeps a deleted section's list alive; Section_ForgetRead
    // later drops expired entries.
    eaCreatedByRead.push_back(items);
    return items;
}

void CSettings::Section_ForgetRead(const CListedValuesRef& items) {
    if (!items)
        return;
    // Removes the entry for this list and, in the same pass, every entry whose list is gone.
    std::erase_if(eaCreatedByRead, [&](const std::weak_ptr<CListedValues>& entry) {
        const CListedValuesRef held = entry.lock();
        return !held || held == items;
    });
}

bool CSettings::Section_CreatedByRead(qint64 position) const {
    // A position outside 0..Last(), or a section without a list, answers false.
    if (eaCreatedByRead.empty() || position < 0 || position > eoSections->Last())
        return false;
    const CListedValuesRef items = eoSections->Value(position).ObjectAs<CListedValues>();
    if (!items)
        return false;
    for (const std::weak_ptr<CListedValues>& entry : eaCreatedByRead) {
        if (entry.lock() == items)
            return true;
    }
    return false;
}

void CSettings::Section_AddByValues(const QString& name, const CListedValuesRef& values) {
    if (!eaCreatedByRead.empty()) {
        // Both the list being replaced and the incoming list lose the created-by-read mark.
        Section_ForgetRead(eoSections->ValueOfName(name).ObjectAs<CListedValues>());
        Section_ForgetRead(values);
    }
    // The cached list may be the one being replaced, so the cache is dropped before Change.
    Section_ForgetFound();
    // A null list is stored as an empty Variant, which leaves the name with no list.
    eoSections->Change(name, values ? ::Variant(values) : ::Variant(), true);
    IsModified = true;
}

void CSettings::Section_Delete(const QString& name) {
    Init();
    const qint64 position = eoSections->PosOfName(name);
    if (position < 0)
        return;
    // Release the store's reference before the entry goes; a caller that
    // still holds the list keeps its items.
    Section_ForgetFound();
    eoSections->Value(position, ::Variant());
    eoSections->Delete(position);
    IsModified = true;
}

qint64 CSettings::Section_Count() {
    Init();
    return eoSections->Count();
}

QString CSettings::Section_Name(qint64 position) {
    // No Init here, unlike Section_Count; a position out of range gives "".
    if (position < 0 || position > eoSections->Last())
        return QString();
    return eoSections->Name(position);
}

// ---- Items and hooks -----------------------------------------------------------------

void CSettings::Item_Add(const QString& section, const QString& key, const QString& value, bool tracking,
                         qint64 recordId) {
    CListedValuesRef items = Section_Find(section);
    if (!items)
        items = Section_Add(section);
    Item_AddTo(items, section, key, value, tracking, recordId);
}

void CSettings::Item_AddTo(const CListedValuesRef& items, const QString& section, const QString& key,
                           const QString& value, bool tracking, qint64 recordId) {
    // "-" items with an empty value are separators: always appended anew.
    const bool alwaysAppend = key == u"-" && value.isEmpty();
    // So a "-" with an empty value never replaces an earlier separator, while any other key
    // updates its first item.
    const qint64 position = alwaysAppend ? -1 : items->PosOfName(key);

    if (position >= 0) {
        const ::Variant newValue(value);
        // An equal value is left alone: the tag stays, nothing is saved and IsModified is not set.
        if (modExtends::Compare(items->Value(position), newValue) == 0)
            return;
        items->Value(position, newValue);
        // An untracked change alters only the value; the tag and the record id stay as they were.
        if (!tracking)
            return;
        // A record id below 1 keeps the id already stored.
        if (recordId >= 1)
            items->Variant(position, ::Variant(recordId));
        // Tag 0 means stored; tag 2 means changed but not stored, and Item_SaveAll retries it.
        if (Item_Save(section, key, value)) {
            items->Tag(position, 0);
        } else {
            items->Tag(position, 2);
            IsModified = true;
        }
        return;
    }

    // A new item keeps the record id in its Variant column and gets tag 1 when tracked, 0
    // otherwise.
    items->Append(key, ::Variant(value), ::Variant(recordId), QString(), tracking ? 1 : 0, false);
    if (!tracking)
        return;
    if (Item_Save(section, key, value)) {
        const qint64 first = items->PosOfName(key);
        if (first >= 0)
            items->Tag(first, 0);
    } else {
        // Tag 1 stays on the item, so a later Save retries it.
        IsModified = true;
    }
}

qint64 CSettings::Item_RecordID(const QString& section, const QString& key) {
    // As in AsString_ByNames, a missing section is created for reading; a missing item or an empty
    // id column answers 0.
    CListedValuesRef items = Section_Find(section);
    if (!items)
        items = Section_AddForRead(section);
    const qint64 position = items->PosOfName(key);
    if (position < 0)
        return 0;
    const ::Variant id = items->Variant(position);
    return id.IsNil() ? 0 : id.Int64Value();
}

void CSettings::Init() {
    if (ebInitDone)
        return;
    // Set first: a backend that loads through the store's own operations
    // must not start a second load.
    ebInitDone = true;
    // The result of Item_Init is not checked.
    Item_Init();
}

// As shown, Item_Init reports success, Item_Load adds nothing, Item_Save reports failure and
// IsWritable answers false.
bool CSettings::Item_Init() { return true; }

void CSettings::Item_Load(const QString&, const QString&) {}

bool CSettings::Item_Save(const QString&, const QString&, const QString&) { return false; }

bool CSettings::IsWritable() { return false; }

qint64 CSettings::Item_SaveAll() {
    qint64 count = 0;
    // Goes through every section and item in order. Only tags 1 and 2 are saved; each success is
    // reset to 0 and counted, and each failure keeps its tag.
    for (qint64 i = 0; i <= eoSections->Last(); ++i) {
        const QString sectionName = eoSections->Name(i);
        const CListedValuesRef items = eoSections->Value(i).ObjectAs<CListedValues>();
        if (!items)
            continue;
        for (qint64 j = 0; j <= items->Last(); ++j) {
            const qint64 tag = items->Tag(j);
            if (tag != 1 && tag != 2)
                continue;
            if (Item_Save(sectionName, items->Name(j), items->Value(j).StringValue())) {
                items->Tag(j, 0);
                ++count;
            }
        }
    }
    return count;
}

qint64 CSettings::Save() {
    // With IsWritable as shown, every call stops here.
    if (!IsWritable())
        return kSaveNotWritable;
    if (!IsModified)
        return kSaveNothingModified;
    esSaveErrorText.clear();
    const qint64 count = Item_SaveAll();
    // A negative count is handed back as is and leaves IsModified set.
    if (count < 0)
        return count;
    // Cleared even when some items failed to save; those keep tag 1 or 2.
    IsModified = false;
    return count;
}

// ---- Whole store ---------------------------------------------------------------------

void CSettings::Clear() {
    Section_ForgetFound();
    eoSections->Clear();
    eaCreatedByRead.clear();
    // Resetting ebInitDone makes the next access run Item_Init again; IsModified is left as it
    // was.
    ebInitDone = false;
}

void CSettings::Copy(CSettings* source) {
    if (!source)
        return;
    // Each item goes through SetAsString_ByNames, so it is tracked and offered to this store's
    // Item_Save. Only the text is copied, not the record id, and a source section with no items
    // adds no section here.
    for (qint64 j = 0; j < source->Section_Count(); ++j) {
        const QString name = source->Section_Name(j);
        const CListedValuesRef items = source->Section_Find(name);
        if (!items)
            continue;
        for (qint64 k = 0; k <= items->Last(); ++k)
            SetAsString_ByNames(name, items->Name(k), items->Value(k).StringValue());
    }
}

QString CSettings::WriteToStream() {
    const QString lineEnd = modDecode::NativeLineEnd();
    QString text;
    const qint64 count = Section_Count();
    for (qint64 i = 0; i < count; ++i) {
        const QString name = Section_Name(i);
        // Each section becomes a "[name]" line followed by "key=value" lines, written as stored
        // with no escaping; a section without a list still gets its header line.
        text += u'[' + name + u']' + lineEnd;
        const CListedValuesRef items = eoSections->Value(i).ObjectAs<CListedValues>();
        if (!items)
            continue;
        for (qint64 j = 0; j <= items->Last(); ++j)
            text += items->Name(j) + u'=' + items->Value(j).StringValue() + lineEnd;
    }
    return text;
}

void CSettings::WriteToIniFile(const QString& path) {
    const FolderItem file = modFiles::FolderItem_From(modFiles::Path_Full(path, QString()));
    // The dump holds every value, scrambled passwords included.
    modFiles::WriteTextFile(file, WriteToStream(), QByteArray(), false, modFiles::kModeSecretFile);
}

// ---- Snapshot ------------------------------------------------------------------------

struct CSettings::Snapshot {
    struct Section {
        QString name;
        // The store's own list (nullptr for a section without one) and the
        // copy of its items.
        CListedValuesRef list;
        CListedValues items;
    };
    std::vector<std::unique_ptr<Section>> sections;
    // Copies of the weak references, so a restore brings back which sections count as created by
    // read without keeping their lists alive.
    std::vector<std::weak_ptr<CListedValues>> createdByRead;
    bool modified = false;
};

namespace {

// Every item of the source with all five columns (AppendValues leaves the
// Float out).
void CopyItems(CListedValues& target, const CListedValues& source) {
    // Float values are set by position i once AppendValues has run, and zero values are skipped.
    target.AppendValues(&source, true, false);
    for (qint64 i = 0; i <= source.Last(); ++i)
        if (const double value = source.Float(i); value != 0.0)
            target.Float(i, value);
}

}  // namespace

CSettings::SnapshotRef CSettings::Snapshot_Take() {
    Init();
    auto snapshot = std::make_shared<Snapshot>();
    snapshot->sections.reserve(size_t(eoSections->Count()));
    for (qint64 i = 0; i <= eoSections->Last(); ++i) {
        auto section = std::make_unique<Snapshot::Section>();
        section->name = eoSections->Name(i);
        // The store's own list is kept as well as copied, so Restore can put the items back into
        // the same object a caller may still hold.
        section->list = eoSections->Value(i).ObjectAs<CListedValues>();
        if (section->list)
            CopyItems(section->items, *section->list);
        snapshot->sections.push_back(std::move(section));
    }
    snapshot->createdByRead = eaCreatedByRead;
    snapshot->modified = IsModified;
    return snapshot;
}

void CSettings::Snapshot_Restore(const SnapshotRef& snapshot) {
    if (!snapshot)
        return;
    Section_ForgetFound();
    // Sections come back in the snapshot's order with unique false, and any section added since
    // the snapshot is gone; the found cache was dropped first because it could point at one of
    // those.
    eoSections->Clear();
    for (const auto& section : snapshot->sections) {
        // The copied items are written back into the original list objects, so lists fetched
        // before the snapshot are the ones that get them.
        if (section->list)
            CopyItems(*section->list, section->items);
        eoSections->Append(section->name, section->list ? ::Variant(section->list) : ::Variant(), false);
    }
    eaCreatedByRead = snapshot->createdByRead;
    // Marked as done, so no fresh Item_Init follows the restored state.
    ebInitDone = true;
    IsModified = snapshot->modified;
}

// As shown, no value has a read problem.
QString CSettings::Value_ReadProblem(const QString&) const { return {}; }

FolderItem CSettings::Folder_Path(const QString& address, QString* refusal) {
    const QString value = AsString(address);
    // The value serves both as the text that is checked and as the path.
    return Folder_FromValue(value, value, refusal);
}

FolderItem CSettings::Folder_FromValue(const QString& value, const QString& path, QString* refusal) const {
    if (refusal)
        refusal->clear();
    const QString problem = Value_ReadProblem(value);
    if (problem.isEmpty())
        return modFiles::FolderItem_Path(path);
    // Made from a misread name, the folder would be a twin of the real one
    // that the service never fills.
    const FolderItem found = modFiles::GetFolderItem_FromAbsolutePath(modFiles::Path_Full(path));
    // With a problem, only a folder or volume that already exists at the full path is accepted;
    // otherwise *refusal gets the explanation and an empty FolderItem comes back.
    if (found && modExtends::IsFolderOrVolume(found))
        return found;
    if (refusal)
        *refusal = QStringLiteral("Der Ordner „%1“ wird nicht angelegt. ").arg(path) + problem +
                   QStringLiteral(" Bitte die Datei ganz in UTF-8 speichern oder den Ordner in den Einstellungen neu "
                                  "wählen.");
    return {};
}

QByteArray CSettings::Encoding_Default(bool forReading) const {
    // WindowsANSIorUTF8 reads windows-1252 but writes UTF-8, WindowsANSI uses windows-1252 both
    // ways, and with neither flag the codec name "macintosh" is used.
    if (WindowsANSIorUTF8)
        return forReading ? QByteArrayLiteral("windows-1252") : QByteArrayLiteral("UTF-8");
    if (WindowsANSI)
        return QByteArrayLiteral("windows-1252");
    return QByteArrayLiteral("macintosh");
}
