#include "settings/CSettingsIni.h"

#include "settings/SettingsChanges.h"
#include "settings/SettingsLocation.h"
#include "settings/modFilesAuth.h"
#include "settings/store/modSettingsFile.h"

#include "core/text/modDecode.h"
#include "core/text/modKeys.h"
#include "core/values/TextCodec.h"
#include "system/FileHelpers.h"
#include "system/PathTokens.h"

#include <QFileInfo>
#include <QSet>

#include <array>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

// Whether any byte is not ASCII.
bool HoldsNonAscii(QByteArrayView bytes) {
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    }
    return false;
}

// ---- Reading -------------------------------------------------------------------

// White space that the reader drops at the start of a line (and, for the
// header test, at its end). Only blanks and tabs and their ASCII relatives:
// a non-breaking space is part of the text.
inline bool IsBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f'; }

// Whether the reader takes the line (without leading white space) for a
// section header: "[" first and, trailing white space dropped, "]" last.
bool ReadsAsHeader(QStringView line) {
    qsizetype last = line.size();
    while (last > 0 && IsBlank(line[last - 1]))
        --last;
    return last >= 2 && line.front() == u'[' && line[last - 1] == u']';
}

// The lines of a byte range that carry something, as the format reads them:
// CR LF, LF and a lone CR end a line; leading white space is dropped; empty
// lines and lines starting with ";" are skipped; "[" first and, trailing white
// space dropped, "]" last make a header. A range starts at a line's start.
class LineReader {
public:
    struct Line {
        qsizetype begin;  // where the line starts, white space included
        qsizetype start;  // its text without leading white space
        qsizetype end;    // the end of the text (of a header: without trailing white space)
        bool header;
    };

    // lineFeedsOnly: the range holds no CR, so a line ends at the next LF.
    LineReader(const char* data, qsizetype from, qsizetype to, bool lineFeedsOnly)
        : ep(data), ei(from), eiEnd(to), ebLineFeedsOnly(lineFeedsOnly) {}

    // The next line that carries something; false at the end of the range.
    bool Next(Line& line) {
        while (ei < eiEnd) {
            const qsizetype begin = ei;
            qsizetype end;
            if (ebLineFeedsOnly) {
                const void* found = std::memchr(ep + begin, '\n', size_t(eiEnd - begin));
                end = found ? static_cast<const char*>(found) - ep : eiEnd;
            } else {
                end = begin;
                while (end < eiEnd && ep[end] != '\n' && ep[end] != '\r')
                    ++end;
            }
            ei = end;
            if (ei < eiEnd)
                ei += (ep[ei] == '\r' && ei + 1 < eiEnd && ep[ei + 1] == '\n') ? 2 : 1;

            qsizetype start = begin;
            while (start < end && IsBlank(QLatin1Char(ep[start])))
                ++start;
            if (start == end || ep[start] == ';')
                continue;
            line = {begin, start, end, false};
            if (ep[start] == '[') {
                qsizetype last = end;
                while (last > start && IsBlank(QLatin1Char(ep[last - 1])))
                    --last;
                if (last - start >= 2 && ep[last - 1] == ']') {
                    line.header = true;
                    line.end = last;
                }
            }
            return true;
        }
        return false;
    }

    // Where the line after the last one read starts.
    qsizetype Position() const { return ei; }

private:
    const char* ep;
    qsizetype ei;
    qsizetype eiEnd;
    bool ebLineFeedsOnly;
};

// Whether the line "key=value" (key not empty) reads as a header.
bool ItemReadsAsHeader(QStringView key, QStringView value) {
    if (key.front() != u'[')
        return false;
    qsizetype last = value.size();
    while (last > 0 && IsBlank(value[last - 1]))
        --last;
    // Without a non-blank in the value the line ends in "=".
    return last > 0 && value[last - 1] == u']';
}

// ---- Name fallback -------------------------------------------------------------

// Every letter after a blank (or at the start) upper case, all other letters lower case.
QString TitleCase(const QString& text) {
    QString result = text.toLower();
    bool wordStart = true;
    for (QChar& c : result) {
        if (c.isSpace()) {
            wordStart = true;
        } else if (wordStart) {
            c = c.toUpper();
            wordStart = false;
        }
    }
    return result;
}

// ---- Checks before writing -----------------------------------------------------------

// One pass over the text: every key and value of a save is checked.
bool HasLineEnd(const QString& text) {
    const char16_t* const units = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (units[i] <= u'\r' && (units[i] == u'\r' || units[i] == u'\n'))
            return true;
    }
    return false;
}

// Why a text cannot be written: `what` (the section, key or value it is)
// holds characters the file's encoding lacks, named one by one (a few of
// them: a text in another script lacks them all).
QString NotHeldText(const QString& what, const QString& text, TextCodec::Encoder& encoder, const QByteArray& encoding) {
    constexpr qsizetype kNamed = 8;
    const QStringList unheld = encoder.Unheld(text);
    QStringList named;
    for (const QString& character : unheld.mid(0, kNamed)) {
        // A lone surrogate or a control character cannot be shown.
        const bool shown = character.size() == 2 || (!character.front().isSurrogate() && character.front().isPrint());
        named << (shown ? QStringLiteral("„%1“").arg(character)
                        : QStringLiteral("U+") +
                              QString::number(character.front().unicode(), 16).toUpper().rightJustified(4, u'0'));
    }
    if (unheld.size() > kNamed)
        named << QStringLiteral("…");
    const QString name = qstricmp(encoding.constData(), "macintosh") == 0      ? QStringLiteral("Mac Roman")
                         : qstricmp(encoding.constData(), "windows-1252") == 0 ? QStringLiteral("Windows-1252")
                                                                               : QString::fromLatin1(encoding);
    return QStringLiteral(
               "%1 enthält Zeichen, die in der Kodierung der Datei (%2) "
               "nicht gespeichert werden können: %3.")
        .arg(what, name, named.join(QStringLiteral(", ")));
}

}  // namespace

