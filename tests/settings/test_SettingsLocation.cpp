/*
 * Checks where settings files are looked for, moved and written, using the fake folders of
 * KnownFoldersFixture. Reading looks in four places: the program folder, an Anwendung subfolder of
 * it, the Einstellungen folder under the documents title folder, and the shared title folder.
 * Writing prefers a writable program folder. It falls back to the shared title folder, and then to
 * the documents settings folder. CSettingsIni and SettingsLocation::Filename_App bind a store to
 * the file that was found, or to the place where one would be written.
 */
#include "../system/KnownFoldersFixture.h"

#include "settings/CSettingsIni.h"
#include "settings/SettingsLocation.h"

#include <QFileInfo>

namespace {

class SettingsSearch : public KnownFoldersFixture {
protected:
    // Documents() and DocumentsSettings() give the fixture's documents folder and the settings
    // folder that the search uses inside its title folder.
    QString Documents() const { return Native("home/anna/Dokumente"); }
    QString DocumentsSettings() const { return Documents() + "/Pedavo Service/Einstellungen"; }
};

TEST_F(SettingsSearch, ReadingTheEmptyNameGivesTheProgramFolder) {
    EXPECT_EQ(modFiles::FolderItem_Ini_Read(QString(), false).NativePath(), esProgram);
    EXPECT_EQ(modFiles::FolderItem_Ini_Read(QString(), true).NativePath(), esProgram);
    // The %ini% variable expands to the program folder's text with its last character dropped.
    EXPECT_EQ(modFiles::Path_Variable(QStringLiteral("%ini%")), Text(esProgram).chopped(1));
}

// Each step adds the file in a place of higher rank, and the newer place wins. The order from
// lowest to highest is shared, documents settings, program subfolder, program folder.
TEST_F(SettingsSearch, TheFourPlacesInTheirOrder) {
    const QString name = QStringLiteral("schule.ini");
    EXPECT_FALSE(modFiles::FolderItem_Ini_Read(name, false));

    Make("shared/Pedavo Service");
    TestSupport::WriteFile(Native("shared/Pedavo Service/schule.ini"), "[a]\n");
    EXPECT_EQ(modFiles::FolderItem_Ini_Read(name, false).NativePath(), Native("shared/Pedavo Service"));

    Make("home/anna/Dokumente/Pedavo Service/Einstellungen");
    TestSupport::WriteFile(DocumentsSettings() + "/schule.ini", "[a]\n");
    EXPECT_EQ(modFiles::FolderItem_Ini_Read(name, false).NativePath(), DocumentsSettings());

    Make("Programme/Anwendung");
    TestSupport::WriteFile(esProgram + "/Anwendung/schule.ini", "[a]\n");
    EXPECT_EQ(modFiles::FolderItem_Ini_Read(name, false).NativePath(), esProgram + "/Anwendung");

    TestSupport::WriteFile(esProgram + "/schule.ini", "[a]\n");
    EXPECT_EQ(modFiles::FolderItem_Ini_Read(name, false).NativePath(), esProgram);
}

// A read may create Einstellungen inside an existing documents title folder, but it never creates
// the title folder itself.
TEST_F(SettingsSearch, ReadingNeverCreatesTheDocumentsTitleFolder) {
    modFiles::FolderItem_Ini_Read(QStringLiteral("x.ini"), false);
    EXPECT_FALSE(QFileInfo::exists(Documents() + "/Pedavo Service"));
    Make("home/anna/Dokumente/Pedavo Service");
    modFiles::FolderItem_Ini_Read(QStringLiteral("x.ini"), false);
    EXPECT_TRUE(QFileInfo(DocumentsSettings()).isDir());
}

// An ini file in the applications folder is moved into the documents settings folder only once the
// documents title folder exists. Its bytes stay unchanged.
TEST_F(SettingsSearch, ASettingsFileInTheApplicationsFolderMovesToTheDocuments) {
    MoveProgramTo(QStringLiteral("opt"));  // the applications folder itself
    TestSupport::WriteFile(esProgram + "/schule.ini", "[a]\nb=1\n");

    // Without the documents title folder the file stays and nothing is found.
    EXPECT_FALSE(modFiles::FolderItem_Ini_Read(QStringLiteral("schule.ini"), false));
    EXPECT_TRUE(QFileInfo::exists(esProgram + "/schule.ini"));

    Make("home/anna/Dokumente/Pedavo Service");
    EXPECT_EQ(modFiles::FolderItem_Ini_Read(QStringLiteral("schule.ini"), false).NativePath(), DocumentsSettings());
    EXPECT_FALSE(QFileInfo::exists(esProgram + "/schule.ini"));
    EXPECT_EQ(TestSupport::ReadFile(DocumentsSettings() + "/schule.ini"), QByteArray("[a]\nb=1\n"));
}

TEST_F(SettingsSearch, WritingPrefersAWritableProgramFolder) {
    // A writable program folder is chosen without creating the shared title folder as a side
    // effect.
    EXPECT_EQ(modFiles::FolderItem_Ini_Write(true).NativePath(), esProgram);
    EXPECT_FALSE(QFileInfo::exists(Native("shared/Pedavo Service")));
}

// A program running from the applications folder or the desktop gets the shared title folder,
// created on demand.
TEST_F(SettingsSearch, WritingNeverUsesTheDesktopOrApplicationsFolder) {
    for (const QString& folder : {QStringLiteral("opt"), QStringLiteral("home/anna/Schreibtisch")}) {
        SCOPED_TRACE(folder.toStdString());
        MoveProgramTo(folder);
        // The shared title folder is created and taken.
        EXPECT_EQ(modFiles::FolderItem_Ini_Write(true).NativePath(), Native("shared/Pedavo Service"));
        EXPECT_TRUE(QFileInfo(Native("shared/Pedavo Service")).isDir());
        // Removing the folder lets the next pass test its creation again.
        QDir(Native("shared/Pedavo Service")).removeRecursively();
    }
    // Without a shared folder the documents settings folder is created.
    PinNone(modFiles::Internal::KnownFolder::SharedAppData);
    // With no shared folder known, the documents settings folder is created and chosen.
    EXPECT_EQ(modFiles::FolderItem_Ini_Write(true).NativePath(), DocumentsSettings());
}

TEST_F(SettingsSearch, WritingSkipsAnUnwritableProgramFolder) {
    // The check is skipped for root, because root ignores permission bits and could still write to
    // the folder.
    if (TestSupport::RunningAsRoot())
        GTEST_SKIP() << "root writes everywhere";
    // 0500 gives the owner read and execute but no write, so the program folder is skipped for
    // writing.
    TestSupport::ScopedPermissions readOnly(esProgram, 0500);
    EXPECT_EQ(modFiles::FolderItem_Ini_Write(true).NativePath(), Native("shared/Pedavo Service"));
}

TEST_F(SettingsSearch, FilenameAppBindsTheFoundFile) {
    Make("home/anna/Dokumente/Pedavo Service/Einstellungen");
    TestSupport::WriteFile(DocumentsSettings() + "/schule.ini", "[a]\nb=1\n");
    CSettingsIni store;
    store.Filename_App(false, QStringLiteral("schule.ini"), false);
    EXPECT_EQ(store.File().NativePath(), DocumentsSettings() + "/schule.ini");
}

// An empty name becomes the program's name plus .ini. Since no such file exists, the store is
// rebound from alt.ini to the write location, and no file is created.
TEST_F(SettingsSearch, FilenameAppWithTheEmptyNameUsesTheProgramsName) {
    CSettingsIni store;
    store.SetFile(FolderItem(Native("alt.ini")));
    ::SettingsLocation::Filename_App(store, true, QString(), true);
    // Found nowhere: bound where a file would be written, not created.
    EXPECT_EQ(store.File().NativePath(), esProgram + "/Pedavo Service.ini");
    EXPECT_FALSE(store.File().Exists());
}

// With no program, shared or documents place, the earlier alt.ini binding is cleared rather than
// kept.
TEST_F(SettingsSearch, FilenameAppWithoutAnyPlaceLeavesTheStoreUnbound) {
    modFiles::Internal::SetExecutablePath(Native("nirgends/x"));
    PinNone(modFiles::Internal::KnownFolder::SharedAppData);
    PinNone(modFiles::Internal::KnownFolder::Documents);
    CSettingsIni store;
    store.SetFile(FolderItem(Native("alt.ini")));
    ::SettingsLocation::Filename_App(store, false, QStringLiteral("a.ini"), false);
    EXPECT_FALSE(store.File());
}

}  // namespace
