#include "settings/CSettingsIni.h"

#include "core/values/TextCodec.h"
#include "settings/store/modCompanion.h"
#include "settings/store/modSettingsFile.h"
#include "support/TestSupport.h"
#include "system/FileHelpers.h"
#include "system/PathTokens.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <thread>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using TestSupport::ReadFile;
using TestSupport::WriteFile;

namespace {

QString Fixture(const QString& name) { return TestSupport::SourceDir() + "/tests/settings/fixtures/" + name; }

// A store bound to a copy of a fixture (or a new file) in a temporary folder.
struct IniFile {
    QTemporaryDir dir;
    QString path;
    explicit IniFile(const QString& fixture = QString(), const QString& name = "settings.ini") {
        path = dir.path() + "/" + name;
        if (!fixture.isEmpty())
            QFile::copy(Fixture(fixture), path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }
    QByteArray Bytes() const { return ReadFile(path); }
    QStringList Entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }
};

CListedValuesRef Items(CSettings& store, const QString& section) { return store.Section_Find(section); }

// Restores the real write and the retry wait when a test ends.
struct SeamGuard {
    SeamGuard() { SettingsFileTesting::SetRetryWaitMs(0); }
    ~SeamGuard() {
        SettingsFileTesting::SetWriteFunction({});
        SettingsFileTesting::SetForceInPlace(false);
        SettingsFileTesting::SetRetryWaitMs(200);
        SettingsFileTesting::SetRestoreError(0);
    }
};

// A write that stops after half of the bytes and reports an error, like a
// full disk or a device that fails after N bytes.
qint64 FailHalfWay(QIODevice& device, QByteArrayView bytes) {
    device.write(bytes.data(), bytes.size() / 2);
    return -1;
}

}  // namespace

// ---- Byte-exact writing -------------------------------------------------------------

TEST(SettingsIni, DefaultModeWritesMacRomanWithLineFeeds) {
    IniFile file;
    CSettingsIni store;
    store.SetFile(FolderItem(file.path));
    store.SetAsString("a=name", "Jürgen ä");
    store.Section_Add("b");
    EXPECT_EQ(store.Save(), 1);
    // ä is 0x8A and ü 0x9F in Mac Roman; one empty line between the sections,
    // none after the last line.
    EXPECT_EQ(file.Bytes(), QByteArray("[a]\nname=J\x9Frgen \x8A\n\n[b]\n"));
}

TEST(SettingsIni, WindowsAnsiModeWritesWindows1252WithCrLf) {
    IniFile file;
    CSettingsIni store;
    store.WindowsANSI = true;
    store.SetFile(FolderItem(file.path));
    store.SetAsString("a=name", "ä €");
    store.SetAsString("a=plain", "abc");
    store.SetAsString("b=k", "1");
    EXPECT_EQ(store.Save(), 3);
    EXPECT_EQ(file.Bytes(), QByteArray("[a]\r\nname=\xE4 \x80\r\nplain=abc\r\n\r\n[b]\r\nk=1\r\n"));
}

TEST(SettingsIni, AnsiOrUtf8ModeWritesUtf8AfterByteOrderMark) {
    IniFile file;
    CSettingsIni store;
    store.WindowsANSIorUTF8 = true;
    store.SetFile(FolderItem(file.path));
    store.SetAsString("a=name", "ä €");
    EXPECT_EQ(store.Save(), 1);
    EXPECT_EQ(file.Bytes(), QByteArray("\xEF\xBB\xBF\r\n[a]\r\nname=\xC3\xA4 \xE2\x82\xAC\r\n"));
}

TEST(SettingsIni, OddLinesRoundTripAndParseAsTheFormatSays) {
    IniFile file("odd_lines.ini");
    CSettingsIni store;
    store.Load(FolderItem(file.path));
    EXPECT_FALSE(store.IsModified);

    // Items above the first header belong to the section with the empty name.
    ASSERT_EQ(store.Section_Count(), 4);
    EXPECT_EQ(store.Section_Name(0), "");
    EXPECT_EQ(store.Section_Name(2), "a=b");
    EXPECT_EQ(store.Section_Name(3), " spaced name ");

    const CListedValuesRef odd = Items(store, "odd");
    ASSERT_TRUE(odd);
    struct Case {
        const char* key;
        const char* value;
    };
    const Case cases[] = {{"key ", "value"}, {"a", "b=c"}, {"barekey", ""}, {"k", ""}, {"[x", ""}, {"", "only value"}};
    ASSERT_EQ(odd->Count(), qint64(std::size(cases)));
    for (qint64 i = 0; i < odd->Count(); ++i) {
        SCOPED_TRACE(cases[i].key);
        EXPECT_EQ(odd->Name(i), QString(cases[i].key));
        EXPECT_EQ(odd->Value(i).StringValue(), QString(cases[i].value));
        EXPECT_EQ(odd->Tag(i), 1);
    }
    // The key with a blank before "=" is not found without the blank.
    EXPECT_EQ(store.AsString("odd=key=none"), "none");
    EXPECT_EQ(store.AsString_ByNames("odd", "key ", ""), "value");
    EXPECT_EQ(store.AsString(" spaced name =v"), "trailing blanks  ");
    EXPECT_EQ(store.AsString(" spaced name =semi"), "a;b");
    EXPECT_EQ(Items(store, "a=b")->Name(0), "inner");

    QByteArray bytes;
    EXPECT_EQ(store.SaveAll_ToBytes(bytes), 11);
    EXPECT_EQ(bytes, QByteArray("top=above the first header\n"
                                "\n[odd]\nkey =value\na=b=c\nbarekey\nk\n[x\n=only value\n"
                                "\n[a=b]\ninner=1\n=\n"
                                "\n[ spaced name ]\nv=trailing blanks  \nsemi=a;b\n"));
}

TEST(SettingsIni, EveryLineEndReadsAlike) {
    CSettingsIni store;
    ASSERT_TRUE(store.Load_FromBytes(ReadFile(Fixture("mixed_line_ends.ini"))));
    EXPECT_EQ(store.AsString("s=one"), "1");
    EXPECT_EQ(store.AsString("s=two"), "2");
    EXPECT_EQ(store.AsString("s=three"), "3");
    EXPECT_EQ(store.AsString("t=four"), "4");
    EXPECT_EQ(Items(store, "s")->Count(), 3);
}

TEST(SettingsIni, CommentsBlankLinesAndIndentationDoNotSurviveARewrite) {
    CSettingsIni store;
    store.Load_FromBytes(ReadFile(Fixture("comments_and_blanks.ini")));
    EXPECT_EQ(store.AsString("main=indented"), "yes");
    EXPECT_EQ(store.AsString("main=plain"), "1 ; not a comment");
    QByteArray bytes;
    EXPECT_EQ(store.SaveAll_ToBytes(bytes), 2);
    EXPECT_EQ(bytes, QByteArray("[main]\nindented=yes\nplain=1 ; not a comment\n"));
}

TEST(SettingsIni, RepeatedKeysAndSectionsMergeIntoTheFirstPlace) {
    CSettingsIni store;
    store.Load_FromBytes(ReadFile(Fixture("duplicates.ini")));
    const CListedValuesRef a = Items(store, "a");
    ASSERT_EQ(a->Count(), 5);  // k, m, -, -, n
    EXPECT_EQ(a->Value(qint64(0)).StringValue(), "2");
    EXPECT_EQ(a->Tag(0), 2);  // repeated with another value: changed
    EXPECT_EQ(a->Name(2), "-");
    EXPECT_EQ(a->Name(3), "-");
    QByteArray bytes;
    EXPECT_EQ(store.SaveAll_ToBytes(bytes), 6);
    EXPECT_EQ(bytes, QByteArray("[a]\nk=2\nm=x\n-\n-\nn=3\n\n[b]\nz=9\n"));
}

TEST(SettingsIni, ReadsUmlautsInTheModesEncoding) {
    CSettingsIni macRoman;
    macRoman.Load_FromBytes(ReadFile(Fixture("umlauts_macroman.ini")));
    EXPECT_EQ(macRoman.AsString("schüler=name"), "Jürgen Bär");

    CSettingsIni ansi;
    ansi.WindowsANSI = true;
    ansi.Load_FromBytes(ReadFile(Fixture("umlauts_windows1252.ini")));
    EXPECT_EQ(ansi.AsString("schüler=name"), "Jürgen Bär €");
    // Written back byte for byte.
    QByteArray bytes;
    ansi.SaveAll_ToBytes(bytes);
    EXPECT_EQ(bytes, ReadFile(Fixture("umlauts_windows1252.ini")));
}

