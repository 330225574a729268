// The settings file as it is shared: it belongs to one user, the service and
// the other administrators reach it through its group, and two instances may
// run at once. The tests run as root and fork children that take other
// numeric user and group ids: the owner, two other members of the group and a
// third user outside it, all of them in the group database the test program
// runs with. The folder is group-writable with the set-group-ID bit; the file
// is 0660. A save by a member who does not own the file is rewritten in
// place; the write seam makes such a save slow, stall or die at a chosen
// moment. Whatever happens, every load finds the old or the new content of a
// save, and nothing written after a killed save is replaced. Every test runs
// with the system's open file description locks and with the answers NFS
// gives (one lock owner, no exclusive lock on a descriptor open for reading).
#include "settings/SharedSettingsFile.h"

#include <QElapsedTimer>

#include <csignal>
#include <sys/resource.h>
#include <vector>

using namespace SharedSettings;

class SettingsIniShared : public SharedFileTest {};
PV_SHARED_FILE_LOCK_KINDS(SettingsIniShared);

// Every user who may write the file completes a save another user was killed
// in: the owner, another member of the group, and the saver itself.
TEST_P(SettingsIniShared, ASaveKilledInPlaceIsCompletedByWhoeverLoadsNext) {
    struct Case {
        const char* name;
        Ids loader;
    };
    const Case cases[] = {{"the owner", kOwner}, {"another member", kMember2}, {"the saver", kMember}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SharedFile file;
        KillMidOverwrite(file, 2);
        struct stat companion {};
        ASSERT_EQ(::stat(QFile::encodeName(file.companion).constData(), &companion), 0);
        EXPECT_EQ(companion.st_gid, kGroup);
        EXPECT_EQ(companion.st_mode & 0777, 0660u);

        EXPECT_EQ(LoadAs(c.loader, file.path), 2);
        EXPECT_EQ(GenerationOfBytes(file.Bytes()), 2);
        EXPECT_EQ(file.Entries(), QStringList{"Pedavo_Service.ini"});
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(file.path).constData(), &status), 0);
        EXPECT_EQ(status.st_uid, kOwner.uid);
        EXPECT_EQ(status.st_gid, kGroup);
        EXPECT_EQ(status.st_mode & 07777, 0660u);
    }
}