CSettingsIni::CSettingsIni() = default;

CSettingsIni::~CSettingsIni() = default;

// ---- File ----------------------------------------------------------------------------

void CSettingsIni::SetFile(const FolderItem& file) {
    FolderItem chosen = file;
    if (!file.IsNull() && !file.Exists()) {
        const FolderItem parent = file.Parent();
        if (!parent.IsNull()) {
            const QString name = file.Name();
            const FolderItem lower = parent.Child(name.toLower());
            const FolderItem title = parent.Child(TitleCase(name));
            if (!lower.IsNull() && lower.Exists())
                chosen = lower;
            else if (!title.IsNull() && title.Exists())
                chosen = title;
        }
    }
    eiIsWriteable = -1;
    eoFile = chosen;
}

void CSettingsIni::SetFilename(const QString& absolutePathText) {
    if (absolutePathText.isEmpty())
        return;
    SetFile(modFiles::FolderItem_From(absolutePathText));
}

void CSettingsIni::Load(const FolderItem& file) {
    if (!file.IsNull())
        SetFile(file);
    if (!eoFile.IsNull())
        Init();
}

// ---- Hooks ---------------------------------------------------------------------------------

bool CSettingsIni::Item_Init() { return File_Load(eoFile); }

qint64 CSettingsIni::Item_SaveAll() { return Item_SaveAll_ToFile(eoFile); }

bool CSettingsIni::IsWritable() {
    if (eoFile.IsNull())
        return false;
    if (eiIsWriteable != -1)
        return eiIsWriteable == 1;

    eiIsWriteable = 1;
    // This platform has no lock flag; the permission test alone speaks for the
    // attributes. A file that does not exist yet may be written when its
    // folder takes new files.
    const QFileInfo info(eoFile.NativePath());
    if (info.exists())
        eiIsWriteable = info.isWritable() && info.isFile() ? 1 : 0;
    else
        eiIsWriteable = QFileInfo(info.absolutePath()).isWritable() ? 1 : 0;

    if (eiIsWriteable == 0) {
        // The attributes may be wrong (network shares, ACLs): a real write decides.
        try {
            Section_Add(QStringLiteral("WriteTestSection"));
            SetAsString(QStringLiteral("WriteTestSection=WriteTestString"),
                        QStringLiteral("WriteTestValue_") + modKeys::Key_Generate(QString()));
            if (Item_SaveAll() >= 1)
                eiIsWriteable = 1;
        } catch (...) {
        }
        Section_Delete(QStringLiteral("WriteTestSection"));
        if (eiIsWriteable == 1)
            Item_SaveAll();
    }
    return eiIsWriteable == 1;
}

// ---- Reading -----------------------------------------------------------------------------------

bool CSettingsIni::File_Load(const FolderItem& file) {
    if (file.IsNull())
        return false;
    QByteArray bytes;
    modSettingsFile::ReadReport report;
    const bool read = modSettingsFile::File_Read(file.NativePath(), bytes, &report);
    esLoadedPath = file.NativePath();
    eoLoadedFolder = report.folder;
    esLoadProblemText = report.problem;
    esLoadNoticeText = report.withoutLocks;
    esLoadFolderText = report.folderPlacedByOthers;
    esLoadFailure = read ? QString() : report.problem;
    eaFileContent = read ? std::optional<QByteArray>(bytes) : std::nullopt;
    if (!read)
        return false;
    return Load_FromBytes(bytes);
}

namespace {

// How a load reads a file's names and values.
enum class FileReading {
    Plain,         // ASCII only, or UTF-8 without a mark: every piece as written
    Marked,        // a byte order mark: UTF-8, a piece that is no UTF-8 in the mode's encoding
    EightBitMixed  // no valid UTF-8 but holding non-ASCII: the mode's encoding throughout
};

// The bytes of one load, shared by the parts of it that are still unread.
struct LoadedBytes {
    // ownEncoding: for a file marked as UTF-8, the mode's own 8-bit encoding;
    // empty otherwise.
    LoadedBytes(const QByteArray& loaded, const QByteArray& encoding, const QByteArray& ownEncoding,
                bool onlyLineFeeds, FileReading how)
        : bytes(loaded), encodingName(encoding), decode(encoding), lineFeedsOnly(onlyLineFeeds), reading(how) {
        if (!ownEncoding.isEmpty())
            decodeOwn.emplace(ownEncoding);
    }

    QByteArray bytes;
    QByteArray encodingName;  // what `decode` reads
    TextCodec::Decoder decode;
    std::optional<TextCodec::Decoder> decodeOwn;
    bool lineFeedsOnly;  // no CR in the bytes: a line ends at the next LF
    FileReading reading;

    // Whether the piece's text is a guess between encodings rather than what
    // its writer wrote: in a marked file a piece that is no UTF-8 (read in the
    // mode's encoding), in a file read in the mode's encoding a piece that is
    // UTF-8 holding non-ASCII (the file mixes both, and this piece most likely
    // came from a UTF-8 writer).
    bool ReadByGuess(QByteArrayView raw) const {
        if (reading == FileReading::Plain || !HoldsNonAscii(raw))
            return false;
        return raw.isValidUtf8() == (reading == FileReading::EightBitMixed);
    }

