/*
 * Exercises the file helpers of modFiles and modExtends against real files in a fresh temporary
 * folder for each test. The tests cover name rules, byte-exact text writing in several encodings,
 * the five-try create and delete operations, the colon-separated absolute path text, counting and
 * deleting trees, and the modes given to new and shared entries. RecordedWaits replaces the retry
 * sleeper with a recorder, so each five-try call returns at once and its waits can be compared
 * with kFiveWaits. The shared-folder tests run another user's steps in a forked child with other
 * numeric ids when the process is root. They use the test hooks to change the file system between
 * a helper's look at an entry and its change, and check that links and swapped entries keep their
 * modes.
 */
#include <gtest/gtest.h>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <ctime>
#include <functional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <stdexcept>
#include <vector>

#include "core/values/Exceptions.h"
#include "support/TestSupport.h"
#include "system/desktop/DesktopServices.h"
#include "system/FileHelpers.h"

namespace {

using TestSupport::ReadFile;
using TestSupport::WriteFile;

// Records the waits of the five-try operations instead of sleeping.
class RecordedWaits {
public:
    // Hands the retry sleeper a lambda that appends each requested wait to eaWaits; the lambda
    // captures this, so each recorder is used as a local that outlives the calls it watches.
    RecordedWaits() {
        modExtends::SetRetrySleeperForTests([this](int ms) { eaWaits.push_back(ms); });
    }
    // Resets the sleeper to an empty function; when two recorders live in one scope, the later one
    // receives the waits and both reset on leaving.
    ~RecordedWaits() { modExtends::SetRetrySleeperForTests({}); }
    // The waits in the order the operation asked for them, each the int passed to the sleeper.
    const std::vector<int>& Waits() const { return eaWaits; }

private:
    // Filled only through the sleeper lambda set in the constructor.
    std::vector<int> eaWaits;
};

using TestSupport::ScopedPermissions;

// Answers the permission bits of the entry itself, set-user-ID, set-group-ID and sticky bits
// included (07777), or 0 when lstat fails; lstat reports a link's own mode, so a link is never
// read through.
mode_t ModeOf(const QString& path) {
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

// Gives each test its own QTemporaryDir, removed with its contents when the test ends; Path, Item
// and Root build names inside it.
class FileHelpersTest : public ::testing::Test {
protected:
    // Stops the test before any file work when the temporary folder could not be made.
    void SetUp() override { ASSERT_TRUE(eoDir.isValid()); }
    // Joins a relative name such as "locked/a.txt" to the temporary folder; the name need not
    // exist.
    QString Path(const QString& name) const { return eoDir.filePath(name); }
    FolderItem Item(const QString& name) const { return FolderItem(Path(name)); }
    FolderItem Root() const { return FolderItem(eoDir.path()); }

    // Owned by the fixture, so every test starts from an empty folder.
    QTemporaryDir eoDir;
};

// The five waits of a five-try operation that fails every time: 200 ms first, then 200 more for
// each further try, 1000 ms last.
const std::vector<int> kFiveWaits{200, 400, 600, 800, 1000};

// ---------------------------------------------------------------------------
// File-name rules
// ---------------------------------------------------------------------------

TEST(FileNameRules, GetFileExtension) {
    // Each case gives a name and the extension expected from it: lowercase and without the dot,
    // with white space cut ("x. ab " gives "ab"), none for a trailing dot or no dot, "ini" for
    // ".ini", and none for suffixes of five or more characters such as "jpeg2" and "backup".
    const struct {
        const char* name;
        const char* extension;
    } cases[] = {
        {"Bericht.TXT", "txt"},
        {"bild.jpeg", "jpeg"},
        {"bild.jpeg2", ""},
        {"ende.", ""},
        {"ohne", ""},
        {"a.b.log", "log"},
        {".ini", "ini"},
        {"x. ab ", "ab"},
        {"", ""},
        {"archiv.backup", ""},
        {"Pedavo Service.app", "app"},
    };
    // The name is streamed with each failure, so a failing case can be found in the output.
    for (const auto& c : cases)
        EXPECT_EQ(modFiles::GetFileExtension(QString::fromUtf8(c.name)), QString::fromUtf8(c.extension)) << c.name;
}

TEST(FileNameRules, ChangeFileExtension) {
    // The extension may come with or without its dot, and an empty one removes the old extension.
    // An empty name stays empty. A suffix that GetFileExtension does not count is kept, so
    // "archiv.backup" gives "archiv.backup.log". The space in "Bericht .txt" stays because only
    // white space after the extension is cut.
    const struct {
        const char* name;
        const char* extension;
        const char* result;
    } cases[] = {
        {"Bericht.TXT", "log", "Bericht.log"},
        {"Bericht", ".log", "Bericht.log"},
        {"Bericht.txt", "", "Bericht"},
        {"archiv.backup", "log", "archiv.backup.log"},
        {"", "log", ""},
        {"Bericht", "", "Bericht"},
        {"Bericht.", "log", "Bericht.log"},
        {"Bericht .txt", "log", "Bericht .log"},
        {"Pedavo Service Konfiguration.app", "log", "Pedavo Service Konfiguration.log"},
        // White space after the extension is cut, never a character of the name.
        {"a.txt ", "log", "a.log"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(modFiles::ChangeFileExtension(QString::fromUtf8(c.name), QString::fromUtf8(c.extension)),
                  QString::fromUtf8(c.result))
            << c.name << " + " << c.extension;
}

TEST(FileNameRules, TrimFileName) {
    // The ends are trimmed. Colon and semicolon become commas; slashes, backslashes and angle
    // brackets become hyphens; '#', '?', '*' and '|' become underscores. Line breaks vanish,
    // umlauts become two letters and other accents are dropped. "Größe" gives "Groeße", so ß is
    // kept.
    const struct {
        const char* text;
        const char* result;
    } cases[] = {
        {"   ", ""},
        {"2024-05-01 14:19:06", "2024-05-01 14,19,06"},
        {"Größe ändern", "Groeße aendern"},
        {"Ärger Über Öl", "Aerger Ueber Oel"},
        {"Café", "Cafe"},
        {"  a/b\\c>d<e  ", "a-b-c-d-e"},
        {"x;y:z", "x,y,z"},
        {"#1? *|", "_1_ __"},
        {"Zeile\r\nZwei\nDrei\r", "ZeileZweiDrei"},
        {"name.tmp", "name.tmp"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(modFiles::TrimFileName(QString::fromUtf8(c.text)), QString::fromUtf8(c.result)) << c.text;
}

// Only a UTF-8 name, in either spelling, gives a mark: three characters with code points 0xEF,
// 0xBB and 0xBF, one per byte of the UTF-8 mark, not the single character U+FEFF. Every other
// name, and an empty one, gives an empty string.
TEST(FileNameRules, ByteOrderMarkOnlyForUtf8) {
    EXPECT_EQ(modFiles::GetTextEncoding_BOM("UTF-8"), QStringLiteral("\u00EF\u00BB\u00BF"));
    EXPECT_EQ(modFiles::GetTextEncoding_BOM("utf8"), QStringLiteral("\u00EF\u00BB\u00BF"));
    EXPECT_EQ(modFiles::GetTextEncoding_BOM("windows-1252"), QString());
    EXPECT_EQ(modFiles::GetTextEncoding_BOM("macintosh"), QString());
    EXPECT_EQ(modFiles::GetTextEncoding_BOM(QByteArray()), QString());
}

// ---------------------------------------------------------------------------
// Text and binary files
// ---------------------------------------------------------------------------

TEST_F(FileHelpersTest, WriteTextFileIsByteExactInTheEncoding) {
    // Mixes letters outside ASCII, a euro sign and a CR LF, so each encoding shows its own bytes
    // and whether line ends are changed.
    const QString text = QStringLiteral("Größe €\r\nÄnderung");
    // Each case names an encoding, whether a mark is asked for, and the exact bytes expected. A
    // mark is written only for UTF-8, never for windows-1252 even when asked, and an empty
    // encoding means UTF-8 without a mark.
    const struct {
        const char* name;
        QByteArray encoding;
        bool bom;
        QByteArray bytes;
    } cases[] = {
        {"windows-1252, CR LF kept, no mark even when asked", "windows-1252", true,
         QByteArray("Gr\xF6\xDF"
                    "e \x80\r\n\xC4nderung")},
        {"macintosh", "macintosh", false,
         QByteArray("Gr\x9A\xA7"
                    "e \xDB\r\n\x80nderung")},
        {"UTF-8 with mark", "UTF-8", true, QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
        {"UTF-8 without mark", "UTF-8", false, text.toUtf8()},
        {"no encoding: UTF-8, no mark", QByteArray(), false, text.toUtf8()},
    };
    // The same out.txt is reused in every case, so each write must replace what the case before
    // left.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FolderItem file = Item(QStringLiteral("out.txt"));
        EXPECT_TRUE(modFiles::WriteTextFile(file, text, c.encoding, c.bom));
        EXPECT_EQ(ReadFile(file.NativePath()), c.bytes);
        // The read-back runs only where an encoding was named and no mark was written, since
        // ReadTextFile gets that encoding; the round trip returns the text unchanged, CR LF
        // included.
        if (!c.encoding.isEmpty() && !c.bom)
            EXPECT_EQ(modFiles::ReadTextFile(file, c.encoding), text);
    }
    // A shorter text replaces a longer file completely.
    EXPECT_TRUE(modFiles::WriteTextFile(Item(QStringLiteral("out.txt")), QStringLiteral("kurz\n"), "macintosh", false));
    // The file now holds exactly these five bytes, so WriteTextFile truncates rather than
    // overwriting in place.
    EXPECT_EQ(ReadFile(Path(QStringLiteral("out.txt"))), QByteArray("kurz\n"));
}

// The platform's Windows-1252 converter writes the control byte 0x1A for a
// character it lacks (its Mac Roman one "?"); files get "?" in every encoding.
TEST_F(FileHelpersTest, CharactersOutsideTheEncodingBecomeQuestionMarks) {
    const FolderItem file = Item(QStringLiteral("out.txt"));
    // The euro sign exists in windows-1252 and gets its byte; ł does not, and becomes 0x3F, a
    // question mark, not the converter's 0x1A.
    EXPECT_TRUE(modFiles::WriteTextFile(file, QStringLiteral("€ł"), "windows-1252", false));
    EXPECT_EQ(ReadFile(file.NativePath()), QByteArray("\x80\x3F"));

    const FolderItem log = Item(QStringLiteral("log.txt"));
    // A 0x1A already in the text passes through unchanged, so only characters missing from the
    // encoding are replaced. The next call names no encoding and appends in Mac Roman; each call
    // adds one LF.
    EXPECT_TRUE(modFiles::AppendToTextFile(log, QStringLiteral("€ł\u001A"), "windows-1252"));
    EXPECT_TRUE(modFiles::AppendToTextFile(log, QStringLiteral("äł")));
    EXPECT_EQ(ReadFile(log.NativePath()), QByteArray("\x80?\x1A\n\x8A?\n"));

    // A stream from CreateTextFile_TryFiveTimes replaces missing characters the same way. After an
    // unknown encoding, Write fails and Close then reports failure too, while the bytes written
    // before stay in the file.
    auto stream = modExtends::CreateTextFile_TryFiveTimes(Item(QStringLiteral("stream.txt")));
    ASSERT_TRUE(stream);
    stream->SetEncoding("windows-1252");
    EXPECT_TRUE(stream->Write(QStringLiteral("ł€")));
    stream->SetEncoding("no-such-encoding");
    EXPECT_FALSE(stream->Write(QStringLiteral("x")));
    EXPECT_FALSE(stream->Close());
    EXPECT_EQ(ReadFile(Path(QStringLiteral("stream.txt"))), QByteArray("?\x80"));
}

TEST_F(FileHelpersTest, ReadFiles) {
    // The same bytes decode differently depending on the encoding named, and a missing file reads
    // as an empty string.
    WriteFile(Path(QStringLiteral("mac.txt")), QByteArray("\x8A\x9A\x9F\n\xA7"));
    EXPECT_EQ(modFiles::ReadTextFile(Item(QStringLiteral("mac.txt")), "macintosh"), QStringLiteral("äöü\nß"));
    EXPECT_EQ(modFiles::ReadTextFile(Item(QStringLiteral("mac.txt")), "windows-1252"), QStringLiteral("Šš\u0178\n§"));
    EXPECT_EQ(modFiles::ReadTextFile(Item(QStringLiteral("missing.txt")), "macintosh"), QString());

    // Eight bytes holding a zero, 0xFF, CR LF and a UTF-8 mark; the explicit length is needed
    // because the literal starts with a zero byte. ReadBinaryFile returns them untouched even when
    // an encoding is passed.
    const QByteArray raw("\x00\x01\xFF\r\n\xEF\xBB\xBF", 8);
    WriteFile(Path(QStringLiteral("raw.bin")), raw);
    EXPECT_EQ(modFiles::ReadBinaryFile(Item(QStringLiteral("raw.bin")), "UTF-8"), raw);
    EXPECT_EQ(modFiles::ReadBinaryFile(Item(QStringLiteral("missing.bin"))), QByteArray());
    // A folder, like a missing file, reads as an empty array.
    EXPECT_EQ(modFiles::ReadBinaryFile(Root()), QByteArray());
}

TEST_F(FileHelpersTest, AppendToTextFileAddsALineEndInMacRoman) {
    // Three appends in a row: the first, without an encoding, is written in Mac Roman, the second
    // in windows-1252, and the third is empty. Each adds one LF, so the empty text still leaves a
    // lone line end.
    const FolderItem file = Item(QStringLiteral("log.txt"));
    EXPECT_TRUE(modFiles::AppendToTextFile(file, QStringLiteral("Grüße")));
    EXPECT_TRUE(modFiles::AppendToTextFile(file, QStringLiteral("€"), "windows-1252"));
    EXPECT_TRUE(modFiles::AppendToTextFile(file, QString()));
    EXPECT_EQ(ReadFile(file.NativePath()), QByteArray("Gr\x9F\xA7"
                                                      "e\n\x80\n\n"));
    // A file in a missing folder cannot be opened: nothing happens.
    EXPECT_FALSE(modFiles::AppendToTextFile(Item(QStringLiteral("no/such/file.txt")), QStringLiteral("x")));
    // Parent folders are not made on the way: no folder named "no" appears.
    EXPECT_FALSE(Item(QStringLiteral("no")).Exists());
}

// Files the helpers create get their mode whatever the umask; existing files
// keep theirs.
TEST_F(FileHelpersTest, NewFilesGetTheirModeWhateverTheUmask) {
    // Reads the mode through stat, following links; a failed stat leaves the zero-initialised
    // struct, so the mode is 0.
    auto modeOf = [](const FolderItem& file) {
        struct stat status {};
        ::stat(QFile::encodeName(file.NativePath()).constData(), &status);
        return status.st_mode & 07777;
    };
    // Runs the same creations under three umasks and expects the same modes each time, so the
    // modes cannot come from the create mode cut by the umask: under 077, 0664 cut that way would
    // be 0600.
    for (const mode_t mask : {mode_t(0), mode_t(027), mode_t(077)}) {
        SCOPED_TRACE(mask);
        // umask sets the mask of the whole process and returns the old one, which is restored
        // right after the calls and before any mode is checked.
        const mode_t previous = ::umask(mask);
        const FolderItem log = Item(QStringLiteral("neu.log"));
        const FolderItem text = Item(QStringLiteral("neu.txt"));
        const FolderItem secret = Item(QStringLiteral("geheim.ini"));
        EXPECT_TRUE(modFiles::AppendToTextFile(log, QStringLiteral("x")));
        EXPECT_TRUE(modFiles::WriteTextFile(text, QStringLiteral("x"), QByteArray(), false));
        // kModeSecretFile gives 0660 where the default gives 0664; AppendBytes takes its mode as
        // an argument, here 0600.
        EXPECT_TRUE(modFiles::WriteTextFile(secret, QStringLiteral("x"), QByteArray(), false, modFiles::kModeSecretFile));
        EXPECT_EQ(modFiles::AppendBytes(Item(QStringLiteral("roh.bin")), "x", 0600), modFiles::AppendOutcome::Written);
        ::umask(previous);
        EXPECT_EQ(modeOf(log), mode_t(0664));
        EXPECT_EQ(modeOf(text), mode_t(0664));
        EXPECT_EQ(modeOf(secret), mode_t(0660));
        EXPECT_EQ(modeOf(Item(QStringLiteral("roh.bin"))), mode_t(0600));
        // After a chmod to 0640, a second write keeps 0640: the fixed mode applies only when a
        // file is created.
        ASSERT_EQ(::chmod(QFile::encodeName(text.NativePath()).constData(), 0640), 0);
        EXPECT_TRUE(modFiles::WriteTextFile(text, QStringLiteral("y"), QByteArray(), false));
        EXPECT_EQ(modeOf(text), mode_t(0640));
        // The files are removed so the next round creates them anew instead of keeping this
        // round's modes.
        for (const FolderItem& item : {log, text, secret, Item(QStringLiteral("roh.bin"))})
            QFile::remove(item.NativePath());
    }
}

// ENOSPC, EFBIG and EACCES have fixed German texts; another errno such as EXDEV falls back to a
// non-empty system text.
TEST(FileErrorTexts, TheSystemsReasonInGerman) {
    EXPECT_EQ(modFiles::SystemErrorText(ENOSPC), QStringLiteral("Kein Speicherplatz mehr auf dem Gerät"));
    EXPECT_EQ(modFiles::SystemErrorText(EFBIG), QStringLiteral("Datei zu groß"));
    EXPECT_EQ(modFiles::SystemErrorText(EACCES), QStringLiteral("Keine Berechtigung"));
    EXPECT_FALSE(modFiles::SystemErrorText(EXDEV).isEmpty());  // the system's own text
}

TEST_F(FileHelpersTest, NullItemGivesEmptyResults) {
    // A default FolderItem is the null item. Every helper answers its empty, null, zero or false
    // result, and the calls without a result, Delete_TryFiveTimes and Permissions_Set_ToAll, must
    // return without failing the test.
    const FolderItem none;
    EXPECT_EQ(modExtends::CreateBinaryFile_TryFiveTimes(none, QStringLiteral("any")), nullptr);
    EXPECT_EQ(modExtends::CreateTextFile_TryFiveTimes(none), nullptr);
    modExtends::Delete_TryFiveTimes(none);
    EXPECT_EQ(modExtends::Data_AbsolutePath(none), QString());
    EXPECT_EQ(modExtends::Data_FileName(none), QString());
    EXPECT_EQ(modExtends::FolderItem_GetFullFilename(none), QString());
    EXPECT_FALSE(modExtends::IsFolderOrVolume(none));
    EXPECT_FALSE(modExtends::IsWriteInFolderPossible(none));
    EXPECT_EQ(modFiles::ReadTextFile(none), QString());
    EXPECT_EQ(modFiles::ReadBinaryFile(none), QByteArray());
    EXPECT_FALSE(modFiles::WriteTextFile(none, QStringLiteral("x"), "UTF-8", true));
    EXPECT_EQ(modFiles::CountFilesInFolder(none), 0);
    EXPECT_FALSE(modFiles::FolderItem_DeleteAll(none));
    modFiles::Permissions_Set_ToAll(none);
}

// ---------------------------------------------------------------------------
// Five tries
// ---------------------------------------------------------------------------

TEST_F(FileHelpersTest, CreateFileReplacesAndEmptiesWithoutWaiting) {
    // No waits are recorded anywhere in this test: replacing an existing file succeeds at the
    // first try.
    RecordedWaits waits;
    WriteFile(Path(QStringLiteral("data.bin")), "old contents");
    auto binary = modExtends::CreateBinaryFile_TryFiveTimes(Item(QStringLiteral("data.bin")), QStringLiteral("any"));
    ASSERT_NE(binary, nullptr);
    // write answers the number of bytes written, 3; after close, the old twelve-byte content is
    // gone.
    EXPECT_EQ(binary->write("neu"), 3);
    binary->close();
    EXPECT_EQ(ReadFile(Path(QStringLiteral("data.bin"))), QByteArray("neu"));

    // Opening the same file as text empties it at once, before anything is written, so the device
    // size is 0.
    auto text = modExtends::CreateTextFile_TryFiveTimes(Item(QStringLiteral("data.bin")));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Device()->size(), 0);
    text->SetEncoding("windows-1252");
    // In windows-1252, ä is one byte, and CR LF stays as given.
    EXPECT_TRUE(text->Write(QStringLiteral("ä\r\n")));
    EXPECT_TRUE(text->Close());
    EXPECT_EQ(ReadFile(Path(QStringLiteral("data.bin"))), QByteArray("\xE4\r\n"));
    EXPECT_TRUE(waits.Waits().empty());
}

// Replacing a file whose name starts with a dot keeps the name, so the file stays hidden;
// afterwards it exists and is empty.
TEST_F(FileHelpersTest, CreateBinaryFileOnHiddenFileKeepsItHidden) {
    WriteFile(Path(QStringLiteral(".versteckt")), "alt");
    auto stream = modExtends::CreateBinaryFile_TryFiveTimes(Item(QStringLiteral(".versteckt")));
    ASSERT_NE(stream, nullptr);
    stream->close();
    EXPECT_TRUE(Item(QStringLiteral(".versteckt")).IsHidden());
    EXPECT_TRUE(Item(QStringLiteral(".versteckt")).Exists());
    EXPECT_EQ(ReadFile(Path(QStringLiteral(".versteckt"))), QByteArray());
}

TEST_F(FileHelpersTest, CreateOnAFolderTriesFiveTimesAndLeavesIt) {
    // A folder at the name can never be opened as a file, so both create calls use all five tries
    // and answer null. The folder's content is untouched, so neither call removes a folder with
    // contents.
    ASSERT_TRUE(QDir(eoDir.path()).mkdir(QStringLiteral("ordner")));
    WriteFile(Path(QStringLiteral("ordner/inhalt.txt")), "x");
    {
        RecordedWaits waits;
        EXPECT_EQ(modExtends::CreateBinaryFile_TryFiveTimes(Item(QStringLiteral("ordner"))), nullptr);
        EXPECT_EQ(waits.Waits(), kFiveWaits);
    }
    {
        RecordedWaits waits;
        EXPECT_EQ(modExtends::CreateTextFile_TryFiveTimes(Item(QStringLiteral("ordner"))), nullptr);
        EXPECT_EQ(waits.Waits(), kFiveWaits);
    }
    EXPECT_EQ(ReadFile(Path(QStringLiteral("ordner/inhalt.txt"))), QByteArray("x"));
}

TEST_F(FileHelpersTest, CreateBinaryFileDeletesAReadOnlyFileFromTheSecondTry) {
    // Root is not stopped by the read-only mode, so the first try would succeed and the recorded
    // waits would differ.
    if (TestSupport::RunningAsRoot())
        GTEST_SKIP() << "root can write read-only files";
    WriteFile(Path(QStringLiteral("ro.ini")), "alt");
    ::chmod(QFile::encodeName(Path(QStringLiteral("ro.ini"))).constData(), 0444);
    RecordedWaits waits;
    auto stream = modExtends::CreateBinaryFile_TryFiveTimes(Item(QStringLiteral("ro.ini")));
    ASSERT_NE(stream, nullptr);
    // Two waits mean the first two tries failed and the third opened the file. The file then holds
    // the new content, so the read-only file was removed and made anew.
    EXPECT_EQ(waits.Waits(), (std::vector<int>{200, 400}));
    stream->write("neu");
    stream->close();
    EXPECT_EQ(ReadFile(Path(QStringLiteral("ro.ini"))), QByteArray("neu"));

    // The text variant never deletes: a read-only file stays as it is.
    ::chmod(QFile::encodeName(Path(QStringLiteral("ro.ini"))).constData(), 0444);
    RecordedWaits textWaits;
    // With the file read-only again, the text variant fails all five tries and the content stays
    // "neu"; WriteTextFile fails on it too.
    EXPECT_EQ(modExtends::CreateTextFile_TryFiveTimes(Item(QStringLiteral("ro.ini"))), nullptr);
    EXPECT_EQ(textWaits.Waits(), kFiveWaits);
    EXPECT_EQ(ReadFile(Path(QStringLiteral("ro.ini"))), QByteArray("neu"));
    EXPECT_FALSE(modFiles::WriteTextFile(Item(QStringLiteral("ro.ini")), QStringLiteral("x"), "UTF-8", false));
}

TEST_F(FileHelpersTest, CreateInALockedFolderGivesNoneAndKeepsTheOldFile) {
    if (TestSupport::RunningAsRoot())
        GTEST_SKIP() << "root ignores folder permissions";
    ASSERT_TRUE(QDir(eoDir.path()).mkdir(QStringLiteral("locked")));
    WriteFile(Path(QStringLiteral("locked/settings.ini")), "[a]\nb=c\n");
    ::chmod(QFile::encodeName(Path(QStringLiteral("locked/settings.ini"))).constData(), 0444);
    // The folder is 0555 and the file in it is 0444. The file cannot be opened, and without write
    // permission on the folder it cannot be removed, so all five tries fail and the old content
    // survives.
    ScopedPermissions lock(Path(QStringLiteral("locked")), 0555);
    RecordedWaits waits;
    EXPECT_EQ(modExtends::CreateBinaryFile_TryFiveTimes(Item(QStringLiteral("locked/settings.ini"))), nullptr);
    EXPECT_EQ(waits.Waits(), kFiveWaits);
    EXPECT_EQ(ReadFile(Path(QStringLiteral("locked/settings.ini"))), QByteArray("[a]\nb=c\n"));
    // A new name in the locked folder fails too, and IsWriteInFolderPossible answers false both
    // for the folder and for a file in it.
    EXPECT_EQ(modExtends::CreateBinaryFile_TryFiveTimes(Item(QStringLiteral("locked/new.ini"))), nullptr);
    EXPECT_FALSE(modExtends::IsWriteInFolderPossible(Item(QStringLiteral("locked"))));
    EXPECT_FALSE(modExtends::IsWriteInFolderPossible(Item(QStringLiteral("locked/settings.ini"))));
}

TEST_F(FileHelpersTest, CreateBinaryFileNeverDeletesAfterItsLastTry) {
    if (TestSupport::RunningAsRoot())
        GTEST_SKIP() << "root ignores folder permissions";
    // The folder becomes writable during the last wait: a deletion then would
    // succeed, but no try follows, so it would only lose the old file.
    ASSERT_TRUE(QDir(eoDir.path()).mkdir(QStringLiteral("locked")));
    const QString file = Path(QStringLiteral("locked/settings.ini"));
    WriteFile(file, "alt");
    ::chmod(QFile::encodeName(file).constData(), 0444);
    ScopedPermissions lock(Path(QStringLiteral("locked")), 0555);
    std::vector<int> waits;
    // The sleeper records the waits and, at the last one (1000 ms), opens the folder to 0755; the
    // five waits and the unchanged content show that nothing touches the file after that wait.
    modExtends::SetRetrySleeperForTests([&](int ms) {
        waits.push_back(ms);
        if (ms == 1000)
            ::chmod(QFile::encodeName(Path(QStringLiteral("locked"))).constData(), 0755);
    });
    EXPECT_EQ(modExtends::CreateBinaryFile_TryFiveTimes(FolderItem(file)), nullptr);
    // Reset by hand, because no RecordedWaits owns this sleeper and its lambda refers to locals of
    // this test.
    modExtends::SetRetrySleeperForTests({});
    EXPECT_EQ(waits, kFiveWaits);
    EXPECT_EQ(ReadFile(file), QByteArray("alt"));
}

TEST_F(FileHelpersTest, DeleteTryFiveTimes) {
    {
        RecordedWaits waits;
        // Deleting a missing item finishes at once, with no wait.
        modExtends::Delete_TryFiveTimes(Item(QStringLiteral("missing.txt")));
        EXPECT_TRUE(waits.Waits().empty());
    }
    {
        WriteFile(Path(QStringLiteral("weg.txt")), "x");
        ASSERT_TRUE(QDir(eoDir.path()).mkdir(QStringLiteral("leer")));
        RecordedWaits waits;
        // A file and an empty folder are both removed at the first try.
        modExtends::Delete_TryFiveTimes(Item(QStringLiteral("weg.txt")));
        modExtends::Delete_TryFiveTimes(Item(QStringLiteral("leer")));
        EXPECT_FALSE(Item(QStringLiteral("weg.txt")).Exists());
        EXPECT_FALSE(Item(QStringLiteral("leer")).Exists());
        EXPECT_TRUE(waits.Waits().empty());
    }
    {
        // A folder with contents is not emptied: five tries, it stays.
        ASSERT_TRUE(QDir(eoDir.path()).mkdir(QStringLiteral("voll")));
        WriteFile(Path(QStringLiteral("voll/a.txt")), "x");
        RecordedWaits waits;
        modExtends::Delete_TryFiveTimes(Item(QStringLiteral("voll")));
        EXPECT_EQ(waits.Waits(), kFiveWaits);
        EXPECT_TRUE(Item(QStringLiteral("voll/a.txt")).Exists());
    }
}

TEST_F(FileHelpersTest, DeleteInALockedFolderTriesFiveTimes) {
    if (TestSupport::RunningAsRoot())
        GTEST_SKIP() << "root ignores folder permissions";
    ASSERT_TRUE(QDir(eoDir.path()).mkdir(QStringLiteral("locked")));
    WriteFile(Path(QStringLiteral("locked/a.txt")), "x");
    ScopedPermissions lock(Path(QStringLiteral("locked")), 0555);
    RecordedWaits waits;
    // In a 0555 folder the file cannot be unlinked: five tries, and it stays. FolderItem_DeleteAll
    // on the folder then reports failure and also leaves the file.
    modExtends::Delete_TryFiveTimes(Item(QStringLiteral("locked/a.txt")));
    EXPECT_EQ(waits.Waits(), kFiveWaits);
    EXPECT_TRUE(Item(QStringLiteral("locked/a.txt")).Exists());
    EXPECT_FALSE(modFiles::FolderItem_DeleteAll(Item(QStringLiteral("locked"))));
    EXPECT_TRUE(Item(QStringLiteral("locked/a.txt")).Exists());
}

// ---------------------------------------------------------------------------
// Paths, names and tests of folders
// ---------------------------------------------------------------------------

TEST_F(FileHelpersTest, AbsolutePathText) {
    ASSERT_TRUE(QDir(eoDir.path()).mkdir(QStringLiteral("Ordner")));
    WriteFile(Path(QStringLiteral("Ordner/a:b.txt")), "x");
    const QString volume = FolderItem::RootVolumeName();
    // The text starts with the root volume's name and a colon, separates folders with colons, and
    // ends a folder's text with one.
    const QString folderText = modExtends::Data_AbsolutePath(Item(QStringLiteral("Ordner")));
    EXPECT_TRUE(folderText.startsWith(volume + QLatin1Char(':')));
    EXPECT_TRUE(folderText.endsWith(QLatin1String(":Ordner:")));
    EXPECT_FALSE(folderText.contains(QLatin1Char('/')));

    // A colon inside a name becomes a slash, so "a:b.txt" gives "a/b.txt", and the text converts
    // back to the exact native path.
    const QString fileText = modExtends::Data_AbsolutePath(Item(QStringLiteral("Ordner/a:b.txt")));
    EXPECT_EQ(fileText, folderText + QStringLiteral("a/b.txt"));
    EXPECT_EQ(FolderItem::NativeFromAbsolutePath(fileText), Path(QStringLiteral("Ordner/a:b.txt")));
    EXPECT_EQ(FolderItem::NativeFromAbsolutePath(folderText), Path(QStringLiteral("Ordner")));

    // The root alone is the volume name and a colon. NativeFromAbsolutePath accepts the volume
    // name in any case and drops a folder's trailing colon. It gives an empty string for another
    // volume, for a text without a colon, and for a ".." part.
    EXPECT_EQ(modExtends::Data_AbsolutePath(FolderItem(QStringLiteral("/"))), volume + QLatin1Char(':'));
    EXPECT_EQ(FolderItem::AbsolutePathFromNative(QStringLiteral("/home/anna/x.txt")),
              volume + QStringLiteral(":home:anna:x.txt"));
    EXPECT_EQ(FolderItem::NativeFromAbsolutePath(volume.toLower() + QStringLiteral(":home:anna:")),
              QStringLiteral("/home/anna"));
    EXPECT_EQ(FolderItem::NativeFromAbsolutePath(volume + QStringLiteral(":")), QStringLiteral("/"));
    EXPECT_EQ(FolderItem::NativeFromAbsolutePath(QStringLiteral("Andere:home")), QString());
    EXPECT_EQ(FolderItem::NativeFromAbsolutePath(QStringLiteral("ohne Doppelpunkt")), QString());
    EXPECT_EQ(FolderItem::NativeFromAbsolutePath(volume + QStringLiteral(":home:..:etc")), QString());
    // ".." above the root is the root: its text can be read back.
    for (const char* above : {"/..", "/../..", "/../etc/.."}) {
        SCOPED_TRACE(above);
        // NativePath resolves ".." above the root to the root, so "/../etc/x" is "/etc/x", and the
        // root's text converts back to "/".
        const QString native = FolderItem(QString::fromLatin1(above)).NativePath();
        EXPECT_EQ(native, QStringLiteral("/"));
        EXPECT_EQ(FolderItem::NativeFromAbsolutePath(FolderItem::AbsolutePathFromNative(native)), native);
    }
    EXPECT_EQ(FolderItem(QStringLiteral("/../etc/x")).NativePath(), QStringLiteral("/etc/x"));
    // A missing item is no folder: no ":" is added.
    EXPECT_FALSE(modExtends::Data_AbsolutePath(Item(QStringLiteral("fehlt"))).endsWith(QLatin1Char(':')));
}

TEST_F(FileHelpersTest, FileNamesAndFolderTest) {
    ASSERT_TRUE(QDir(eoDir.path()).mkdir(QStringLiteral("Ordner")));
    WriteFile(Path(QStringLiteral("Nr #1.txt")), "x");
    // Data_FileName gives a file's name but an empty string for a folder, while
    // FolderItem_GetFullFilename also gives a folder's name.
    EXPECT_EQ(modExtends::Data_FileName(Item(QStringLiteral("Nr #1.txt"))), QStringLiteral("Nr #1.txt"));
    EXPECT_EQ(modExtends::FolderItem_GetFullFilename(Item(QStringLiteral("Ordner"))), QStringLiteral("Ordner"));
    EXPECT_EQ(modExtends::Data_FileName(Item(QStringLiteral("Ordner"))), QString());

    // IsFolderOrVolume is true for a folder and for "/", and false for a file and for a missing
    // item.
    EXPECT_TRUE(modExtends::IsFolderOrVolume(Item(QStringLiteral("Ordner"))));
    EXPECT_TRUE(modExtends::IsFolderOrVolume(FolderItem(QStringLiteral("/"))));
    EXPECT_FALSE(modExtends::IsFolderOrVolume(Item(QStringLiteral("Nr #1.txt"))));
    EXPECT_FALSE(modExtends::IsFolderOrVolume(Item(QStringLiteral("fehlt"))));
}

TEST_F(FileHelpersTest, WriteTestLeavesNoFileBehind) {
    WriteFile(Path(QStringLiteral("datei.ini")), "x");
    // With the clock fixed, the probes must leave the folder holding only datei.ini, and the
    // listing includes hidden entries.
    TestSupport::ScopedNow now(QDateTime(QDate(2024, 5, 1), QTime(14, 19, 6)));
    EXPECT_TRUE(modExtends::IsWriteInFolderPossible(Item(QStringLiteral("datei.ini"))));
    EXPECT_TRUE(modExtends::IsWriteInFolderPossible(Root()));
    // A missing item is tested in its parent.
    EXPECT_TRUE(modExtends::IsWriteInFolderPossible(Item(QStringLiteral("fehlt"))));
    // A missing item in a missing folder fails, since its parent does not exist.
    EXPECT_FALSE(modExtends::IsWriteInFolderPossible(Item(QStringLiteral("fehlt/auch"))));
    EXPECT_EQ(QDir(eoDir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("datei.ini")});
}

// ---------------------------------------------------------------------------
// Counting, deleting, permissions, showing
// ---------------------------------------------------------------------------

TEST_F(FileHelpersTest, CountFilesInFolder) {
    ASSERT_TRUE(QDir(eoDir.path()).mkpath(QStringLiteral("f/sub")));
    // An empty folder counts 0.
    EXPECT_EQ(modFiles::CountFilesInFolder(Item(QStringLiteral("f/sub"))), 0);
    WriteFile(Path(QStringLiteral("f/a.txt")), "x");
    WriteFile(Path(QStringLiteral("f/.hidden")), "x");
    WriteFile(Path(QStringLiteral("f/sub/deep.txt")), "x");
    // A link to a folder and a link to nowhere. Neither is followed, so deep.txt inside sub is not
    // counted, and sub itself is a folder and is not counted either.
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("f/sub")), Path(QStringLiteral("f/link-to-sub"))));
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("gone")), Path(QStringLiteral("f/dangling"))));
    // a.txt, .hidden and both links (entries themselves, never followed).
    EXPECT_EQ(modFiles::CountFilesInFolder(Item(QStringLiteral("f"))), 4);
    // A file counts as 1 and a missing path as 0.
    EXPECT_EQ(modFiles::CountFilesInFolder(Item(QStringLiteral("f/a.txt"))), 1);
    EXPECT_EQ(modFiles::CountFilesInFolder(Item(QStringLiteral("f/none.txt"))), 0);
}