// A companion applies only to the states its save can leave: the old bytes,
// the new ones, the new bytes' start followed by the rest of the old ones
// (an overwrite cut short, or the old bytes put back from the end after a
// failed one), or the new bytes' start alone where the file had grown past
// the old ones. Any other file was written since and keeps its bytes.
TEST_P(SettingsIniShared, ACompanionAppliesOnlyToTheStatesItsSaveCanLeave) {
    const QByteArray old = Image(1), next = Image(10);  // the new bytes are longer
    ASSERT_GT(next.size(), old.size() + 100);
    const qsizetype past = old.size() + 50;
    QByteArray changed = old, changedLate = old;
    changed[100] = 'X';
    changedLate[9000] = 'X';
    struct Case {
        const char* name;
        QByteArray file;
        bool applies;
    };
    const Case cases[] = {
        {"old", old, true},
        {"cut after 5000 bytes", next.first(5000) + old.sliced(5000), true},
        {"put back down to the page at 4096", next.first(4096) + old.sliced(4096), true},
        {"put back down to the page at 8192", next.first(8192) + old.sliced(8192), true},
        {"grown past the old bytes", next.first(past), true},
        {"cut back to the old size", next.first(old.size()), true},
        {"new, complete", next, true},
        {"old with one byte changed", changed, false},
        {"cut, then the old rest changed", next.first(5000) + changedLate.sliced(5000), false},
        {"old with a section appended", old + "\n[neu]\nk=1\n", false},
        {"empty", QByteArray(), false},
        {"the new start, then less than the old rest", next.first(5000) + old.sliced(5000).chopped(1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SharedFile file;
        KillMidOverwrite(file, 10);
        file.Put(c.file);
        CSettingsIni kept;
        kept.Load_FromBytes(c.file);
        const int expected = c.applies ? 10 : GenerationOf(kept);
        EXPECT_EQ(LoadAs(kOwner, file.path), expected < 0 ? 99 : expected);
        EXPECT_EQ(file.Bytes(), c.applies ? next : c.file);
        EXPECT_EQ(file.Entries(), QStringList{"Pedavo_Service.ini"});
    }
}

// A user who may read the file but not write it (here through the others'
// bits) reads the new content from the companion without completing the
// file; the owner's load completes it afterwards.
TEST_P(SettingsIniShared, AReaderWhoMayNotWriteReadsTheNewContentAndLeavesTheCompletion) {
    SharedFile file;
    ASSERT_EQ(::chmod(QFile::encodeName(file.path).constData(), 0664), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(file.dir.path()).constData(), 02775), 0);
    KillMidOverwrite(file, 2);
    const QByteArray torn = file.Bytes();
    EXPECT_EQ(LoadAs(kThird, file.path), 2);
    EXPECT_EQ(file.Bytes(), torn);
    EXPECT_TRUE(QFile::exists(file.companion));
    EXPECT_EQ(LoadAs(kOwner, file.path), 2);
    EXPECT_EQ(GenerationOfBytes(file.Bytes()), 2);
    EXPECT_EQ(file.Entries(), QStringList{"Pedavo_Service.ini"});
}

// A load that is to complete a killed save's file but cannot read the file
// again for it (a failing disk) reads the new content and says that the file
// is not completed; the companion stays, and the next load completes it.
TEST_P(SettingsIniShared, ALoadThatCannotCompleteTheFileSaysSo) {
    SharedFile file;
    KillMidOverwrite(file, 2);
    const QByteArray torn = file.Bytes();
    const int loaded = RunAs(kOwner, [&] {
        // The file and its companion are read; the file's reading for the
        // completion fails.
        SettingsFileTesting::SetReadError(EIO, 2);
        CSettingsIni store;
        store.Load(FolderItem(file.path));
        const QString problem = store.LoadProblemText();
        return GenerationOf(store) == 2 && problem.contains(file.companion) &&
                       problem.contains(QStringLiteral("Eingabe-/Ausgabefehler"))
                   ? 0
                   : 1;
    });
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(file.Bytes(), torn);
    EXPECT_TRUE(QFile::exists(file.companion));
    EXPECT_EQ(LoadAs(kOwner, file.path), 2);
    EXPECT_EQ(GenerationOfBytes(file.Bytes()), 2);
    EXPECT_EQ(file.Entries(), QStringList{"Pedavo_Service.ini"});
}

// A save killed an hour back, then a completing load whose overwrite is cut
// off (a file size limit between the old size and the longer new one): the
// file it leaves was written long after the companion, but is still a mix of
// the companion's bytes. The next load completes it all the same rather than
// take it for a file changed since and read it torn.
TEST_P(SettingsIniShared, ACompletionCutOffLongAfterTheKillIsCompletedByTheNextLoad) {
    SharedFile file;
    KillMidOverwrite(file, 10);  // longer than generation 1: the completion grows the file
    Age(file.companion);
    Age(file.path);
    const qint64 limit = Image(1).size() + 100;
    ASSERT_LT(limit, Image(10).size());
    const int loaded = RunAs(kOwner, [&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limits{rlim_t(limit), rlim_t(limit)};
        ::setrlimit(RLIMIT_FSIZE, &limits);
        CSettingsIni store;
        store.Load(FolderItem(file.path));
        return GenerationOf(store) == 10 && store.LoadProblemText().contains(file.companion) ? 0 : 1;
    });
    EXPECT_EQ(loaded, 0);
    ASSERT_EQ(file.Bytes().size(), limit) << "the completion was not cut off";
    EXPECT_TRUE(QFile::exists(file.companion));
    EXPECT_EQ(LoadAs(kOwner, file.path), 10);
    EXPECT_EQ(GenerationOfBytes(file.Bytes()), 10);
    EXPECT_EQ(file.Entries(), QStringList{"Pedavo_Service.ini"});
}

// A second instance starts loading while a save is slow at writing its
// companion; the save is then killed half-way through the overwrite. The
// load reads the old or the new content, never a mix, and so does the file
// that its own save writes afterwards.
TEST_P(SettingsIniShared, ALoadDuringASaveThatIsKilledReadsOldOrNew) {
    for (int trial = 0; trial < 3; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        SharedFile file;
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        const pid_t saver = SpawnSaverStoppingInTheOverwrite(kMember, file, report[1], true);
        ASSERT_EQ(Receive(report[0]), 'c');
        const pid_t loader = Spawn(kOwner, [&] { return LoadAndSaveOnIt(file.path, 3); });
        char c = 0;
        while ((c = Receive(report[0])) == 'c') {
        }
        ASSERT_EQ(c, 'h');
        ::kill(saver, SIGKILL);
        EXPECT_EQ(Wait(saver), 200 + SIGKILL);
        const int read = Wait(loader);
        EXPECT_TRUE(read == 1 || read == 2) << "the load read " << read;
        CSettingsIni after;
        after.Load_FromBytes(file.Bytes());
        EXPECT_EQ(after.AsString_ByNames("s00", "k0", ""), QString::number(read) + " gelesen");
        EXPECT_EQ(after.AsString_ByNames("s20", "k11", ""), "3 " + QString(36, u'w'));
        ::close(report[0]);
        ::close(report[1]);
    }
}

// A save that stalls longer than a load waits for the lock, before its
// companion is in place or in the middle of the overwrite: the load reads the
// old content (in the overwrite from the companion: the save may still fail
// and put it back), never the half-written file.
TEST_P(SettingsIniShared, ALoadBesideASaveThatStallsPastItsWaitReadsOldOrNew) {
    struct Case {
        const char* name;
        bool inOverwrite;
        int expected;
    };
    const Case cases[] = {{"stalled writing the companion", false, 1}, {"stalled in the overwrite", true, 1}};
    SettingsFileTesting::SetLoadLockWaitMs(300);  // for the children
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SharedFile file;
        const ino_t target = InodeOf(file.path);
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        const pid_t saver = Spawn(kMember, [&] {
            bool stalled = false;
            SettingsFileTesting::SetWriteFunction([&](QIODevice& device, QByteArrayView bytes) -> qint64 {
                if (stalled || IsTarget(device, target) != c.inOverwrite)
                    return device.write(bytes.data(), bytes.size());
                stalled = true;
                const qsizetype half = bytes.size() / 2;
                device.write(bytes.data(), half);
                Send(report[1], 's');
                QThread::msleep(1000);
                return half + device.write(bytes.data() + half, bytes.size() - half);
            });
            CSettingsIni store;
            store.Load(FolderItem(file.path));
            Fill(store, 2);
            return store.Save() >= 0 ? 0 : 1;
        });
        ASSERT_EQ(Receive(report[0]), 's');
        EXPECT_EQ(LoadAs(kMember2, file.path), c.expected);
        EXPECT_EQ(Wait(saver), 0);
        EXPECT_EQ(GenerationOfBytes(file.Bytes()), 2);
        EXPECT_EQ(file.Entries(), QStringList{"Pedavo_Service.ini"});
        ::close(report[0]);
        ::close(report[1]);
    }
}