    // A name or value of these bytes as text. A file marked as UTF-8 may
    // still hold a piece that is no UTF-8 (written by a program that kept the
    // mark but not the encoding): that piece is read in the mode's own
    // encoding, which holds every byte, so that it is written back as it
    // stood instead of as replacement characters that no save can write.
    // Such texts are kept in `inOwnEncoding`.
    QString Text(QByteArrayView raw) const {
        QString text = decode(raw);
        if (decodeOwn && text.contains(QChar::ReplacementCharacter) && !TextCodec::IsValid(raw, "UTF-8")) {
            text = (*decodeOwn)(raw);
            inOwnEncoding.insert(text);
        }
        return text;
    }

    // A key of these bytes as text. Sections of one file mostly repeat the
    // same keys, so each distinct key is decoded once and its text shared by
    // every item that has it (up to a bounded number of distinct keys).
    // A file whose keys hardly repeat (one long section) stops sharing after
    // its first kMinSharedKeys distinct keys, which saves a table search per
    // key.
    QString Key(QByteArrayView raw) const {
        if (!sharing)
            return Text(raw);
        const std::string_view name(raw.data(), size_t(raw.size()));
        if (const auto found = keys.find(name); found != keys.end()) {
            ++shared;
            return found->second;
        }
        QString text = Text(raw);
        if (keys.size() < kMaxSharedKeys)
            keys.emplace(name, text);
        if (keys.size() >= kMinSharedKeys && shared < keys.size()) {
            sharing = false;
            keys = {};
        }
        return text;
    }

    // A value of these bytes as text. Short values repeat across sections
    // (flags, small numbers): one that was decoded a moment ago shares its
    // text, found in a small table by its bytes; a longer value is decoded.
    QString Value(QByteArrayView raw) const {
        if (raw.isEmpty() || raw.size() > qsizetype(sizeof(quint64)))
            return Text(raw);
        quint64 packed = 0;
        std::memcpy(&packed, raw.data(), size_t(raw.size()));
        ShortValue& slot = shortValues[((packed * 0x9E3779B97F4A7C15ull) >> 58) ^ quint64(raw.size())];
        if (slot.size != raw.size() || slot.packed != packed) {
            slot.text = Text(raw);
            slot.packed = packed;
            slot.size = raw.size();
        }
        return slot.text;
    }

    static constexpr size_t kMaxSharedKeys = 4096;
    static constexpr size_t kMinSharedKeys = 256;
    // Views into `bytes`, which stays unchanged while this exists.
    mutable std::unordered_map<std::string_view, QString> keys;
    mutable size_t shared = 0;  // keys found in the table
    mutable bool sharing = true;
    // The last short value decoded per slot (its bytes packed into the
    // number, the rest zero): 64 slots by a hash of the bytes.
    struct ShortValue {
        quint64 packed = 0;
        qsizetype size = 0;  // 0: free
        QString text;
    };
    mutable std::array<ShortValue, 64> shortValues;
    // The texts read in the mode's own encoding (a marked file only).
    mutable QSet<QString> inOwnEncoding;
};

}  // namespace

namespace {

// Whether the section holds an item a save writes: anything but remembered
// defaults (item state 3).
bool HoldsValuesToWrite(const CListedValues* items) {
    if (items) {
        for (qint64 j = 0; j <= items->Last(); ++j) {
            if (items->Tag(j) != 3)
                return true;
        }
    }
    return false;
}

}  // namespace

struct CSettingsIni::UnreadPart {
    std::shared_ptr<LoadedBytes> source;
    QString section;       // the header's text, as Item_Add is given it
    qsizetype start, end;  // the lines after the header, up to the next one
    qint64 items;          // how many of them are items
};

struct CSettingsIni::UnreadSection {
    CListedValuesRef items;  // held, so that its address names no other list
    std::vector<UnreadPart> parts;  // in the order of the loads and the file
};

bool CSettingsIni::Load_FromBytes(const QByteArray& bytes) {
    const QByteArray ownEncoding = CSettings::Encoding_Default(true);
    QByteArray encoding = ownEncoding;
    qsizetype offset = 0;
    FileReading reading = FileReading::Plain;
    // A byte order mark means UTF-8 in every mode and is no text of the first
    // line; saves write UTF-8 after a mark again. Every further mark
    // right after it (a U+FEFF once decoded) goes too: a file that two
    // editors each gave a mark starts with two, and its first line must still
    // read as what it is.
    if (bytes.startsWith(QByteArrayView(kUtf8Bom, 3))) {
        encoding = QByteArrayLiteral("UTF-8");
        offset = 3;
        while (QByteArrayView(bytes).sliced(offset).startsWith(QByteArrayView(kUtf8Bom, 3)))
            offset += 3;
        reading = FileReading::Marked;
        if (eeWriting == Writing::ModesEncoding)
            eeWriting = Writing::Utf8WithMark;
    } else if (HoldsNonAscii(bytes)) {
        // Without a mark, bytes that are UTF-8 throughout are UTF-8 (as the
        // editors of this platform write it), and the file is saved so again;
        // any other file is the mode's own encoding.
        if (QByteArrayView(bytes).isValidUtf8()) {
            encoding = QByteArrayLiteral("UTF-8");
            if (eeWriting == Writing::ModesEncoding)
                eeWriting = Writing::Utf8;
        } else {
            reading = FileReading::EightBitMixed;
        }
    }
    // The lines are split on the bytes (line ends, blanks, "[", ";" and "="
    // are ASCII in every encoding the file may have); only names and values
    // are decoded, each straight from the file's bytes.
    const bool marked = offset > 0;
    const auto source =
        std::make_shared<LoadedBytes>(bytes, encoding, marked ? ownEncoding : QByteArray(),
                                      !std::memchr(bytes.constData() + offset, '\r', size_t(bytes.size() - offset)),
                                      reading);
    // Only the headers are looked at now: the parts of the file between them
    // become the sections' unread lines. A header without items adds nothing.
    struct Found {
        qsizetype nameStart, nameEnd;  // the header's text; none above the first header
        UnreadPart part;
    };
    std::vector<Found> found;
    found.push_back({0, -1, {source, QString(), offset, bytes.size(), 0}});
    LineReader reader(bytes.constData(), offset, bytes.size(), source->lineFeedsOnly);
    LineReader::Line line;
    while (reader.Next(line)) {
        if (!line.header) {
            ++found.back().part.items;
            continue;
        }
        found.back().part.end = line.begin;
        found.push_back({line.start + 1, line.end - 1, {source, QString(), reader.Position(), bytes.size(), 0}});
    }
    for (Found& entry : found) {
        if (entry.part.items == 0)
            continue;
        if (entry.nameEnd >= entry.nameStart) {
            const QByteArrayView raw(bytes.constData() + entry.nameStart, entry.nameEnd - entry.nameStart);
            entry.part.section = source->Text(raw);
        }
        Section_AddLines(std::move(entry.part));
    }
    if (!source->inOwnEncoding.isEmpty())
        eaTextsInModesEncoding.unite(std::exchange(source->inOwnEncoding, {}));
    IsModified = false;
    return true;
}