TEST_F(FileHelpersTest, CountFilesInFolderCountsEveryKindOfEntryButFolders) {
    // Many entries of every kind in one folder, so the count cannot lean on
    // the order or on the first few names.
    ASSERT_TRUE(QDir(eoDir.path()).mkpath(QStringLiteral("big")));
    // expected counts the 250 files and 30 dot files as they are made, then 3 more for the link to
    // a folder, the dangling link and the FIFO. The 41 folders add nothing, which gives 283.
    qint64 expected = 0;
    for (int i = 0; i < 250; ++i, ++expected)
        WriteFile(Path(QStringLiteral("big/f%1.xml").arg(i)), {});
    for (int i = 0; i < 30; ++i, ++expected)
        WriteFile(Path(QStringLiteral("big/.dot%1").arg(i)), {});
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(QDir(eoDir.path()).mkpath(QStringLiteral("big/ordner%1").arg(i)));
    ASSERT_TRUE(QDir(eoDir.path()).mkpath(QStringLiteral("big/.versteckt")));
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("big/ordner1")), Path(QStringLiteral("big/zu-ordner"))));
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("nirgends")), Path(QStringLiteral("big/ins-leere"))));
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path(QStringLiteral("big/rohr"))).constData(), 0600), 0);
    expected += 3;
    EXPECT_EQ(modFiles::CountFilesInFolder(Item(QStringLiteral("big"))), expected);

    // A link to the folder is counted as the link it is: nothing inside.
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("big")), Path(QStringLiteral("link-big"))));
    // Counting at a link to the folder gives 0, since the link itself is no folder.
    EXPECT_EQ(modFiles::CountFilesInFolder(Item(QStringLiteral("link-big"))), 0);
}