// The reader splits the file on its bytes and decodes names and values one
// by one: what only the decoded text shows must come out the same.
TEST(SettingsIni, LinesSplitOnTheBytesReadLikeTheDecodedText) {
    struct Case {
        const char* what;
        QByteArray bytes;
        bool utf8Mode;
        const char* address;
        QString expected;
        qint64 sections;
    };
    const Case cases[] = {
        {"umlauts in section and key", QByteArray("[Sch\x9f" "ler]\nGr\x9a\xa7" "e=\x80\x85\x86\n"), false,
         "schüler=größe", QString::fromUtf8("ÄÖÜ"), 1},
        {"non-breaking space is no blank", QByteArray("[a]\n\xca" "k=1\n"), false, "a=\u00a0k", "1", 1},
        {"header with blanks after it", QByteArray("[a] \t\nk=1\n"), false, "a=k", "1", 1},
        {"header without items adds no section", QByteArray("[leer]\n; nichts\n\n[a]\nk=1\n"), false, "a=k", "1", 1},
        {"section in two parts", QByteArray("[a]\nk=1\n[b]\nx=2\n[A]\nl=3\n"), false, "a=l", "3", 2},
        // No UTF-8, so read as Windows-1252; the line end is not taken into it.
        {"cut UTF-8 sequence before a line end", QByteArray("\xEF\xBB\xBF[a]\r\nk=x\xC3\r\nl=\xC3\xA4\r\n"), true,
         "a=k", QString::fromUtf8("x\u00C3"), 1},
        {"CR alone ends a line", QByteArray("[a]\rk=1\r\rl=2"), false, "a=l", "2", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSettingsIni store;
        store.WindowsANSIorUTF8 = c.utf8Mode;
        ASSERT_TRUE(store.Load_FromBytes(c.bytes));
        EXPECT_EQ(store.AsString(QString::fromUtf8(c.address)), c.expected);
        EXPECT_EQ(store.Section_Count(), c.sections);
        EXPECT_FALSE(store.IsModified);
    }
}

TEST(SettingsIni, AnsiOrUtf8ModeReadsTheByteOrderMarkAsUtf8) {
    CSettingsIni withMark;
    withMark.WindowsANSIorUTF8 = true;
    withMark.Load_FromBytes(ReadFile(Fixture("utf8_bom.ini")));
    EXPECT_EQ(withMark.Section_Count(), 1);  // the mark is no text of the first line
    EXPECT_EQ(withMark.AsString("schüler=name"), "Jürgen €");
    QByteArray bytes;
    withMark.SaveAll_ToBytes(bytes);
    EXPECT_EQ(bytes, ReadFile(Fixture("utf8_bom.ini")));

    CSettingsIni withoutMark;
    withoutMark.WindowsANSIorUTF8 = true;
    withoutMark.Load_FromBytes(ReadFile(Fixture("umlauts_windows1252.ini")));
    EXPECT_EQ(withoutMark.AsString("schüler=name"), "Jürgen Bär €");
}

// Only the file's start holds a byte order mark: a name or value that starts
// with U+FEFF further down keeps it, through the load and every save.
TEST(SettingsIni, AUFEFFInsideTheFileIsText) {
    const QByteArray file("\xEF\xBB\xBF[a]\r\n\xEF\xBB\xBF\xEF\xBB\xBFk=\xEF\xBB\xBFv\r\n");
    CSettingsIni store;
    store.WindowsANSIorUTF8 = true;
    store.Load_FromBytes(file);
    EXPECT_EQ(store.AsString(QStringLiteral("a=\uFEFF\uFEFFk")), QStringLiteral("\uFEFFv"));
    // The mode writes its mark on a line of its own.
    const QByteArray written("\xEF\xBB\xBF\r\n[a]\r\n\xEF\xBB\xBF\xEF\xBB\xBFk=\xEF\xBB\xBFv\r\n");
    QByteArray saved;
    ASSERT_GE(store.SaveAll_ToBytes(saved), 0);
    EXPECT_EQ(saved, written);

    CSettingsIni again;
    again.WindowsANSIorUTF8 = true;
    again.Load_FromBytes(saved);
    EXPECT_EQ(again.AsString(QStringLiteral("a=\uFEFF\uFEFFk")), QStringLiteral("\uFEFFv"));
    QByteArray savedAgain;
    ASSERT_GE(again.SaveAll_ToBytes(savedAgain), 0);
    EXPECT_EQ(savedAgain, written);
}

// Items of the section with the empty name read back into it only above the
// first header: written anywhere else they joined the section before them.
TEST(SettingsIni, EmptySectionNameIsWrittenFirst) {
    struct Case {
        const char* name;
        const char* input;
        const char* written;
    };
    const Case cases[] = {
        {"after another section", "[b]\ny=2\n[]\nz=3\n", "z=3\n\n[b]\ny=2\n"},
        {"between two sections", "[a]\nx=1\n[]\nz=3\n[b]\ny=2\n", "z=3\n\n[a]\nx=1\n\n[b]\ny=2\n"},
        {"already first", "top=1\n[a]\nx=1\n", "top=1\n\n[a]\nx=1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSettingsIni store;
        store.Load_FromBytes(c.input);
        QByteArray bytes;
        EXPECT_GE(store.SaveAll_ToBytes(bytes), 0);
        EXPECT_EQ(bytes, QByteArray(c.written));
        CSettingsIni reread;
        reread.Load_FromBytes(bytes);
        EXPECT_EQ(reread.Section_Count(), store.Section_Count());
        for (qint64 i = 0; i < store.Section_Count(); ++i) {
            const QString name = store.Section_Name(i);
            ASSERT_TRUE(reread.Section_Find(name)) << name.toStdString();
            EXPECT_EQ(reread.Section_Find(name)->Count(), store.Section_Find(name)->Count());
        }
    }
    CSettingsIni store;
    store.SetAsString_ByNames("a", "x", "1");
    store.SetAsString_ByNames("", "y", "2");
    CSettingsIni reread;
    QByteArray bytes;
    store.SaveAll_ToBytes(bytes);
    reread.Load_FromBytes(bytes);
    EXPECT_EQ(reread.AsString_ByNames("", "y", ""), "2");
    EXPECT_EQ(reread.AsString("a=y=none"), "none");

    // Made empty on purpose, it keeps its header like every empty section.
    CSettingsIni empty;
    empty.SetAsString_ByNames("a", "x", "1");
    empty.Section_Add("");
    empty.SaveAll_ToBytes(bytes);
    EXPECT_EQ(bytes, QByteArray("[]\n\n[a]\nx=1\n"));
}

TEST(SettingsIni, RememberedDefaultsAreNeverWritten) {
    CSettingsIni store;
    EXPECT_EQ(store.AsString("smtp=port=25"), "25");
    store.SetAsString("smtp=port", "25");  // equal to the remembered default: no change
    store.SetAsString("smtp=host", "mail");
    QByteArray bytes;
    EXPECT_EQ(store.SaveAll_ToBytes(bytes), 1);
    EXPECT_EQ(bytes, QByteArray("[smtp]\nhost=mail\n"));
}

// ---- Line ends inside keys and values ---------------------------------------------------

TEST(SettingsIni, LineEndInAValueIsEscapedAndCannotInjectASection) {
    IniFile file;
    CSettingsIni store;
    store.SetFile(FolderItem(file.path));
    store.SetAsString("mail=subject", "Hallo\r\n[system]\nlogging=0");
    EXPECT_EQ(store.Save(), 1);
    EXPECT_EQ(file.Bytes(), QByteArray("[mail]\nsubject=Hallo%0D%0A[system]%0D%0Alogging=0\n"));

    CSettingsIni reread;
    reread.Load(FolderItem(file.path));
    EXPECT_EQ(reread.Section_Count(), 1);
    EXPECT_FALSE(reread.Section_Exists("system"));
    EXPECT_EQ(reread.AsText("mail=subject"), "Hallo\n[system]\nlogging=0");
}

TEST(SettingsIni, LineEndInAKeyOrSectionNameIsRefusedAndTheFileKept) {
    struct Case {
        const char* name;
        const char* section;
        const char* key;
    };
    const Case cases[] = {{"key with LF", "a", "k\nx"}, {"key with CR", "a", "k\rx"}, {"section with LF", "a\n[b]", "k"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IniFile file;
        WriteFile(file.path, "[old]\nk=1\n");
        CSettingsIni store;
        store.SetFile(FolderItem(file.path));
        store.SetAsString_ByNames(c.section, c.key, "v");
        EXPECT_EQ(store.Save(), CSettings::kSaveWriteFailed);
        EXPECT_TRUE(store.IsModified);
        EXPECT_EQ(file.Bytes(), QByteArray("[old]\nk=1\n"));
    }
}

// ---- Reading files ---------------------------------------------------------------------------

TEST(SettingsIni, EmptyAndMissingFiles) {
    IniFile empty("empty.ini");
    CSettingsIni store;
    store.SetFile(FolderItem(empty.path));
    EXPECT_TRUE(store.Item_Init());
    EXPECT_EQ(store.Section_Count(), 0);
    EXPECT_FALSE(store.IsModified);

    CSettingsIni missing;
    missing.SetFile(FolderItem(empty.dir.path() + "/none.ini"));
    EXPECT_FALSE(missing.Item_Init());
    EXPECT_EQ(missing.AsInteger("smtp=port=25"), 25);
}

// A file that cannot be read (a failing disk) fails the load with the
// system's reason, and the store keeps off the file: its save is refused and
// the file keeps its bytes. A file that does not exist is no such failure:
// the store's save creates it.
TEST(SettingsIni, AStoreWhoseFileCouldNotBeReadDoesNotSaveOverIt) {
    IniFile file;
    WriteFile(file.path, "[a]\nk=alt\n[b]\nx=1\n");
    SettingsFileTesting::SetReadError(EIO);
    CSettingsIni store;
    store.Load(FolderItem(file.path));
    SettingsFileTesting::SetReadError(0);
    EXPECT_TRUE(store.LoadProblemText().contains(modFiles::SystemErrorText(EIO)));
    EXPECT_TRUE(store.LoadProblemText().contains(file.path)) << store.LoadProblemText().toStdString();
    store.SetAsString("a=k", "neu");
    EXPECT_LT(store.Save(), 0);
    EXPECT_TRUE(store.SaveErrorText().contains("nicht gelesen werden")) << store.SaveErrorText().toStdString();
    EXPECT_EQ(file.Bytes(), "[a]\nk=alt\n[b]\nx=1\n");

    CSettingsIni missing;
    missing.Load(FolderItem(file.dir.path() + "/neu.ini"));
    EXPECT_TRUE(missing.LoadProblemText().isEmpty());
    missing.SetAsString("a=k", "neu");
    EXPECT_EQ(missing.Save(), 1);
    EXPECT_EQ(ReadFile(file.dir.path() + "/neu.ini"), "[a]\nk=neu\n");
}

TEST(SettingsIni, LoadReadsOnceUntilClear) {
    IniFile first("duplicates.ini");
    IniFile second("umlauts_macroman.ini");
    CSettingsIni store;
    store.Load(FolderItem(first.path));
    EXPECT_TRUE(store.Section_Exists("b"));
    store.Load(FolderItem(second.path));  // binds, reads nothing
    EXPECT_EQ(store.File(), FolderItem(second.path));
    EXPECT_FALSE(store.Section_Exists("schüler"));
    store.Clear();
    EXPECT_TRUE(store.Section_Exists("schüler"));
    EXPECT_FALSE(store.Section_Exists("b"));
}

// A section's items are read when the section is first used: whichever way
// comes first, the store looks as if the whole file had been read at the load.
TEST(SettingsIni, EveryWayToASectionSeesItsItems) {
    const QByteArray file = "top=0\n[a]\nk=1\nk=2\n-\n-\n[b]\nx=1\n[A]\nl=3\n[c]\ny=5\n";
    const QByteArray whole = "top=0\n\n[a]\nk=2\n-\n-\nl=3\n\n[b]\nx=1\n\n[c]\ny=5\n";
    struct Case {
        const char* name;
        std::function<void(CSettingsIni&)> use;
        QByteArray written;
        bool modified;
    };
    const Case cases[] = {
        {"nothing", [](CSettingsIni&) {}, whole, false},
        {"typed read", [](CSettingsIni& s) { EXPECT_EQ(s.AsInteger("a=l"), 3); }, whole, false},
        {"presence", [](CSettingsIni& s) { EXPECT_TRUE(s.Exists("c=y")); }, whole, false},
        {"record id", [](CSettingsIni& s) { EXPECT_EQ(s.Item_RecordID("b", "x"), 0); }, whole, false},
        {"delete first", [](CSettingsIni& s) { s.Delete("a=k"); },
         "top=0\n\n[a]\n-\n-\nl=3\n\n[b]\nx=1\n\n[c]\ny=5\n", true},
        {"equal value set", [](CSettingsIni& s) { s.SetAsString("c=y", "5"); }, whole, false},
        {"value set", [](CSettingsIni& s) { s.SetAsString("a=k", "9"); },
         "top=0\n\n[a]\nk=9\n-\n-\nl=3\n\n[b]\nx=1\n\n[c]\ny=5\n", true},
        {"section removed", [](CSettingsIni& s) { s.Section_Delete("b"); },
         "top=0\n\n[a]\nk=2\n-\n-\nl=3\n\n[c]\ny=5\n", true},
        {"section replaced",
         [](CSettingsIni& s) {
             auto items = std::make_shared<CListedValues>();
             items->Append("z", Variant("9"), false);
             s.Section_AddByValues("b", items);
         },
         "top=0\n\n[a]\nk=2\n-\n-\nl=3\n\n[b]\nz=9\n\n[c]\ny=5\n", true},
        {"section added again", [](CSettingsIni& s) { s.Section_Add("c")->Append("w", Variant("1"), false); }, whole,
         true},
        {"second load into unread and read sections",
         [](CSettingsIni& s) {
             const CListedValuesRef c = s.Section_Find("c");
             s.Load_FromBytes("[b]\nx=7\n[c]\nz=6\n[d]\nq=1\n");
             EXPECT_EQ(c->Count(), 2);  // a list in the caller's hands takes the new lines too
             EXPECT_EQ(s.Section_Find("b")->Tag(0), 2);
         },
         "top=0\n\n[a]\nk=2\n-\n-\nl=3\n\n[b]\nx=7\n\n[c]\ny=5\nz=6\n\n[d]\nq=1\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSettingsIni store;
        ASSERT_TRUE(store.Load_FromBytes(file));
        c.use(store);
        EXPECT_EQ(store.IsModified, c.modified);
        QByteArray bytes;
        EXPECT_GE(store.SaveAll_ToBytes(bytes), 0);
        EXPECT_EQ(bytes, c.written);
    }

    // The item states of a load, the enumeration, the dump and a copy.
    CSettingsIni store;
    store.Load_FromBytes(file);
    ASSERT_EQ(store.Section_Count(), 4);
    const qint64 counts[] = {1, 4, 1, 1};
    for (qint64 i = 0; i < store.Section_Count(); ++i)
        EXPECT_EQ(Items(store, store.Section_Name(i))->Count(), counts[i]) << i;
    const CListedValuesRef a = Items(store, "a");
    EXPECT_EQ(a->Tag(0), 2);  // repeated with another value
    EXPECT_EQ(a->Tag(3), 1);
    EXPECT_FALSE(store.IsModified);

    CSettingsIni dumped;
    dumped.Load_FromBytes(file);
    EXPECT_EQ(dumped.WriteToStream(), "[]\ntop=0\n[a]\nk=2\n-=\n-=\nl=3\n[b]\nx=1\n[c]\ny=5\n");
    CSettingsIni source;
    source.Load_FromBytes(file);
    CSettings copy;
    copy.Copy(&source);
    EXPECT_EQ(copy.AsString("c=y"), "5");
    EXPECT_EQ(copy.Section_Find("a")->Count(), 4);
    CSettingsIni cleared;
    cleared.Load_FromBytes(file);
    cleared.Clear();
    EXPECT_EQ(cleared.Section_Count(), 0);
}

// Once every section of a load is read, the load's buffer (still holding the
// file's old bytes) becomes the buffer of the next save: what the save writes
// is the store and nothing of the old bytes, and no section still unread, and
// no caller holding the bytes, loses them.
TEST(SettingsIni, ASaveIntoTheLoadsBufferWritesOnlyTheStore) {
    const QByteArray longValue(300, 'x');
    const QByteArray file = "; comment\n[a]\nk=1\nlong=" + longValue + "\n[b]\nx=1\n[A]\nm=2\n[c]\ny=3\n";
    struct Case {
        const char* name;
        std::function<void(CSettingsIni&)> use;
        QByteArray written;
    };
    const Case cases[] = {
        {"one change in another section, the rest read by the save",
         [](CSettingsIni& s) { s.SetAsString("b=x", "2"); },
         "[a]\nk=1\nlong=" + longValue + "\nm=2\n\n[b]\nx=2\n\n[c]\ny=3\n"},
        {"a long value shortened after every section was read",
         [](CSettingsIni& s) {
             EXPECT_EQ(s.AsInteger("c=y"), 3);
             EXPECT_EQ(s.AsInteger("b=x"), 1);
             s.SetAsString("a=long", "y");
         },
         "[a]\nk=1\nlong=y\nm=2\n\n[b]\nx=1\n\n[c]\ny=3\n"},
        {"a change that restores the old value",
         [](CSettingsIni& s) {
             s.SetAsString("c=y", "4");
             s.SetAsString("c=y", "3");
         },
         "[a]\nk=1\nlong=" + longValue + "\nm=2\n\n[b]\nx=1\n\n[c]\ny=3\n"},
        {"a key deleted and added again, a section deleted unread",
         [](CSettingsIni& s) {
             s.Delete("a=k");
             s.SetAsString("a=k", "1");
             s.Section_Delete("b");
         },
         "[a]\nlong=" + longValue + "\nm=2\nk=1\n\n[c]\ny=3\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IniFile ini;
        WriteFile(ini.path, file);
        CSettingsIni store;
        store.Load(FolderItem(ini.path));
        c.use(store);
        EXPECT_GE(store.Save(), 0);
        EXPECT_EQ(ini.Bytes(), c.written);
        // A second save has no load's buffer left and writes the same.
        store.IsModified = true;
        EXPECT_GE(store.Save(), 0);
        EXPECT_EQ(ini.Bytes(), c.written);
    }

    // Bytes the caller still holds stay as they were.
    const QByteArray held = file;
    CSettingsIni store;
    store.Load_FromBytes(held);
    QByteArray bytes;
    EXPECT_EQ(store.SaveAll_ToBytes(bytes), 5);
    EXPECT_EQ(held, file);
    EXPECT_EQ(bytes, "[a]\nk=1\nlong=" + longValue + "\nm=2\n\n[b]\nx=1\n\n[c]\ny=3\n");
}

TEST(SettingsIni, MissingFileFallsBackToLowerOrTitleCaseName) {
    QTemporaryDir dir;
    WriteFile(dir.path() + "/pedavo service.ini", "[a]\nk=lower\n");
    CSettingsIni store;
    store.SetFile(FolderItem(dir.path() + "/Pedavo SERVICE.ini"));
    EXPECT_EQ(store.File().Name(), "pedavo service.ini");

    QTemporaryDir other;
    WriteFile(other.path() + "/Pedavo Service.ini", "[a]\nk=title\n");
    store.SetFile(FolderItem(other.path() + "/PEDAVO SERVICE.INI"));
    EXPECT_EQ(store.File().Name(), "Pedavo Service.ini");
    EXPECT_EQ(store.AsString("a=k"), "title");

    store.SetFile(FolderItem(other.path() + "/Nothing.ini"));
    EXPECT_EQ(store.File().Name(), "Nothing.ini");
}

// ---- Save results -----------------------------------------------------------------------------

TEST(SettingsIni, SaveResultCodes) {
    CSettingsIni noFile;
    noFile.SetAsString("a=k", "1");
    EXPECT_FALSE(noFile.IsWritable());
    EXPECT_EQ(noFile.Save(), CSettings::kSaveNotWritable);

    IniFile file("duplicates.ini");
    CSettingsIni store;
    store.Load(FolderItem(file.path));
    EXPECT_TRUE(store.IsWritable());
    EXPECT_EQ(store.Save(), CSettings::kSaveNothingModified);
    store.SetAsString("b=z", "10");
    EXPECT_EQ(store.Save(), 6);  // item lines, headers and blank lines not counted
    EXPECT_FALSE(store.IsModified);
    EXPECT_EQ(store.Save(), CSettings::kSaveNothingModified);
}

TEST(SettingsIni, ReadsEqualToTheDefaultLeaveTheFileUntouched) {
    IniFile file("odd_lines.ini");
    const QByteArray before = file.Bytes();
    const QDateTime modified = QFileInfo(file.path).lastModified();

    CSettingsIni store;
    store.Load(FolderItem(file.path));
    // Getters on existing keys, and setters with the value already stored.
    EXPECT_EQ(store.AsString("odd=a"), "b=c");
    store.SetAsString("odd=a", "b=c");
    store.SetAsBoolean_ByNames("a=b", "inner", true);  // "1", as stored
    // A default remembered in an existing section, then set to that value.
    EXPECT_EQ(store.AsInteger("odd=port=25"), 25);
    store.SetAsInteger("odd=port", 25);
    EXPECT_FALSE(store.IsModified);

    QThread::msleep(20);
    EXPECT_EQ(store.Save(), CSettings::kSaveNothingModified);
    EXPECT_EQ(file.Bytes(), before);
    EXPECT_EQ(QFileInfo(file.path).lastModified(), modified);
}

// ---- Safe saving --------------------------------------------------------------------------------

TEST(SettingsIni, FailingWriteLeavesTheOldFileIntact) {
    SeamGuard guard;
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "in place" : "temporary file");
        IniFile file("odd_lines.ini");
        const QByteArray before = file.Bytes();
        CSettingsIni store;
        store.Load(FolderItem(file.path));
        store.SetAsString("odd=new", QString(4000, u'x'));

        SettingsFileTesting::SetForceInPlace(inPlace);
        SettingsFileTesting::SetWriteFunction(FailHalfWay);
        EXPECT_EQ(store.Save(), CSettings::kSaveWriteFailed);
        EXPECT_TRUE(store.IsModified);
        EXPECT_EQ(file.Bytes(), before);
        EXPECT_EQ(file.Entries(), QStringList{"settings.ini"});  // no temporary file left

        SettingsFileTesting::SetWriteFunction({});
        EXPECT_EQ(store.Save(), 12);
        EXPECT_TRUE(file.Bytes().contains("new=xxxx"));
        EXPECT_TRUE(file.Bytes().startsWith("top=above"));
    }
}

// The overwrite of the file itself fails half-way (its companion complete):
// the old bytes are put back, over several pages and where the new bytes
// were longer, and the companion is removed.
TEST(SettingsIni, AFailedOverwriteInPlacePutsTheOldBytesBack) {
    SeamGuard guard;
    SettingsFileTesting::SetForceInPlace(true);
    for (const int length : {100, 20000}) {
        SCOPED_TRACE(length);
        IniFile file;
        CSettingsIni writer;
        writer.SetAsString("a=k", QString(9000, u'a'));
        ASSERT_EQ(writer.Item_SaveAll_ToFile(FolderItem(file.path)), 1);
        const QByteArray before = file.Bytes();
        struct stat target {};
        ASSERT_EQ(::stat(QFile::encodeName(file.path).constData(), &target), 0);
        SettingsFileTesting::SetWriteFunction([&](QIODevice& device, QByteArrayView bytes) -> qint64 {
            struct stat written {};
            ::fstat(static_cast<QFileDevice&>(device).handle(), &written);
            if (written.st_ino == target.st_ino)
                return FailHalfWay(device, bytes);
            return device.write(bytes.data(), bytes.size());
        });
        CSettingsIni store;
        store.Load(FolderItem(file.path));
        store.SetAsString("a=k", QString(length, u'n'));
        EXPECT_EQ(store.Save(), CSettings::kSaveWriteFailed);
        EXPECT_EQ(file.Bytes(), before);
        EXPECT_EQ(file.Entries(), QStringList{"settings.ini"});
        SettingsFileTesting::SetWriteFunction({});
    }
}

TEST(SettingsIni, SaveKeepsPermissionsAndOwner) {
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "in place" : "temporary file");
        SeamGuard guard;
        SettingsFileTesting::SetForceInPlace(inPlace);
        IniFile file("duplicates.ini");
        ASSERT_EQ(::chmod(QFile::encodeName(file.path).constData(), 0640), 0);
        const bool root = TestSupport::RunningAsRoot();
        if (root) {
            ASSERT_EQ(::chown(QFile::encodeName(file.path).constData(), 4321, 4321), 0);
        }

        CSettingsIni store;
        store.Load(FolderItem(file.path));
        store.SetAsString("a=k", "neu");
        EXPECT_EQ(store.Save(), 6);
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(file.path).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0640u);
        if (root) {
            EXPECT_EQ(status.st_uid, 4321u);
            EXPECT_EQ(status.st_gid, 4321u);
        }
        EXPECT_TRUE(file.Bytes().startsWith("[a]\nk=neu\n"));
    }
}