void CSettingsIni::Section_AddLines(UnreadPart part) {
    CListedValuesRef items = CSettings::Section_Find(part.section);
    if (!items) {
        items = Section_Add(part.section);
        auto unread = std::make_unique<UnreadSection>();
        unread->items = items;
        unread->parts.push_back(std::move(part));
        eaUnread.emplace(items.get(), std::move(unread));
        return;
    }
    if (const auto found = eaUnread.find(items.get()); found != eaUnread.end()) {
        found->second->parts.push_back(std::move(part));
        return;
    }
    // A section that is read already (or was made before this load) may be in
    // a caller's hands: it takes its lines now.
    items->Reserve(items->Count() + part.items);
    Part_Read(items, part);
}

void CSettingsIni::Part_Read(const CListedValuesRef& items, const UnreadPart& part) {
    const LoadedBytes& source = *part.source;
    const char* const begin = source.bytes.constData();
    LineReader reader(begin, part.start, part.end, source.lineFeedsOnly);
    LineReader::Line line;
    while (reader.Next(line)) {
        const QByteArrayView text(begin + line.start, line.end - line.start);
        const qsizetype equals = text.indexOf('=');
        if (equals < 0) {
            Item_AddTo(items, part.section, source.Text(text), QString(), true, 0);
        } else {
            const QByteArrayView raw = text.sliced(equals + 1);
            QString value = source.Value(raw);
            if (source.ReadByGuess(raw))
                eaValuesByGuess.insert(value);
            Item_AddTo(items, part.section, source.Key(text.first(equals)), std::move(value), true, 0);
        }
    }
    if (!source.inOwnEncoding.isEmpty())
        eaTextsInModesEncoding.unite(std::exchange(source.inOwnEncoding, {}));
}

void CSettingsIni::Section_ReadUnread(const CListedValues* items) {
    const auto found = eaUnread.find(items);
    if (found == eaUnread.end())
        return;
    // Out of the table first: reading it happens once.
    const std::unique_ptr<UnreadSection> unread = std::move(found->second);
    eaUnread.erase(found);
    qint64 count = unread->items->Count();
    for (const UnreadPart& part : unread->parts)
        count += part.items;
    unread->items->Reserve(count);
    // As read at the load, which ends with IsModified cleared.
    const bool modified = IsModified;
    for (const UnreadPart& part : unread->parts)
        Part_Read(unread->items, part);
    IsModified = modified;
    // The bytes of a load that no unread part needs any more become the buffer
    // of the next save, whose bytes are about as many: memory that is in use
    // already instead of fresh pages.
    for (UnreadPart& part : unread->parts) {
        const std::shared_ptr<LoadedBytes> source = std::move(part.source);
        if (source.use_count() == 1 && source->bytes.isDetached() &&
            source->bytes.capacity() > eaSaveBuffer.capacity()) {
            eaSaveBuffer = std::move(source->bytes);
        }
    }
}

void CSettingsIni::Sections_ReadAllUnread() {
    Init();
    while (!eaUnread.empty())
        Section_ReadUnread(eaUnread.begin()->first);
}

CListedValuesRef CSettingsIni::Section_Find(const QString& name) {
    CListedValuesRef items = CSettings::Section_Find(name);
    if (items && !eaUnread.empty())
        Section_ReadUnread(items.get());
    return items;
}

void CSettingsIni::Section_DropUnread(const QString& name) {
    if (eaUnread.empty())
        return;
    if (const CListedValuesRef old = eoSections->ValueOfName(name).ObjectAs<CListedValues>())
        eaUnread.erase(old.get());
}

void CSettingsIni::Section_AddByValues(const QString& name, const CListedValuesRef& values) {
    Section_DropUnread(name);  // the replaced list's unread lines go with it
    CSettings::Section_AddByValues(name, values);
}

void CSettingsIni::Section_Delete(const QString& name) {
    Init();
    Section_DropUnread(name);
    CSettings::Section_Delete(name);
}

void CSettingsIni::Clear() {
    eaUnread.clear();
    eaSaveBuffer = QByteArray();
    eaValuesByGuess.clear();
    eaTextsInModesEncoding.clear();
    eeWriting = Writing::ModesEncoding;
    CSettings::Clear();
}