TEST_F(FileHelpersTest, DeleteAllRemovesTreesButNeverFollowsLinks) {
    WriteFile(Path(QStringLiteral("plain.txt")), "x");
    // On a plain file DeleteAll succeeds; a second call on the now missing file answers false.
    EXPECT_TRUE(modFiles::FolderItem_DeleteAll(Item(QStringLiteral("plain.txt"))));
    EXPECT_FALSE(Item(QStringLiteral("plain.txt")).Exists());
    EXPECT_FALSE(modFiles::FolderItem_DeleteAll(Item(QStringLiteral("plain.txt"))));

    ASSERT_TRUE(QDir(eoDir.path()).mkpath(QStringLiteral("tree/a/b")));
    ASSERT_TRUE(QDir(eoDir.path()).mkpath(QStringLiteral("outside")));
    WriteFile(Path(QStringLiteral("outside/keep.txt")), "keep");
    WriteFile(Path(QStringLiteral("tree/a/b/c.txt")), "x");
    WriteFile(Path(QStringLiteral("tree/.hidden")), "x");
    // The tree holds a nested file, a hidden file and a link to a folder outside. The whole tree
    // goes, but the link is removed as a link, so keep.txt outside keeps its content.
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("outside")), Path(QStringLiteral("tree/a/link"))));
    EXPECT_TRUE(modFiles::FolderItem_DeleteAll(Item(QStringLiteral("tree"))));
    EXPECT_FALSE(Item(QStringLiteral("tree")).Exists());
    EXPECT_EQ(ReadFile(Path(QStringLiteral("outside/keep.txt"))), QByteArray("keep"));
}