// After a killed save, another writer (the service program) rewrites the file
// in place, same inode: the next load keeps that content and drops the
// companion, whoever loads.
TEST_P(SettingsIniShared, AFileRewrittenInPlaceAfterAKilledSaveKeepsItsNewContent) {
    for (const Ids& loader : {kOwner, kMember}) {
        SharedFile file;
        KillMidOverwrite(file, 2);
        file.Put(Image(7));
        EXPECT_EQ(LoadAs(loader, file.path), 7);
        EXPECT_EQ(GenerationOfBytes(file.Bytes()), 7);
        EXPECT_EQ(file.Entries(), QStringList{"Pedavo_Service.ini"});
    }
}

// Entries at the companion's name that no user who may write the file made:
// a load leaves the file and the entry alone, and a save in place that the
// entry blocks fails with a German message naming it. An empty companion of
// the owner's changes nothing either and stays too, and so does a file of
// the owner's own at that name (notes, a copy of the settings): only a record
// that parses is removed. The owner's save by rename then goes through and
// leaves every one of them as it was.
TEST_P(SettingsIniShared, ACompanionNotFromAWriterChangesNothing) {
    enum Kind { Complete, CompleteOfAnEmptySave, Empty, Own, Folder, Link };
    struct Case {
        const char* name;
        Kind kind;
        Ids owner;
        bool left;  // the entry stays
    };
    const Case cases[] = {
        {"complete, planted by a third user", Complete, kThird, true},
        {"of an empty save, planted by a third user", CompleteOfAnEmptySave, kThird, true},
        {"of length 0, by a third user", Empty, kThird, true},
        {"of length 0, by the owner", Empty, kOwner, true},
        {"the owner's own file", Own, kOwner, true},
        {"a folder", Folder, kThird, true},
        {"a symbolic link to a file", Link, kOwner, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SharedFile file;
        const QByteArray native = QFile::encodeName(file.companion);
        if (c.kind == Complete || c.kind == CompleteOfAnEmptySave) {
            // A real companion, with the right inode and checksums.
            const ino_t target = InodeOf(file.path);
            ASSERT_EQ(RunAs(kMember,
                            [&] {
                                SettingsFileTesting::SetWriteFunction(
                                    [&](QIODevice& device, QByteArrayView bytes) -> qint64 {
                                        if (IsTarget(device, target))
                                            _exit(0);
                                        return device.write(bytes.data(), bytes.size());
                                    });
                                CSettingsIni store;
                                store.Load(FolderItem(file.path));
                                if (c.kind == Complete)
                                    Fill(store, 2);
                                else
                                    for (int s = 0; s < kSections; ++s)
                                        store.Section_Delete(QStringLiteral("s%1").arg(s, 2, 10, QLatin1Char('0')));
                                (void)store.Save();
                                return 1;
                            }),
                      0);
            ASSERT_EQ(GenerationOfBytes(file.Bytes()), 1);
        } else if (c.kind == Empty) {
            WriteFile(file.companion, QByteArray());
        } else if (c.kind == Own) {
            WriteFile(file.companion, "[Server]\nHost=neu.example\n");
        } else if (c.kind == Folder) {
            ASSERT_EQ(::mkdir(native.constData(), 0770), 0);
        } else {
            WriteFile(file.dir.path() + "/target", QByteArray("x"));
            ASSERT_EQ(::symlink("target", native.constData()), 0);
        }
        ::lchown(native.constData(), c.owner.uid, c.owner.gid);
        if (c.kind != Link && c.kind != Folder)
            ::chmod(native.constData(), 0644);  // readable: nothing hides it
        const QByteArray entryBytes = c.kind == Folder ? QByteArray() : ReadFile(file.companion);

        EXPECT_EQ(LoadAs(kOwner, file.path), 1);
        EXPECT_EQ(LoadAs(kMember, file.path), 1);
        EXPECT_EQ(GenerationOfBytes(file.Bytes()), 1);
        struct stat entry {};
        EXPECT_EQ(::lstat(native.constData(), &entry) == 0, c.left);

        // A save in place next to it: refused while the entry is there.
        QString error;
        const int saved = RunAs(kMember, [&] {
            CSettingsIni store;
            store.Load(FolderItem(file.path));
            Fill(store, 3);
            const qint64 written = store.Save();
            if (written >= 0)
                return 0;
            return store.SaveErrorText().contains(file.companion) ? 2 : 3;
        });
        EXPECT_EQ(saved, c.left ? 2 : 0);
        EXPECT_EQ(GenerationOfBytes(file.Bytes()), c.left ? 1 : 3);

        // The owner's save by rename: its bytes are in place, the entry as it was.
        EXPECT_EQ(RunAs(kOwner,
                        [&] {
                            CSettingsIni store;
                            store.Load(FolderItem(file.path));
                            Fill(store, 4);
                            return store.Save() >= 0 ? 0 : 1;
                        }),
                  0);
        EXPECT_EQ(GenerationOfBytes(file.Bytes()), 4);
        EXPECT_EQ(::lstat(native.constData(), &entry) == 0, c.left);
        if (c.kind != Folder)
            EXPECT_EQ(ReadFile(file.companion), entryBytes);
    }
}

// A member's in-place save is half-way through the overwrite, another
// member's load waits for the lock, and the owner saves by rename; then the
// member is killed. The owner's save waits for the lock of the file it
// replaces; the waiting load reads a whole generation from whatever file the
// name holds once it has the lock, and what it saves on that is whole.
TEST_P(SettingsIniShared, ALoadWaitingBesideASaveByRenameReadsAWholeGeneration) {
    SharedFile file;
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t saver = SpawnSaverStoppingInTheOverwrite(kMember, file, report[1]);
    ASSERT_EQ(Receive(report[0]), 'h');
    const pid_t loader = Spawn(kMember2, [&] { return LoadAndSaveOnIt(file.path, 4); });
    QThread::msleep(300);  // the load waits for the lock
    const pid_t owner = Spawn(kOwner, [&] {
        CSettingsIni store;
        store.Load_FromBytes(Image(1));
        Fill(store, 3);
        return store.Item_SaveAll_ToFile(FolderItem(file.path)) >= 0 ? 0 : 1;
    });
    QThread::msleep(300);  // the owner's save waits for the lock too
    ::kill(saver, SIGKILL);
    EXPECT_EQ(Wait(saver), 200 + SIGKILL);
    const int read = Wait(loader);
    EXPECT_EQ(Wait(owner), 0);
    EXPECT_TRUE(read == 2 || read == 3) << "the load read " << read;
    const QByteArray bytes = file.Bytes();
    if (GenerationOfBytes(bytes) != 3) {  // else the owner's save came last
        CSettingsIni after;
        after.Load_FromBytes(bytes);
        EXPECT_EQ(after.AsString_ByNames("s00", "k0", ""), QString::number(read) + " gelesen");
        after.SetAsString_ByNames("s00", "k0", "4 " + QString(36, u'w'));
        QByteArray whole;
        after.SaveAll_ToBytes(whole);
        EXPECT_EQ(whole, Image(4)) << "the file is not one whole generation";
    }
    EXPECT_EQ(file.Entries(), QStringList{"Pedavo_Service.ini"});
    ::close(report[0]);
    ::close(report[1]);

    // The same, with the order fixed: the torn file is replaced (and its
    // companion removed) while the load waits for its lock. The load reads
    // the file the name holds then, not the torn one it opened.
    SharedFile torn;
    KillMidOverwrite(torn, 2);
    const int holder = ::open(QFile::encodeName(torn.path).constData(), O_RDWR);
    ASSERT_TRUE(SettingsFileTesting::HoldFileLock(holder, true));
    const pid_t waiting = Spawn(kMember2, [&] { return LoadAndSaveOnIt(torn.path, 4); });
    QThread::msleep(300);  // the load has opened the file and waits for its lock
    const QString other = torn.dir.path() + "/ersatz";
    WriteFile(other, Image(3));
    ::chown(QFile::encodeName(other).constData(), kOwner.uid, kGroup);
    ::chmod(QFile::encodeName(other).constData(), 0660);
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(torn.path).constData()), 0);
    ASSERT_TRUE(QFile::remove(torn.companion));
    ::close(holder);
    EXPECT_EQ(Wait(waiting), 3);
    CSettingsIni after;
    after.Load_FromBytes(torn.Bytes());
    EXPECT_EQ(after.AsString_ByNames("s00", "k0", ""), "3 gelesen");
    EXPECT_EQ(after.AsString_ByNames("s20", "k11", ""), "4 " + QString(36, u'w'));
}

