// Two instances of the program, or an editor, change one settings file: a
// save writes its store's changes onto the file as it finds it under the
// lock and keeps what the other wrote since the store read it; a key both
// changed ends as the later save's. Two stores on one file in one process,
// on every path of the save (rename, in place, without locks).
#include "settings/CSettingsIni.h"

#include "core/values/TextCodec.h"
#include "settings/store/modSettingsFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

using TestSupport::ReadFile;
using TestSupport::WriteFile;

namespace {

enum class Path { ByRename, InPlace, WithoutLocks };

struct PathGuard {
    explicit PathGuard(Path path) {
        SettingsFileTesting::SetSyncToDisk(false);
        SettingsFileTesting::SetForceInPlace(path == Path::InPlace);
        SettingsFileTesting::SetLockError(path == Path::WithoutLocks ? ENOLCK : 0);
    }
    ~PathGuard() {
        SettingsFileTesting::SetForceInPlace(false);
        SettingsFileTesting::SetLockError(0);
        SettingsFileTesting::SetWriteFunction({});
        SettingsFileTesting::SetReadError(0);
        SettingsFileTesting::SetSyncToDisk(true);
    }
};

const Path kPaths[] = {Path::ByRename, Path::InPlace, Path::WithoutLocks};
const char* Name(Path path) {
    return path == Path::ByRename ? "by rename" : path == Path::InPlace ? "in place" : "without locks";
}

const QByteArray kFile = "[Mail]\nHost=alt.example\nPort=25\n\n[Sicherung]\nName=alt\nTage=7\n\n[Ordner]\nEingang=/e\n";

struct Folder {
    QTemporaryDir dir;
    QString path = dir.path() + "/Pedavo_Service.ini";
    explicit Folder(const QByteArray& bytes = kFile) { WriteFile(path, bytes); }
    QByteArray Bytes() const { return ReadFile(path); }
};

}  // namespace

// A and B load; one changes and saves, then the other: each keeps the
// other's change, in either order and on every path, and the store of the
// later save shows the earlier one's change.
TEST(SettingsIniMerge, TwoStoresKeepEachOthersChanges) {
    for (const Path path : kPaths) {
        for (const bool mailFirst : {true, false}) {
            SCOPED_TRACE(std::string(Name(path)) + (mailFirst ? ", mail first" : ", backup first"));
            PathGuard guard(path);
            Folder folder;
            CSettingsIni mail;
            CSettingsIni backup;
            mail.Load(FolderItem(folder.path));
            backup.Load(FolderItem(folder.path));
            mail.SetAsString("Mail=Host", "neu.example");
            backup.SetAsString("Sicherung=Name", "neu");
            CSettingsIni& first = mailFirst ? mail : backup;
            CSettingsIni& later = mailFirst ? backup : mail;
            ASSERT_GE(first.Save(), 0) << first.SaveErrorText().toStdString();
            ASSERT_GE(later.Save(), 0) << later.SaveErrorText().toStdString();
            EXPECT_EQ(folder.Bytes(),
                      "[Mail]\nHost=neu.example\nPort=25\n\n[Sicherung]\nName=neu\nTage=7\n\n[Ordner]\nEingang=/e\n");
            EXPECT_EQ(later.AsString("Mail=Host"), "neu.example");
            EXPECT_EQ(later.AsString("Sicherung=Name"), "neu");
            // The later store now holds the file: its next save of another
            // change writes nothing back that the first did not save.
            first.SetAsString("Ordner=Eingang", "/neu");
            ASSERT_GE(first.Save(), 0);
            later.SetAsString("Mail=Port", "587");
            ASSERT_GE(later.Save(), 0);
            EXPECT_EQ(folder.Bytes(), "[Mail]\nHost=neu.example\nPort=587\n\n[Sicherung]\nName=neu\nTage=7\n\n"
                                      "[Ordner]\nEingang=/neu\n");
        }
    }
}