TEST_F(FileHelpersTest, PermissionsAreSharedWithTheGroupNotTheWorld) {
    ASSERT_TRUE(QDir(eoDir.path()).mkdir(QStringLiteral("shared")));
    WriteFile(Path(QStringLiteral("file.txt")), "x");
    WriteFile(Path(QStringLiteral("script.sh")), "#!/bin/sh\n");
    ::chmod(QFile::encodeName(Path(QStringLiteral("shared"))).constData(), 0700);
    ::chmod(QFile::encodeName(Path(QStringLiteral("file.txt"))).constData(), 0600);
    ::chmod(QFile::encodeName(Path(QStringLiteral("script.sh"))).constData(), 0700);
    // Starting from owner-only modes, a folder and an executable file get 0775 and a plain file
    // 0664: the group may write, others may read, and execute follows the owner's. A missing item
    // is passed over without failing.
    modFiles::Permissions_Set_ToAll(Item(QStringLiteral("shared")));
    modFiles::Permissions_Set_ToAll(Item(QStringLiteral("file.txt")));
    modFiles::Permissions_Set_ToAll(Item(QStringLiteral("script.sh")));
    modFiles::Permissions_Set_ToAll(Item(QStringLiteral("missing")));
    EXPECT_EQ(ModeOf(Path(QStringLiteral("shared"))), mode_t(0775));
    EXPECT_EQ(ModeOf(Path(QStringLiteral("file.txt"))), mode_t(0664));
    EXPECT_EQ(ModeOf(Path(QStringLiteral("script.sh"))), mode_t(0775));
}