// A save answers true only for bytes that are in the file at its name: one
// whose file is renamed over while it writes (by a writer outside this
// protocol) fails with a German message; one whose file is renamed over
// between its opening and its lock starts again on the new file.
TEST_P(SettingsIniShared, ASaveAnswersTrueOnlyForBytesInTheFileAtItsName) {
    enum Moment { WhileWriting, BeforeTheLock };
    for (const Moment moment : {WhileWriting, BeforeTheLock}) {
        SCOPED_TRACE(moment == WhileWriting ? "renamed over while it writes" : "renamed over before its lock");
        SharedFile file;
        const QString other = file.dir.path() + "/ersatz";
        auto replace = [&] {
            WriteFile(other, Image(5));
            ::chown(QFile::encodeName(other).constData(), kOwner.uid, kGroup);
            ::chmod(QFile::encodeName(other).constData(), 0660);
            ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(file.path).constData()), 0);
        };
        const ino_t target = InodeOf(file.path);
        int toParent[2], toChild[2];
        ASSERT_EQ(::pipe(toParent), 0);
        ASSERT_EQ(::pipe(toChild), 0);
        const pid_t saver = Spawn(kMember, [&] {
            bool paused = false;
            SettingsFileTesting::SetWriteFunction([&](QIODevice& device, QByteArrayView bytes) -> qint64 {
                if (moment == WhileWriting && !paused && !IsTarget(device, target)) {
                    paused = true;
                    Send(toParent[1], 'c');
                    Receive(toChild[0]);
                }
                return device.write(bytes.data(), bytes.size());
            });
            CSettingsIni store;
            store.Load(FolderItem(file.path));
            Fill(store, 2);
            Send(toParent[1], 'l');
            Receive(toChild[0]);
            if (store.Save() >= 0)
                return 0;
            return store.SaveErrorText().contains(QStringLiteral("ersetzt")) ? 1 : 2;
        });
        ASSERT_EQ(Receive(toParent[0]), 'l');
        int holder = -1;
        if (moment == BeforeTheLock) {
            holder = ::open(QFile::encodeName(file.path).constData(), O_RDWR);
            ASSERT_TRUE(SettingsFileTesting::HoldFileLock(holder, true));
        }
        Send(toChild[1], 'g');
        if (moment == WhileWriting) {
            ASSERT_EQ(Receive(toParent[0]), 'c');
            replace();
            Send(toChild[1], 'g');
            EXPECT_EQ(Wait(saver), 1) << "the save answered true, or without saying why";
            EXPECT_EQ(file.Bytes(), Image(5));
        } else {
            QThread::msleep(300);  // the save has opened the file and waits for its lock
            replace();
            ::close(holder);
            EXPECT_EQ(Wait(saver), 0);
            EXPECT_EQ(file.Bytes(), Image(2));
        }
        EXPECT_EQ(file.Entries(), QStringList{"Pedavo_Service.ini"});
        for (const int fd : {toParent[0], toParent[1], toChild[0], toChild[1]})
            ::close(fd);
    }
}

