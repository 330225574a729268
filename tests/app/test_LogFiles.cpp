#include "app/CController.h"

#include "ControllerWorld.h"

#include <QFileInfo>
#include <QHash>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace {

class LogFiles : public ControllerWorld {
protected:
    void SetUp() override {
        ControllerWorld::SetUp();
        esFolder = Make("logs");
        esFile = esFolder + "/Eintraege.log";
    }
    QByteArray Bytes() const { return TestSupport::ReadFile(esFile); }
    FolderItem File() const { return FolderItem(esFile); }

    CController eoController;
    QString esFolder;
    QString esFile;
};

const QString kIndent(19, QLatin1Char(' '));

}  // namespace

TEST_F(LogFiles, FileNames) {
    struct Case {
        const char* name;
        QString given;
        bool stamped, withTime, stampFirst;
        QString extension, expected;
    } cases[] = {
        {"as the controller sets up", "Debug", true, false, false, ".log", "Debug_2024-03-05.log"},
        {"with time, stamp first", "Debug", true, true, true, ".log", "2024-03-05T14-19-06_Debug.log"},
        {"with time behind", "Fehler", true, true, false, ".txt", "Fehler_2024-03-05T14-19-06.txt"},
        {"date first", "Protokoll", true, false, true, ".log", "2024-03-05_Protokoll.log"},
        {"no stamp", "Hinweise", false, true, true, ".log", "Hinweise.log"},
        {"made usable as a file name", "Prüfung a/b: c?", false, false, false, ".log", "Pruefung a-b, c_.log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FolderItem file =
            eoController.File_GetFolderItem(Text(esFolder), c.given, c.stamped, c.withTime, c.extension, c.stampFirst);
        EXPECT_EQ(file.NativePath(), esFolder + "/" + c.expected);
        EXPECT_FALSE(file.Exists());  // never created here
    }
    EXPECT_EQ(eoController.Error_Count(), 0);
}

TEST_F(LogFiles, UnusableFoldersAreReportedAndGiveNone) {
    // Logging on, so the reports are collected in Errors.
    Set("path=log", Text(Make("main/Protokolle")));
    ASSERT_TRUE(eoController.Open(eoSettings));
    ASSERT_TRUE(eoController.Errors.isEmpty());

    TestSupport::WriteFile(esFolder + "/datei.txt", "x");
    const QString fileText = Text(esFolder + "/datei.txt");
    const QString below = fileText + ":unten";
    struct Case {
        const char* name;
        QString path, message;
    } cases[] = {
        // The setting as given, the place it names as the system does.
        {"a file, not a folder", fileText, esFolder + "/datei.txt ist kein Ordner."},
        {"a folder that cannot be made", below,
         "Ordner '" + below + "' (" + esFolder + "/datei.txt/unten) ist nicht verfügbar."},
        {"a path that names no place", "Nirgendwo:Protokolle", "Ordner 'Nirgendwo:Protokolle' ist ungültig."},
    };
    qint64 count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(eoController.File_GetFolderItem(c.path, "Debug", true, false, ".log", false).IsNull());
        EXPECT_EQ(eoController.Error_Count(), ++count);
        EXPECT_EQ(eoController.Errors.value(count - 1), "CController.File_GetFolderItem\t" + c.message);
    }
}

TEST_F(LogFiles, FirstOpenWithUnusableLogFolderDropsEverything) {
    TestSupport::WriteFile(esFolder + "/kein_ordner", "x");
    Set("path=log", Text(esFolder + "/kein_ordner"));
    Set("system=debug", "1");
    ASSERT_TRUE(eoController.Open(eoSettings));
    EXPECT_EQ(eoController.Error_Count(), 4);
    EXPECT_EQ(eoController.Errors.size(), 4);
    EXPECT_TRUE(eoController.Error_FolderItem.IsNull());
    eoController.Error("verloren", "X");
    EXPECT_EQ(eoController.Error_Count(), 5);
    EXPECT_EQ(QDir(esFolder).entryList(QDir::Files), QStringList{"kein_ordner"});
}