// Runs the work in a child process with other numeric ids (no account is
// needed) and answers its exit code, -1 when it could not take the ids.
int AsOtherUser(uid_t uid, gid_t gid, std::initializer_list<unsigned> groups, mode_t mask,
                const std::function<int()>& work) {
    // The child takes the ids, sets the umask, and leaves with _exit, so no test teardown or exit
    // handler runs in it.
    const pid_t child = ::fork();
    if (child == 0) {
        if (!TestSupport::TakeUserIds(uid, gid, groups))
            ::_exit(255);
        ::umask(mask);
        ::_exit(work());
    }
    int status = 0;
    // Exit code 255 is kept for failing to take the ids, so a work function must not answer 255. A
    // failed fork or waitpid, or an abnormal end, also gives -1.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 255)
        return -1;
    return WEXITSTATUS(status);
}

// In a tree shared through a group, a parent with the set-group-ID bit hands
// its group and the bit to every folder made in it; a new folder keeps both,
// whatever the umask, so that files made in it get the tree's group too. The
// users here belong to the tree's group, but their own group is another.
TEST_F(FileHelpersTest, NewFoldersKeepTheSetGroupIdBitTheirParentGives) {
    // kTree is the tree's group. Only root may chown the folder to it; otherwise the tree keeps
    // this user's group and only the first case runs.
    constexpr gid_t kTree = 4700;
    const QByteArray tree = QFile::encodeName(Path(QStringLiteral("baum")));
    ASSERT_EQ(::mkdir(tree.constData(), 0700), 0);
    const bool root = TestSupport::RunningAsRoot();
    if (root) {
        // The temporary folder is opened to 0755, so the children's other users can reach baum.
        ASSERT_EQ(::chmod(QFile::encodeName(eoDir.path()).constData(), 0755), 0);
        ASSERT_EQ(::chown(tree.constData(), 0, kTree), 0);
    }
    // The folder is made 0700 and then set to 02775, since mkdir's mode is cut by the umask and
    // chmod's is not.
    ASSERT_EQ(::chmod(tree.constData(), 02775), 0);
    struct stat parent {};
    // The parent's gid is read after the chown, so it can be compared with each new folder's gid.
    ASSERT_EQ(::stat(tree.constData(), &parent), 0);

    struct Case {
        const char* name;
        // With uid 0 the call runs in this process; otherwise it runs as that uid, with its own
        // group equal to the uid and kTree as an extra group.
        uid_t uid;  // 0: this process
        mode_t mask;
    } cases[] = {
        {"this process, umask 077", 0, 077},
        {"another user, umask 022", 4711, 022},
        {"another user, umask 002", 4712, 002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = Path(QStringLiteral("baum/") + QString::fromLatin1(c.name));
        if (c.uid == 0) {
            // The umask is set around the single call and restored before the expectation.
            const mode_t previous = ::umask(c.mask);
            const bool made = modFiles::CreateSharedFolder(folder);
            ::umask(previous);
            EXPECT_TRUE(made);
        } else {
            // Without root no other ids can be taken, so those cases are skipped with a note.
            if (!root) {
                std::printf("[ NOTE     ] not root: \"%s\" left out\n", c.name);
                continue;
            }
            // The user's own group differs from kTree, so the new folder's group can only come
            // from the parent.
            const int code = AsOtherUser(c.uid, c.uid, {kTree}, c.mask,
                                         [&] { return modFiles::CreateSharedFolder(folder) ? 0 : 1; });
            EXPECT_EQ(code, 0);
        }
        struct stat made {};
        ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &made), 0);
        EXPECT_TRUE(S_ISDIR(made.st_mode));
        // Whatever the umask, 077, 022 or 002, the result is a real folder with mode 02775 and the
        // parent's group; a folder made by another user belongs to that user and to kTree.
        EXPECT_EQ(made.st_mode & 07777, mode_t(02775));
        EXPECT_EQ(made.st_gid, parent.st_gid);
        if (c.uid != 0) {
            EXPECT_EQ(made.st_uid, c.uid);
            EXPECT_EQ(made.st_gid, kTree);
        }
    }
    // Opening a folder's permissions for the group keeps the bit too (the
    // settings search does so for the folders it makes and finds).
    const QString shut = Path(QStringLiteral("baum/zu"));
    ASSERT_EQ(::mkdir(QFile::encodeName(shut).constData(), 0700), 0);
    // mkdir inside baum with 0700 gives 02700, because the set-group-ID bit is passed on from the
    // parent.
    ASSERT_EQ(ModeOf(shut), mode_t(02700));
    // Opening it gives 02775 and keeps the bit, and a second call leaves the mode as it is.
    modFiles::Permissions_Set_ToAll(FolderItem(shut));
    EXPECT_EQ(ModeOf(shut), mode_t(02775));
    modFiles::Permissions_Set_ToAll(FolderItem(shut));
    EXPECT_EQ(ModeOf(shut), mode_t(02775));

    // Without the bit on the parent there is none on the folder.
    const QString plain = Path(QStringLiteral("schlicht"));
    // schlicht is made directly in the temporary folder, which lacks the bit, so its mode is 0775;
    // a second CreateSharedFolder on the existing name answers false.
    EXPECT_TRUE(modFiles::CreateSharedFolder(plain));
    EXPECT_EQ(ModeOf(plain), mode_t(0775));
    EXPECT_FALSE(modFiles::CreateSharedFolder(plain));  // there already
}