// What the first save (or an editor) and the later store change, and what
// the file holds after the later save.
TEST(SettingsIniMerge, TheLaterSaveAppliesOnlyItsOwnChanges) {
    using Change = std::function<void(CSettingsIni&)>;
    struct Case {
        const char* name;
        Change first;  // another store's change, saved first
        QByteArray edited;  // or, when not empty, the file as an editor leaves it
        Change later;
        QByteArray after;
        QByteArray base = kFile;  // the file both load
    };
    const Change none = [](CSettingsIni&) {};
    const Case cases[] = {
        {"a key deleted by the first stays deleted", [](CSettingsIni& s) { s.Delete("Mail=Port"); }, {},
         [](CSettingsIni& s) { s.SetAsString("Sicherung=Tage", "3"); },
         "[Mail]\nHost=alt.example\n\n[Sicherung]\nName=alt\nTage=3\n\n[Ordner]\nEingang=/e\n"},
        {"a key the later deletes goes, the first's change stays",
         [](CSettingsIni& s) { s.SetAsString("Mail=Host", "neu.example"); }, {},
         [](CSettingsIni& s) { s.Delete("Sicherung=Tage"); },
         "[Mail]\nHost=neu.example\nPort=25\n\n[Sicherung]\nName=alt\n\n[Ordner]\nEingang=/e\n"},
        {"the same key ends as the later save's",
         [](CSettingsIni& s) { s.SetAsString("Mail=Host", "erst.example"); }, {},
         [](CSettingsIni& s) { s.SetAsString("Mail=Host", "spaet.example"); },
         "[Mail]\nHost=spaet.example\nPort=25\n\n[Sicherung]\nName=alt\nTage=7\n\n[Ordner]\nEingang=/e\n"},
        {"a key the first adds stays in its place, the later's goes to the section's end",
         [](CSettingsIni& s) { s.SetAsString_ByNames("Mail", "Absender", "a@b"); }, {},
         [](CSettingsIni& s) { s.SetAsString_ByNames("Mail", "Konto", "k"); },
         "[Mail]\nHost=alt.example\nPort=25\nAbsender=a@b\nKonto=k\n\n[Sicherung]\nName=alt\nTage=7\n\n"
         "[Ordner]\nEingang=/e\n"},
        {"sections deleted and added by either",
         [](CSettingsIni& s) {
             s.Section_Delete("Ordner");
             s.SetAsString_ByNames("Neu", "a", "1");
         },
         {},
         [](CSettingsIni& s) {
             s.Section_Delete("Sicherung");
             s.Section_Add("Leer");
         },
         "[Mail]\nHost=alt.example\nPort=25\n\n[Neu]\na=1\n\n[Leer]\n"},
        {"a hand edit of another key and a new section survive", none,
         "[Mail]\nHost=alt.example\nPort=2525\n\n[Sicherung]\nName=alt\nTage=7\n\n[Ordner]\nEingang=/e\n\n[Hand]\nx=y\n",
         [](CSettingsIni& s) { s.SetAsString("Sicherung=Name", "neu"); },
         "[Mail]\nHost=alt.example\nPort=2525\n\n[Sicherung]\nName=neu\nTage=7\n\n[Ordner]\nEingang=/e\n\n[Hand]\nx=y\n"},
        // What only a read made is no change: the defaults a getter
        // remembered and the section it created for them.
        {"remembered defaults and sections a read made are no changes",
         [](CSettingsIni& s) {
             s.SetAsString_ByNames("Mail", "Konto", "echt");
             s.SetAsString_ByNames("Extra", "Wert", "echt");
         },
         {},
         [](CSettingsIni& s) {
             EXPECT_EQ(s.AsString("Mail=Konto=vorgabe"), "vorgabe");
             EXPECT_EQ(s.AsString("Extra=Wert=vorgabe"), "vorgabe");
             s.SetAsString("Ordner=Eingang", "/neu");
         },
         "[Mail]\nHost=alt.example\nPort=25\nKonto=echt\n\n[Sicherung]\nName=alt\nTage=7\n\n[Ordner]\nEingang=/neu\n\n"
         "[Extra]\nWert=echt\n"},
        {"a section with separators is taken whole from the later save", none,
         "[Mail]\nHost=hand.example\n\n[Liste]\n-\na=1\n-\nb=2\n",
         [](CSettingsIni& s) { s.SetAsString("Liste=a", "9"); },
         "[Mail]\nHost=hand.example\n\n[Liste]\n-\na=9\n-\nb=2\n", "[Mail]\nHost=alt.example\n\n[Liste]\n-\na=1\n-\nb=2\n"},
    };
    for (const Path path : kPaths) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(Name(path)) + ": " + c.name);
            PathGuard guard(path);
            Folder folder(c.base);
            CSettingsIni later;
            later.Load(FolderItem(folder.path));
            if (c.edited.isEmpty()) {
                CSettingsIni first;
                first.Load(FolderItem(folder.path));
                c.first(first);
                ASSERT_GE(first.Save(), 0) << first.SaveErrorText().toStdString();
            } else {
                WriteFile(folder.path, c.edited);
            }
            c.later(later);
            ASSERT_GE(later.Save(), 0) << later.SaveErrorText().toStdString();
            EXPECT_EQ(folder.Bytes(), c.after);
            QByteArray held;
            later.SaveAll_ToBytes(held);
            EXPECT_EQ(held, c.after);
        }
    }
}