TEST(SettingsIni, SaveWritesThroughASymbolicLink) {
    IniFile file("duplicates.ini");
    const QString link = file.dir.path() + "/link.ini";
    ASSERT_TRUE(QFile::link(file.path, link));
    CSettingsIni store;
    store.Load(FolderItem(link));
    store.SetAsString("b=z", "0");
    EXPECT_EQ(store.Save(), 6);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(file.Bytes().endsWith("[b]\nz=0\n"));
}

// The settings folder swapped for a link between the load and the save (by
// someone who may write its parent): the save refuses, naming the folder,
// and writes nowhere; a new load binds the store to the folder as it is.
TEST(SettingsIni, ASaveRefusesAFolderSwappedSinceTheLoad) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/ordner";
    const QString elsewhere = dir.path() + "/anderswo";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    WriteFile(folder + "/settings.ini", "[a]\nk=alt\n");
    WriteFile(elsewhere + "/settings.ini", "[x]\nk=fremd\n");
    CSettingsIni store;
    store.Load(FolderItem(folder + "/settings.ini"));
    store.SetAsString("a=k", "neu");
    ASSERT_EQ(::rename(QFile::encodeName(folder).constData(), QFile::encodeName(folder + ".alt").constData()), 0);
    ASSERT_TRUE(QFile::link(elsewhere, folder));
    EXPECT_EQ(store.Save(), CSettings::kSaveWriteFailed);
    EXPECT_TRUE(store.SaveErrorText().contains("„" + elsewhere + "“ nicht mehr der")) << store.SaveErrorText().toStdString();
    EXPECT_EQ(ReadFile(elsewhere + "/settings.ini"), "[x]\nk=fremd\n");
    EXPECT_EQ(ReadFile(folder + ".alt/settings.ini"), "[a]\nk=alt\n");

    CSettingsIni again;
    again.Load(FolderItem(folder + "/settings.ini"));
    again.SetAsString("x=k", "neu");
    EXPECT_EQ(again.Save(), 1);
    EXPECT_EQ(ReadFile(elsewhere + "/settings.ini"), "[x]\nk=neu\n");
}