// What is swapped in at the name between making the folder and setting its
// mode (the parent may be writable by the group) keeps its own mode: a link
// is not followed, another user's folder is not changed.
TEST_F(FileHelpersTest, ANewFoldersModeIsNotSetOnWhatWasSwappedIn) {
    const QString elsewhere = Path(QStringLiteral("anderswo"));
    ASSERT_EQ(::mkdir(QFile::encodeName(elsewhere).constData(), 0700), 0);
    struct Case {
        const char* name;
        std::function<void(const QByteArray&)> swap;
        QString untouched;  // what must keep mode 0700
        bool asRoot;        // chown needs root
    } cases[] = {
        {"a link", [&](const QByteArray& path) { ::symlink(QFile::encodeName(elsewhere).constData(), path.constData()); },
         elsewhere, false},
        {"another user's folder",
         [&](const QByteArray& path) {
             ::mkdir(path.constData(), 0700);
             ::chown(path.constData(), 4711, 4711);
         },
         Path(QStringLiteral("another user's folder")), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.asRoot && !TestSupport::RunningAsRoot()) {
            std::printf("[ NOTE     ] not root: \"%s\" left out\n", c.name);
            continue;
        }
        const QString folder = Path(QString::fromLatin1(c.name));
        // Runs right after CreateSharedFolder made the folder: it removes the folder and puts the
        // case's replacement at the same name, so the helper's next step meets something it did
        // not make.
        modFiles::SetFolderMadeHookForTests([&](const QString& made) {
            const QByteArray path = QFile::encodeName(made);
            ASSERT_EQ(::rmdir(path.constData()), 0);
            c.swap(path);
        });
        const mode_t previous = ::umask(022);
        // CreateSharedFolder must fail, and the link's target, or the other user's folder, keeps
        // 0700.
        EXPECT_FALSE(modFiles::CreateSharedFolder(folder));
        ::umask(previous);
        modFiles::SetFolderMadeHookForTests({});
        EXPECT_EQ(ModeOf(c.untouched), mode_t(0700));
    }
    // The link itself is left in place afterwards.
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("a link"))).isSymLink());
}

