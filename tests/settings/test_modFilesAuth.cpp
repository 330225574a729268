#include "../system/KnownFoldersFixture.h"

#include "settings/CSettingsIni.h"
#include "settings/modFilesAuth.h"
#include "settings/store/modSettingsFile.h"
#include "system/BundleScripts.h"

#include <QFileInfo>

namespace {

// Answers for the replacement script and records what it was given, and in
// which state the prepared copy was at that moment.
class PrivilegedSave : public KnownFoldersFixture {
protected:
    void SetUp() override {
        KnownFoldersFixture::SetUp();
        SettingsFileTesting::SetRetryWaitMs(0);
        DesktopServices::SetScriptRunnerForTests([this](const QString& name, const VariantList& arguments) {
            ++eiCalls;
            esName = name;
            eaArguments.clear();
            for (const Variant& value : arguments)
                eaArguments << value.StringValue();
            if (!eaArguments.isEmpty()) {
                const QFileInfo copy(eaArguments.first());
                ebCopyExisted = copy.isFile();
                eiCopyMode = int(copy.permissions() & 0x0777);
                eiFolderMode = int(QFileInfo(copy.absolutePath()).permissions() & 0x0777);
                esCopyBytes = TestSupport::ReadFile(copy.filePath());
            }
            return esAnswer;
        });
    }
    void TearDown() override {
        SettingsFileTesting::SetWriteFunction({});
        DesktopServices::SetScriptRunnerForTests({});
        SettingsFileTesting::SetRetryWaitMs(200);
        KnownFoldersFixture::TearDown();
    }
    // A store with one change, loaded from a file its own save cannot write:
    // every write outside the temporary folder fails, as for root's file in
    // root's folder.
    void Unwritable(CSettingsIni& store, const QByteArray& content = "[system]\nlogging=0\n") {
        TestSupport::WriteFile(Native("service.ini"), content);
        store.Load(FolderItem(Native("service.ini")));
        store.SetAsString(QStringLiteral("system=logging"), QStringLiteral("1"));
        const QString temp = Native("tmp") + "/";
        SettingsFileTesting::SetWriteFunction([temp](QIODevice& device, QByteArrayView bytes) -> qint64 {
            const QString written = QFile::symLinkTarget(
                QStringLiteral("/proc/self/fd/%1").arg(static_cast<QFileDevice&>(device).handle()));
            if (!written.startsWith(temp)) {
                errno = EACCES;
                return -1;
            }
            return device.write(bytes.data(), bytes.size());
        });
    }
    // Nothing of the private folders is left in the temporary folder.
    bool TempIsEmpty() const { return QDir(Native("tmp")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }

    int eiCalls = 0;
    QString esName, esAnswer = QStringLiteral("0");
    QStringList eaArguments;
    bool ebCopyExisted = false;
    int eiCopyMode = 0, eiFolderMode = 0;
    QByteArray esCopyBytes;
};

TEST_F(PrivilegedSave, AWritableStoreSavesTheOrdinaryWay) {
    CSettingsIni store;
    store.SetFile(FolderItem(Native("service.ini")));
    store.SetAsString(QStringLiteral("system=logging"), QStringLiteral("1"));
    EXPECT_EQ(store.SaveWithAuth(), 1);
    EXPECT_EQ(eiCalls, 0);
    // Nothing to save: no script, no request for rights.
    EXPECT_EQ(modFilesAuth::SaveWithAuth(store), CSettings::kSaveNothingModified);
    EXPECT_EQ(eiCalls, 0);
}

TEST_F(PrivilegedSave, AnUnwritableStoreGoesThroughThePrivateCopy) {
    CSettingsIni store;
    Unwritable(store);
    ASSERT_EQ(store.Save(), CSettings::kSaveWriteFailed);
    EXPECT_EQ(modFilesAuth::SaveWithAuth(store), 1);
    EXPECT_EQ(esName, QStringLiteral("AppleScript_ReplaceFileWithPerm"));
    ASSERT_EQ(eaArguments.size(), 2);
    EXPECT_TRUE(eaArguments[0].startsWith(Native("tmp") + "/"));
    EXPECT_TRUE(eaArguments[0].endsWith(QLatin1String("/service.ini")));
    EXPECT_EQ(eaArguments[1], Native("service.ini"));
    EXPECT_TRUE(ebCopyExisted);
    EXPECT_EQ(eiCopyMode, 0x0600);
    EXPECT_EQ(eiFolderMode, 0x0700);
    EXPECT_TRUE(esCopyBytes.contains("logging=1"));
    EXPECT_TRUE(TempIsEmpty());
}

TEST_F(PrivilegedSave, OnlyAnExactZeroCountsAsReplaced) {
    for (const QString& answer : {QStringLiteral("1"), QStringLiteral("-1"), QString(), QStringLiteral("abc"),
                                 QStringLiteral("0x")}) {
        SCOPED_TRACE(answer.toStdString());
        esAnswer = answer;
        CSettingsIni store;
        Unwritable(store);
        EXPECT_EQ(modFilesAuth::SaveWithAuth(store), CSettings::kSaveWriteFailed);
        EXPECT_TRUE(TempIsEmpty());
    }
}

TEST_F(PrivilegedSave, AnUnchangedUnwritableStoreAsksForNothing) {
    CSettingsIni store;
    store.SetFile(FolderItem(Native("gesperrt/service.ini")));
    EXPECT_EQ(modFilesAuth::SaveWithAuth(store), CSettings::kSaveNothingModified);
    EXPECT_EQ(eiCalls, 0);
}

TEST_F(PrivilegedSave, NoTemporaryFolderGivesAFailure) {
    PinNone(modFiles::Internal::KnownFolder::Temp);
    CSettingsIni store;
    Unwritable(store);
    EXPECT_EQ(modFilesAuth::SaveWithAuth(store), CSettings::kSaveWriteFailed);
    EXPECT_EQ(eiCalls, 0);
}

// Another instance saved since the load, and this store's own save cannot
// write the file: the privileged copy holds this store's change written onto
// the other's content, and the store then shows the other's change. A store
// whose load could not reach the file's folder asks for no rights: what lies
// there was never read.
TEST_F(PrivilegedSave, ThePrivateCopyKeepsWhatAnotherInstanceSaved) {
    const QString path = Native("service.ini");
    CSettingsIni store;
    Unwritable(store, "[system]\nlogging=0\n\n[Sicherung]\nName=alt\n");
    TestSupport::WriteFile(path, "[system]\nlogging=0\n\n[Sicherung]\nName=neu\n");
    DesktopServices::SetScriptRunnerForTests([&](const QString&, const VariantList& arguments) {
        ++eiCalls;
        TestSupport::WriteFile(arguments.at(1).StringValue(), TestSupport::ReadFile(arguments.at(0).StringValue()));
        return QStringLiteral("0");
    });
    EXPECT_EQ(modFilesAuth::SaveWithAuth(store), 2);
    EXPECT_EQ(TestSupport::ReadFile(path), "[system]\nlogging=1\n\n[Sicherung]\nName=neu\n");
    EXPECT_EQ(store.AsString(QStringLiteral("Sicherung=Name")), QStringLiteral("neu"));
    EXPECT_TRUE(TempIsEmpty());

    CSettingsIni unreached;
    unreached.Load(FolderItem(Native("gesperrt/service.ini")));
    unreached.SetAsString(QStringLiteral("system=logging"), QStringLiteral("1"));
    EXPECT_EQ(modFilesAuth::SaveWithAuth(unreached), CSettings::kSaveWriteFailed);
    EXPECT_EQ(eiCalls, 1);
    EXPECT_FALSE(QFile::exists(Native("gesperrt")));
}

TEST_F(PrivilegedSave, ReplaceRefusesWhatIsNoRegularFile) {
    const FolderItem target(Native("ziel.ini"));
    EXPECT_FALSE(modFilesAuth::AuthReplaceFile(FolderItem(Native("fehlt.ini")), target));
    EXPECT_FALSE(modFilesAuth::AuthReplaceFile(FolderItem(Make("ordner")), target));
    TestSupport::WriteFile(Native("quelle.ini"), "x");
    QFile::link(Native("quelle.ini"), Native("link.ini"));
    EXPECT_FALSE(modFilesAuth::AuthReplaceFile(FolderItem(Native("link.ini")), target));
    EXPECT_FALSE(modFilesAuth::AuthReplaceFile(FolderItem(), target));
    EXPECT_FALSE(modFilesAuth::AuthReplaceFile(FolderItem(Native("quelle.ini")), FolderItem()));
    EXPECT_EQ(eiCalls, 0);
    EXPECT_TRUE(modFilesAuth::AuthReplaceFile(FolderItem(Native("quelle.ini")), target));
    EXPECT_EQ(eaArguments, (QStringList{Native("quelle.ini"), Native("ziel.ini")}));
}

// The shipped script itself; as root it needs no prompt for rights.
class ReplaceScript : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TestSupport::RunningAsRoot())
            GTEST_SKIP() << "would ask for administrator rights";
        ASSERT_TRUE(eoDir.isValid());
        DesktopServices::SetScriptFolderForTests(TestSupport::SourceDir() + "/resources/Resources");
    }
    void TearDown() override { DesktopServices::SetScriptFolderForTests(QString()); }
    QString Path(const char* name) const { return eoDir.path() + "/" + QLatin1String(name); }
    QString Run(const QString& source, const QString& target) {
        return DesktopServices::RunBundleScript(QStringLiteral("AppleScript_ReplaceFileWithPerm"),
                                                {Variant(source), Variant(target)});
    }
    QTemporaryDir eoDir;
};

