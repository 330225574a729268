#include "../system/KnownFoldersFixture.h"

#include "settings/CSettingsIni.h"
#include "settings/modFilesAuth.h"
#include "settings/store/modSettingsFile.h"
#include "support/ScopedEnv.h"
#include "system/BundleScripts.h"

#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A folder's identity as the replacement script is given it: "<device>:<inode>".
QString FolderIdentity(const QString& folder) {
    struct stat info {};
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0)
        return QString();
    return QStringLiteral("%1:%2").arg(quint64(info.st_dev)).arg(quint64(info.st_ino));
}

// What stands at a name (a link not followed) as the replacement script is
// given it: "<device>:<inode>:<owner's uid>", "-" for nothing.
QString NameIdentity(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("-");
    return QStringLiteral("%1:%2:%3").arg(quint64(info.st_dev)).arg(quint64(info.st_ino)).arg(quint64(info.st_uid));
}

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
        WritesOnlyIntoTemp();
    }
    // Every write of the store outside the temporary folder fails.
    void WritesOnlyIntoTemp() {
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
    ASSERT_EQ(eaArguments.size(), 4);
    EXPECT_TRUE(eaArguments[0].startsWith(Native("tmp") + "/"));
    EXPECT_TRUE(eaArguments[0].endsWith(QLatin1String("/service.ini")));
    EXPECT_EQ(eaArguments[1], Native("service.ini"));
    EXPECT_EQ(eaArguments[2], FolderIdentity(Native("")));
    EXPECT_EQ(eaArguments[3], NameIdentity(Native("service.ini")));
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
    // A folder the walk cannot reach: nothing to ask for rights for.
    EXPECT_FALSE(modFilesAuth::AuthReplaceFile(FolderItem(Native("quelle.ini")), FolderItem(Native("fehlt/ziel.ini"))));
    EXPECT_EQ(eiCalls, 0);
    EXPECT_TRUE(modFilesAuth::AuthReplaceFile(FolderItem(Native("quelle.ini")), target));
    EXPECT_EQ(eaArguments,
              (QStringList{Native("quelle.ini"), Native("ziel.ini"), FolderIdentity(Native("")), QStringLiteral("-")}));
    // Through a link at the name and one on the way, both the user's own: the
    // folder the walk reached and the name there, as the store's save would.
    Make("echt/daten");
    TestSupport::WriteFile(Native("echt/daten/service.ini"), "x");
    QFile::link(Native("echt"), Native("weg"));
    QFile::link(Native("weg/daten/service.ini"), Native("verweis.ini"));
    EXPECT_TRUE(modFilesAuth::AuthReplaceFile(FolderItem(Native("quelle.ini")), FolderItem(Native("verweis.ini"))));
    EXPECT_EQ(eaArguments,
              (QStringList{Native("quelle.ini"), Native("echt/daten/service.ini"), FolderIdentity(Native("echt/daten")),
                           NameIdentity(Native("echt/daten/service.ini"))}));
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
    // The script with the identities of the target's folder and of what
    // stands at its name as they are now.
    QString Run(const QString& source, const QString& target) {
        return Run(source, target, FolderIdentity(QFileInfo(target).absolutePath()), NameIdentity(target));
    }
    QString Run(const QString& source, const QString& target, const QString& identity, const QString& seen) {
        return DesktopServices::RunBundleScript(QStringLiteral("AppleScript_ReplaceFileWithPerm"),
                                                {Variant(source), Variant(target), Variant(identity), Variant(seen)});
    }
    QTemporaryDir eoDir;
};

struct Status {
    ino_t inode;
    uid_t owner;
    gid_t group;
    int mode;
};
Status StatusOf(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return {0, uid_t(-1), gid_t(-1), -1};
    return {info.st_ino, info.st_uid, info.st_gid, int(info.st_mode & 07777)};
}