// The two-user set-up of a shared data folder: this user's folder "daten"
// (02775, group 4700), which a member of that group (4711, own group 4711)
// may write into, and a folder of this user outside it, "heim" (0700) with a
// file (0600): a stand-in for the home. The member's steps run in a child
// with the member's ids; without root they run in this process.
class SharedFolderTest : public FileHelpersTest {
protected:
    static constexpr gid_t kGroup = 4700;
    static constexpr uid_t kMember = 4711;

    void SetUp() override {
        FileHelpersTest::SetUp();
        ebRoot = TestSupport::RunningAsRoot();
        if (!ebRoot)
            std::printf("[ NOTE     ] not root: the member's steps run as this user\n");
        // The temporary folder is opened to 0755 so the member can reach daten. daten is made
        // 0700, given to kGroup only as root, and then set to 02775; heim and its file belong to
        // this user, at 0700 and 0600.
        ASSERT_EQ(::chmod(QFile::encodeName(eoDir.path()).constData(), 0755), 0);
        const QByteArray shared = QFile::encodeName(Path(QStringLiteral("daten")));
        ASSERT_EQ(::mkdir(shared.constData(), 0700), 0);
        if (ebRoot) {
            ASSERT_EQ(::chown(shared.constData(), 0, kGroup), 0);
        }
        ASSERT_EQ(::chmod(shared.constData(), 02775), 0);
        ASSERT_EQ(::mkdir(QFile::encodeName(Home()).constData(), 0700), 0);
        WriteFile(HomeFile(), "geheim");
        ASSERT_EQ(::chmod(QFile::encodeName(HomeFile()).constData(), 0600), 0);
    }

    QString Home() const { return Path(QStringLiteral("heim")); }
    QString HomeFile() const { return Path(QStringLiteral("heim/notizen.txt")); }
    QString Shared(const QString& name) const { return Path(QStringLiteral("daten/") + name); }

    // A folder (0700) or a file (0600) of this user in the shared folder.
    void MakeEntry(const QString& path, bool folder) {
        // The final check masks off the set-group-ID bit that a folder made inside daten takes
        // from it.
        const QByteArray native = QFile::encodeName(path);
        if (folder) {
            ASSERT_EQ(::mkdir(native.constData(), 0700), 0);
        } else {
            WriteFile(path, "x");
            ASSERT_EQ(::chmod(native.constData(), 0600), 0);
        }
        ASSERT_EQ(ModeOf(path) & 0777, folder ? mode_t(0700) : mode_t(0600));
    }

    // Runs the member's step (true when it succeeded) with the member's ids.
    bool AsMember(const std::function<bool()>& step, std::initializer_list<unsigned> groups = {kGroup}) const {
        // Without root the step runs here with this user's rights.
        if (!ebRoot)
            return step();
        // 022 is the member's umask, and the step's true becomes exit code 0.
        return AsOtherUser(kMember, kMember, groups, 022, [&] { return step() ? 0 : 1; }) == 0;
    }

    // The member's swap: the entry is renamed aside, and a link to `other`
    // (with `link`) or `other` itself, renamed, takes its name.
    static bool Swap(const QString& entry, const QString& other, bool link) {
        // Renames the entry to its name plus ".alt", then either links the name to other or
        // renames other onto it; it answers false as soon as a step fails.
        const QByteArray native = QFile::encodeName(entry);
        const QByteArray aside = native + ".alt";
        const QByteArray to = QFile::encodeName(other);
        if (::rename(native.constData(), aside.constData()) != 0)
            return false;
        return (link ? ::symlink(to.constData(), native.constData()) : ::rename(to.constData(), native.constData())) ==
               0;
    }

    // The cases of NoWriterFollowsAMembersLinkInTheSharedFolder, with the
    // member's links in that folder below the shared one ("" or "name/").
    void MembersLinksAreNotFollowed(const QString& holder);

    // Set in SetUp and read by AsMember and the tests.
    bool ebRoot = false;
};

// A member of the shared folder's group swaps one of its entries for a link
// to this user's home, or to a file in it: the next opening of permissions
// (as at every start) leaves the link as it is and the home as it was.
TEST_F(SharedFolderTest, ALinkSwappedInForAnEntryIsLeftAsItIs) {
    const struct {
        const char* name;
        bool folder;
        QString target;
    } cases[] = {
        {"a folder, for a link to the home", true, Home()},
        {"a file, for a link to the home", false, Home()},
        {"a file, for a link to a file in the home", false, HomeFile()},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh entry, eintrag1, eintrag2 and so on. After the member's swap,
        // Permissions_Set_ToAll at that name must leave heim at 0700 and its file at 0600, and the
        // link must still point where the member set it.
        const QString entry = Shared(QStringLiteral("eintrag%1").arg(++index));
        MakeEntry(entry, c.folder);
        ASSERT_TRUE(AsMember([&] { return Swap(entry, c.target, true); }));
        modFiles::Permissions_Set_ToAll(FolderItem(entry));
        EXPECT_EQ(ModeOf(Home()), mode_t(0700));
        EXPECT_EQ(ModeOf(HomeFile()), mode_t(0600));
        const QFileInfo link(entry);
        EXPECT_TRUE(link.isSymLink());
        EXPECT_EQ(link.symLinkTarget(), c.target);
    }
}

// The swap comes after the look at the entry and before its change: neither
// the link's target nor another entry of this user renamed into its place
// gets the mode meant for the entry seen.
TEST_F(SharedFolderTest, AnEntrySwappedAfterTheLookIsLeftAsItIs) {
    MakeEntry(Shared(QStringLiteral("privat")), true);
    MakeEntry(Shared(QStringLiteral("privat.txt")), false);
    const struct {
        const char* name;
        bool folder;
        bool link;
        QString swappedIn;  // a link's target, or the entry renamed in
    } cases[] = {
        {"a folder, for a link to the home", true, true, Home()},
        {"a file, for a link to a file in the home", false, true, HomeFile()},
        {"a folder, for another folder", true, false, Shared(QStringLiteral("privat"))},
        {"a file, for another file", false, false, Shared(QStringLiteral("privat.txt"))},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString entry = Shared(QStringLiteral("eintrag%1").arg(++index));
        MakeEntry(entry, c.folder);
        int swaps = 0;
        // Runs once, after Permissions_Set_ToAll looked at the entry and before it changes the
        // mode, and the member swaps there.
        modFiles::SetEntryLookedHookForTests([&](const QString& looked) {
            ++swaps;
            EXPECT_EQ(looked, entry);
            EXPECT_TRUE(AsMember([&] { return Swap(entry, c.swappedIn, c.link); }));
        });
        modFiles::Permissions_Set_ToAll(FolderItem(entry));
        modFiles::SetEntryLookedHookForTests({});
        EXPECT_EQ(swaps, 1);
        const mode_t untouched = c.folder ? mode_t(0700) : mode_t(0600);
        // Afterwards the link's target, or for a plain swap privat or privat.txt now at the
        // entry's name, keeps its owner-only mode.
        EXPECT_EQ(ModeOf(c.link ? c.swappedIn : entry) & 0777, untouched);
        EXPECT_EQ(QFileInfo(entry).isSymLink(), c.link);
    }
}