// Companions of writers the group rule used to refuse: a writer through the
// file's others' bits (who cannot give the companion the file's group, so it
// keeps no group bits), a set-group-ID folder of another group, a second hard
// link to the companion (a backup of the folder). Each is completed.
TEST_P(SettingsIniShared, TheCompanionOfEveryWriterIsCompleted) {
    enum Setup { ThroughOthersBits, FolderOfAnotherGroup, SecondLink };
    struct Case {
        const char* name;
        Setup setup;
        Ids saver;
        Ids loader;
    };
    const Case cases[] = {
        {"a writer through the others' bits, the owner loads", ThroughOthersBits, kThird, kOwner},
        {"a writer through the others' bits loads itself", ThroughOthersBits, kThird, kThird},
        {"a set-group-ID folder of another group", FolderOfAnotherGroup, kMember, kOwner},
        {"a second hard link to the companion", SecondLink, kMember, kMember2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SharedFile file;
        const QByteArray folder = QFile::encodeName(file.dir.path());
        if (c.setup == ThroughOthersBits) {
            // No set-group-ID bit: the companion gets the writer's own group.
            ASSERT_EQ(::chmod(QFile::encodeName(file.path).constData(), 0666), 0);
            ASSERT_EQ(::chmod(folder.constData(), 0777), 0);
        } else if (c.setup == FolderOfAnotherGroup) {
            ASSERT_EQ(::chown(folder.constData(), kOwner.uid, kOtherGroup), 0);
            ASSERT_EQ(::chmod(folder.constData(), 02777), 0);
        }
        KillMidOverwrite(file, 2, c.saver);
        struct stat companion {};
        ASSERT_EQ(::stat(QFile::encodeName(file.companion).constData(), &companion), 0);
        if (c.setup == ThroughOthersBits) {
            EXPECT_EQ(companion.st_gid, kThird.gid);
            EXPECT_EQ(companion.st_mode & 0777, 0606u);
        } else {
            EXPECT_EQ(companion.st_gid, kGroup);
        }
        QStringList expected{"Pedavo_Service.ini"};
        if (c.setup == SecondLink) {
            const QString backup = file.dir.path() + "/sicherung";
            ASSERT_EQ(::mkdir(QFile::encodeName(backup).constData(), 0700), 0);
            ASSERT_EQ(::link(QFile::encodeName(file.companion).constData(),
                             QFile::encodeName(backup + "/.Pedavo_Service.ini.neu").constData()),
                      0);
            expected.append("sicherung");
        }
        EXPECT_EQ(LoadAs(c.loader, file.path), 2);
        EXPECT_EQ(GenerationOfBytes(file.Bytes()), 2);
        EXPECT_EQ(file.Entries(), expected);
        // The saver's next saves go through.
        const int saved = RunAs(c.saver, [&] {
            CSettingsIni store;
            store.Load(FolderItem(file.path));
            Fill(store, 3);
            return store.Save() >= 0 ? 0 : 1;
        });
        EXPECT_EQ(saved, 0);
        EXPECT_EQ(GenerationOfBytes(file.Bytes()), 3);
    }
}

// Entries that do not count are never applied, and never ignored in silence
// when they show the file half-written: a complete companion that a user
// outside the group made in another set-group-ID folder of the group (so it
// carries the group) and moved in; a member's companion that others may
// change; one that belongs to a user outside the group, also where the file
// lies more than 30 seconds past it (the bytes show it torn whatever the time).
TEST_P(SettingsIniShared, AnEntryThatDoesNotCountIsNotAppliedAndAHalfWrittenFileIsNamed) {
    enum Setup { Forged, OthersMayChange, NotAWriter };
    struct Case {
        const char* name;
        Setup setup;
        bool aged;     // the companion's time set back past the rule
        int expected;  // LoadAndNoticeAs: generation * 10 + named
    };
    const Case cases[] = {
        {"forged by a user outside the group, moved in", Forged, false, 10},
        {"a member's, that others may change, the file torn", OthersMayChange, false, 91},
        {"given to a user outside the group, the file torn", NotAWriter, false, 91},
        {"given to a user outside the group, the file torn, the companion aged", NotAWriter, true, 91},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SharedFile file;
        const QByteArray companion = QFile::encodeName(file.companion);
        if (c.setup == Forged) {
            ASSERT_EQ(::chmod(QFile::encodeName(file.dir.path()).constData(), 02777), 0);
            const QTemporaryDir elsewhere;
            const QByteArray folder = QFile::encodeName(elsewhere.path());
            ASSERT_EQ(::chown(folder.constData(), kOwner.uid, kGroup), 0);
            ASSERT_EQ(::chmod(folder.constData(), 02777), 0);
            const QByteArray record = modCompanion::Encode(Image(2), Image(1), IdentityOf(file.path));
            ASSERT_EQ(RunAs(kThird,
                            [&] {
                                const QString made = elsewhere.path() + "/gemacht";
                                WriteFile(made, record);
                                ::chmod(QFile::encodeName(made).constData(), 0660);
                                return ::rename(QFile::encodeName(made).constData(), companion.constData()) == 0 ? 0 : 1;
                            }),
                      0);
            struct stat forged {};
            ASSERT_EQ(::stat(companion.constData(), &forged), 0);
            EXPECT_EQ(forged.st_gid, kGroup);  // it carries the file's group
        } else {
            KillMidOverwrite(file, 2);
            if (c.setup == NotAWriter) {
                ASSERT_EQ(::chown(companion.constData(), kThird.uid, kThird.gid), 0);
            }
            ASSERT_EQ(::chmod(companion.constData(), c.setup == OthersMayChange ? 0666 : 0644), 0);
            if (c.aged)
                Age(file.companion);
        }
        const QByteArray before = file.Bytes();
        EXPECT_EQ(LoadAndNoticeAs(kOwner, file.path, file.companion), c.expected);
        EXPECT_EQ(LoadAndNoticeAs(kMember2, file.path, file.companion), c.expected);
        EXPECT_EQ(file.Bytes(), before);
        EXPECT_TRUE(QFile::exists(file.companion)) << "an entry that does not count is left alone";
    }
}

// The overwrite fails (a full disk) and putting the old bytes back fails too
// (EIO): the error names both reasons. With a companion, it stays, the error
// says that the next load completes the file, and it does; where the folder
// refuses new files there is none, and the error says that the file is only
// partly written.
TEST_P(SettingsIniShared, AFailedRestoreIsToldAndKeepsTheCompanionForTheNextLoad) {
    for (const bool refuses : {false, true}) {
        SCOPED_TRACE(refuses ? "the folder refuses new files" : "with a companion");
        SharedFile file;
        if (refuses) {
            ASSERT_EQ(::chmod(QFile::encodeName(file.dir.path()).constData(), 02750), 0);
        }
        const ino_t target = InodeOf(file.path);
        const QString told = refuses ? QStringLiteral("nur zum Teil geschrieben") : QStringLiteral("beim nächsten Laden");
        const int saved = RunAs(kMember, [&] {
            SettingsFileTesting::SetRestoreError(EIO);
            SettingsFileTesting::SetWriteFunction(FullDiskHalfWayThrough(target));
            const std::optional<QString> text = SaveFailure(file.path, 2);
            if (!text)
                return 1;
            return text->startsWith(QStringLiteral("Kein Speicherplatz mehr auf dem Gerät")) && text->contains(told) &&
                           text->contains(QStringLiteral("Eingabe-/Ausgabefehler"))
                       ? 0
                       : 2;
        });
        EXPECT_EQ(saved, 0);
        EXPECT_EQ(GenerationOfBytes(file.Bytes()), -1);
        EXPECT_EQ(QFile::exists(file.companion), !refuses);
        if (!refuses) {
            EXPECT_EQ(LoadAs(kOwner, file.path), 2);
            EXPECT_EQ(GenerationOfBytes(file.Bytes()), 2);
        }
        EXPECT_EQ(file.Entries(), QStringList{"Pedavo_Service.ini"});
    }
}

// Only a folder that refuses new files takes an in-place save without a
// companion; any other failure to create one (here too many open files)
// fails the save with the system's reason and leaves the file as it was.
TEST_P(SettingsIniShared, OnlyAFolderThatRefusesNewFilesTakesASaveWithoutACompanion) {
    for (const bool refuses : {true, false}) {
        SCOPED_TRACE(refuses ? "the folder refuses new files" : "too many open files");
        SharedFile file;
        if (refuses) {
            ASSERT_EQ(::chmod(QFile::encodeName(file.dir.path()).constData(), 02750), 0);
        }
        const ino_t target = InodeOf(file.path);
        const int saved = RunAs(kMember, [&] {
            SettingsFileTesting::SetWriteFunction([&](QIODevice& device, QByteArrayView bytes) -> qint64 {
                if (!IsTarget(device, target))
                    _exit(3);  // a companion is written
                return device.write(bytes.data(), bytes.size());
            });
            CSettingsIni store;
            store.Load(FolderItem(file.path));
            Fill(store, 2);
            if (!refuses) {
                // Room for the folder and the file, none for a temporary.
                const int lowest = ::dup(0);
                ::close(lowest);
                const rlimit limit{rlim_t(lowest + 2), rlim_t(lowest + 2)};
                ::setrlimit(RLIMIT_NOFILE, &limit);
            }
            if (store.Save() >= 0)
                return 0;
            return store.SaveErrorText() == modFiles::SystemErrorText(EMFILE) ? 1 : 2;
        });
        EXPECT_NE(saved, 3) << "a companion was written";
        EXPECT_EQ(saved, refuses ? 0 : 1);
        EXPECT_EQ(GenerationOfBytes(file.Bytes()), refuses ? 2 : 1);
        EXPECT_EQ(file.Entries(), QStringList{"Pedavo_Service.ini"});
    }
}

// A companion names its file by inode and birth time, nothing that differs
// per mount or machine: a record made anywhere for the file applies; one for
// the same inode number with another birth time, or for another inode, is
// for another file and left to its lock holder.
TEST_P(SettingsIniShared, ACompanionNamesItsFileByInodeAndBirth) {
    SharedFile probe;
    const modCompanion::FileIdentity identity = IdentityOf(probe.path);
    struct Case {
        const char* name;
        quint64 inodeShift;
        qint64 birthShift;
        bool applies;
    };
    const Case cases[] = {
        {"the file's inode and birth", 0, 0, true},
        {"the file's inode, another birth", 0, 7, false},
        {"another inode", 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.birthShift != 0 && !identity.hasBirth) {
            std::printf("skipped \"%s\": the file system gives no birth time\n", c.name);
            continue;
        }
        SharedFile file;
        modCompanion::FileIdentity named = IdentityOf(file.path);
        named.inode += c.inodeShift;
        named.birthSeconds += c.birthShift;
        WriteFile(file.companion, modCompanion::Encode(Image(2), Image(1), named));
        ::chown(QFile::encodeName(file.companion).constData(), kMember.uid, kGroup);
        ::chmod(QFile::encodeName(file.companion).constData(), 0660);
        EXPECT_EQ(LoadAs(kOwner, file.path), c.applies ? 2 : 1);
        EXPECT_EQ(GenerationOfBytes(file.Bytes()), c.applies ? 2 : 1);
        EXPECT_EQ(QFile::exists(file.companion), !c.applies);
    }
}

// A saver stopped in the middle of its overwrite, with no companion (its
// folder refuses new files): a load beside it gives up at its deadline with
// a German reason, and the store it filled will not save over the file.
TEST_P(SettingsIniShared, ALoadBesideASaverThatMakesNoProgressEndsInTime) {
    SharedFile file;
    ASSERT_EQ(::chmod(QFile::encodeName(file.dir.path()).constData(), 02750), 0);
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t saver = SpawnSaverStoppingInTheOverwrite(kMember, file, report[1]);
    ASSERT_EQ(Receive(report[0]), 'h');
    ::kill(saver, SIGSTOP);
    const int loaded = RunAs(kMember2, [&] {
        SettingsFileTesting::SetLoadDeadlineMs(500);
        QElapsedTimer clock;
        clock.start();
        CSettingsIni store;
        store.Load(FolderItem(file.path));
        if (clock.elapsed() > 5000)
            return 1;
        if (!store.AsString_ByNames("s00", "k0", "").isEmpty() ||
            !store.LoadProblemText().contains(QStringLiteral("nicht fertig geworden")))
            return 2;
        store.SetAsString_ByNames("s00", "k0", "nach dem Fehler");
        if (store.Save() >= 0 || !store.SaveErrorText().contains(QStringLiteral("nicht gelesen werden")))
            return 3;
        return 0;
    });
    EXPECT_EQ(loaded, 0);
    ::kill(saver, SIGKILL);
    EXPECT_EQ(Wait(saver), 200 + SIGKILL);
    EXPECT_FALSE(file.Bytes().contains("nach dem Fehler"));
    ::close(report[0]);
    ::close(report[1]);
}

// The entry a load judges is the inode it reads: swapped between the look at
// the name and the opening, for a link to that very companion or for another
// user's file, nothing is applied and the entry is left alone. The loader is
// a reader who may not write the file (others may read it and write the
// folder), whose load looks at the companion once.
TEST_P(SettingsIniShared, ACompanionSwappedWhileItIsOpenedIsNotApplied) {
    enum Swap { LinkToIt, AnotherFile };
    for (const Swap swap : {LinkToIt, AnotherFile}) {
        SCOPED_TRACE(swap == LinkToIt ? "a link to the companion" : "another user's file");
        SharedFile file;
        ASSERT_EQ(::chmod(QFile::encodeName(file.path).constData(), 0664), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(file.dir.path()).constData(), 02777), 0);
        KillMidOverwrite(file, 2);
        const QByteArray torn = file.Bytes();
        const QString aside = file.dir.path() + "/beiseite";
        const QByteArray companion = QFile::encodeName(file.companion);
        if (swap == AnotherFile) {
            // A record that fits the torn file, but completes it otherwise.
            const QByteArray next = Image(2).first(Image(2).size() / 2) + "\n[gefaelscht]\nk=1\n";
            WriteFile(aside, modCompanion::Encode(next, Image(1), IdentityOf(file.path)));
            ::chown(QFile::encodeName(aside).constData(), kThird.uid, kThird.gid);
            ::chmod(QFile::encodeName(aside).constData(), 0644);
        }
        const int loaded = RunAs(kThird, [&] {
            bool swapped = false;
            SettingsFileTesting::SetBeforeCompanionOpen([&] {
                if (swapped)
                    return;
                swapped = true;
                const QByteArray other = QFile::encodeName(aside);
                if (swap == LinkToIt) {
                    ::rename(companion.constData(), other.constData());
                    (void)!::symlink("beiseite", companion.constData());
                } else {
                    ::rename(other.constData(), companion.constData());
                }
            });
            CSettingsIni store;
            store.Load(FolderItem(file.path));
            if (!swapped)
                return 1;
            return GenerationOf(store) >= 0 || store.Section_Exists(QStringLiteral("gefaelscht")) ? 2 : 0;
        });
        EXPECT_EQ(loaded, 0) << "1: nothing swapped, 2: the swapped entry was applied";
        EXPECT_EQ(file.Bytes(), torn);
        struct stat entry {};
        ASSERT_EQ(::lstat(companion.constData(), &entry), 0);
        EXPECT_EQ(S_ISLNK(entry.st_mode), swap == LinkToIt);
    }
}