QString CSettingsIni::WriteToStream() {
    Sections_ReadAllUnread();
    return CSettings::WriteToStream();
}

// ---- Writing -----------------------------------------------------------------------------------

namespace {

QByteArrayView LineEndOf(bool windows) {
    static const QByteArray native = modDecode::NativeLineEnd().toLatin1();
    return windows ? QByteArrayView("\r\n", 2) : QByteArrayView(native);
}

}  // namespace

QByteArray CSettingsIni::Encoding_Default(bool forReading) const {
    return eeWriting != Writing::ModesEncoding ? QByteArrayLiteral("UTF-8") : CSettings::Encoding_Default(forReading);
}

QString CSettingsIni::Value_ReadProblem(const QString& value) const {
    if (value.isEmpty())
        return {};
    // A folder field drops one trailing separator of the path it shows, and
    // its dialog stores the path so: the guess stays one.
    const auto guessed = [this](const QString& text) {
        if (eaValuesByGuess.contains(text))
            return true;
        if (text.size() < 3)
            return false;
        for (const char16_t separator : {u'\\', u'/', u':'})
            if (eaValuesByGuess.contains(text + QChar(separator)))
                return true;
        return false;
    };
    if (!guessed(value))
        return {};
    return QStringLiteral("Die Datei „%1“ ist teils in UTF-8 und teils in einer anderen Kodierung geschrieben; der Wert "
                          "„%2“ ist daher vielleicht nicht so gelesen, wie er geschrieben wurde.")
        .arg(esLoadedPath.isEmpty() ? eoFile.NativePath() : esLoadedPath, value);
}

QByteArray CSettingsIni::LineEnd() const { return LineEndOf(WindowsANSI || WindowsANSIorUTF8).toByteArray(); }

void CSettingsIni::Item_Save_WriteLine(QByteArray& stream, QByteArrayView line) {
    // One step for the line and its end: a save writes every item this way.
    const QByteArrayView end = LineEndOf(WindowsANSI || WindowsANSIorUTF8);
    const qsizetype at = stream.size();
    stream.resize(at + line.size() + end.size());
    char* const out = stream.data() + at;
    if (!line.isEmpty())
        std::memcpy(out, line.data(), size_t(line.size()));
    std::memcpy(out + line.size(), end.data(), size_t(end.size()));
}

qint64 CSettingsIni::SaveAll_ToBytes(QByteArray& output) {
    bool readsOtherwise = false;
    return Bytes_Write(output, readsOtherwise);
}

