// The settings file where its locks are refused: a file system that gives no
// locks still lets every user read the file (a companion's new content
// included) and save it by rename; a save in place, which needs the locks,
// fails naming the file. Every test runs with the system's open file
// description locks and with the answers NFS gives.
#include "settings/SharedSettingsFile.h"

#include <QElapsedTimer>

#include <cstring>

using namespace SharedSettings;

class SettingsFileLocks : public SharedFileTest {};
PV_SHARED_FILE_LOCK_KINDS(SettingsFileLocks);

namespace {

const QString kNoLocks = QStringLiteral("keine Sperren");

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