TEST(SettingsIni, ReadOnlyFolderIsWrittenInPlace) {
    if (TestSupport::RunningAsRoot()) {
        GTEST_SKIP() << "root may create files in any folder";
    }
    IniFile file("duplicates.ini");
    QFile::setPermissions(file.dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    CSettingsIni store;
    store.Load(FolderItem(file.path));
    store.SetAsString("b=z", "0");
    EXPECT_TRUE(store.IsWritable());
    EXPECT_EQ(store.Save(), 6);
    QFile::setPermissions(file.dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(file.Bytes().endsWith("[b]\nz=0\n"));
}

TEST(SettingsIni, UnwritableFileGivesNotWritable) {
    if (TestSupport::RunningAsRoot()) {
        GTEST_SKIP() << "root may write every file";
    }
    SeamGuard guard;
    IniFile file("duplicates.ini");
    QFile::setPermissions(file.path, QFile::ReadOwner);
    QFile::setPermissions(file.dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    CSettingsIni store;
    store.Load(FolderItem(file.path));
    store.SetAsString("b=z", "0");
    EXPECT_FALSE(store.IsWritable());
    EXPECT_EQ(store.Save(), CSettings::kSaveNotWritable);
    QFile::setPermissions(file.dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(file.Bytes(), ReadFile(Fixture("duplicates.ini")));
}

TEST(SettingsIni, WriteTestRewritesTheFileWithoutTheTestSection) {
    if (TestSupport::RunningAsRoot()) {
        GTEST_SKIP() << "the attribute test never says no to root";
    }
    // The attributes say no (read-only file), but the folder takes the new file.
    IniFile file("comments_and_blanks.ini");
    QFile::setPermissions(file.path, QFile::ReadOwner);
    CSettingsIni store;
    store.SetFile(FolderItem(file.path));
    EXPECT_TRUE(store.IsWritable());
    EXPECT_TRUE(store.IsModified);
    EXPECT_EQ(file.Bytes(), QByteArray("[main]\nindented=yes\nplain=1 ; not a comment\n"));
}

TEST(SettingsIni, NewFileIsRemovedWhenItsWriteFails) {
    SeamGuard guard;
    SettingsFileTesting::SetWriteFunction(FailHalfWay);
    QTemporaryDir dir;
    CSettingsIni store;
    store.SetFile(FolderItem(dir.path() + "/neu.ini"));
    store.SetAsString("a=k", "v");
    EXPECT_EQ(store.Save(), CSettings::kSaveWriteFailed);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(SettingsIni, NewFileIsCreated) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/neu.ini";
    CSettingsIni store;
    store.SetFile(FolderItem(path));
    EXPECT_TRUE(store.IsWritable());
    store.SetAsString("a=k", "v");
    EXPECT_EQ(store.Save(), 1);
    EXPECT_EQ(ReadFile(path), QByteArray("[a]\nk=v\n"));
}

// ---- Keys that read back -----------------------------------------------------------------------

TEST(SettingsIni, KeysAreWrittenSoThatTheyReadBack) {
    struct Case {
        const char* name;
        const char* key;
        const char* value;
        const char* line;     // as written
        const char* readKey;  // as read back
        const char* readValue;
    };
    const Case cases[] = {
        {"bracketed key, empty value", "[x]", "", "[x]=", "[x]", ""},
        {"bracketed key with a blank", "[x] ", "", "[x] =", "[x] ", ""},
        {"bracketed key with a value", "[x]", "1", "[x]=1", "[x]", "1"},
        {"key opening a bracket", "[x", "", "[x", "[x", ""},
        {"plain key, empty value", "k", "", "k", "k", ""},
        // Written as it is; read back split at the first "=" (entry lines rely on it).
        {"key holding =", "a=b", "c", "a=b=c", "a", "b=c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSettingsIni store;
        store.SetAsString_ByNames("s", c.key, c.value);
        QByteArray bytes;
        EXPECT_EQ(store.SaveAll_ToBytes(bytes), 1);
        EXPECT_EQ(bytes, QByteArray("[s]\n") + c.line + "\n");
        CSettingsIni reread;
        reread.Load_FromBytes(bytes);
        ASSERT_EQ(reread.Section_Count(), 1);
        const CListedValuesRef items = reread.Section_Find("s");
        ASSERT_TRUE(items);
        ASSERT_EQ(items->Count(), 1);
        EXPECT_EQ(items->Name(0), QString(c.readKey));
        EXPECT_EQ(items->Value(qint64(0)).StringValue(), QString(c.readValue));
    }
}

TEST(SettingsIni, KeysThatCannotReadBackAreRefusedAndTheFileKept) {
    struct Case {
        const char* name;
        const char* key;
        const char* value;
    };
    const Case cases[] = {{"comment", ";k", "1"},
                          {"comment without value", ";", ""},
                          {"leading blank", " k", "1"},
                          {"leading tab", "\tk", ""},
                          {"line reads as a header", "[a", "b]"},
                          {"line reads as a header before blanks", "[a", "b]  "}};
    SeamGuard guard;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IniFile file;
        WriteFile(file.path, "[old]\nk=1\n");
        CSettingsIni store;
        store.SetFile(FolderItem(file.path));
        store.SetAsString_ByNames("s", c.key, c.value);
        EXPECT_EQ(store.Save(), CSettings::kSaveWriteFailed);
        EXPECT_TRUE(store.IsModified);
        EXPECT_TRUE(store.SaveErrorText().contains(QString(c.key))) << store.SaveErrorText().toStdString();
        EXPECT_EQ(file.Bytes(), QByteArray("[old]\nk=1\n"));
    }
}

// ---- Reads never change the file -------------------------------------------------------------

TEST(SettingsIni, ReadsOfMissingSectionsLeaveTheFileUntouched) {
    IniFile file("duplicates.ini");
    const QByteArray before = file.Bytes();
    CSettingsIni store;
    store.Load(FolderItem(file.path));
    EXPECT_EQ(store.AsString("neu=k=1"), "1");
    EXPECT_EQ(store.AsInteger("leer=port=25"), 25);
    EXPECT_EQ(store.Item_RecordID("ohne", "k"), 0);
    EXPECT_TRUE(store.Section_Exists("neu"));
    EXPECT_FALSE(store.IsModified);
    EXPECT_EQ(store.Save(), CSettings::kSaveNothingModified);
    EXPECT_EQ(file.Bytes(), before);

    // A change elsewhere writes none of the sections only reads created; a
    // value set in one of them brings it in; one made on purpose comes empty.
    store.SetAsString("b=z", "10");
    store.SetAsString("neu=k", "2");
    store.Section_Add("absichtlich");
    EXPECT_EQ(store.Save(), 7);
    EXPECT_EQ(file.Bytes(), QByteArray("[a]\nk=2\nm=x\n-\n-\nn=3\n\n[b]\nz=10\n\n[neu]\nk=2\n\n[absichtlich]\n"));
}

// ---- Byte order mark -----------------------------------------------------------------------------

// A file an editor saved as UTF-8 with a mark is written so again, in every
// mode: its letters stay (no 8-bit encoding of the files holds "ł"), and in
// the default and WindowsANSI modes the mark stands where the editor put it.
TEST(SettingsIni, ByteOrderMarkMeansUtf8InEveryModeAndSavingWritesUtf8AfterAMarkAgain) {
    struct Case {
        const char* name;
        bool windowsAnsi;
        bool ansiOrUtf8;
        const char* written;
    };
    const Case cases[] = {
        {"default", false, false,
         "\xEF\xBB\xBF[sch\xC3\xBCler]\nname=J\xC3\xBCrgen \xE2\x82\xAC \xC5\x82\n\n[b]\nk=1\n"},
        {"WindowsANSI", true, false,
         "\xEF\xBB\xBF[sch\xC3\xBCler]\r\nname=J\xC3\xBCrgen \xE2\x82\xAC \xC5\x82\r\n\r\n[b]\r\nk=1\r\n"},
        {"WindowsANSIorUTF8", false, true,
         "\xEF\xBB\xBF\r\n[sch\xC3\xBCler]\r\nname=J\xC3\xBCrgen \xE2\x82\xAC \xC5\x82\r\n\r\n[b]\r\nk=1\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSettingsIni store;
        store.WindowsANSI = c.windowsAnsi;
        store.WindowsANSIorUTF8 = c.ansiOrUtf8;
        store.Load_FromBytes(
            "\xEF\xBB\xBF[sch\xC3\xBCler]\r\nname=J\xC3\xBCrgen \xE2\x82\xAC \xC5\x82\r\n[b]\r\nk=1\r\n");
        // The mark is no text of the first header: its section survives.
        ASSERT_EQ(store.Section_Count(), 2);
        EXPECT_EQ(store.AsString("schüler=name"), "Jürgen € ł");
        EXPECT_EQ(store.Encoding_Default(false), "UTF-8");
        QByteArray bytes;
        EXPECT_EQ(store.SaveAll_ToBytes(bytes), 2);
        EXPECT_EQ(bytes, QByteArray(c.written));
    }
}

TEST(SettingsIni, EveryByteOrderMarkAtTheStartIsDroppedInEveryMode) {
    struct Mode {
        const char* name;
        bool windowsAnsi;
        bool ansiOrUtf8;
    };
    const Mode modes[] = {{"default", false, false}, {"WindowsANSI", true, false}, {"WindowsANSIorUTF8", false, true}};
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.name);
        auto make = [&] {
            auto store = std::make_unique<CSettingsIni>();
            store->WindowsANSI = m.windowsAnsi;
            store->WindowsANSIorUTF8 = m.ansiOrUtf8;
            return store;
        };
        // Two marks, as two editors that each add one leave them.
        const auto twice = make();
        twice->Load_FromBytes(QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF[smtp]\nhost=x\n"));
        EXPECT_EQ(twice->Section_Count(), 1);
        EXPECT_EQ(twice->AsString("smtp=host"), "x");
        QByteArray bytes;
        EXPECT_EQ(twice->SaveAll_ToBytes(bytes), 1);
        EXPECT_FALSE(bytes.contains("[smtp]="));
        const auto reread = make();
        reread->Load_FromBytes(bytes);
        EXPECT_EQ(reread->AsString("smtp=host"), "x");

        // "[=]" after the marks is the header of the section "=", which holds
        // nothing: the store stays empty and can be saved.
        const auto header = make();
        header->Load_FromBytes(QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF\x5B\x3D\x5D"));
        EXPECT_EQ(header->Section_Count(), 0);
        EXPECT_EQ(header->SaveAll_ToBytes(bytes), 0);

        // Three marks, then an item of the section with the empty name.
        const auto three = make();
        three->Load_FromBytes(QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF"
                                         "k=1\n"));
        EXPECT_EQ(three->AsString_ByNames("", "k", ""), "1");
    }
}

// A file marked as UTF-8 whose names or values hold bytes that are no UTF-8
// loads and can be saved after a change: those pieces are read in the mode's
// own encoding and written back as they stood, after the mark, beside the
// pieces of UTF-8.
TEST(SettingsIni, AFileMarkedAsUtf8ThatIsNotAllUtf8CanBeSavedAfterAChange) {
    struct Mode {
        const char* name;
        bool windowsAnsi, ansiOrUtf8;
        QString e4;       // the byte E4 as the mode's own encoding reads it
        const char* mark;  // what the save writes first
        const char* lineEnd;
        const char* e4Written;  // how it writes that character
    };
    const Mode modes[] = {
        {"default", false, false, QStringLiteral("\u2030"), "\xEF\xBB\xBF", "\n", "\xE4"},
        {"WindowsANSI", true, false, QStringLiteral("\u00E4"), "\xEF\xBB\xBF", "\r\n", "\xE4"},
        {"WindowsANSIorUTF8", false, true, QStringLiteral("\u00E4"), "\xEF\xBB\xBF\r\n", "\r\n", "\xC3\xA4"},
    };
    struct Place {
        const char* name;
        const char* section;
        const char* key;
        const char* value;
    };
    // "%" stands for the byte E4.
    const Place places[] = {{"section name", "s%", "k", "v"}, {"key", "s", "k%", "v"}, {"value", "s", "k", "v%"}};
    const auto with = [](const char* text, const QByteArray& e4) {
        return QByteArray(text).replace("%", QByteArray(e4));
    };
    for (const Mode& m : modes) {
        for (const Place& p : places) {
            SCOPED_TRACE(std::string(m.name) + ", " + p.name);
            IniFile file;
            const QByteArray section = with(p.section, "\xE4"), key = with(p.key, "\xE4"), value = with(p.value, "\xE4");
            WriteFile(file.path, "\xEF\xBB\xBF[" + section + "]\r\n" + key + "=" + value + "\r\n[b]\r\nn=1\r\n");
            const auto open = [&] {
                auto store = std::make_unique<CSettingsIni>();
                store->WindowsANSI = m.windowsAnsi;
                store->WindowsANSIorUTF8 = m.ansiOrUtf8;
                store->SetFile(FolderItem(file.path));
                store->Load(FolderItem());
                return store;
            };
            const auto text = [&](const char* piece) {
                return QString::fromUtf8(QByteArray(piece).replace("%", m.e4.toUtf8()));
            };
            const auto store = open();
            EXPECT_EQ(store->AsString_ByNames(text(p.section), text(p.key), "fehlt"), text(p.value));
            store->SetAsString("b=n", "2");
            EXPECT_EQ(store->Save(), 2) << store->SaveErrorText().toStdString();
            const QByteArray lineEnd(m.lineEnd);
            const auto written = [&](const char* piece) { return with(piece, m.e4Written); };
            const QByteArray expected = m.mark + ("[" + written(p.section) + "]") + lineEnd + written(p.key) + "=" +
                                        written(p.value) + lineEnd + lineEnd + "[b]" + lineEnd + "n=2" + lineEnd;
            EXPECT_EQ(file.Bytes(), expected);
            // Read again, the file gives the same names and values.
            const auto again = open();
            EXPECT_EQ(again->AsString_ByNames(text(p.section), text(p.key), "fehlt"), text(p.value));
            EXPECT_EQ(again->AsString("b=n"), "2");
        }
    }

    // The piece that is no UTF-8 is read as a whole in the mode's encoding,
    // a valid "ä" (C3 A4) in it too; the piece that is UTF-8 is read so. A
    // save keeps the bytes of both, and a new value is written in UTF-8.
    {
        const QByteArray loaded("\xEF\xBB\xBF[s]\r\nk=\xC3\xA4\xE4\r\nl=\xC3\xA4\r\n");
        CSettingsIni task;
        task.WindowsANSI = true;
        task.Load_FromBytes(loaded);
        EXPECT_EQ(task.AsString("s=k"), QStringLiteral("\u00C3\u00A4\u00E4"));
        EXPECT_EQ(task.AsString("s=l"), QStringLiteral("\u00E4"));
        QByteArray bytes;
        EXPECT_EQ(task.SaveAll_ToBytes(bytes), 2);
        EXPECT_EQ(bytes, loaded);
        task.SetAsString("s=m", QStringLiteral("\u00E4\u0142"));
        EXPECT_EQ(task.SaveAll_ToBytes(bytes), 3);
        EXPECT_EQ(bytes, loaded + "m=\xC3\xA4\xC5\x82\r\n");
    }

    // A task file marked as UTF-8 with a section name the code page lacks:
    // the name is read as written and keeps its bytes, and a new one of that
    // kind is written too.
    IniFile file;
    const QByteArray cjk("\xE4\xBB\xBB\xE5\x8A\xA1");  // U+4EFB U+52A1
    WriteFile(file.path, "\xEF\xBB\xBF[" + cjk + "]\r\nk=1\r\n");
    CSettingsIni task;
    task.WindowsANSI = true;
    task.SetFile(FolderItem(file.path));
    task.Load(FolderItem());
    EXPECT_EQ(task.AsString_ByNames(QString::fromUtf8(cjk), "k", "fehlt"), "1");
    task.SetAsString_ByNames(QString::fromUtf8(cjk), "k", "2");
    task.SetAsString_ByNames(QStringLiteral("\u4E2D"), "k", "3");
    EXPECT_EQ(task.Save(), 2) << task.SaveErrorText().toStdString();
    EXPECT_EQ(file.Bytes(), "\xEF\xBB\xBF[" + cjk + "]\r\nk=2\r\n\r\n[\xE4\xB8\xAD]\r\nk=3\r\n");
}

// A character the file's encoding lacks is never written as a replacement:
// the save fails naming the section, key or value and the characters, the
// file keeps its bytes and the store its change; once the change is one the
// encoding holds, the file saves.
TEST(SettingsIni, TextsTheFilesEncodingCannotHoldAreRefusedAndTheFileKept) {
    struct Case {
        const char* name;
        bool windowsAnsi, ansiOrUtf8;
        QByteArray old;  // the file before, in its encoding
        QString section, key, value;
        QString what;   // how the message starts: what it refuses
        QString named;  // how it ends: the encoding and the characters
    };
    const QString kip = QStringLiteral("preis \u20AD");  // the euro sign is in Windows-1252, the kip sign not
    const QString cjk = QStringLiteral("\u4EFB\u52A1");
    const QString kCannot = QStringLiteral(" nicht gespeichert werden können: ");
    const Case cases[] = {
        {"a Polish value, Mac Roman", false, false, "[schule]\nLeitung=alt\n", "schule", "Leitung",
         QStringLiteral("\u0141ucja Wr\u00F3bel"),
         QStringLiteral("Der Wert des Schlüssels „Leitung“ im Abschnitt „schule“"), "(Mac Roman)" + kCannot + "„Ł“."},
        {"a Turkish value, Windows-1252", true, false, "[Aufgabe]\r\nName=alt\r\n", "Aufgabe", "Name",
         QStringLiteral("Ay\u015Fe Y\u0131lmaz"),
         QStringLiteral("Der Wert des Schlüssels „Name“ im Abschnitt „Aufgabe“"),
         "(Windows-1252)" + kCannot + "„ş“, „ı“."},
        {"a key, Mac Roman", false, false, "[schule]\nLeitung=alt\n", "schule", QStringLiteral("Ko\u0144cz"), "1",
         QStringLiteral("Der Schlüssel „Kończ“ im Abschnitt „schule“"), "(Mac Roman)" + kCannot + "„ń“."},
        {"a section name, Mac Roman", false, false, "[?]\nk=1\n", cjk, "k", "2",
         QStringLiteral("Der Abschnittsname „任务“"), "(Mac Roman)" + kCannot + "„任“, „务“."},
        {"a section name with the kip sign, Windows-1252", true, false, "[?]\r\nk=1\r\n", kip, "k", "2",
         QStringLiteral("Der Abschnittsname „preis ₭“"), "(Windows-1252)" + kCannot + "„₭“."},
        {"a CJK section name, Windows-1252", true, false, "[?]\r\nk=1\r\n", cjk, "k", "2",
         QStringLiteral("Der Abschnittsname „任务“"), "(Windows-1252)" + kCannot + "„任“, „务“."},
        {"a character beyond the plane, Mac Roman", false, false, "[a]\nk=1\n", "a", "k", QStringLiteral("\U0001F600"),
         QStringLiteral("Der Wert des Schlüssels „k“ im Abschnitt „a“"), "(Mac Roman)" + kCannot + "„\U0001F600“."},
        {"a lone surrogate, UTF-8", false, true, "\xEF\xBB\xBF\r\n[a]\r\nk=1\r\n", "a", "k",
         QStringLiteral("x") + QChar(0xD800), QStringLiteral("Der Wert des Schlüssels „k“ im Abschnitt „a“"),
         "(UTF-8)" + kCannot + "U+D800."},
        {"many characters, Windows-1252", true, false, "[a]\r\nk=1\r\n", "a", "k",
         QStringLiteral("\u03B1\u03B2\u03B3\u03B4\u03B5\u03B6\u03B7\u03B8\u03B9\u03BA\u03B1"),
         QStringLiteral("Der Wert des Schlüssels „k“ im Abschnitt „a“"),
         "(Windows-1252)" + kCannot + "„α“, „β“, „γ“, „δ“, „ε“, „ζ“, „η“, „θ“, …."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IniFile file;
        WriteFile(file.path, c.old);
        CSettingsIni store;
        store.WindowsANSI = c.windowsAnsi;
        store.WindowsANSIorUTF8 = c.ansiOrUtf8;
        store.Load(FolderItem(file.path));
        store.SetAsString_ByNames(c.section, c.key, c.value);
        EXPECT_EQ(store.Save(), CSettings::kSaveWriteFailed);
        EXPECT_TRUE(store.IsModified);
        EXPECT_EQ(store.SaveErrorText(), c.what + " enthält Zeichen, die in der Kodierung der Datei " + c.named);
        EXPECT_EQ(file.Bytes(), c.old);
        QByteArray bytes;
        EXPECT_EQ(store.SaveAll_ToBytes(bytes), -1);
        EXPECT_EQ(bytes, QByteArray());
        // Without the change the file saves.
        store.Section_Delete(c.section);
        store.SetAsString("neu=k", "1");
        EXPECT_GE(store.Save(), 1) << store.SaveErrorText().toStdString();
    }
    // What the encoding holds is written as it is: the euro sign in a task
    // file's section name, "ó" and a real U+001A in Mac Roman.
    CSettingsIni ansi;
    ansi.WindowsANSI = true;
    ansi.SetAsString_ByNames(QStringLiteral("preis \u20AC"), "k", QStringLiteral("\u00F3") + QChar(0x1A));
    QByteArray bytes;
    EXPECT_EQ(ansi.SaveAll_ToBytes(bytes), 1);
    EXPECT_EQ(bytes, QByteArray("[preis \x80]\r\nk=\xF3\x1A\r\n"));
    CSettingsIni macRoman;
    macRoman.SetAsString_ByNames("a", "k", QStringLiteral("\u00F3") + QChar(0x1A));
    EXPECT_EQ(macRoman.SaveAll_ToBytes(bytes), 1);
    EXPECT_EQ(bytes, QByteArray("[a]\nk=\x97\x1A\n"));
}

TEST(SettingsIni, FirstBytesThatLookLikeAByteOrderMarkStayText) {
    // "Ôªø" in Mac Roman and "ï»¿" in Windows-1252 are the bytes EF BB BF.
    // Read again, the file is UTF-8 (the bytes are a U+FEFF): the key keeps
    // them as text, and a save writes them as they stood.
    struct Case {
        const char* name;
        bool windowsAnsi;
        const char* key;
        const char* written;
    };
    const Case cases[] = {{"default", false, "\u00D4\u00AA\u00F8k", "\n\xEF\xBB\xBFk=1\n"},
                          {"WindowsANSI", true, "\u00EF\u00BB\u00BFk", "\r\n\xEF\xBB\xBFk=1\r\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSettingsIni store;
        store.WindowsANSI = c.windowsAnsi;
        store.SetAsString_ByNames("", QString::fromUtf8(c.key), "1");
        QByteArray bytes;
        EXPECT_EQ(store.SaveAll_ToBytes(bytes), 1);
        EXPECT_EQ(bytes, QByteArray(c.written));
        CSettingsIni reread;
        reread.WindowsANSI = c.windowsAnsi;
        reread.Load_FromBytes(bytes);
        EXPECT_EQ(reread.AsString_ByNames("", QStringLiteral("\uFEFFk"), ""), "1");
        QByteArray again;
        EXPECT_EQ(reread.SaveAll_ToBytes(again), 1);
        EXPECT_EQ(again, bytes);
    }
    // After a file's own mark, a first key that starts with U+FEFF starts
    // after an empty line: right after the mark it would read as a second one.
    for (const bool windowsAnsi : {false, true}) {
        SCOPED_TRACE(windowsAnsi ? "WindowsANSI, marked" : "default, marked");
        const QByteArray lineEnd = windowsAnsi ? "\r\n" : "\n";
        const QByteArray marked = "\xEF\xBB\xBF" + lineEnd + "\xEF\xBB\xBFk=1" + lineEnd;
        CSettingsIni store;
        store.WindowsANSI = windowsAnsi;
        store.Load_FromBytes(marked);
        EXPECT_EQ(store.AsString_ByNames("", QStringLiteral("\uFEFFk"), ""), "1");
        QByteArray bytes;
        EXPECT_EQ(store.SaveAll_ToBytes(bytes), 1);
        EXPECT_EQ(bytes, marked);
    }
}

// ---- UTF-8 without a mark ------------------------------------------------------------------------

// As the editors of this platform save it: UTF-8 without a byte order mark.
TEST(SettingsIni, Utf8WithoutAMarkIsReadAsWrittenAndSavedAsUtf8InEveryMode) {
    struct Mode {
        const char* name;
        bool windowsAnsi, ansiOrUtf8;
        const char* lineEnd;
    };
    const Mode modes[] = {
        {"default", false, false, "\n"}, {"WindowsANSI", true, false, "\r\n"}, {"WindowsANSIorUTF8", false, true, "\r\n"}};
    const QString cjk = QStringLiteral("\u4EFB\u52A1");  // no 8-bit encoding of the files holds it
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.name);
        IniFile file("utf8_without_mark.ini");
        const auto open = [&] {
            auto store = std::make_unique<CSettingsIni>();
            store->WindowsANSI = m.windowsAnsi;
            store->WindowsANSIorUTF8 = m.ansiOrUtf8;
            store->Load(FolderItem(file.path));
            return store;
        };
        const auto store = open();
        EXPECT_EQ(store->AsString("path=input"), QStringLiteral("%main%\\Ein gang \u00E4"));
        EXPECT_EQ(store->AsString("text=gruss"), QStringLiteral("Gr\u00FC\u00DFe aus K\u00F6ln \u20AC"));
        EXPECT_EQ(store->Value_ReadProblem(store->AsString("path=input")), "");
        store->SetAsString("text=neu", QStringLiteral("B\u00E4r"));
        store->SetAsString_ByNames(cjk, "k", "1");
        EXPECT_EQ(store->Save(), 4) << store->SaveErrorText().toStdString();
        const QByteArray lineEnd(m.lineEnd);
        const QByteArray expected = ReadFile(Fixture("utf8_without_mark.ini")).replace("\n", lineEnd) + "neu=B\xC3\xA4r" +
                                    lineEnd + lineEnd + "[" + cjk.toUtf8() + "]" + lineEnd + "k=1" + lineEnd;
        EXPECT_EQ(file.Bytes(), expected);
        const auto again = open();
        EXPECT_EQ(again->AsString("text=neu"), QStringLiteral("B\u00E4r"));
        EXPECT_EQ(again->AsString_ByNames(cjk, "k", ""), "1");
    }
}

// A file that is no UTF-8 or holds only ASCII: read in the mode's encoding and
// saved byte for byte as it stood, as before UTF-8 without a mark was read.
TEST(SettingsIni, FilesThatAreNoUtf8OrOnlyAsciiKeepTheModesEncoding) {
    struct Case {
        const char* name;
        bool windowsAnsi, ansiOrUtf8;
        QByteArray bytes;
        const char* address;
        QString expected;
    };
    const Case cases[] = {
        {"Mac Roman", false, false, ReadFile(Fixture("umlauts_macroman.ini")), "schüler=name",
         QStringLiteral("J\u00FCrgen B\u00E4r")},
        {"Windows-1252", true, false, ReadFile(Fixture("umlauts_windows1252.ini")), "schüler=name",
         QStringLiteral("J\u00FCrgen B\u00E4r \u20AC")},
        {"UTF-8 with a mark", false, true, ReadFile(Fixture("utf8_bom.ini")), "schüler=name",
         QStringLiteral("J\u00FCrgen \u20AC")},
        {"Mac Roman with a piece of UTF-8", false, false, ReadFile(Fixture("mixed_macroman_utf8.ini")), "path=input",
         QStringLiteral("%main%\\Ein gang \u221A\u00A7")},
        {"Windows-1252 with a piece of UTF-8", true, false, "[s]\r\nk=\xC3\xA4\r\nl=\xE4\r\n", "s=k",
         QStringLiteral("\u00C3\u00A4")},
        {"ASCII only", false, false, "[a]\nk=v\n", "a=k", "v"},
        {"ASCII only, Windows-1252", true, false, "[a]\r\nk=v\r\n", "a=k", "v"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSettingsIni store;
        store.WindowsANSI = c.windowsAnsi;
        store.WindowsANSIorUTF8 = c.ansiOrUtf8;
        const QByteArray modes = store.Encoding_Default(false);
        store.Load_FromBytes(c.bytes);
        EXPECT_EQ(store.AsString(QString::fromUtf8(c.address)), c.expected);
        EXPECT_EQ(store.Encoding_Default(false), modes);
        QByteArray bytes;
        EXPECT_GE(store.SaveAll_ToBytes(bytes), 1);
        EXPECT_EQ(bytes, c.bytes);
    }
}

// A value whose encoding the load had to guess is named; every other is not.
TEST(SettingsIni, ValuesReadByAGuessBetweenEncodingsAreNamed) {
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* address;
        bool guessed;
    };
    const Case cases[] = {
        {"UTF-8 in a Mac Roman file", ReadFile(Fixture("mixed_macroman_utf8.ini")), "path=input", true},
        {"Mac Roman in a Mac Roman file", ReadFile(Fixture("mixed_macroman_utf8.ini")), "path=name", false},
        {"no UTF-8 in a marked file", "\xEF\xBB\xBF[s]\nk=\xE4\nl=\xC3\xA4\n", "s=k", true},
        {"UTF-8 in a marked file", "\xEF\xBB\xBF[s]\nk=\xE4\nl=\xC3\xA4\n", "s=l", false},
        {"UTF-8 without a mark", ReadFile(Fixture("utf8_without_mark.ini")), "path=input", false},
        {"Mac Roman alone", ReadFile(Fixture("umlauts_macroman.ini")), "schüler=name", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IniFile file;
        WriteFile(file.path, c.bytes);
        CSettingsIni store;
        store.Load(FolderItem(file.path));
        const QString value = store.AsString(QString::fromUtf8(c.address));
        const QString problem = store.Value_ReadProblem(value);
        EXPECT_EQ(!problem.isEmpty(), c.guessed) << problem.toStdString();
        if (c.guessed) {
            EXPECT_TRUE(problem.contains(file.path)) << problem.toStdString();
            EXPECT_TRUE(problem.contains(value)) << problem.toStdString();
        }
        store.Clear();
        EXPECT_EQ(store.Value_ReadProblem(value), "");
    }
}

// A working folder is found as the file names it; a path read by a guess
// never becomes a folder of its own beside the real one.
TEST(SettingsIni, FolderPathsAreFoundAndOnlyWhatWasReadAsWrittenIsCreated) {
    QTemporaryDir main;
    ASSERT_TRUE(QDir(main.path()).mkdir(QStringLiteral("Ein gang \u00E4")));
    WriteFile(main.path() + QStringLiteral("/Ein gang \u00E4/brief.txt"), "x");
    const FolderItem previousMain = modFiles::FolderItem_Main();
    modFiles::SetFolderItem_Main(FolderItem(main.path()));
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* found;     // the folder's name, "" for none
        const char* refusal;   // a piece of the refusal, "" for none
        QStringList entries;   // what main holds afterwards
    };
    const QString real = QStringLiteral("Ein gang \u00E4");
    const Case cases[] = {
        {"UTF-8 without a mark", ReadFile(Fixture("utf8_without_mark.ini")), "Ein gang \u00E4", "", {real}},
        {"UTF-8 in a Mac Roman file", ReadFile(Fixture("mixed_macroman_utf8.ini")), "",
         "Der Ordner „%main%\\Ein gang \u221A\u00A7“ wird nicht angelegt.", {real}},
        {"a new folder in Mac Roman", "[path]\ninput=%main%\\Neu \x8A\n", "Neu \u00E4", "",
         {real, QStringLiteral("Neu \u00E4")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IniFile file;
        WriteFile(file.path, c.bytes);
        CSettingsIni store;
        store.Load(FolderItem(file.path));
        QString refusal = QStringLiteral("alt");
        const FolderItem folder = store.Folder_Path("path=input", &refusal);
        if (*c.found) {
            EXPECT_EQ(folder.NativePath(), main.path() + "/" + QString::fromUtf8(c.found));
            EXPECT_TRUE(folder.IsFolder());
        } else {
            EXPECT_TRUE(folder.IsNull()) << folder.NativePath().toStdString();
        }
        EXPECT_TRUE(*c.refusal ? refusal.contains(QString::fromUtf8(c.refusal)) : refusal.isEmpty())
            << refusal.toStdString();
        QStringList entries = QDir(main.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
        EXPECT_EQ(entries, c.entries);
    }
    modFiles::SetFolderItem_Main(previousMain);
}

// ---- Modes, copies and reasons -------------------------------------------------------------------

// Sets the umask until destroyed.
struct ScopedUmask {
    mode_t previous;
    explicit ScopedUmask(mode_t mask) : previous(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous); }
};

mode_t ModeOf(const QString& path) {
    struct stat status {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return status.st_mode & 07777;
}

TEST(SettingsIni, NewFilesGetTheirModeWhateverTheUmask) {
    for (const mode_t mask : {mode_t(0), mode_t(022), mode_t(077)}) {
        SCOPED_TRACE(mask);
        ScopedUmask umask(mask);
        QTemporaryDir dir;
        const QString path = dir.path() + "/Pedavo_Service.ini";
        CSettingsIni store;
        store.SetFile(FolderItem(path));
        store.SetAsString("a=k", "v");
        EXPECT_EQ(store.Save(), 1);
        // Scrambled passwords: shared with the service's group, never with others.
        EXPECT_EQ(ModeOf(path), mode_t(0660));
        // An existing file keeps its mode on the next save.
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0604), 0);
        store.SetAsString("a=k", "w");
        EXPECT_EQ(store.Save(), 1);
        EXPECT_EQ(ModeOf(path), mode_t(0604));
        // The dump of the whole store holds the same secrets.
        store.WriteToIniFile(FolderItem::AbsolutePathFromNative(dir.path() + "/dump.ini"));
        EXPECT_EQ(ModeOf(dir.path() + "/dump.ini"), mode_t(0660));
    }
}

TEST(SettingsIni, FailedWriteKeepsTheSystemsReason) {
    SeamGuard guard;
    struct Case {
        const char* name;
        int error;
        const char* reason;
    };
    const Case cases[] = {{"full disk", ENOSPC, "Kein Speicherplatz mehr auf dem Gerät"},
                          {"size limit", EFBIG, "Datei zu groß"},
                          {"device error", 0, "Eingabe-/Ausgabefehler"}};
    for (const bool inPlace : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (inPlace ? " in place" : " by rename"));
            IniFile file("duplicates.ini");
            const QByteArray before = file.Bytes();
            CSettingsIni store;
            store.Load(FolderItem(file.path));
            store.SetAsString("b=z", QString(5000, u'z'));
            SettingsFileTesting::SetForceInPlace(inPlace);
            SettingsFileTesting::SetWriteFunction([&](QIODevice& device, QByteArrayView bytes) -> qint64 {
                device.write(bytes.data(), bytes.size() / 3);
                errno = c.error;
                return -1;
            });
            EXPECT_EQ(store.Save(), CSettings::kSaveWriteFailed);
            EXPECT_EQ(store.SaveErrorText(), QString::fromUtf8(c.reason));
            EXPECT_EQ(file.Bytes(), before);
            EXPECT_EQ(file.Entries(), QStringList{"settings.ini"});
            SettingsFileTesting::SetWriteFunction({});
            EXPECT_EQ(store.Save(), 6);
            EXPECT_EQ(store.SaveErrorText(), "");
        }
    }
}

namespace {

// The name a child's save gives a copy of the file, the child ended and
// waited for by now.
QByteArray CopyOfAnEndedSave(const QByteArray& fileName) {
    int go[2];
    if (::pipe(go) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(go[1]);
        char c = 0;
        (void)!::read(go[0], &c, 1);
        _exit(0);
    }
    const QByteArray name = SettingsFileTesting::CopyNameOf(fileName, child, false);
    ::close(go[1]);
    ::close(go[0]);
    ::waitpid(child, nullptr, 0);
    return name;
}

}  // namespace

// A load removes the copies of the file that killed saves left: only names of
// exactly a copy's form and seal (a user's notes of the same look stay), and
// never one a live save holds, however old. Where the file system gives no
// locks, the saver's mark decides: a copy of a save on this machine that
// still runs stays, one whose saver is gone goes at once, and one made
// elsewhere goes once it is ten minutes old.
TEST(SettingsIni, LoadRemovesCopiesThatKilledSavesLeft) {
    IniFile file("duplicates.ini");
    const QString folder = file.dir.path();
    struct Copy {
        QByteArray name;
        bool locked;
        bool old;
        bool removed;
        bool foreign = false;  // another user's (only where the test may give it one)
    };
    const bool root = TestSupport::RunningAsRoot();
    const qint64 self = ::getpid();
    auto copyOf = [&](qint64 pid, bool elsewhere = false) {
        return SettingsFileTesting::CopyNameOf("settings.ini", pid, elsewhere);
    };
    QByteArray unsealed = copyOf(self);
    unsealed.back() = unsealed.back() == '0' ? '1' : '0';
    const Copy copies[] = {
        {copyOf(self), false, false, true},   // no live save holds it
        {copyOf(self), true, false, false},   // a save is writing it
        {copyOf(self), true, true, false},    // held and older than ten minutes: still live
        {".settings.ini.pv-kopie-toolong", false, false, false},  // no copy's name
        {".settings.ini.pv-kopie-backup", false, true, false},    // a user's notes
        {".settings.ini.pv-kopie-Ab12Cd", false, true, false},    // six letters, no saver's mark
        {unsealed, false, true, false},                           // the seal does not fit
        {SettingsFileTesting::CopyNameOf("other.ini", self, false), false, false, false},  // another file's copy
        // Other programs' files of the same shape: a user's backup, rsync's
        // temporary while it copies the file in.
        {".settings.ini.backup", false, true, false},
        {".settings.ini.Uv12Wx", false, true, false},
        {copyOf(self), false, true, true, true},  // another user's, old: the writer removes it
    };
    std::vector<int> held;
    auto put = [&](const QByteArray& name, bool old, bool foreign) {
        const QString path = folder + "/" + QString::fromLatin1(name);
        WriteFile(path, "[a]\nk=copy\n");
        if (foreign && root) {
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 4321, 4321), 0);
        }
        if (old) {
            const QDateTime then = QDateTime::currentDateTime().addSecs(-11 * 60);
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(then, QFileDevice::FileModificationTime));
        }
    };
    for (const Copy& c : copies) {
        put(c.name, c.old, c.foreign);
        if (c.locked) {
            const int fd = ::open(QFile::encodeName(folder + "/" + QString::fromLatin1(c.name)).constData(), O_RDWR);
            ASSERT_TRUE(SettingsFileTesting::HoldFileLock(fd, true));
            held.push_back(fd);
        }
    }
    CSettingsIni store;
    store.Load(FolderItem(file.path));
    for (const Copy& c : copies) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(QFileInfo::exists(folder + "/" + QString::fromLatin1(c.name)), !c.removed);
    }
    for (const int fd : held)
        ::close(fd);
    EXPECT_EQ(store.AsString("b=z"), "9");

    // Without locks.
    struct Marked {
        const char* name;
        QByteArray copy;
        bool old;
        bool removed;
    };
    const Marked marked[] = {
        {"this machine, the saver runs", copyOf(self), false, false},
        {"this machine, the saver runs, older than ten minutes", copyOf(self), true, false},
        {"this machine, the saver is gone", CopyOfAnEndedSave("settings.ini"), false, true},
        {"elsewhere", copyOf(self, true), false, false},
        {"elsewhere, older than ten minutes", copyOf(self, true), true, true},
    };
    for (const Marked& m : marked)
        put(m.copy, m.old, false);
    SettingsFileTesting::SetLockError(ENOLCK);
    CSettingsIni unlocked;
    unlocked.Load(FolderItem(file.path));
    SettingsFileTesting::SetLockError(0);
    for (const Marked& m : marked) {
        SCOPED_TRACE(m.name);
        EXPECT_EQ(QFileInfo::exists(folder + "/" + QString::fromLatin1(m.copy)), !m.removed);
    }
    EXPECT_EQ(unlocked.AsString("b=z"), "9");

    // Loaded through a symbolic link in another folder: the copies lie
    // beside the file it names, where its saves write them.
    const QTemporaryDir links;
    const QString link = links.path() + "/verweis.ini";
    ASSERT_TRUE(QFile::link(file.path, link));
    const QString left = folder + "/" + QString::fromLatin1(copyOf(self));
    WriteFile(left, "[a]\nk=copy\n");
    CSettingsIni linked;
    linked.Load(FolderItem(link));
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_EQ(linked.AsString("b=z"), "9");
}