qint64 CSettingsIni::Bytes_Write(QByteArray& output, bool& readsOtherwise) {
    readsOtherwise = false;
    output.clear();
    Sections_ReadAllUnread();
    output = std::exchange(eaSaveBuffer, QByteArray());
    output.truncate(0);
    const qint64 sectionCount = Section_Count();
    // One converter for every line; a text holding a character the encoding
    // cannot hold is refused, never written with a replacement.
    const QByteArray encoding = Encoding_Default(false);
    TextCodec::Encoder encoder(encoding);
    // The mode's own form: its mark on a line of its own. A file read with a
    // mark gets it right before its first line, as it had it.
    const bool markLine = WindowsANSIorUTF8 && eeWriting != Writing::Utf8;
    const bool markBefore = !WindowsANSIorUTF8 && eeWriting == Writing::Utf8WithMark;
    // What a marked file held in the mode's encoding goes back in it.
    std::optional<TextCodec::Encoder> asRead;
    if (eeWriting == Writing::Utf8WithMark && !eaTextsInModesEncoding.isEmpty())
        asRead.emplace(CSettings::Encoding_Default(false));

    // The file's size in characters (one byte each in the 8-bit modes), so
    // that the output is not copied while it grows.
    qsizetype size = 64;
    qint64 emptyName = -1;
    for (qint64 i = 0; i < sectionCount; ++i) {
        if (const CListedValuesRef items = eoSections->Value(i).ObjectAs<CListedValues>()) {
            const qint64 last = items->Last();
            for (qint64 j = 0; j <= last; ++j)
                size += items->Name(j).size() + items->Value(j).StringValue().size() + 2;
        }
        size += Section_Name(i).size() + 4;
        if (emptyName < 0 && Section_Name(i).isEmpty())
            emptyName = i;
    }
    output.reserve(size);

    if (markLine)
        Item_Save_WriteLine(output, QByteArrayView(kUtf8Bom, 3));
    else if (markBefore)
        output.append(kUtf8Bom, 3);

    auto refuse = [&](const QString& reason) {
        output.clear();
        esSaveErrorText = reason;
        return qint64(-1);
    };

    qint64 written = 0;
    bool firstSection = true;
    // One byte buffer for every line, so that a line costs no allocation of
    // its own. Its parts are encoded one after the other: "[", "]" and "="
    // are ASCII, so they split no character, and each part encodes as it
    // would inside the whole line.
    QByteArray bytes;
    // Appends a name, key or value to the line; false when its encoding
    // cannot hold it.
    auto append = [&](const QString& text) {
        if (asRead && eaTextsInModesEncoding.contains(text))
            return asRead->Append(bytes, text);
        return encoder.Append(bytes, text);
    };
    // The section with the empty name has no header of its own: only above
    // the first header do items read back into it, so it is written first.
    for (qint64 n = 0; n < sectionCount; ++n) {
        const qint64 i = emptyName < 0 ? n : n == 0 ? emptyName : n <= emptyName ? n - 1 : n;
        const QString name = Section_Name(i);
        const CListedValuesRef items = eoSections->Value(i).ObjectAs<CListedValues>();
        const bool holdsValues = HoldsValuesToWrite(items.get());
        // A section that only a read created appears with its first value.
        if (!holdsValues && Section_CreatedByRead(i))
            continue;
        // A line end in a name would start a line of its own (a new section or
        // item on the next read): refuse to write rather than corrupt the file.
        if (HasLineEnd(name))
            return refuse(QStringLiteral("Der Abschnittsname „%1“ enthält einen Zeilenumbruch.").arg(name));
        if (!firstSection)
            Item_Save_WriteLine(output, QByteArrayView());
        firstSection = false;
        if (!name.isEmpty()) {
            bytes.truncate(0);
            bytes.append('[');
            // A replacement would change the name, which might then merge
            // with another section on the next read.
            if (!append(name))
                return refuse(
                    NotHeldText(QStringLiteral("Der Abschnittsname „%1“").arg(name), name, encoder, encoding));
            bytes.append(']');
            Item_Save_WriteLine(output, bytes);
        }
        else if (!holdsValues)
            Item_Save_WriteLine(output, "[]");  // kept as a section, as every empty one

        if (!items)
            continue;
        const qint64 last = items->Last();
        for (qint64 j = 0; j <= last; ++j) {
            if (items->Tag(j) == 3)
                continue;
            const QString key = items->Name(j);
            QString value = items->Value(j).StringValue();
            if (HasLineEnd(value)) {
                value = modDecode::Text_Encode(value);
                readsOtherwise = true;
            }
            bytes.truncate(0);
            if (!key.isEmpty()) {
                // Keys that would read back as something else: a comment, a
                // shorter key, another line or a header.
                const QString problem = HasLineEnd(key)              ? QStringLiteral("enthält einen Zeilenumbruch")
                                        : key.front() == u';'        ? QStringLiteral("würde als Kommentar gelesen")
                                        : IsBlank(key.front())       ? QStringLiteral("beginnt mit einem Leerzeichen")
                                        : ItemReadsAsHeader(key, value)
                                            ? QStringLiteral("würde als Abschnittsüberschrift gelesen")
                                            : QString();
                if (!problem.isEmpty()) {
                    return refuse(
                        QStringLiteral("Der Schlüssel „%1“ im Abschnitt „%2“ %3.").arg(key, name, problem));
                }
                if (!append(key)) {
                    return refuse(NotHeldText(QStringLiteral("Der Schlüssel „%1“ im Abschnitt „%2“").arg(key, name),
                                              key, encoder, encoding));
                }
                // Read back, the key ends at its first "=".
                if (key.contains(u'='))
                    readsOtherwise = true;
            }
            if (!value.isEmpty() || key.isEmpty()) {
                bytes.append('=');
                if (!append(value)) {
                    return refuse(
                        NotHeldText(QStringLiteral("Der Wert des Schlüssels „%1“ im Abschnitt „%2“").arg(key, name),
                                    value, encoder, encoding));
                }
            } else if (ReadsAsHeader(key)) {
                bytes.append('=');  // "[x]" alone would start a section
            }
            Item_Save_WriteLine(output, bytes);
            ++written;
        }
    }
    const QByteArrayView mark(kUtf8Bom, 3);
    if (markBefore) {
        // The marks right after the first are dropped by a load: a first line
        // that starts with one starts after an empty line.
        if (QByteArrayView(output).sliced(3).startsWith(mark))
            output.insert(3, LineEnd());
    } else if (!markLine) {
        // A file whose first bytes look like a UTF-8 byte order mark would be
        // read as UTF-8: an empty first line keeps them text.
        if (output.startsWith(mark))
            output.prepend(LineEnd());
        // Bytes of an 8-bit encoding that are valid UTF-8 (such as "√§" in
        // Mac Roman) are read as UTF-8, as other texts.
        if (eeWriting == Writing::ModesEncoding && HoldsNonAscii(output) && QByteArrayView(output).isValidUtf8())
            readsOtherwise = true;
    }
    return written;
}

bool CSettingsIni::Save_Refused(const FolderItem& file, bool& loadedFrom) {
    esSaveErrorText.clear();
    loadedFrom = false;
    if (file.IsNull()) {
        esSaveErrorText = QStringLiteral("Den Einstellungen ist keine Datei zugeordnet.");
        return true;
    }
    loadedFrom = !esLoadedPath.isEmpty() && file.NativePath() == esLoadedPath;
    if (loadedFrom && !esLoadFailure.isEmpty()) {
        esSaveErrorText = QStringLiteral("Die Einstellungen werden nicht gespeichert, weil die Einstellungsdatei nicht "
                                         "gelesen werden konnte: ") +
                          esLoadFailure;
        return true;
    }
    return false;
}

qint64 CSettingsIni::Item_SaveAll_ToFile(const FolderItem& file) {
    bool loadedFrom = false;
    if (Save_Refused(file, loadedFrom))
        return -1;
    // The store's own bytes, or (into the file it was loaded from) its
    // changes written onto the file as the save finds it under its lock.
    std::unique_ptr<CSettingsIni> merged;
    qint64 written = -1;
    QByteArray saved;
    const modSettingsFile::ComposeFunction compose = [&](std::optional<QByteArray>& current, QByteArray& bytes,
                                                         QString& errorText) {
        try {
            if (!Compose(current, bytes, merged, written)) {
                errorText = esSaveErrorText;
                return false;
            }
        } catch (const std::exception& error) {
            errorText = QString::fromLocal8Bit(error.what());
            return false;
        } catch (...) {
            return false;
        }
        saved = bytes;
        return true;
    };
    if (!loadedFrom) {
        QByteArray bytes;
        QString refused;
        std::optional<QByteArray> none;
        if (!compose(none, bytes, refused)) {
            esSaveErrorText = refused;
            return -1;
        }
        return modSettingsFile::File_Write(file.NativePath(), bytes, esSaveErrorText) ? written : -1;
    }
    if (!modSettingsFile::File_Write(file.NativePath(), compose, esSaveErrorText, eoLoadedFolder))
        return -1;
    if (merged)
        Sections_Adopt(*merged);
    eaFileContent = std::move(saved);
    return written;
}

