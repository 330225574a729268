// Odd files in place of a settings file, loaded in each of the three modes:
// no crash, and the store stays usable (values can be set, read, saved and
// read back). The checked-in folder holds the small files; the large line, a
// folder, a link loop, a dangling link and a pipe in the file's place are
// made here.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "settings/CSettingsIni.h"
#include "settings/store/modSettingsFile.h"
#include "support/TestSupport.h"

namespace {

struct Mode {
    const char* name;
    bool windowsAnsi;
    bool ansiOrUtf8;
};
constexpr Mode kModes[] = {{"default", false, false}, {"WindowsANSI", true, false}, {"WindowsANSIorUTF8", false, true}};

// Every odd file in one folder, each under its own name.
QStringList MakeOddFiles(const QString& folder) {
    const QDir fixtures(TestSupport::SourceDir() + "/tests/settings/fixtures/malformed");
    QStringList names = fixtures.entryList(QDir::Files, QDir::Name);
    for (const QString& name : names) QFile::copy(fixtures.filePath(name), folder + "/" + name);

    TestSupport::WriteFile(folder + "/line_of_10_mb.ini", "[a]\nk=" + QByteArray(10 * 1024 * 1024, 'x') + "\nm=1\n");
    QDir(folder).mkdir("folder_in_place.ini");
    QFile::link(folder + "/loop_b.ini", folder + "/loop_a.ini");
    QFile::link(folder + "/loop_a.ini", folder + "/loop_b.ini");
    QFile::link(folder + "/nowhere/none.ini", folder + "/dangling_link.ini");
    ::mkfifo(QFile::encodeName(folder + "/pipe_in_place.ini").constData(), 0600);
    names << "line_of_10_mb.ini"
          << "folder_in_place.ini"
          << "loop_a.ini"
          << "dangling_link.ini"
          << "pipe_in_place.ini";
    return names;
}

TEST(SettingsIniMalformed, EveryOddFileLoadsAndLeavesAUsableStore) {
    QTemporaryDir dir;
    const QStringList names = MakeOddFiles(dir.path());
    ASSERT_GE(names.size(), 30);
    for (const QString& name : names) {
        for (const Mode& mode : kModes) {
            SCOPED_TRACE(name.toStdString() + " in " + mode.name);
            CSettingsIni store;
            store.WindowsANSI = mode.windowsAnsi;
            store.WindowsANSIorUTF8 = mode.ansiOrUtf8;
            store.Load(FolderItem(dir.path() + "/" + name));
            EXPECT_FALSE(store.IsModified);
            // Whatever was read can be written back.
            QByteArray bytes;
            EXPECT_GE(store.SaveAll_ToBytes(bytes), 0) << store.SaveErrorText().toStdString();

            store.SetAsString("pv=check", "1");
            EXPECT_EQ(store.AsString("pv=check"), "1");
            CSettingsIni reread;
            reread.WindowsANSI = mode.windowsAnsi;
            reread.WindowsANSIorUTF8 = mode.ansiOrUtf8;
            ASSERT_GE(store.SaveAll_ToBytes(bytes), 1);
            reread.Load_FromBytes(bytes);
            EXPECT_EQ(reread.AsString("pv=check"), "1");
            EXPECT_EQ(reread.Section_Count(), store.Section_Count());
        }
    }
}

// What stands in the file's place and is no regular file is never replaced.
TEST(SettingsIniMalformed, NoRegularFileInThePlaceIsNeverReplaced) {
    QTemporaryDir dir;
    MakeOddFiles(dir.path());
    for (const char* name : {"folder_in_place.ini", "loop_a.ini", "pipe_in_place.ini"}) {
        SCOPED_TRACE(name);
        SettingsFileTesting::SetRetryWaitMs(0);
        const QString path = dir.path() + "/" + name;
        CSettingsIni store;
        store.Load(FolderItem(path));
        store.SetAsString("pv=check", "1");
        EXPECT_EQ(store.Item_SaveAll_ToFile(FolderItem(path)), CSettings::kSaveWriteFailed);
        EXPECT_FALSE(store.SaveErrorText().isEmpty());
        SettingsFileTesting::SetRetryWaitMs(200);
    }
    EXPECT_TRUE(QFileInfo(dir.path() + "/folder_in_place.ini").isDir());
    EXPECT_TRUE(QFileInfo(dir.path() + "/loop_a.ini").isSymLink());
}

}  // namespace
