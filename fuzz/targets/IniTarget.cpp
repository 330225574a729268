#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>
#include <vector>

#include "FuzzTargets.h"
#include "core/text/modDecode.h"
#include "core/values/TextCodec.h"
#include "settings/CSettingsIni.h"
#include "settings/store/modSettingsFile.h"

namespace FuzzTargets {

namespace {

struct Mode {
    const char* name;
    bool windowsAnsi;
    bool ansiOrUtf8;
};
constexpr Mode kModes[] = {{"default", false, false}, {"WindowsANSI", true, false}, {"WindowsANSIorUTF8", false, true}};

// The edits made by code after the load, one bit each of the first byte / 3.
enum Edit : unsigned {
    kSetValue = 1,       // an item gets another item's value
    kDeleteKey = 2,      // an item is deleted
    kDeleteSection = 4,  // a section is deleted
    kLineEnd = 8,        // the new value and the new section name hold a line end
    kAddSection = 16,    // a section named like a key is added ("0".."2" give this)
    kKeyFromValue = 32,  // a key made of a value's text (maybe a comment or blank start)
    kReadMissing = 64,   // a read of a key in a missing section (never written)
};

void Configure(CSettingsIni& store, const Mode& mode) {
    store.WindowsANSI = mode.windowsAnsi;
    store.WindowsANSIorUTF8 = mode.ansiOrUtf8;
}

std::string Describe(const Mode& mode, const char* what, const QString& detail = QString()) {
    return std::string("ini ") + mode.name + ": " + what + (detail.isEmpty() ? "" : " (" + detail.toStdString() + ")");
}

// A file without a byte order mark whose bytes are UTF-8 holding non-ASCII:
// read as UTF-8 in every mode, and the store that read it writes UTF-8
// (without a mark).
bool Utf8WithoutMark(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return false;
    const bool nonAscii = std::any_of(bytes.begin(), bytes.end(), [](char c) { return quint8(c) >= 0x80; });
    return nonAscii && TextCodec::IsValid(bytes, "UTF-8");
}

bool Marked(const QByteArray& bytes) { return bytes.startsWith("\xEF\xBB\xBF"); }

// What a store of the mode that loaded those bytes writes: a file read as
// UTF-8 (with a mark or without one) is written so again.
QByteArray WriteEncoding(const Mode& mode, const QByteArray& loaded) {
    if (Utf8WithoutMark(loaded) || Marked(loaded))
        return "UTF-8";
    return mode.ansiOrUtf8 ? "UTF-8" : mode.windowsAnsi ? "windows-1252" : "macintosh";
}

// What a store of the mode reads the names and values of those (saved) bytes
// in: a save writes a mark only before UTF-8 (a piece that is no UTF-8 after
// it is one a marked file held so, read and written in the mode's encoding,
// which gives the same text).
QByteArray ReadEncoding(const Mode& mode, const QByteArray& saved) {
    if (Marked(saved) || Utf8WithoutMark(saved))
        return "UTF-8";
    return mode.windowsAnsi || mode.ansiOrUtf8 ? "windows-1252" : "macintosh";
}

// The text as the saved file gives it back (a save refuses what the written
// encoding cannot hold); a U+FEFF it starts with stays, as a name or value is
// text throughout.
QString ThroughEncoding(const QString& text, const QByteArray& written, const QByteArray& read) {
    return TextCodec::Decoder(read)(TextCodec::Encode(text, written.constData()));
}

inline bool IsBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f'; }
bool HasLineEnd(const QString& text) { return text.contains(u'\r') || text.contains(u'\n'); }

// A key "[..." whose line "key=value" ends in "]" reads as a header.
bool ItemReadsAsHeader(const QString& key, const QString& value) {
    if (!key.startsWith(u'['))
        return false;
    qsizetype last = value.size();
    while (last > 0 && IsBlank(value[last - 1]))
        --last;
    return last > 0 && value[last - 1] == u']';
}

// The value as the file holds it: a line end is escaped.
QString WrittenValue(const QString& value) { return HasLineEnd(value) ? modDecode::Text_Encode(value) : value; }

struct Item {
    QString section, key, value;
};

// The sections in the order a save writes them: the one with the empty name
// first, the others in store order; sections only a read created, holding no
// value, are left out as a save leaves them out.
std::vector<qint64> WrittenOrder(CSettings& store) {
    std::vector<qint64> order;
    qint64 emptyName = -1;
    for (qint64 i = 0; i < store.Section_Count(); ++i) {
        const CListedValuesRef items = store.Section_Find(store.Section_Name(i));
        bool holdsValues = false;
        for (qint64 j = 0; items && j < items->Count() && !holdsValues; ++j)
            holdsValues = items->Tag(j) != 3;
        if (!holdsValues && store.Section_CreatedByRead(i))
            continue;
        if (emptyName < 0 && store.Section_Name(i).isEmpty())
            emptyName = i;
        else
            order.push_back(i);
    }
    if (emptyName >= 0)
        order.insert(order.begin(), emptyName);
    return order;
}

// Every item a save writes, in written order.
std::vector<Item> WrittenItems(CSettings& store) {
    std::vector<Item> result;
    for (const qint64 i : WrittenOrder(store)) {
        const QString name = store.Section_Name(i);
        const CListedValuesRef items = store.Section_Find(name);
        for (qint64 j = 0; items && j < items->Count(); ++j) {
            if (items->Tag(j) != 3)
                result.push_back({name, items->Name(j), items->Value(j).StringValue()});
        }
    }
    return result;
}

// The first section name, key or value a save must refuse, as the writer's
// contract names them: a line end in a name; a character the written
// encoding cannot hold; a key that would read as a comment, a shorter key or
// a header. Empty when everything can be written.
struct Unwritable {
    QString section;
    bool wholeSection = false;
    qint64 index = -1;  // of the key in its section
    QString name;       // what SaveErrorText must name
};
std::optional<Unwritable> FindUnwritable(CSettings& store, const QByteArray& written) {
    using Found = Unwritable;
    TextCodec::Encoder encoder(written);
    const auto held = [&](const QString& text) { return encoder.Unheld(text).isEmpty(); };
    for (const qint64 i : WrittenOrder(store)) {
        const QString name = store.Section_Name(i);
        if (HasLineEnd(name) || !held(name))
            return Found{name, true, -1, name};
        const CListedValuesRef items = store.Section_Find(name);
        for (qint64 j = 0; items && j < items->Count(); ++j) {
            const QString key = items->Name(j);
            if (items->Tag(j) == 3)
                continue;
            const QString value = WrittenValue(items->Value(j).StringValue());
            if (!key.isEmpty() && (HasLineEnd(key) || key.front() == u';' || IsBlank(key.front()) ||
                                   ItemReadsAsHeader(key, value) || !held(key)))
                return Found{name, false, j, key};
            if (!held(value))
                return Found{name, false, j, key};
        }
    }
    return std::nullopt;
}

// Equal stores: the same sections in written order, each with the same items
// (keys and texts exactly, in order).
bool SameStores(CSettings& expected, CSettings& actual, QString& difference) {
    const std::vector<Item> a = WrittenItems(expected);
    const std::vector<Item> b = WrittenItems(actual);
    for (size_t i = 0; i < a.size() || i < b.size(); ++i) {
        if (i >= a.size() || i >= b.size()) {
            difference = QStringLiteral("%1 items against %2").arg(a.size()).arg(b.size());
            return false;
        }
        if (a[i].section != b[i].section || a[i].key != b[i].key || a[i].value != b[i].value) {
            difference = QStringLiteral("item %1: [%2] %3=%4 against [%5] %6=%7")
                             .arg(i)
                             .arg(a[i].section, a[i].key, a[i].value, b[i].section, b[i].key, b[i].value);
            return false;
        }
    }
    return true;
}

// What a load of the store's save holds: every written item with its value
// escaped and its texts through the written encoding and the one the saved
// bytes are read in, added as a load adds it (so that names which became
// equal merge as in the file); sections without items are gone. A reload
// that reads UTF-8 writes UTF-8 again, and so does the expected store: it
// first loads a header of UTF-8 that adds nothing, or (after a mark) the
// saved bytes with all they hold deleted again, so that it also knows the
// pieces they hold in the mode's encoding, which it writes so.
void ExpectedReload(CSettings& store, const Mode& mode, const QByteArray& written, const QByteArray& saved,
                    CSettingsIni& expected) {
    Configure(expected, mode);
    if (Marked(saved)) {
        expected.Load_FromBytes(saved);
        for (qint64 i = 0; i < expected.Section_Count(); ++i)
            expected.Section_Find(expected.Section_Name(i));  // its items read
        while (expected.Section_Count() > 0)
            expected.Section_Delete(expected.Section_Name(0));
    } else if (Utf8WithoutMark(saved)) {
        expected.Load_FromBytes("[\xC3\xA4]\n");
    }
    const QByteArray read = ReadEncoding(mode, saved);
    for (const Item& item : WrittenItems(store)) {
        expected.Item_Add(ThroughEncoding(item.section, written, read), ThroughEncoding(item.key, written, read),
                          ThroughEncoding(WrittenValue(item.value), written, read), true, 0);
    }
}

// FNV-1a: picks the items the edits touch.
quint64 Hash(const QByteArray& bytes) {
    quint64 hash = 1469598103934665603ULL;
    for (const char c : bytes)
        hash = (hash ^ quint8(c)) * 1099511628211ULL;
    return hash;
}

void ApplyEdits(CSettingsIni& store, unsigned edits, quint64 hash) {
    const std::vector<Item> items = WrittenItems(store);
    const size_t n = items.size();
    const QString lineEnd = (edits & kLineEnd) ? QStringLiteral("\r\n[x]") : QString();
    if ((edits & kSetValue) && n > 0) {
        const Item& target = items[hash % n];
        store.SetAsString_ByNames(target.section, target.key, items[(hash / 7) % n].value + lineEnd);
    }
    if ((edits & kDeleteKey) && n > 0) {
        const Item& target = items[(hash / 13) % n];
        store.Delete_ByNames(target.section, target.key);
    }
    if ((edits & kDeleteSection) && store.Section_Count() > 0)
        store.Section_Delete(store.Section_Name(qint64((hash / 17) % quint64(store.Section_Count()))));
    if (edits & kAddSection) {
        const QString name = n > 0 ? items[(hash / 19) % n].key : QStringLiteral("neu");
        store.SetAsString_ByNames(name + lineEnd, QStringLiteral("k"), QStringLiteral("v"));
    }
    if ((edits & kKeyFromValue) && n > 0) {
        const Item& source = items[(hash / 23) % n];
        // Keys never hold "=" (a setter's address cannot make one).
        store.SetAsString_ByNames(source.section, source.value.section(u'=', 0, 0), source.key);
    }
    if (edits & kReadMissing)
        store.AsString_ByNames(QStringLiteral("nicht vorhanden"), QStringLiteral("k"), QStringLiteral("d"));
}

// The folder of the files the target saves (rename path and in-place path):
// in memory where the system offers it, as the disk adds only waiting.
const QString& Folder() {
    static const QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                       ? QStringLiteral("/dev/shm/pv_fuzz_ini-XXXXXX")
                                       : QDir::tempPath() + QStringLiteral("/pv_fuzz_ini-XXXXXX"));
    static const QString path = dir.path();
    return path;
}

// 1: every input is saved to disk too; n: one input in n.
unsigned gDiskShare = 1;

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

void SetIniDiskShare(unsigned n) { gDiskShare = n; }

int IniRoundTrip(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // The first byte picks the mode (its value modulo 3; "0", "1", "2" in the
    // corpus files) and the edits (its value / 3), the rest is the file.
    const Mode& mode = kModes[data[0] % 3];
    const unsigned edits = data[0] / 3;
    const QByteArray input(reinterpret_cast<const char*>(data) + 1, qsizetype(size) - 1);
    SettingsFileTesting::SetSyncToDisk(false);
    SettingsFileTesting::SetRetryWaitMs(0);

    CSettingsIni first;
    Configure(first, mode);
    first.Load_FromBytes(input);
    ApplyEdits(first, edits, Hash(input));

    // Everything is written but what cannot be read back, which the save
    // refuses, naming it. Take such names out one by one until it writes.
    // Only an edit that sets a name or value can make one (a value ending in
    // "]" for a key "[x"): whatever a file gives can be saved again.
    const bool textSet = (edits & (kSetValue | kAddSection | kKeyFromValue)) != 0;
    const QByteArray written = WriteEncoding(mode, input);
    QByteArray saved;
    for (int refusals = 0;; ++refusals) {
        const std::optional<Unwritable> unwritable = FindUnwritable(first, written);
        if (unwritable && !textSet)
            Fail(Describe(mode, "a name the file gave cannot be saved", unwritable->name));
        const qint64 written = first.SaveAll_ToBytes(saved);
        if (!unwritable) {
            if (written < 0) {
                Fail(Describe(mode, "save refused", first.SaveErrorText()));
                return 0;
            }
            break;
        }
        if (written >= 0) {
            Fail(Describe(mode, "saved what cannot be read back", unwritable->name));
            return 0;
        }
        if (!first.SaveErrorText().contains(unwritable->name))
            Fail(Describe(mode, "refusal names something else", first.SaveErrorText() + " / " + unwritable->name));
        if (unwritable->wholeSection)
            first.Section_Delete(unwritable->section);
        else
            first.Section_Find(unwritable->section)->Delete(unwritable->index);
        if (refusals > 64) {
            Fail(Describe(mode, "still refused after 64 names taken out", first.SaveErrorText()));
            return 0;
        }
    }

    // The save to disk writes the same bytes on the rename path (a new file,
    // then a replaced one) and, rewriting a longer file, on the in-place path.
    // Its inputs are picked by their hash (bits the edits do not use), so that
    // an input takes the same path whenever it runs.
    const bool onDisk = gDiskShare <= 1 || (Hash(input) >> 40) % gDiskShare == 0;
    const QString path = Folder() + QStringLiteral("/settings.ini");
    CSettingsIni second;
    Configure(second, mode);
    if (onDisk) {
        QFile::remove(path);
        if (first.Item_SaveAll_ToFile(FolderItem(path)) < 0 || ReadBytes(path) != saved)
            Fail(Describe(mode, "new file holds other bytes", first.SaveErrorText()));
        if (first.Item_SaveAll_ToFile(FolderItem(path)) < 0 || ReadBytes(path) != saved)
            Fail(Describe(mode, "replaced file holds other bytes", first.SaveErrorText()));
        second.Load(FolderItem(path));
    } else {
        second.Load_FromBytes(saved);
    }
    CSettingsIni expected;
    ExpectedReload(first, mode, written, saved, expected);
    QString difference;
    if (!SameStores(expected, second, difference))
        Fail(Describe(mode, "store changed by save and load", difference));

    // From the second save on the bytes do not change.
    QByteArray savedAgain;
    if (second.SaveAll_ToBytes(savedAgain) < 0) {
        Fail(Describe(mode, "second save refused", second.SaveErrorText()));
        return 0;
    }
    QByteArray expectedBytes;
    if (expected.SaveAll_ToBytes(expectedBytes) < 0 || expectedBytes != savedAgain)
        Fail(Describe(mode, "second save wrote other bytes than the expected store"));
    if (onDisk) {
        {
            QFile longer(path);
            if (longer.open(QIODevice::WriteOnly | QIODevice::Truncate))
                longer.write(savedAgain + QByteArray(64, ';') + "\n[alt]\nk=1\n");
        }
        // A store that did not load the file writes all it holds (one that
        // did would keep what was written into the file since its load).
        CSettingsIni rewriter;
        Configure(rewriter, mode);
        rewriter.Load_FromBytes(savedAgain);
        // Its own bytes: the encoding it writes follows what it read, which
        // may differ from what the second store's earlier loads decided.
        QByteArray rewritten;
        rewriter.SaveAll_ToBytes(rewritten);
        SettingsFileTesting::SetForceInPlace(true);
        const qint64 inPlace = rewriter.Item_SaveAll_ToFile(FolderItem(path));
        SettingsFileTesting::SetForceInPlace(false);
        if (inPlace < 0 || ReadBytes(path) != rewritten)
            Fail(Describe(mode, "file rewritten in place holds other bytes", rewriter.SaveErrorText()));
    }

    // The bytes stay from the second save on, and the texts too, unless the
    // second save left out what decided the encoding (a section without
    // items, a key merged into another): the rest, written in an 8-bit
    // encoding, may then be valid UTF-8 and read so, or a file in UTF-8
    // without a mark may hold only ASCII then and be written in the mode's
    // encoding again (with its mark in the ANSI or UTF-8 mode).
    CSettingsIni third;
    Configure(third, mode);
    third.Load_FromBytes(savedAgain);
    CSettingsIni expectedThird;
    ExpectedReload(second, mode, WriteEncoding(mode, saved), savedAgain, expectedThird);
    if (!SameStores(expectedThird, third, difference))
        Fail(Describe(mode, "store changed by the second save and load", difference));
    QByteArray savedThird, expectedThirdBytes;
    if (third.SaveAll_ToBytes(savedThird) < 0 || expectedThird.SaveAll_ToBytes(expectedThirdBytes) < 0 ||
        savedThird != expectedThirdBytes)
        Fail(Describe(mode, "third save wrote other bytes than the expected store"));
    if (Utf8WithoutMark(saved) == Utf8WithoutMark(savedAgain) && savedThird != savedAgain)
        Fail(Describe(mode, "third save wrote other bytes"));
    return 0;
}

}  // namespace FuzzTargets
