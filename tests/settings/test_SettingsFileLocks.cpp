// The settings file where its locks are refused or held, and what the user is
// told when a load or save goes wrong: a file system that gives no locks
// still lets every user read the file (a companion's new content included)
// and save it by rename; a save in place, which needs the locks, fails naming
// the file; another instance holding the file, a folder that cannot be
// opened and a completion that fails are named in German words; and only
// what another try can change is tried again. Every test runs with the
// system's open file description locks and with the answers NFS gives.
#include "settings/SharedSettingsFile.h"

#include <QElapsedTimer>

#include <csignal>
#include <cstring>
#include <sys/resource.h>

using namespace SharedSettings;

class SettingsFileLocks : public SharedFileTest {};
PV_SHARED_FILE_LOCK_KINDS(SettingsFileLocks);

namespace {

const QString kNoLocks = QStringLiteral("keine Sperren");

// A child of that user that holds the file's lock (alone, on a descriptor
// open for writing, or shared) or the read lock on its bytes until it is
// killed, once it has sent 'h'.
enum class Holds { FileAlone, FileShared, Bytes };
pid_t SpawnHolder(const Ids& ids, const SharedFile& file, Holds what, int report) {
    return Spawn(ids, [&file, what, report] {
        const int fd = ::open(QFile::encodeName(file.path).constData(), what == Holds::FileAlone ? O_RDWR : O_RDONLY);
        const bool held = what == Holds::Bytes ? SettingsFileTesting::HoldBytesReadLock(fd)
                                               : SettingsFileTesting::HoldFileLock(fd, what == Holds::FileAlone);
        if (!held)
            return 1;
        Send(report, 'h');
        for (;;) ::pause();
    });
}

}  // namespace

// Where the file system answers a lock with "no locks here", every user who
// may write the file reads it, a killed save's companion giving its new
// content, and none of them writes the file: the completion waits for a
// load that can lock. The load says so for the log. A save in place (the
// member does not own the file) fails naming the file and the missing
// locks; the owner's save by rename goes on.
TEST_P(SettingsFileLocks, WhereTheFileSystemGivesNoLocksTheFileIsReadAndSavedOnlyByRename) {
    for (const int error : {ENOLCK, EINVAL}) {
        SCOPED_TRACE(std::strerror(error));
        SettingsFileTesting::SetLockError(0);
        SharedFile file;
        KillMidOverwrite(file, 2);
        const QByteArray torn = file.Bytes();
        SettingsFileTesting::SetLockError(error);
        for (const Ids& user : {kOwner, kMember2}) {
            const int read = RunAs(user, [&] {
                CSettingsIni store;
                store.Load(FolderItem(file.path));
                if (GenerationOf(store) != 2)
                    return 1;
                if (!store.LoadProblemText().isEmpty())
                    return 2;
                const QString notice = store.LoadNoticeText();
                return notice.contains(file.path) && notice.contains(kNoLocks) ? 0 : 3;
            });
            EXPECT_EQ(read, 0) << "user " << user.uid;
        }
        EXPECT_EQ(file.Bytes(), torn);
        EXPECT_TRUE(QFile::exists(file.companion));

        const int inPlace = RunAs(kMember, [&] {
            CSettingsIni store;
            store.Load(FolderItem(file.path));
            Fill(store, 3);
            if (store.Save() >= 0)
                return 1;
            const QString text = store.SaveErrorText();
            return text.contains(file.path) && text.contains(kNoLocks) ? 0 : 2;
        });
        EXPECT_EQ(inPlace, 0);
        EXPECT_EQ(file.Bytes(), torn);
        EXPECT_TRUE(QFile::exists(file.companion));

        SettingsFileTesting::SetLockError(0);
        EXPECT_EQ(LoadAs(kMember2, file.path), 2);
        EXPECT_EQ(GenerationOfBytes(file.Bytes()), 2);
        EXPECT_EQ(file.Entries(), QStringList{"Pedavo_Service.ini"});

        SettingsFileTesting::SetLockError(error);
        const int renamed = RunAs(kOwner, [&] {
            CSettingsIni store;
            store.Load(FolderItem(file.path));
            Fill(store, 3);
            return store.Save() >= 0 ? 0 : 1;
        });
        EXPECT_EQ(renamed, 0);
        EXPECT_EQ(file.Bytes(), Image(3));
        EXPECT_EQ(file.Entries(), QStringList{"Pedavo_Service.ini"});
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(file.path).constData(), &status), 0);
        EXPECT_EQ(status.st_uid, kOwner.uid);
        EXPECT_EQ(status.st_gid, kGroup);
        EXPECT_EQ(status.st_mode & 07777, 0660u);
    }
}