// A snapshot puts back what a failed save leaves in memory: values, item
// states, sections added or removed, sections still unread at the snapshot
// and sections only a read created; the lists keep their identity, and a
// reload in between is not added to it.
TEST(SettingsIni, ASnapshotPutsTheStoreBackAsTheFileHoldsIt) {
    SeamGuard guard;
    const QByteArray bytes = "[a]\nx=1\ny=2\n\n[b]\nz=3\n";
    for (const bool reloadFirst : {false, true}) {
        SCOPED_TRACE(reloadFirst ? "cleared before the restore" : "restored at once");
        IniFile file;
        WriteFile(file.path, bytes);
        CSettingsIni store;
        store.Load(FolderItem(file.path));
        const CListedValuesRef a = Items(store, "a");  // [b] stays unread
        EXPECT_EQ(store.AsString("e=k=vorgabe"), "vorgabe");  // [e] made by a read
        const CSettings::SnapshotRef snapshot = store.Snapshot_Take();

        store.SetAsString("a=x", "9");
        store.Delete("b=z");
        store.SetAsString("c=k", "neu");
        store.SetAsString("e=k", "gesetzt");
        SettingsFileTesting::SetWriteFunction(FailHalfWay);
        ASSERT_EQ(store.Save(), CSettings::kSaveWriteFailed);
        SettingsFileTesting::SetWriteFunction({});
        if (reloadFirst)
            store.Clear();

        store.Snapshot_Restore(snapshot);
        EXPECT_FALSE(store.IsModified);
        EXPECT_EQ(Items(store, "a"), a);
        EXPECT_EQ(store.AsString("a=x"), "1");
        EXPECT_EQ(store.AsString("b=z"), "3");
        EXPECT_FALSE(store.Section_Exists("c"));
        EXPECT_EQ(store.Section_Count(), 3);
        EXPECT_EQ(store.Save(), CSettings::kSaveNothingModified);
        EXPECT_EQ(file.Bytes(), bytes);

        // The states are the loaded ones: only a new change is saved, and
        // the section a read made stays out of the file.
        store.SetAsString("a=y", "5");
        EXPECT_EQ(store.Save(), 3);
        EXPECT_EQ(file.Bytes(), "[a]\nx=1\ny=5\n\n[b]\nz=3\n");
    }
}