// Opening the controller writes the debug log's header and an entry for each
// of the other three files; the log is opened for that once, and every later
// entry opens it once.
TEST_F(LogFiles, OpenWritesEachLogInOneOpening) {
    Set("path=log", Text(esFolder));
    Set("system=debug", "1");
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(esFolder).constData(), IN_OPEN), 0);
    const auto opened = [watch] {
        QHash<QString, int> counts;
        alignas(inotify_event) char buffer[8192];
        ssize_t size;
        while ((size = ::read(watch, buffer, sizeof buffer)) > 0) {
            for (char* at = buffer; at < buffer + size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0)
                    ++counts[QString::fromUtf8(event->name).section(QLatin1Char('_'), 0, 0)];
                at += sizeof(inotify_event) + event->len;
            }
        }
        return counts;
    };

    ASSERT_TRUE(eoController.Open(eoSettings));
    EXPECT_EQ(opened(), (QHash<QString, int>{{"Debug", 1}}));
    const QString text = TextCodec::Decode(TestSupport::ReadFile(eoController.Debug_FolderItem.NativePath()), "macintosh");
    EXPECT_TRUE(text.startsWith(Header("Debuginformationen")));
    EXPECT_EQ(text.count(QStringLiteral("' initialisiert.")), 3);

    eoController.Debug_Log("eine Zeile");
    EXPECT_EQ(opened(), (QHash<QString, int>{{"Debug", 1}}));
    // A first hint: its file and the change log each get their header and
    // the entry in one opening.
    eoController.Hint("Hinweis", "Quelle", false, nullptr);
    const QHash<QString, int> hint = opened();
    EXPECT_EQ(hint.value("Hinweise"), 1);
    EXPECT_EQ(hint.value("Protokoll"), 1);
    ::close(watch);
}