// A load reading beside a save is stopped while it holds the read lock on the
// file's bytes. Whoever then has to change the bytes waits for it only up to
// the deadline: an in-place save fails with a German reason and leaves the
// file and no companion behind; a load that would complete a killed save
// reads the new content from the companion and leaves the completion to the
// next load.
TEST_P(SettingsIniShared, AReaderStoppedOnTheBytesHoldsNoWriterForEver) {
    enum Writer { SaveInPlace, CompletingLoad };
    for (const Writer writer : {SaveInPlace, CompletingLoad}) {
        SCOPED_TRACE(writer == SaveInPlace ? "a save in place" : "a load completing a killed save");
        SharedFile file;
        if (writer == CompletingLoad)
            KillMidOverwrite(file, 2);
        const QByteArray before = file.Bytes();
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        const pid_t reader = Spawn(kMember2, [&] {
            const int fd = ::open(QFile::encodeName(file.path).constData(), O_RDONLY);
            if (!SettingsFileTesting::HoldBytesReadLock(fd))
                return 1;
            Send(report[1], 'r');
            ::raise(SIGSTOP);
            for (;;) ::pause();
        });
        ASSERT_EQ(Receive(report[0]), 'r');
        const pid_t child = Spawn(writer == SaveInPlace ? kMember : kOwner, [&] {
            SettingsFileTesting::SetLoadDeadlineMs(400);
            CSettingsIni store;
            store.Load(FolderItem(file.path));
            if (writer == CompletingLoad)
                return GenerationOf(store) == 2 ? 0 : 1;
            Fill(store, 3);
            if (store.Save() >= 0)
                return 2;
            return store.SaveErrorText().contains(QStringLiteral("nicht fertig geworden")) ? 0 : 3;
        });
        int status = -1;
        QElapsedTimer clock;
        clock.start();
        while (::waitpid(child, &status, WNOHANG) == 0 && clock.elapsed() < 8000) QThread::msleep(20);
        const bool ended = clock.elapsed() < 8000;
        if (!ended) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
        EXPECT_TRUE(ended) << "the writer waits for the stopped reader";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        EXPECT_EQ(file.Bytes(), before);
        EXPECT_EQ(QFile::exists(file.companion), writer == CompletingLoad);
        ::kill(reader, SIGKILL);
        EXPECT_EQ(Wait(reader), 200 + SIGKILL);
        if (writer == CompletingLoad) {
            EXPECT_EQ(LoadAs(kOwner, file.path), 2);
            EXPECT_EQ(GenerationOfBytes(file.Bytes()), 2);
        }
        EXPECT_EQ(file.Entries(), QStringList{"Pedavo_Service.ini"});
        ::close(report[0]);
        ::close(report[1]);
    }
}