// An in-place save killed while it overwrites the file (the write into the
// file itself stops half-way and the process ends): the companion holds the
// new bytes, and the next load completes the file from it. A damaged
// companion (no record that parses) is left and the file read as it is.
TEST(SettingsIni, InPlaceSaveKilledWhileOverwritingIsCompletedByTheNextLoad) {
    IniFile file("duplicates.ini");
    ASSERT_EQ(::chmod(QFile::encodeName(file.path).constData(), 0640), 0);
    const QByteArray old = file.Bytes();
    const QString companion = file.dir.path() + "/.settings.ini.neu";
    QByteArray expected;
    {
        CSettingsIni store;
        store.Load(FolderItem(file.path));
        store.SetAsString("b=z", QString(3000, u'n'));
        ASSERT_GE(store.SaveAll_ToBytes(expected), 0);
    }

    // A child saves in place and dies half-way through overwriting the file.
    auto killMidOverwrite = [&] {
        const pid_t child = ::fork();
        if (child == 0) {
            SettingsFileTesting::SetForceInPlace(true);
            struct stat target {};
            ::stat(QFile::encodeName(file.path).constData(), &target);
            SettingsFileTesting::SetWriteFunction([&](QIODevice& device, QByteArrayView bytes) -> qint64 {
                struct stat written {};
                ::fstat(static_cast<QFileDevice&>(device).handle(), &written);
                if (written.st_ino == target.st_ino) {
                    device.write(bytes.data(), bytes.size() / 2);
                    _exit(0);  // killed in the middle of the overwrite
                }
                return device.write(bytes.data(), bytes.size());
            });
            CSettingsIni store;
            store.Load(FolderItem(file.path));
            store.SetAsString("b=z", QString(3000, u'n'));
            (void)store.Save();
            _exit(1);
        }
        int status = 0;
        return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    ASSERT_TRUE(killMidOverwrite());
    const QByteArray torn = file.Bytes();
    ASSERT_NE(torn, old);
    ASSERT_NE(torn, expected);
    const QByteArray complete = ReadFile(companion);
    ASSERT_FALSE(complete.isEmpty());
    struct stat companionStatus {};
    ASSERT_EQ(::stat(QFile::encodeName(companion).constData(), &companionStatus), 0);
    EXPECT_EQ(companionStatus.st_mode & 07777, 0640u);  // the file's mode

    struct Case {
        const char* name;
        QByteArray companion;
        QByteArray before;  // the file when the load starts
        QByteArray after;   // the file the load leaves
        bool replaced;      // the file replaced by another one (a rename) since
    };
    QByteArray flipped = complete;
    flipped[10] = char(flipped[10] ^ 1);
    // The earlier form records no old bytes: a torn file cannot be told from
    // one written since, so it is never applied.
    struct stat target {};
    ASSERT_EQ(::stat(QFile::encodeName(file.path).constData(), &target), 0);
    QByteArray earlier = expected;
    for (const quint64 field : {quint64(expected.size()), quint64(target.st_dev), quint64(target.st_ino)})
        earlier.append(reinterpret_cast<const char*>(&field), 8);  // little endian here
    earlier += QCryptographicHash::hash(earlier, QCryptographicHash::Sha256);
    earlier += "PVSAVE02";
    const Case cases[] = {
        {"complete", complete, torn, expected, false},
        {"cut short", complete.chopped(1), old, old, false},
        {"without trailer", expected, old, old, false},
        {"one byte changed", flipped, old, old, false},
        {"empty", QByteArray(), old, old, false},
        {"of the earlier form, file torn", earlier, torn, torn, false},
        {"of the earlier form, file complete", earlier, expected, expected, false},
        // A copy of the torn file (another inode): the bytes decide.
        {"for the file replaced since by a copy", complete, torn, expected, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.replaced) {
            const QString other = file.dir.path() + "/other";
            WriteFile(other, c.before);
            ASSERT_EQ(::chmod(QFile::encodeName(other).constData(), 0640), 0);
            ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(file.path).constData()), 0);
        } else {
            WriteFile(file.path, c.before);
        }
        WriteFile(companion, c.companion);
        CSettingsIni store;
        store.Load(FolderItem(file.path));
        EXPECT_EQ(file.Bytes(), c.after);
        // Only a record that parses is removed; anything else stays.
        const QStringList entries = modCompanion::Parse(c.companion)
                                        ? QStringList{"settings.ini"}
                                        : QStringList{".settings.ini.neu", "settings.ini"};
        EXPECT_EQ(file.Entries(), entries);
        QFile::remove(companion);
        CSettingsIni image;
        image.Load_FromBytes(c.after);
        EXPECT_EQ(store.AsString("b=z"), image.AsString("b=z"));
        struct stat fileStatus {};
        ASSERT_EQ(::stat(QFile::encodeName(file.path).constData(), &fileStatus), 0);
        EXPECT_EQ(fileStatus.st_mode & 07777, 0640u);
    }

    // A save by rename after a killed one: no load may put the killed save's
    // bytes over the new ones.
    WriteFile(file.path, old);
    ASSERT_TRUE(killMidOverwrite());
    CSettingsIni saver;
    saver.Load_FromBytes(old);
    saver.SetAsString("a=k", "neu");
    EXPECT_EQ(saver.Item_SaveAll_ToFile(FolderItem(file.path)), 6);
    EXPECT_EQ(file.Entries(), QStringList{"settings.ini"});
    CSettingsIni reader;
    reader.Load(FolderItem(file.path));
    EXPECT_EQ(reader.AsString("a=k"), "neu");
    EXPECT_EQ(reader.AsString("b=z"), "9");

    // A companion that is not for the file a save by rename replaces goes
    // with that save too, whatever file it names: it may never apply to the
    // bytes saved. Only a live save's stays: another instance's in-place
    // save of the new file, begun right after the rename, holds its lock.
    // The next load leaves it too (it holds the lock of another file) until
    // it is older than ten minutes; an in-place save meanwhile is refused,
    // naming it.
    const QString other = file.dir.path() + "/other";
    auto replaceByCopy = [&] {
        WriteFile(other, old);
        ASSERT_EQ(::chmod(QFile::encodeName(other).constData(), 0640), 0);
        ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(file.path).constData()), 0);
    };
    WriteFile(file.path, old);
    ASSERT_TRUE(killMidOverwrite());
    replaceByCopy();
    ASSERT_TRUE(QFile::exists(companion));
    saver.SetAsString("a=k", "neuer");
    EXPECT_EQ(saver.Item_SaveAll_ToFile(FolderItem(file.path)), 6);
    EXPECT_EQ(file.Entries(), QStringList{"settings.ini"});

    WriteFile(file.path, old);
    ASSERT_TRUE(killMidOverwrite());
    replaceByCopy();
    const QByteArray notForIt = ReadFile(companion);
    ASSERT_FALSE(notForIt.isEmpty());
    {
        const int live = ::open(QFile::encodeName(companion).constData(), O_RDWR | O_CLOEXEC);
        ASSERT_TRUE(SettingsFileTesting::HoldFileLock(live, true));
        saver.SetAsString("a=k", "am neuesten");
        EXPECT_EQ(saver.Item_SaveAll_ToFile(FolderItem(file.path)), 6);
        EXPECT_EQ(ReadFile(companion), notForIt);
        ::close(live);
    }
    CSettingsIni later;
    later.Load(FolderItem(file.path));
    EXPECT_EQ(later.AsString("a=k"), "am neuesten");
    EXPECT_EQ(later.AsString("b=z"), "9");
    EXPECT_EQ(ReadFile(companion), notForIt);
    {
        SeamGuard guard;
        SettingsFileTesting::SetForceInPlace(true);
        later.SetAsString("a=k", "im Ort");
        EXPECT_EQ(later.Save(), CSettings::kSaveWriteFailed);
        EXPECT_TRUE(later.SaveErrorText().contains(companion)) << later.SaveErrorText().toStdString();
        QFile aged(companion);
        ASSERT_TRUE(aged.open(QIODevice::ReadWrite));
        ASSERT_TRUE(aged.setFileTime(QDateTime::currentDateTime().addSecs(-11 * 60), QFileDevice::FileModificationTime));
        aged.close();
        EXPECT_EQ(later.Save(), 6);
        EXPECT_TRUE(file.Bytes().contains("k=im Ort"));
    }
    EXPECT_EQ(file.Entries(), QStringList{"settings.ini"});
}