// The owner may open the permissions of a folder or file it may not read
// (the right to change a mode is the owner's, not the reader's).
TEST_F(SharedFolderTest, EntriesTheOwnerMayNotReadStillGetTheirModes) {
    const struct {
        const char* name;
        bool folder;
        mode_t before;
        mode_t after;
    } cases[] = {
        {"zu", true, 0000, 0775},
        {"stumm.txt", false, 0200, 0664},
        {"skript.sh", false, 0100, 0775},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each entry starts with a mode that denies the owner read access, or all access. As root
        // it is first given to the member, who then runs the call with no extra group.
        const QString entry = Path(QString::fromLatin1(c.name));
        MakeEntry(entry, c.folder);
        const QByteArray native = QFile::encodeName(entry);
        if (ebRoot) {
            ASSERT_EQ(::chown(native.constData(), kMember, kMember), 0);
        }
        ASSERT_EQ(::chmod(native.constData(), c.before), 0);
        // Here the member is the owner, in no shared group.
        ASSERT_TRUE(AsMember(
            [&] {
                modFiles::Permissions_Set_ToAll(FolderItem(entry));
                return true;
            },
            {}));
        // Afterwards a folder and an executable file have 0775 and a plain file 0664, the same as
        // for readable entries.
        EXPECT_EQ(ModeOf(entry), c.after);
    }
}
// A member of the shared folder's group puts links there: one in the place
// of a file, to a file in this user's home, and one in the place of a folder,
// to the home; or the same links in a folder of the member's own (0755) that
// the member put in the shared folder. No writer and no setter of modes
// follows them (LinkRule): the home keeps its content, its entries and its
// modes, and the links stay.
TEST_F(SharedFolderTest, NoWriterFollowsAMembersLinkInTheSharedFolder) {
    // Without root the links would belong to this user, and such links are followed, as
    // ThisUsersOwnLinksInTheSharedFolderAreFollowed shows.
    if (!ebRoot)
        GTEST_SKIP() << "the member's links are another user's only where the member is taken as root";
    // Runs once with the links directly in daten and once inside eigener, a 0755 folder the member
    // makes there.
    for (const QString holder : {QStringLiteral(""), QStringLiteral("eigener/")}) {
        SCOPED_TRACE(holder.isEmpty() ? "in the shared folder" : "in the member's own folder in it");
        MembersLinksAreNotFollowed(holder);
    }
}

void SharedFolderTest::MembersLinksAreNotFollowed(const QString& holder) {
    const QString fileLink = Shared(holder + QStringLiteral("auszug.ini"));
    const QString folderLink = Shared(holder + QStringLiteral("protokolle"));
    const QString throughFolder = folderLink + QStringLiteral("/notizen.txt");
    // The member makes eigener when needed, then a link to heim's file and a link to heim; all
    // three steps must succeed.
    ASSERT_TRUE(AsMember([&] {
        return (holder.isEmpty() || ::mkdir(QFile::encodeName(Shared(holder)).constData(), 0755) == 0) &&
               ::symlink(QFile::encodeName(HomeFile()).constData(), QFile::encodeName(fileLink).constData()) == 0 &&
               ::symlink(QFile::encodeName(Home()).constData(), QFile::encodeName(folderLink).constData()) == 0;
    }));
    // Records the waits, so a create call that fails runs its five tries without sleeping.
    RecordedWaits waits;
    // Each case answers true when the helper refused or, for a call without a result, returned.
    // After each case, heim's content, modes and list of entries must be as at the start, and both
    // links must still be links.
    const struct {
        const char* name;
        std::function<bool()> refused;
    } cases[] = {
        {"WriteTextFile at the file's link",
         [&] { return !modFiles::WriteTextFile(FolderItem(fileLink), "neu", {}, false, modFiles::kModeSecretFile); }},
        {"WriteTextFile through the folder's link",
         [&] { return !modFiles::WriteTextFile(FolderItem(throughFolder), "neu", {}, false); }},
        {"CreateBinaryFile_TryFiveTimes at the file's link",
         [&] { return modExtends::CreateBinaryFile_TryFiveTimes(FolderItem(fileLink)) == nullptr; }},
        {"AppendBytes through the folder's link",
         [&] {
             // AppendBytes reports the link as its own outcome, SymbolicLink, not as a plain
             // failure.
             return modFiles::AppendBytes(FolderItem(throughFolder), "neu") == modFiles::AppendOutcome::SymbolicLink;
         }},
        {"CreateNewTextFile_TryFiveTimes through the folder's link",
         [&] {
             QString error;
             // The error text must name the link's path between German quotation marks.
             return !modExtends::CreateNewTextFile_TryFiveTimes(FolderItem(folderLink + QStringLiteral("/neu.ini")),
                                                                &error) &&
                    error.contains(QStringLiteral("„") + folderLink + QStringLiteral("“"));
         }},
        {"CreateSharedFolder through the folder's link",
         [&] { return !modFiles::CreateSharedFolder(folderLink + QStringLiteral("/neu")); }},
        {"Permissions_Set_ToAll through the folder's link",
         [&] {
             modFiles::Permissions_Set_ToAll(FolderItem(throughFolder));
             return true;
         }},
        {"SetMode at the file's link", [&] { return !modFiles::SetMode(fileLink, 0644); }},
        {"IsWriteInFolderPossible through the folder's link",
         [&] { return !modExtends::IsWriteInFolderPossible(FolderItem(folderLink)); }},
        {"SetMode at the folder's link", [&] { return !modFiles::SetMode(folderLink, 0755); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.refused());
        EXPECT_EQ(ReadFile(HomeFile()), "geheim");
        EXPECT_EQ(ModeOf(HomeFile()), mode_t(0600));
        EXPECT_EQ(ModeOf(Home()), mode_t(0700));
        EXPECT_EQ(modFiles::Folder_EntryNames(FolderItem(Home())), QStringList{QStringLiteral("notizen.txt")});
        EXPECT_TRUE(QFileInfo(fileLink).isSymLink());
        EXPECT_TRUE(QFileInfo(folderLink).isSymLink());
    }
}

// This user's own links in the shared folder are followed as before: the
// writers write, and the modes are set, through them.
TEST_F(SharedFolderTest, ThisUsersOwnLinksInTheSharedFolderAreFollowed) {
    // Links made by this user are followed. The write puts "neu" into heim's file and the append
    // adds "+", giving "neu+".
    const QString fileLink = Shared(QStringLiteral("auszug.ini"));
    const QString folderLink = Shared(QStringLiteral("protokolle"));
    const QString throughFolder = folderLink + QStringLiteral("/notizen.txt");
    ASSERT_TRUE(QFile::link(HomeFile(), fileLink));
    ASSERT_TRUE(QFile::link(Home(), folderLink));
    EXPECT_TRUE(modFiles::WriteTextFile(FolderItem(fileLink), "neu", {}, false));
    EXPECT_EQ(modFiles::AppendBytes(FolderItem(throughFolder), "+"), modFiles::AppendOutcome::Written);
    EXPECT_EQ(ReadFile(HomeFile()), "neu+");
    // Through the folder link the file gets 0664, and SetMode through the file link sets 0600,
    // while both links stay links.
    modFiles::Permissions_Set_ToAll(FolderItem(throughFolder));
    EXPECT_EQ(ModeOf(HomeFile()), mode_t(0664));
    EXPECT_TRUE(modFiles::SetMode(fileLink, 0600));
    EXPECT_EQ(ModeOf(HomeFile()), mode_t(0600));
    EXPECT_TRUE(QFileInfo(fileLink).isSymLink());
    EXPECT_TRUE(QFileInfo(folderLink).isSymLink());
}

TEST_F(FileHelpersTest, ShowExplorerOpensTheFolder) {
    ASSERT_TRUE(QDir(eoDir.path()).mkdir(QStringLiteral("Ordner")));
    WriteFile(Path(QStringLiteral("Ordner/a.txt")), "x");
    QList<QUrl> opened;
    // The desktop opener is replaced by a recorder that answers success.
    DesktopServices::SetOpenerForTests([&](const QUrl& url) {
        opened << url;
        return true;
    });
    // Showing a file opens its folder, showing a folder opens that folder, and the null item opens
    // nothing, so exactly two equal URLs are recorded.
    modFiles::ShowExplorer(Item(QStringLiteral("Ordner/a.txt")));
    modFiles::ShowExplorer(Item(QStringLiteral("Ordner")));
    modFiles::ShowExplorer(FolderItem());
    DesktopServices::SetOpenerForTests({});
    const QUrl folder = QUrl::fromLocalFile(Path(QStringLiteral("Ordner")));
    EXPECT_EQ(opened, (QList<QUrl>{folder, folder}));
}

TEST(ExceptionCaption, NamesTheClass) {
    // The caption is the class name, for a project exception and for a std one with its namespace,
    // also when the exception comes in an exception_ptr; an empty exception_ptr gives "Unknown
    // RuntimeException".
    EXPECT_EQ(modExtends::ExceptionTypeCaption(IOException(QStringLiteral("x"))), QStringLiteral("IOException"));
    EXPECT_EQ(modExtends::ExceptionTypeCaption(std::out_of_range("x")), QStringLiteral("std::out_of_range"));
    EXPECT_EQ(modExtends::ExceptionTypeCaption(std::make_exception_ptr(NilObjectException())),
              QStringLiteral("NilObjectException"));
    EXPECT_EQ(modExtends::ExceptionTypeCaption(std::exception_ptr()), QStringLiteral("Unknown RuntimeException"));
}

}  // namespace