// Two administrators have the settings loaded: the owner (who saves by
// rename) and a member (who saves in place). One changes a key and saves,
// then the other another key: the file keeps both, in either order, and the
// later one's store shows the earlier one's change. A later save killed
// between its read of the file and its write leaves the file as the earlier
// one saved it.
TEST_P(SettingsIniShared, TwoInstancesKeepEachOthersSaves) {
    struct Case {
        const char* name;
        bool ownerFirst;
        bool killLater;  // the later save dies at its first write
    };
    const Case cases[] = {
        {"the owner first", true, false},
        {"the member first", false, false},
        {"the member later, killed after its read", true, true},
        {"the owner later, killed after its read", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SharedFile file;
        const QString changed = QStringLiteral("9 ") + QString(36, u'w');
        int go[2][2];
        int loaded[2][2];
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(::pipe(go[i]) == 0 && ::pipe(loaded[i]) == 0);
        // Instance i changes s05/k<i>; its exit status: 1 for a failed save,
        // else 10 when its store shows the other's change, plus 0.
        auto start = [&](int i, const Ids& ids, bool kill) {
            return Spawn(ids, [&, i, kill] {
                CSettingsIni store;
                store.Load(FolderItem(file.path));
                Send(loaded[i][1], 'l');
                if (Receive(go[i][0]) != 'g')
                    return 3;
                if (kill) {
                    SettingsFileTesting::SetWriteFunction([](QIODevice&, QByteArrayView) -> qint64 { _exit(0); });
                }
                store.SetAsString_ByNames("s05", QStringLiteral("k%1").arg(i), changed);
                if (store.Save() < 0)
                    return 1;
                return store.AsString_ByNames("s05", QStringLiteral("k%1").arg(1 - i), QString()) == changed ? 10 : 0;
            });
        };
        const int first = c.ownerFirst ? 0 : 1;  // instance 0 is the owner
        const pid_t children[2] = {start(0, kOwner, c.killLater && first == 1),
                                   start(1, kMember, c.killLater && first == 0)};
        for (int i = 0; i < 2; ++i)
            ASSERT_EQ(Receive(loaded[i][0]), 'l');
        Send(go[first][1], 'g');
        EXPECT_EQ(Wait(children[first]), 0);
        Send(go[1 - first][1], 'g');
        EXPECT_EQ(Wait(children[1 - first]), c.killLater ? 0 : 10);
        for (int i = 0; i < 2; ++i) {
            for (const int fd : {go[i][0], go[i][1], loaded[i][0], loaded[i][1]})
                ::close(fd);
        }

        CSettingsIni image;
        Fill(image, 1);
        image.SetAsString_ByNames("s05", QStringLiteral("k%1").arg(first), changed);
        if (!c.killLater)
            image.SetAsString_ByNames("s05", QStringLiteral("k%1").arg(1 - first), changed);
        QByteArray expected;
        image.SaveAll_ToBytes(expected);
        EXPECT_EQ(RunAs(kOwner, [&] {
                      CSettingsIni store;
                      store.Load(FolderItem(file.path));
                      return 0;
                  }),
                  0);
        EXPECT_EQ(file.Bytes(), expected);
        EXPECT_EQ(file.Entries(), QStringList{"Pedavo_Service.ini"});
    }
}