// A file nobody changed since the load gets exactly the bytes the store
// writes of itself (comments and blank lines of the loaded file go, as they
// always did); a file that is gone since gets the whole store.
TEST(SettingsIniMerge, AnUnchangedFileGetsTheStoresOwnBytes) {
    for (const Path path : kPaths) {
        SCOPED_TRACE(Name(path));
        PathGuard guard(path);
        const QByteArray loaded = "; Kommentar\n[Mail]\n  Host=alt.example\n\n\n[Sicherung]\nName=alt\n";
        Folder folder(loaded);
        CSettingsIni store;
        store.Load(FolderItem(folder.path));
        store.SetAsString_ByNames("Mail", "Port", "587");
        CSettingsIni own;
        own.Load_FromBytes(loaded);
        own.SetAsString_ByNames("Mail", "Port", "587");
        QByteArray expected;
        ASSERT_EQ(own.SaveAll_ToBytes(expected), 3);
        EXPECT_EQ(store.Save(), 3);
        EXPECT_EQ(folder.Bytes(), expected);
        ASSERT_TRUE(QFile::remove(folder.path));
        store.SetAsString("Mail=Port", "465");
        EXPECT_EQ(store.Save(), 3);
        EXPECT_EQ(folder.Bytes(), "[Mail]\nHost=alt.example\nPort=465\n\n[Sicherung]\nName=alt\n");
    }
}

// A task file (Windows-1252, CR LF) merges the same way; its bytes stay in
// its own encoding.
TEST(SettingsIniMerge, ATaskFileMergesInItsOwnEncoding) {
    for (const Path path : kPaths) {
        SCOPED_TRACE(Name(path));
        PathGuard guard(path);
        Folder folder(TextCodec::Encode(QStringLiteral("[Aufgabe]\r\nName=Prüfung\r\nZiel=Büro\r\n"), "windows-1252"));
        CSettingsIni first;
        CSettingsIni later;
        for (CSettingsIni* store : {&first, &later}) {
            store->WindowsANSI = true;
            store->Load(FolderItem(folder.path));
        }
        first.SetAsString("Aufgabe=Name", QStringLiteral("Größe"));
        ASSERT_GE(first.Save(), 0);
        later.SetAsString("Aufgabe=Ziel", QStringLiteral("Außenstelle"));
        ASSERT_GE(later.Save(), 0);
        EXPECT_EQ(folder.Bytes(), TextCodec::Encode(QStringLiteral("[Aufgabe]\r\nName=Größe\r\nZiel=Außenstelle\r\n"),
                                                    "windows-1252"));
        EXPECT_EQ(later.AsString("Aufgabe=Name"), QStringLiteral("Größe"));
    }
}