// The file is replaced by a new file renamed over its name (another inode),
// with the owner, group and mode the old one had; nothing else is left in the
// folder. A file that is not there yet is made with the asking user's ids.
TEST_F(ReplaceScript, RenamesANewFileOverTheNameWithTheOldOwnerAndMode) {
    TestSupport::WriteFile(Path("neu.ini"), "neu");
    QDir().mkdir(Path("ziel"));
    TestSupport::WriteFile(Path("ziel/alt ini"), "alt");
    ASSERT_EQ(::chown(QFile::encodeName(Path("ziel/alt ini")).constData(), 2001, 2002), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(Path("ziel/alt ini")).constData(), 0640), 0);
    const Status before = StatusOf(Path("ziel/alt ini"));
    EXPECT_EQ(Run(Path("neu.ini"), Path("ziel/alt ini")), QStringLiteral("0"));
    EXPECT_EQ(TestSupport::ReadFile(Path("ziel/alt ini")), QByteArray("neu"));
    const Status after = StatusOf(Path("ziel/alt ini"));
    EXPECT_NE(after.inode, before.inode);
    EXPECT_EQ(after.owner, uid_t(2001));
    EXPECT_EQ(after.group, gid_t(2002));
    EXPECT_EQ(after.mode, 0640);
    EXPECT_EQ(QDir(Path("ziel")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("alt ini")});

    EXPECT_EQ(Run(Path("neu.ini"), Path("ziel/neu.ini")), QStringLiteral("0"));
    const Status made = StatusOf(Path("ziel/neu.ini"));
    EXPECT_EQ(made.owner, uid_t(0));
    EXPECT_EQ(made.mode, 0660);
}