// Another instance holding the file's lock (in the middle of its save): an
// in-place save waits until it is released, and a load reads what that save
// left, never the bytes it is overwriting.
TEST(SettingsIni, SavesAndLoadsWaitForAnotherInstancesSave) {
    SeamGuard guard;
    SettingsFileTesting::SetForceInPlace(true);
    IniFile file("duplicates.ini");
    const QByteArray old = file.Bytes();
    const QByteArray native = QFile::encodeName(file.path);

    CSettingsIni store;
    store.Load(FolderItem(file.path));
    store.SetAsString("a=k", "neu");
    int holder = ::open(native.constData(), O_RDWR);
    ASSERT_TRUE(SettingsFileTesting::HoldFileLock(holder, true));
    QByteArray whileHeld;
    std::thread other([&] {
        QThread::msleep(300);
        whileHeld = ReadFile(file.path);
        ::close(holder);
    });
    EXPECT_EQ(store.Save(), 6);
    other.join();
    EXPECT_EQ(whileHeld, old);
    EXPECT_TRUE(file.Bytes().contains("k=neu"));

    holder = ::open(native.constData(), O_RDWR);
    ASSERT_TRUE(SettingsFileTesting::HoldFileLock(holder, true));
    ASSERT_EQ(::ftruncate(holder, 0), 0);  // the other save has only begun
    std::thread writer([&] {
        QThread::msleep(300);
        const QByteArray bytes = "[a]\nk=fertig\n";
        (void)!::pwrite(holder, bytes.constData(), size_t(bytes.size()), 0);
        ::close(holder);
    });
    CSettingsIni reader;
    reader.Load(FolderItem(file.path));
    writer.join();
    EXPECT_EQ(reader.AsString("a=k"), "fertig");
}