// A file that cannot be read at the save fails it with a German text naming
// the file, which keeps its bytes; the store keeps its change for a later
// save. A key that cannot be written in what the other left fails the same.
TEST(SettingsIniMerge, AFileThatCannotBeReadAtTheSaveFailsIt) {
    for (const Path path : kPaths) {
        SCOPED_TRACE(Name(path));
        PathGuard guard(path);
        Folder folder;
        CSettingsIni store;
        store.Load(FolderItem(folder.path));
        store.SetAsString("Mail=Host", "neu.example");
        SettingsFileTesting::SetReadError(EIO);
        EXPECT_EQ(store.Save(), CSettings::kSaveWriteFailed);
        SettingsFileTesting::SetReadError(0);
        EXPECT_TRUE(store.SaveErrorText().contains(folder.path)) << store.SaveErrorText().toStdString();
        EXPECT_TRUE(store.SaveErrorText().contains(QStringLiteral("nicht gespeichert")));
        EXPECT_EQ(folder.Bytes(), kFile);
        EXPECT_TRUE(store.IsModified);
        ASSERT_GE(store.Save(), 0);
        EXPECT_TRUE(folder.Bytes().contains("Host=neu.example"));
    }
}

// Without locks the save reads the file, writes its copy and renames it only
// while the file is still what it read: another instance's save that comes
// between them is read and kept, the save starting again on it.
TEST(SettingsIniMerge, WithoutLocksASaveBetweenTheReadAndTheRenameIsKept) {
    PathGuard guard(Path::WithoutLocks);
    Folder folder;
    CSettingsIni store;
    store.Load(FolderItem(folder.path));
    store.SetAsString("Mail=Host", "neu.example");
    int copies = 0;
    SettingsFileTesting::SetWriteFunction([&](QIODevice& device, QByteArrayView bytes) -> qint64 {
        if (copies++ == 0) {
            CSettingsIni other;
            other.Load(FolderItem(folder.path));
            other.SetAsString("Sicherung=Name", "dazwischen");
            EXPECT_GE(other.Save(), 0);
        }
        return device.write(bytes.data(), bytes.size());
    });
    ASSERT_GE(store.Save(), 0) << store.SaveErrorText().toStdString();
    EXPECT_GE(copies, 3);  // the first copy, the other's, the one written again
    EXPECT_EQ(folder.Bytes(),
              "[Mail]\nHost=neu.example\nPort=25\n\n[Sicherung]\nName=dazwischen\nTage=7\n\n[Ordner]\nEingang=/e\n");
    EXPECT_EQ(QDir(folder.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Pedavo_Service.ini"});
}

// An editor saved the Mac Roman file again as UTF-8 (without a mark, or with
// one) since the store read it: the save writes the store's change onto that
// content in UTF-8, as the editor left it, so that the editor's umlauts and
// the store's stay as they were written.
TEST(SettingsIniMerge, AFileAnEditorSavedAsUtf8StaysUtf8) {
    for (const Path path : kPaths) {
        for (const QByteArray& mark : {QByteArray(), QByteArray("\xEF\xBB\xBF")}) {
            SCOPED_TRACE(std::string(Name(path)) + (mark.isEmpty() ? ", without a mark" : ", with a mark"));
            PathGuard guard(path);
            Folder folder(TextCodec::Encode(QStringLiteral("[Mail]\nHost=alt.example\n\n[Ordner]\nEingang=/e\n"),
                                            "macintosh"));
            CSettingsIni store;
            store.Load(FolderItem(folder.path));
            WriteFile(folder.path,
                      mark + QStringLiteral("[Mail]\nHost=alt.example\n\n[Ordner]\nEingang=/Eingänge\n").toUtf8());
            store.SetAsString("Mail=Host", QStringLiteral("post.überlingen.example"));
            ASSERT_GE(store.Save(), 0);
            EXPECT_EQ(folder.Bytes(),
                      mark + QStringLiteral("[Mail]\nHost=post.überlingen.example\n\n[Ordner]\nEingang=/Eingänge\n")
                                 .toUtf8());
            EXPECT_EQ(store.AsString("Ordner=Eingang"), QStringLiteral("/Eingänge"));
        }
    }
}

// A file an editor saved as UTF-8 with a mark (as Windows editors do) keeps
// its mark and its letters, none of which Mac Roman or Windows-1252 holds
// all of, through a save of an unrelated key: alone, and beside another
// instance's save of another key. The lines nobody changed keep their bytes.
TEST(SettingsIniMerge, AFileMarkedAsUtf8StaysSoAloneAndBesideAnotherSave) {
    struct Mode {
        const char* name;
        bool windowsAnsi;
        QByteArray lineEnd;
    };
    const Mode modes[] = {{"settings file", false, "\n"}, {"task file", true, "\r\n"}};
    const QByteArray mark("\xEF\xBB\xBF");
    const auto lines = [](const QString& text, const QByteArray& lineEnd) {
        return text.toUtf8().replace("\n", lineEnd);
    };
    const QString loaded = QStringLiteral("[Schule]\nName=Łukasz Dvořák\nOrt=Köln\n\n[Mail]\nHost=alt.example\n");
    for (const Path path : kPaths) {
        for (const Mode& m : modes) {
            for (const bool beside : {false, true}) {
                SCOPED_TRACE(std::string(Name(path)) + ", " + m.name + (beside ? ", beside another save" : ", alone"));
                PathGuard guard(path);
                Folder folder(mark + lines(loaded, m.lineEnd));
                CSettingsIni store;
                store.WindowsANSI = m.windowsAnsi;
                store.Load(FolderItem(folder.path));
                if (beside) {
                    CSettingsIni other;
                    other.WindowsANSI = m.windowsAnsi;
                    other.Load(FolderItem(folder.path));
                    other.SetAsString("Schule=Ort", QStringLiteral("Kraków"));
                    ASSERT_GE(other.Save(), 0) << other.SaveErrorText().toStdString();
                    EXPECT_EQ(folder.Bytes(), mark + lines(QStringLiteral("[Schule]\nName=Łukasz Dvořák\nOrt=Kraków\n\n"
                                                                          "[Mail]\nHost=alt.example\n"),
                                                           m.lineEnd));
                }
                store.SetAsString("Mail=Host", QStringLiteral("neu.example"));
                ASSERT_GE(store.Save(), 0) << store.SaveErrorText().toStdString();
                const QString ort = beside ? QStringLiteral("Kraków") : QStringLiteral("Köln");
                EXPECT_EQ(folder.Bytes(),
                          mark + lines("[Schule]\nName=Łukasz Dvořák\nOrt=" + ort + "\n\n[Mail]\nHost=neu.example\n",
                                       m.lineEnd));
                EXPECT_EQ(store.AsString("Schule=Name"), QStringLiteral("Łukasz Dvořák"));
                EXPECT_EQ(store.AsString("Schule=Ort"), ort);
            }
        }
    }
}

// Instance A sets a name the Mac Roman file cannot hold: its save fails and
// leaves the file as it was, and A (as a dialog does after a failed save)
// puts its store back. B then saves the name as the file can hold it, and A
// another key: B's name stays. A save of a store that still holds the
// letter fails again, so it never undoes B's save either.
TEST(SettingsIniMerge, ALetterTheFileCannotHoldIsRefusedAndUndoesNoOtherSave) {
    for (const Path path : kPaths) {
        SCOPED_TRACE(Name(path));
        PathGuard guard(path);
        const QByteArray before = "[Schule]\nLeitung=Alt\nOrt=Bonn\n";
        Folder folder(before);
        CSettingsIni a;
        CSettingsIni b;
        a.Load(FolderItem(folder.path));
        b.Load(FolderItem(folder.path));
        const CSettings::SnapshotRef snapshot = a.Snapshot_Take();
        a.SetAsString("Schule=Leitung", QStringLiteral("Łucja Wróbel"));
        EXPECT_EQ(a.Save(), CSettings::kSaveWriteFailed);
        EXPECT_TRUE(a.SaveErrorText().contains(QStringLiteral("„Leitung“"))) << a.SaveErrorText().toStdString();
        EXPECT_TRUE(a.SaveErrorText().contains(QStringLiteral("„Ł“"))) << a.SaveErrorText().toStdString();
        EXPECT_EQ(folder.Bytes(), before);

        b.SetAsString("Schule=Leitung", QStringLiteral("Lucja Wrobel"));
        ASSERT_GE(b.Save(), 0) << b.SaveErrorText().toStdString();
        const QByteArray saved = "[Schule]\nLeitung=Lucja Wrobel\nOrt=Bonn\n";
        EXPECT_EQ(folder.Bytes(), saved);

        a.SetAsString("Schule=Ort", QStringLiteral("Köln"));
        EXPECT_EQ(a.Save(), CSettings::kSaveWriteFailed);
        EXPECT_EQ(folder.Bytes(), saved);
        a.Snapshot_Restore(snapshot);
        a.SetAsString("Schule=Ort", QStringLiteral("Köln"));
        ASSERT_GE(a.Save(), 0) << a.SaveErrorText().toStdString();
        EXPECT_EQ(folder.Bytes(), "[Schule]\nLeitung=Lucja Wrobel\nOrt=K\x9Aln\n");
        EXPECT_EQ(a.AsString("Schule=Leitung"), QStringLiteral("Lucja Wrobel"));
    }
}

// A text the writer writes otherwise than the store holds it (a line end
// escaped, a key holding "=", Mac Roman bytes that read as UTF-8) is in the
// store as the file gives it back once A saved it: B's later save of that
// key stays through A's next save of another key.
TEST(SettingsIniMerge, WhatTheWriterWroteOtherwiseUndoesNoOtherSave) {
    struct Case {
        const char* name;
        QString key, value;          // what A sets and saves
        QString readKey, readValue;  // what the file gives back
    };
    const Case cases[] = {
        {"a line end", "Notiz", QStringLiteral("a\r\nb"), "Notiz", QStringLiteral("a%0D%0Ab")},
        {"a key holding \"=\"", "a=b", "c", "a", "b=c"},
        {"Mac Roman bytes that are UTF-8", "Notiz", QStringLiteral("√§"), "Notiz", QStringLiteral("ä")},
    };
    for (const Path path : kPaths) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(Name(path)) + ", " + c.name);
            PathGuard guard(path);
            Folder folder("[Schule]\nOrt=Bonn\n");
            CSettingsIni a;
            a.Load(FolderItem(folder.path));
            a.SetAsString_ByNames("Schule", c.key, c.value);
            ASSERT_GE(a.Save(), 0) << a.SaveErrorText().toStdString();
            EXPECT_EQ(a.AsString_ByNames("Schule", c.readKey, "fehlt"), c.readValue);

            CSettingsIni b;
            b.Load(FolderItem(folder.path));
            EXPECT_EQ(b.AsString_ByNames("Schule", c.readKey, "fehlt"), c.readValue);
            b.SetAsString_ByNames("Schule", c.readKey, "von B");
            ASSERT_GE(b.Save(), 0) << b.SaveErrorText().toStdString();

            a.SetAsString("Schule=Ort", "Bad Honnef");
            ASSERT_GE(a.Save(), 0) << a.SaveErrorText().toStdString();
            CSettingsIni reread;
            reread.Load(FolderItem(folder.path));
            EXPECT_EQ(reread.AsString_ByNames("Schule", c.readKey, "fehlt"), "von B") << folder.Bytes().toStdString();
            EXPECT_EQ(reread.AsString("Schule=Ort"), "Bad Honnef");
        }
    }
}