TEST_F(LogFiles, EntryLines) {
    struct Case {
        const char* name;
        QString text;
        bool stamped;
        QString expected;
    } cases[] = {
        {"one line", "Eine Zeile", true, Entry("Eine Zeile")},
        {"trailing blanks of one line stay", "Blanks  ", true, Entry("Blanks  ")},
        {"continuation lines indented", "Erste\nZweite\n  Dritte", true,
         Entry("Erste") + kIndent + "  \tZweite\n" + kIndent + "  \t  Dritte\n"},
        {"trailing line end dropped", "Erste\nZweite\n", true, Entry("Erste") + kIndent + "  \tZweite\n"},
        {"trailing empty lines and blanks dropped, inner ones kept", "A\n\nB \n \n", true,
         Entry("A") + kIndent + "  \t\n" + kIndent + "  \tB\n"},
        {"stamped empty text", "", true, "\n"},
        {"unstamped text unchanged", " roh\nzwei ", false, " roh\nzwei \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(esFile);
        eoController.File_AppendLine(File(), c.text, c.stamped);
        EXPECT_EQ(QString::fromLatin1(Bytes()), c.expected);
    }
    // None writes nothing anywhere (no fall-back file).
    eoController.File_AppendLine(FolderItem(), "nichts", true);
    eoController.File_AppendHeader(FolderItem(), "Fehler");
    EXPECT_TRUE(QDir(esRoot + "/Desktop").isEmpty());
}

TEST_F(LogFiles, MacRomanWithQuestionMarksForMissingCharacters) {
    eoController.File_AppendLine(File(), "Prüfung € ✓ Ω", false);
    // ü = 0x9F, € = 0xDB, Ω = 0xBD in Mac Roman; the check mark is not there.
    EXPECT_EQ(Bytes(), QByteArray("Pr\x9F"
                                  "fung \xDB ? \xBD\n"));
}

TEST_F(LogFiles, HeaderBlockAndAppending) {
    eoController.File_AppendHeader(File(), "Debuginformationen");
    PinClock(Moment(5, 14, 20, 6));
    eoController.File_AppendLine(File(), "später", true);
    eoController.File_AppendHeader(File(), "Debuginformationen");
    const QString text = TextCodec::Decode(Bytes(), "macintosh");
    EXPECT_EQ(text, Header("Debuginformationen") + Entry("später", "2024-03-05 14:20:06") +
                        Header("Debuginformationen", "2024-03-05 14:20:06"));
}

TEST_F(LogFiles, AFileThatCannotBeOpenedLosesTheEntryOnly) {
    ASSERT_TRUE(QDir(esFolder).removeRecursively());  // the log folder gone for a while
    eoController.File_AppendLine(File(), "verloren", true);
    EXPECT_FALSE(QFileInfo::exists(esFile));
    ASSERT_TRUE(QDir().mkpath(esFolder));
    eoController.File_AppendLine(File(), "wieder da", true);
    EXPECT_EQ(QString::fromLatin1(Bytes()), Entry("wieder da"));
}

// A new log is readable by all and writable by the group (the service's),
// whatever the umask; an existing one keeps its mode.
TEST_F(LogFiles, NewLogsAre0664WhateverTheUmask) {
    for (const mode_t mask : {mode_t(0), mode_t(022), mode_t(077)}) {
        SCOPED_TRACE(mask);
        QFile::remove(esFile);
        const mode_t previous = ::umask(mask);
        eoController.File_AppendLine(File(), "erste Zeile", true);
        ::umask(previous);
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(esFile).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, mode_t(0664));
        ASSERT_EQ(::chmod(QFile::encodeName(esFile).constData(), 0600), 0);
        eoController.File_AppendLine(File(), "zweite Zeile", true);
        ASSERT_EQ(::stat(QFile::encodeName(esFile).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, mode_t(0600));
    }
}

// Folders made for the logs let the service's group add files, whatever the
// umask; the logs in them keep their own mode.
TEST_F(LogFiles, NewLogFoldersAre0775WhateverTheUmask) {
    for (const mode_t mask : {mode_t(0), mode_t(022), mode_t(077)}) {
        SCOPED_TRACE(mask);
        const QString base = Make(QStringLiteral("maske%1").arg(mask, 0, 8));
        Set("path=log", Text(base) + "Neu:Protokolle");
        CController controller;
        const mode_t previous = ::umask(mask);
        const bool opened = controller.Open(eoSettings);
        controller.Error("Eintrag", "Test");
        ::umask(previous);
        ASSERT_TRUE(opened);
        for (const QString& folder : QStringList{base + "/Neu", base + "/Neu/Protokolle"}) {
            struct stat status {};
            ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &status), 0) << folder.toStdString();
            EXPECT_TRUE(S_ISDIR(status.st_mode));
            EXPECT_EQ(status.st_mode & 07777, mode_t(0775)) << folder.toStdString();
        }
        ASSERT_FALSE(controller.Error_FolderItem.IsNull());
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(controller.Error_FolderItem.NativePath()).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, mode_t(0664));
    }
}

// A symbolic link in a log's place (the folder is the group's) is never
// written through, to an existing target or to a missing one: it is named
// once on standard error and that log goes without; the others go on.
TEST_F(LogFiles, ALogThatIsASymbolicLinkIsNotWrittenThroughAndNamedOnce) {
    const QString target = Make("anderswo") + "/fremd.txt";
    TestSupport::WriteFile(target, "fremd\n");
    const QString missing = esRoot + "/anderswo/neu.txt";
    struct Case {
        const char* name;
        QString pointsAt;
    } cases[] = {{"existing target", target}, {"missing target", missing}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString link = esFolder + "/" + c.name + ".log";
        ASSERT_EQ(::symlink(QFile::encodeName(c.pointsAt).constData(), QFile::encodeName(link).constData()), 0);
        testing::internal::CaptureStderr();
        eoController.File_AppendHeader(FolderItem(link), "Fehler");
        eoController.File_AppendLine(FolderItem(link), "geheim", true);
        eoController.File_AppendLine(File(), "weiter", true);
        const QString noted = QString::fromLocal8Bit(testing::internal::GetCapturedStderr());
        EXPECT_EQ(noted,
                  "Die Protokolldatei „" + link + "“ ist ein symbolischer Link; sie wird nicht beschrieben.\n");
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(TestSupport::ReadFile(target), QByteArray("fremd\n"));
        EXPECT_FALSE(QFileInfo::exists(missing));
        EXPECT_TRUE(Bytes().endsWith("  \tweiter\n"));
    }
}