// Whatever stands at the name, at the folder's name or at the source that the
// script does not take, stays as it is: a link at the name or on the folder's
// way, a folder at the name, a file with a second name, a folder that is not
// the one the walk reached (another one put at its name), a name that holds
// something else than the walk saw (another file, a file where there was
// none, none where there was one, the inode seen with another owner: a file
// put at the name that got the freed inode's number), a source that is a
// link, missing, or another user's.
TEST_F(ReplaceScript, RefusesWhatItDoesNotWriteThrough) {
    TestSupport::WriteFile(Path("neu.ini"), "neu");
    TestSupport::WriteFile(Path("geheim"), "geheim");
    QFile::link(Path("geheim"), Path("link.ini"));
    ::link(QFile::encodeName(Path("geheim")).constData(), QFile::encodeName(Path("zweiter.ini")).constData());
    QDir().mkdir(Path("ordner"));
    QFile::link(eoDir.path(), Path("umweg"));
    TestSupport::WriteFile(Path("fremd.ini"), "fremd");
    ASSERT_EQ(::chown(QFile::encodeName(Path("fremd.ini")).constData(), 2001, 2001), 0);
    TestSupport::WriteFile(Path("ziel.ini"), "ziel");
    const Status target = StatusOf(Path("ziel.ini"));
    struct Case {
        const char* Name;
        QString Source, Target, Identity, Seen;
        const char* Answer;
    };
    const QString here = FolderIdentity(eoDir.path());
    const QString none = QStringLiteral("-");
    const QString seenTarget = NameIdentity(Path("ziel.ini"));
    const QString otherOwner = seenTarget.section(u':', 0, 1) + QStringLiteral(":2001");
    const Case cases[] = {
        {"link at the name", Path("neu.ini"), Path("link.ini"), here, NameIdentity(Path("link.ini")), "4"},
        {"folder at the name", Path("neu.ini"), Path("ordner"), here, NameIdentity(Path("ordner")), "4"},
        {"a second name", Path("neu.ini"), Path("zweiter.ini"), here, NameIdentity(Path("zweiter.ini")), "4"},
        {"link on the folder's way", Path("neu.ini"), Path("umweg/x.ini"), here, none, "4"},
        {"another folder", Path("neu.ini"), Path("x.ini"), FolderIdentity(Path("ordner")), none, "4"},
        {"another file at the name", Path("neu.ini"), Path("ziel.ini"), here, NameIdentity(Path("geheim")), "4"},
        {"a file where there was none", Path("neu.ini"), Path("ziel.ini"), here, none, "4"},
        {"none where there was one", Path("neu.ini"), Path("x.ini"), here, seenTarget, "4"},
        {"the inode seen, another owner", Path("neu.ini"), Path("ziel.ini"), here, otherOwner, "4"},
        {"missing source", Path("fehlt"), Path("x.ini"), here, none, "3"},
        {"source is a link", Path("link.ini"), Path("x.ini"), here, none, "3"},
        {"source of another user", Path("fremd.ini"), Path("x.ini"), here, none, "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Run(c.Source, c.Target, c.Identity, c.Seen), QString::fromLatin1(c.Answer));
    }
    EXPECT_EQ(TestSupport::ReadFile(Path("geheim")), QByteArray("geheim"));
    EXPECT_EQ(TestSupport::ReadFile(Path("ziel.ini")), QByteArray("ziel"));
    EXPECT_EQ(StatusOf(Path("ziel.ini")).inode, target.inode);
    EXPECT_FALSE(QFileInfo::exists(Path("x.ini")));
    EXPECT_EQ(QDir(eoDir.path()).entryList({QStringLiteral(".pv-auth-*")}, QDir::AllEntries | QDir::Hidden),
              QStringList());
    EXPECT_EQ(DesktopServices::RunBundleScript(QStringLiteral("AppleScript_ReplaceFileWithPerm"), {}),
              QStringLiteral("2"));
}

// The way through the password prompt, as a user who asks for rights: the
// script runs as another user, with a stand-in for pkexec first on PATH that
// changes the folder while the "prompt" is open (as anyone who may change that
// folder could), then runs the privileged step as pkexec would (here as that
// user, the owner of the folder). A link put at the name leaves its target
// untouched; a folder put in place of the one checked is not written into;
// with nothing changed the file is replaced.
TEST_F(ReplaceScript, WhatChangesDuringThePasswordPromptIsNotWrittenThrough) {
    constexpr uid_t kUser = 2001;
    struct Case {
        const char* Name;
        const char* Prompt;  // shell text run by the stand-in before the privileged step; $6 the target
        const char* Answer;
        const char* Target;  // what the target's name then holds
    };
    const Case cases[] = {
        {"nothing changes", "", "0", "neu"},
        {"a link at the name", "ln -sf \"$PV_TEST_VICTIM\" \"$6\"\n", "4", nullptr},
        {"another folder at the folder's name",
         "mv \"${6%/*}\" \"${6%/*}.weg\" && mkdir \"${6%/*}\" && echo fremd > \"$6\"\n", "4", "fremd\n"},
    };
    ASSERT_EQ(::chmod(QFile::encodeName(eoDir.path()).constData(), 0755), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir root;
        ASSERT_EQ(::chmod(QFile::encodeName(root.path()).constData(), 0777), 0);
        const QString folder = root.filePath(QStringLiteral("einstellungen"));
        const QString target = folder + QStringLiteral("/service.ini");
        const QString source = root.filePath(QStringLiteral("neu.ini"));
        const QString victim = root.filePath(QStringLiteral("opfer"));
        const QString standIns = root.filePath(QStringLiteral("bin"));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir().mkpath(standIns));
        TestSupport::WriteFile(target, "alt");
        TestSupport::WriteFile(source, "neu");
        TestSupport::WriteFile(victim, "unberührt");
        TestSupport::WriteFile(standIns + "/pkexec", QByteArray("#!/bin/sh\n") + c.Prompt +
                                                         "PKEXEC_UID=$(id -u) exec \"$@\"\n");
        ASSERT_TRUE(QFile::setPermissions(standIns + "/pkexec", QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                                                     QFile::ExeOther));
        for (const QString& path : {folder, target, source, victim})
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), kUser, kUser), 0);
        const QString identity = FolderIdentity(folder), seen = NameIdentity(target);
        // The script run as that user, its answer read from its output.
        int output[2];
        ASSERT_EQ(::pipe(output), 0);
        const QByteArray script =
            QFile::encodeName(TestSupport::SourceDir() + "/resources/Resources/AppleScript_ReplaceFileWithPerm.scpt");
        const QByteArray path = "PATH=" + QFile::encodeName(standIns) + ":/usr/local/bin:/usr/bin:/bin";
        const QByteArray victimVariable = "PV_TEST_VICTIM=" + QFile::encodeName(victim);
        const QByteArray sourceName = QFile::encodeName(source), targetName = QFile::encodeName(target),
                         identityText = identity.toLatin1(), seenText = seen.toLatin1();
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(output[1], 1);
            if (!TestSupport::TakeUserIds(kUser, kUser, {kUser}))
                ::_exit(120);
            const char* argv[] = {"sh",
                                  script.constData(),
                                  sourceName.constData(),
                                  targetName.constData(),
                                  identityText.constData(),
                                  seenText.constData(),
                                  nullptr};
            const char* envp[] = {path.constData(), victimVariable.constData(), nullptr};
            ::execve("/bin/sh", const_cast<char**>(argv), const_cast<char**>(envp));
            ::_exit(127);
        }
        ::close(output[1]);
        QByteArray answer;
        char buffer[64];
        for (ssize_t n; (n = ::read(output[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, n);
        ::close(output[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_EQ(answer.trimmed(), QByteArray(c.Answer));
        EXPECT_EQ(TestSupport::ReadFile(victim), QByteArray("unberührt"));
        if (c.Target) {
            EXPECT_EQ(TestSupport::ReadFile(target), QByteArray(c.Target));
            EXPECT_FALSE(QFileInfo(target).isSymLink());
        }
        if (QFileInfo::exists(folder + QStringLiteral(".weg"))) {
            EXPECT_EQ(TestSupport::ReadFile(folder + QStringLiteral(".weg/service.ini")), QByteArray("alt"));
        }
        EXPECT_EQ(QDir(folder).entryList({QStringLiteral(".pv-auth-*")}, QDir::AllEntries | QDir::Hidden),
                  QStringList());
    }
}

// A settings file of root's in a folder another user may change (through the
// folder's group), saved the privileged way by the shipped script. Root is
// asked for no password, so a stand-in for python3 first on PATH holds the
// privileged step back as the password prompt would, while the other user (a
// child with its own ids) changes the folder. The step writes only onto what
// the walk saw at the name: a file of that user's put in the settings file's
// place, or where there was none, gets nothing (the save fails, the file
// keeps its bytes, owner and mode), and no file is made where the settings
// file was removed; with nothing changed the file is replaced, or made where
// there was none.
TEST_F(PrivilegedSave, TheStepWritesOnlyOntoWhatTheWalkSawAtTheName) {
    if (!TestSupport::RunningAsRoot())
        GTEST_SKIP() << "would ask for administrator rights";
    constexpr uid_t kOther = 2002;
    constexpr gid_t kFolderGroup = 2003;
    enum class Change { None, Replace, Remove, Create };
    struct Case {
        const char* Name;
        bool Before;    // a settings file stands at the name when the save starts
        Change During;  // what the other user does while the prompt is open
        bool Saved;
    };
    const Case cases[] = {
        {"a file, nothing changes", true, Change::None, true},
        {"another user's file in its place", true, Change::Replace, false},
        {"the file removed", true, Change::Remove, false},
        {"no file, nothing changes", false, Change::None, true},
        {"another user's file where there was none", false, Change::Create, false},
    };
    DesktopServices::SetScriptRunnerForTests({});
    DesktopServices::SetScriptFolderForTests(TestSupport::SourceDir() + "/resources/Resources");
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    ASSERT_FALSE(python.isEmpty());
    // The stand-in prompt marks itself open and waits until the other user
    // marks its change done.
    const QString standIns = Make("bin"), prompt = Make("prompt");
    TestSupport::WriteFile(standIns + "/python3",
                           "#!/bin/sh\n"
                           ": > \"$PV_TEST_PROMPT/offen\"\n"
                           "i=0\n"
                           "while [ ! -e \"$PV_TEST_PROMPT/fertig\" ] && [ \"$i\" -lt 6000 ]; do\n"
                           "    sleep 0.01; i=$((i + 1))\n"
                           "done\n"
                           "exec \"$PV_TEST_PYTHON\" \"$@\"\n");
    ASSERT_EQ(::chmod(QFile::encodeName(standIns + "/python3").constData(), 0755), 0);
    const TestSupport::ScopedEnv path("PATH", QFile::encodeName(standIns) + ':' + qgetenv("PATH"));
    const TestSupport::ScopedEnv promptFolder("PV_TEST_PROMPT", QFile::encodeName(prompt));
    const TestSupport::ScopedEnv realPython("PV_TEST_PYTHON", QFile::encodeName(python));
    const QByteArray opened = QFile::encodeName(prompt + "/offen"), done = QFile::encodeName(prompt + "/fertig"),
                     over = QFile::encodeName(prompt + "/vorbei");
    const QString folder = Make("geteilt"), file = folder + "/service.ini";
    const QByteArray name = QFile::encodeName(file);
    ASSERT_EQ(::chmod(QFile::encodeName(Native("")).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(prompt).constData(), 0777), 0);
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 0, kFolderGroup), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0770), 0);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const QByteArray& marker : {opened, done, over, name}) ::unlink(marker.constData());
        CSettingsIni store;
        if (c.Before) {
            TestSupport::WriteFile(file, "[system]\nlogging=0\n");
            ASSERT_EQ(::chmod(name.constData(), 0600), 0);
        }
        store.Load(FolderItem(file));
        store.SetAsString(QStringLiteral("system=logging"), QStringLiteral("1"));
        WritesOnlyIntoTemp();
        const pid_t other = ::fork();
        if (other == 0) {
            // Waits for the prompt (3: the save ended without one).
            if (!TestSupport::TakeUserIds(kOther, kOther, {kFolderGroup}))
                ::_exit(120);
            int waited = 0;
            for (; ::access(opened.constData(), F_OK) != 0; ++waited) {
                if (::access(over.constData(), F_OK) == 0 || waited >= 6000)
                    ::_exit(3);
                ::usleep(10000);
            }
            bool changed = true;
            if (c.During == Change::Replace || c.During == Change::Remove)
                changed = ::unlink(name.constData()) == 0;
            if (changed && (c.During == Change::Replace || c.During == Change::Create)) {
                const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
                changed = fd >= 0 && ::write(fd, "fremd\n", 6) == 6 && ::fchmod(fd, 0644) == 0;
                if (fd >= 0)
                    ::close(fd);
            }
            const int fd = ::open(done.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            ::_exit(fd >= 0 && changed ? 0 : 4);
        }
        ASSERT_GT(other, 0);
        const qint64 saved = modFilesAuth::SaveWithAuth(store);
        TestSupport::WriteFile(QFile::decodeName(over), "");
        int status = 0;
        ASSERT_EQ(::waitpid(other, &status, 0), other);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other user's change: " << status;
        const Status now = StatusOf(file);
        if (c.Saved) {
            EXPECT_EQ(saved, 1);
            EXPECT_EQ(TestSupport::ReadFile(file), QByteArray("[system]\nlogging=1\n"));
            EXPECT_EQ(now.owner, uid_t(0));
            EXPECT_EQ(now.mode, c.Before ? 0600 : 0660);
        } else {
            EXPECT_EQ(saved, CSettings::kSaveWriteFailed);
            if (c.During == Change::Remove) {
                EXPECT_FALSE(QFileInfo::exists(file));
            } else {
                EXPECT_EQ(TestSupport::ReadFile(file), QByteArray("fremd\n"));
                EXPECT_EQ(now.owner, kOther);
                EXPECT_EQ(now.mode, 0644);
            }
        }
        EXPECT_EQ(QDir(folder).entryList({QStringLiteral(".pv-auth-*")}, QDir::AllEntries | QDir::Hidden),
                  QStringList());
        EXPECT_TRUE(TempIsEmpty());
    }
    DesktopServices::SetScriptFolderForTests(QString());
}

}  // namespace