TEST_F(ReplaceScript, ReplacesARegularFileAndKeepsItsMode) {
    TestSupport::WriteFile(Path("neu.ini"), "neu");
    TestSupport::WriteFile(Path("alt ini"), "alt");
    QFile::setPermissions(Path("alt ini"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    EXPECT_EQ(Run(Path("neu.ini"), Path("alt ini")), QStringLiteral("0"));
    EXPECT_EQ(TestSupport::ReadFile(Path("alt ini")), QByteArray("neu"));
    EXPECT_EQ(int(QFileInfo(Path("alt ini")).permissions() & 0x0777), 0x0640);
}

TEST_F(ReplaceScript, RefusesLinksFoldersAndMissingSources) {
    TestSupport::WriteFile(Path("neu.ini"), "neu");
    TestSupport::WriteFile(Path("geheim"), "geheim");
    QFile::link(Path("geheim"), Path("link.ini"));
    QDir().mkdir(Path("ordner"));
    EXPECT_EQ(Run(Path("neu.ini"), Path("link.ini")), QStringLiteral("4"));
    EXPECT_EQ(Run(Path("neu.ini"), Path("ordner")), QStringLiteral("4"));
    EXPECT_EQ(Run(Path("fehlt"), Path("x.ini")), QStringLiteral("3"));
    EXPECT_EQ(Run(Path("link.ini"), Path("x.ini")), QStringLiteral("3"));
    EXPECT_EQ(TestSupport::ReadFile(Path("geheim")), QByteArray("geheim"));
    EXPECT_EQ(DesktopServices::RunBundleScript(QStringLiteral("AppleScript_ReplaceFileWithPerm"), {}),
              QStringLiteral("2"));
}

}  // namespace