// Any other lock error fails the load (the store then refuses to save over
// the file) and the save at once, each naming the file and the reason.
TEST_P(SettingsFileLocks, AnotherLockErrorFailsTheLoadAndTheSaveNamingTheFile) {
    SharedFile file;
    SettingsFileTesting::SetLockError(EIO);
    const QString reason = modFiles::SystemErrorText(EIO);
    for (const Ids& user : {kOwner, kMember}) {
        const int status = RunAs(user, [&] {
            SettingsFileTesting::SetRetryWaitMs(2000);
            CSettingsIni store;
            store.Load(FolderItem(file.path));
            const QString problem = store.LoadProblemText();
            if (!store.AsString_ByNames("s00", "k0", "").isEmpty() || !problem.contains(file.path) ||
                !problem.contains(reason))
                return 1;
            QElapsedTimer clock;
            clock.start();
            QString error;
            if (modSettingsFile::File_Write(file.path, Image(2), error))
                return 2;
            if (clock.elapsed() > 1500)
                return 3;
            return error.contains(file.path) && error.contains(reason) ? 0 : 4;
        });
        EXPECT_EQ(status, 0) << "user " << user.uid;
    }
    EXPECT_EQ(file.Bytes(), Image(1));
}

// A save beside another instance that holds the file is tried again while
// the lock stays held (and succeeds once it is released), then fails naming
// the file and the other instance.
TEST_P(SettingsFileLocks, ASaveBesideAnotherInstanceHoldingTheFileNamesItAndIsTriedAgain) {
    for (const bool released : {true, false}) {
        SCOPED_TRACE(released ? "released after a second" : "held throughout");
        SharedFile file;
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        const pid_t holder = SpawnHolder(kMember2, file, Holds::FileAlone, report[1]);
        ASSERT_EQ(Receive(report[0]), 'h');
        const pid_t saver = Spawn(kOwner, [&] {
            SettingsFileTesting::SetRetryWaitMs(0);
            QString error;
            if (modSettingsFile::File_Write(file.path, Image(2), error))
                return 0;
            return error.contains(file.path) && error.contains(QStringLiteral("andere Instanz")) &&
                           error.contains(QStringLiteral("einigen Sekunden"))
                       ? 1
                       : 2;
        });
        if (released) {
            QThread::msleep(1500);  // past the first try's wait for the lock
            ::kill(holder, SIGKILL);
        }
        EXPECT_EQ(Wait(saver), released ? 0 : 1);
        ::kill(holder, SIGKILL);
        EXPECT_EQ(Wait(holder), 200 + SIGKILL);
        EXPECT_EQ(file.Bytes(), released ? Image(2) : Image(1));
        ::close(report[0]);
        ::close(report[1]);
    }
}