// Anything at a log's name that is no regular file (a FIFO with or without a
// reader, a folder, a device) is neither waited for nor written: named once on
// standard error, and that log goes without. The debug log is the one that
// opening the controller writes, so the start-up itself must not wait.
TEST_F(LogFiles, ALogThatIsNoRegularFileIsNeitherWaitedForNorWrittenAndNamedOnce) {
    Set("system=debug", "1");
    enum class Kind { Fifo, FifoWithReader, Folder, Device };
    struct Case {
        const char* name;
        Kind kind;
    } cases[] = {{"FIFO", Kind::Fifo},
                 {"FIFO with a reader", Kind::FifoWithReader},
                 {"folder", Kind::Folder},
                 {"device", Kind::Device}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = Make(QStringLiteral("fremd/") + QString::fromLatin1(c.name));
        Set("path=log", Text(folder));
        const QString debug = folder + "/Debug_2024-03-05.log";
        const QByteArray path = QFile::encodeName(debug);
        int reader = -1;
        switch (c.kind) {
        case Kind::Fifo:
            ASSERT_EQ(::mkfifo(path.constData(), 0666), 0);
            break;
        case Kind::FifoWithReader:
            ASSERT_EQ(::mkfifo(path.constData(), 0666), 0);
            reader = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            ASSERT_GE(reader, 0);
            break;
        case Kind::Folder:
            ASSERT_TRUE(QDir().mkdir(debug));
            break;
        case Kind::Device:
            // The null device: what would be written leaves no trace, the note does.
            if (::mknod(path.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
                std::printf("[ NOTE     ] no device made here (%s): case left out\n", std::strerror(errno));
                continue;
            }
            break;
        }

        CController controller;
        testing::internal::CaptureStderr();
        std::promise<void> ended;
        std::future<void> endedFuture = ended.get_future();
        std::thread work([&] {
            controller.Open(eoSettings);
            controller.Error("Fehltext", "Quelle");
            controller.Debug_Log("noch eine Zeile");
            ended.set_value();
        });
        const bool inTime = endedFuture.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        if (!inTime && reader < 0) {
            // The open waits for a reader: one that reads everything lets it end.
            reader = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        }
        work.join();
        const QString noted = QString::fromLocal8Bit(testing::internal::GetCapturedStderr());
        EXPECT_TRUE(inTime) << "the controller waited at the log";

        const QString note = "Die Protokolldatei „" + debug + "“ ist keine reguläre Datei; sie wird nicht beschrieben.\n";
        EXPECT_EQ(noted, note);
        if (reader >= 0) {
            char byte;
            EXPECT_LE(::read(reader, &byte, 1), 0) << "the FIFO was written";
            ::close(reader);
        }
        struct stat status {};
        ASSERT_EQ(::lstat(path.constData(), &status), 0);
        EXPECT_FALSE(S_ISREG(status.st_mode));
        if (c.kind == Kind::Folder)
            EXPECT_TRUE(QDir(debug).isEmpty());
        // The other logs go on.
        EXPECT_TRUE(TestSupport::ReadFile(controller.Error_FolderItem.NativePath()).contains("Quelle: Fehltext"));
        EXPECT_TRUE(TestSupport::ReadFile(controller.Change_FolderItem.NativePath()).contains("Fehltext"));
    }
}