qint64 CSettingsIni::Item_SaveAll_Through(const std::function<bool(const QByteArray& bytes)>& write) {
    bool loadedFrom = false;
    if (Save_Refused(eoFile, loadedFrom))
        return -1;
    // The file as a load finds it now, or the old bytes of a companion that
    // load keeps with it, as the store's own save would write onto; none
    // where it does not exist.
    std::optional<QByteArray> current;
    if (loadedFrom) {
        QByteArray bytes;
        modSettingsFile::ReadReport report;
        if (modSettingsFile::File_Read(eoFile.NativePath(), bytes, &report)) {
            current = report.saveBase ? std::move(*report.saveBase) : std::move(bytes);
        } else if (!report.problem.isEmpty()) {
            esSaveErrorText = report.problem;
            return -1;
        }
    }
    std::unique_ptr<CSettingsIni> merged;
    qint64 written = -1;
    QByteArray bytes;
    if (!Compose(current, bytes, merged, written))
        return -1;
    if (!write(bytes)) {
        if (esSaveErrorText.isEmpty())
            esSaveErrorText = QStringLiteral("Die Einstellungsdatei „%1“ konnte nicht ersetzt werden.")
                                  .arg(eoFile.NativePath());
        return -1;
    }
    if (merged)
        Sections_Adopt(*merged);
    if (loadedFrom)
        eaFileContent = std::move(bytes);
    return written;
}

std::unique_ptr<CSettingsIni> CSettingsIni::Parsed(const QByteArray& bytes) const {
    auto parsed = std::make_unique<CSettingsIni>();
    parsed->WindowsANSI = WindowsANSI;
    parsed->WindowsANSIorUTF8 = WindowsANSIorUTF8;
    parsed->Init();  // no file: nothing is read but the bytes
    parsed->Load_FromBytes(bytes);
    return parsed;
}

bool CSettingsIni::Parts_SameLines(const std::vector<UnreadPart>& a, const std::vector<UnreadPart>& b) {
    // The lines of a section one after the other, across its parts.
    struct Cursor {
        const std::vector<UnreadPart>& parts;
        size_t part = 0;
        std::optional<LineReader> reader;
        bool Next(QByteArrayView& text) {
            for (;;) {
                if (!reader) {
                    if (part >= parts.size())
                        return false;
                    const UnreadPart& at = parts[part];
                    reader.emplace(at.source->bytes.constData(), at.start, at.end, at.source->lineFeedsOnly);
                }
                LineReader::Line line;
                if (reader->Next(line)) {
                    text = QByteArrayView(parts[part].source->bytes.constData() + line.start, line.end - line.start);
                    return true;
                }
                reader.reset();
                ++part;
            }
        }
    };
    // Equal bytes are equal texts only where both are decoded alike.
    if (a.empty() || b.empty() || a.front().source->encodingName != b.front().source->encodingName ||
        a.front().source->decodeOwn.has_value() != b.front().source->decodeOwn.has_value())
        return a.empty() && b.empty();
    // Mostly the bytes themselves are the same.
    auto raw = [](const UnreadPart& part) {
        return QByteArrayView(part.source->bytes.constData() + part.start, part.end - part.start);
    };
    if (a.size() == b.size()) {
        bool same = true;
        for (size_t i = 0; i < a.size() && same; ++i)
            same = raw(a[i]) == raw(b[i]);
        if (same)
            return true;
    }
    Cursor first{a};
    Cursor second{b};
    QByteArrayView left;
    QByteArrayView right;
    for (;;) {
        const bool more = first.Next(left);
        if (more != second.Next(right))
            return false;
        if (!more)
            return true;
        if (left != right)
            return false;
    }
}