// What another try cannot change fails the save at once (the wait before a
// second try would be two seconds), with the folder named where it cannot
// be opened; the load names it too.
TEST_P(SettingsFileLocks, AnErrorARetryCannotChangeFailsTheSaveAtOnce) {
    struct Case {
        const char* name;
        Ids user;
        const char* file;    // in the shared folder
        const char* folder;  // the folder to name ("" for the shared one), or nullptr
        int error;
        bool loadTells;  // whether the load has a problem to tell
    };
    const Case cases[] = {
        {"the folder is missing", kOwner, "fehlt/Pedavo_Service.ini", "fehlt", ENOENT, true},
        {"a user outside the group", kThird, "Pedavo_Service.ini", "", EACCES, true},
        {"a loop of links on the way", kOwner, "Schleife/Pedavo_Service.ini", "Schleife", ELOOP, true},
        {"the file is a folder", kOwner, "Ordner.ini", nullptr, EISDIR, true},
        {"a member who may only read it", kMember, "Nur lesbar.ini", nullptr, EACCES, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SharedFile file;
        const QString dir = file.dir.path();
        ASSERT_EQ(::symlink("Schleife", QFile::encodeName(dir + "/Schleife").constData()), 0);
        ASSERT_EQ(::mkdir(QFile::encodeName(dir + "/Ordner.ini").constData(), 02770), 0);
        WriteFile(dir + "/Nur lesbar.ini", Image(1));
        ::chown(QFile::encodeName(dir + "/Nur lesbar.ini").constData(), kOwner.uid, kGroup);
        ::chmod(QFile::encodeName(dir + "/Nur lesbar.ini").constData(), 0640);
        const QString path = dir + "/" + c.file;
        const QString named = c.folder ? QStringLiteral("„%1“").arg(*c.folder ? dir + "/" + c.folder : dir)
                                       : QStringLiteral("„%1“").arg(path);
        const int status = RunAs(c.user, [&] {
            SettingsFileTesting::SetRetryWaitMs(2000);
            CSettingsIni store;
            store.Load(FolderItem(path));
            const QString problem = store.LoadProblemText();
            if (problem.isEmpty() == c.loadTells || (c.loadTells && !problem.contains(named)))
                return 1;
            QElapsedTimer clock;
            clock.start();
            QString error;
            if (modSettingsFile::File_Write(path, Image(2), error))
                return 2;
            if (clock.elapsed() > 1500)
                return 3;
            if (!error.contains(modFiles::SystemErrorText(c.error)))
                return 4;
            return !c.folder || (error.contains(named) && error.contains(path)) ? 0 : 5;
        });
        EXPECT_EQ(status, 0);
    }
}

// A load that reads a killed save's new content but cannot complete the file
// says so (the companion, why, and that the next load completes it), keeps
// the new content, and leaves the companion for the next load: beside
// another instance holding the file's lock shared past the wait, beside a
// load reading the bytes past the deadline, and where the overwrite fails
// (a file size limit).
TEST_P(SettingsFileLocks, AFailedCompletionIsToldAndTheNewContentRead) {
    struct Case {
        const char* name;
        std::optional<Holds> beside;
        bool sizeLimit;
        QString reason;
    };
    const Case cases[] = {
        {"another instance holds the file", Holds::FileShared, false, QStringLiteral("andere Instanz")},
        {"a load reads beside", Holds::Bytes, false, QStringLiteral("liest die Datei")},
        {"the overwrite fails", std::nullopt, true, modFiles::SystemErrorText(EFBIG)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SharedFile file;
        KillMidOverwrite(file, 2);
        const QByteArray torn = file.Bytes();
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        const pid_t holder = c.beside ? SpawnHolder(kOwner, file, *c.beside, report[1]) : -1;
        if (c.beside) {
            ASSERT_EQ(Receive(report[0]), 'h');
        }
        const int status = RunAs(kMember2, [&] {
            SettingsFileTesting::SetLoadLockWaitMs(200);
            SettingsFileTesting::SetLoadDeadlineMs(500);
            if (c.sizeLimit) {
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{rlim_t(torn.size() / 2), rlim_t(torn.size() / 2)};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            CSettingsIni store;
            store.Load(FolderItem(file.path));
            if (GenerationOf(store) != 2)
                return 1;
            const QString problem = store.LoadProblemText();
            return problem.contains(file.path) && problem.contains(file.companion) && problem.contains(c.reason) &&
                           problem.contains(QStringLiteral("das nächste Laden vervollständigt"))
                       ? 0
                       : 2;
        });
        EXPECT_EQ(status, 0);
        if (holder > 0) {
            ::kill(holder, SIGKILL);
            EXPECT_EQ(Wait(holder), 200 + SIGKILL);
        }
        EXPECT_TRUE(QFile::exists(file.companion));
        EXPECT_EQ(GenerationOfBytes(file.Bytes()), -1);
        EXPECT_EQ(LoadAs(kOwner, file.path), 2);
        EXPECT_EQ(file.Bytes(), Image(2));
        EXPECT_EQ(file.Entries(), QStringList{"Pedavo_Service.ini"});
        ::close(report[0]);
        ::close(report[1]);
    }
}