bool CSettingsIni::Compose(std::optional<QByteArray>& current, QByteArray& bytes,
                           std::unique_ptr<CSettingsIni>& merged, qint64& written) {
    merged.reset();
    bool readsOtherwise = false;
    // A file that is gone since the load gets the whole store.
    if (!current || current == eaFileContent) {
        // The bytes read are the room the new ones are written into, as the
        // bytes of a load are.
        if (current && current->isDetached() && current->capacity() > eaSaveBuffer.capacity())
            eaSaveBuffer = std::move(*current);
        written = Bytes_Write(bytes, readsOtherwise);
        if (written >= 0 && readsOtherwise)
            merged = Parsed(bytes);
        return written >= 0;
    }
    Sections_ReadAllUnread();
    // Both contents are only split into their sections here; a section is
    // read only where the other changed it.
    const std::unique_ptr<CSettingsIni> base = Parsed(eaFileContent.value_or(QByteArray()));
    const std::unique_ptr<CSettingsIni> now = Parsed(*current);
    auto partsOf = [](const CSettingsIni& parsed, const CListedValuesRef& items) -> const std::vector<UnreadPart>* {
        const auto found = items ? parsed.eaUnread.find(items.get()) : parsed.eaUnread.end();
        return found == parsed.eaUnread.end() ? nullptr : &found->second->parts;
    };
    static const std::vector<UnreadPart> kNoParts;
    // The section of that name as the save writes it (null: none): the
    // store's own where the other left it as the store read it, else the
    // other's with the store's changes written onto it.
    auto decide = [&](const QString& name) -> CListedValuesRef {
        const CListedValuesRef inBase = base->eoSections->ValueOfName(name).ObjectAs<CListedValues>();
        const CListedValuesRef inNow = now->eoSections->ValueOfName(name).ObjectAs<CListedValues>();
        const qint64 position = eoSections->PosOfName(name);
        const CListedValuesRef mine = position >= 0 ? eoSections->Value(position).ObjectAs<CListedValues>() : nullptr;
        const bool onlyRead = position >= 0 && Section_CreatedByRead(position);
        const std::vector<UnreadPart>* before = partsOf(*base, inBase);
        const std::vector<UnreadPart>* after = partsOf(*now, inNow);
        if (Parts_SameLines(before ? *before : kNoParts, after ? *after : kNoParts)) {
            return !mine || !onlyRead || HoldsValuesToWrite(mine.get()) ? mine : nullptr;
        }
        const SettingsChanges::Section changes =
            SettingsChanges::Of(inBase ? base->Section_Find(name).get() : nullptr, mine.get(), onlyRead);
        return SettingsChanges::Apply(changes, inNow ? now->Section_Find(name).get() : nullptr);
    };
    std::unique_ptr<CSettingsIni> onto = Parsed(QByteArray());
    // Written in UTF-8 where either content was read so, with a mark or
    // without one as the file now has it: no text of either is lost. What
    // either read by a guess or in the mode's encoding stays known as such.
    onto->eeWriting = now->eeWriting != Writing::ModesEncoding ? now->eeWriting : eeWriting;
    onto->eaValuesByGuess = eaValuesByGuess;
    onto->eaValuesByGuess.unite(now->eaValuesByGuess);
    onto->eaTextsInModesEncoding = eaTextsInModesEncoding;
    onto->eaTextsInModesEncoding.unite(now->eaTextsInModesEncoding);
    QSet<QString> placed;
    auto place = [&](const QString& name) {
        if (placed.contains(name.toLower()))
            return;
        placed.insert(name.toLower());
        if (const CListedValuesRef items = decide(name))
            onto->eoSections->Append(name, ::Variant(items), false);
    };
    // The other's order first, then the sections only this store has.
    for (qint64 i = 0; i <= now->eoSections->Last(); ++i)
        place(now->eoSections->Name(i));
    for (qint64 i = 0; i <= eoSections->Last(); ++i)
        place(eoSections->Name(i));
    written = onto->Bytes_Write(bytes, readsOtherwise);
    if (written < 0) {
        esSaveErrorText = onto->SaveErrorText();
        return false;
    }
    merged = readsOtherwise ? Parsed(bytes) : std::move(onto);
    return true;
}

void CSettingsIni::Sections_Adopt(CSettingsIni& source) {
    Sections_ReadAllUnread();
    source.Sections_ReadAllUnread();
    eeWriting = source.eeWriting;
    eaValuesByGuess = source.eaValuesByGuess;
    eaTextsInModesEncoding = source.eaTextsInModesEncoding;
    // Mostly the other changed a few sections and added none: the store's
    // lists stand where they stood.
    if (source.eoSections->Count() == eoSections->Count()) {
        bool same = true;
        for (qint64 i = 0; i <= eoSections->Last() && same; ++i) {
            const CListedValuesRef items = source.eoSections->Value(i).ObjectAs<CListedValues>();
            const CListedValuesRef own = eoSections->Value(i).ObjectAs<CListedValues>();
            if (eoSections->Name(i) != source.eoSections->Name(i) || !own || !items)
                same = own == items && eoSections->Name(i) == source.eoSections->Name(i);
            else if (own != items)
                own->AppendValues(items.get(), true, false);
        }
        if (same)
            return;
    }
    std::vector<std::pair<QString, CListedValuesRef>> order;
    order.reserve(size_t(source.eoSections->Count()));
    for (qint64 i = 0; i <= source.eoSections->Last(); ++i) {
        const QString name = source.eoSections->Name(i);
        CListedValuesRef items = source.eoSections->Value(i).ObjectAs<CListedValues>();
        if (const CListedValuesRef own = eoSections->ValueOfName(name).ObjectAs<CListedValues>();
            own && items && own != items) {
            own->AppendValues(items.get(), true, false);
            items = own;
        }
        order.emplace_back(name, items);
    }
    // Sections that are gone leave through the base, which forgets them.
    for (qint64 i = eoSections->Last(); i >= 0; --i) {
        if (source.eoSections->PosOfName(eoSections->Name(i)) < 0)
            CSettings::Section_Delete(eoSections->Name(i));
    }
    eoSections->Clear();
    for (const auto& [name, items] : order)
        eoSections->Append(name, items ? ::Variant(items) : ::Variant(), false);
}

void CSettingsIni::Filename_App(bool writeTest, const QString& name, bool writing) {
    SettingsLocation::Filename_App(*this, writeTest, name, writing);
}

qint64 CSettingsIni::SaveWithAuth() { return modFilesAuth::SaveWithAuth(*this); }

// ---- Snapshot ------------------------------------------------------------------------------------

CSettings::SnapshotRef CSettingsIni::Snapshot_Take() {
    Sections_ReadAllUnread();
    return CSettings::Snapshot_Take();
}

void CSettingsIni::Snapshot_Restore(const SnapshotRef& snapshot) {
    if (!snapshot)
        return;
    eaUnread.clear();
    CSettings::Snapshot_Restore(snapshot);
}
