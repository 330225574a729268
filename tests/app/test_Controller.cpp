#include "app/CController.h"
#include "app/CProgress.h"
#include "app/modDivers.h"
#include "app/modSharedFunctions.h"
#include "settings/CSettingsIni.h"
#include "settings/store/modSettingsFile.h"

#include "ControllerWorld.h"

#include <QFileInfo>

#include <sys/stat.h>

namespace {

const QString kDebugLine = QStringLiteral("Datei '%1' initialisiert.");

class Controller : public ControllerWorld {
protected:
    CControllerRef OpenNew() {
        auto controller = std::make_shared<CController>();
        EXPECT_TRUE(controller->Open(eoSettings));
        return controller;
    }
    // A store loaded from the file and a controller opened on it, three
    // times: the last load's notice (`text`); only the first Open logs an
    // error.
    QString OpenedThreeTimes(const QString& path, QString (CSettings::*text)() const) {
        QString notice;
        for (int open = 0; open < 3; ++open) {
            auto store = std::make_shared<CSettingsIni>();
            store->Load(FolderItem(path));
            notice = (*store.*text)();
            CController controller;
            EXPECT_TRUE(controller.Open(store));
            EXPECT_EQ(controller.Errors.size(), open == 0 ? 1 : 0);
        }
        return notice;
    }
    // A controller opened on a settings file of these bytes, one error logged.
    CControllerRef OpenOnFile(const QByteArray& bytes) {
        TestSupport::WriteFile(Native("Pedavo_Service.ini"), bytes);
        auto store = std::make_shared<CSettingsIni>();
        store->Load(FolderItem(Native("Pedavo_Service.ini")));
        auto controller = std::make_shared<CController>();
        EXPECT_TRUE(controller->Open(store));
        controller->Error("x", "y");
        return controller;
    }
    // Open said, as its first error, that the folder "Schüler" read as Mac
    // Roman is not made, naming the settings file.
    void ExpectTwinRefused(const CController& controller) {
        ASSERT_EQ(controller.Errors.size(), 2);
        EXPECT_TRUE(controller.Errors.first().startsWith(
            QStringLiteral("CController.Open\tDer Ordner „%1Sch\u221A\u00BAler“ wird nicht angelegt.").arg(Text(esRoot))))
            << controller.Errors.first().toStdString();
        EXPECT_TRUE(controller.Errors.first().contains(Native("Pedavo_Service.ini")));
    }
};

}  // namespace

TEST_F(Controller, LoggingLevelsDecideWhetherFilesAreWritten) {
    struct Case {
        const char* level;
        bool writes;
        bool askedWithTrue;
    } cases[] = {{"0", false, false}, {"1", true, true},   {"2", true, false},
                 {"3", false, true},  {"7", false, false}, {"-1", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        QDir(esMain).removeRecursively();
        Set("system=logging", c.level);
        Set("system=debug", "1");
        auto controller = OpenNew();
        EXPECT_EQ(controller->Logging(false), c.writes);
        EXPECT_EQ(controller->Logging(true), c.askedWithTrue);
        controller->Error("Fehltext", "Quelle");
        controller->Hint("Hinweistext", "Quelle");
        controller->Append("neu", nullptr);
        EXPECT_EQ(controller->Error_Count(), 1);
        EXPECT_EQ(controller->Hint_Count(), 1);
        EXPECT_EQ(controller->Append_Count(), 1);
        EXPECT_EQ(controller->Errors.size(), c.writes ? 1 : 0);
        EXPECT_EQ(controller->Hints.size(), c.writes ? 1 : 0);
        EXPECT_EQ(controller->Debug_FolderItem.IsNull(), !c.writes);
        for (const char* kind : {"Debug", "Fehler", "Hinweise", "Protokoll"})
            EXPECT_EQ(LogExists(kind), c.writes) << kind;
    }
}

TEST_F(Controller, ErrorGoesToDebugFehlerAndProtokollInOrder) {
    Set("system=debug", "1");
    auto controller = OpenNew();
    controller->Error("Taskdatei 'Montag.ini' nicht gefunden!", "wndMainWindow.Task_Settings_Load");

    EXPECT_EQ(Log("Fehler"), Header("Fehler") + Entry("wndMainWindow.Task_Settings_Load: Taskdatei 'Montag.ini' "
                                                      "nicht gefunden!"));
    EXPECT_EQ(Log("Protokoll"), Header("Protokoll") + Entry("FEHLER - wndMainWindow.Task_Settings_Load: Taskdatei "
                                                            "'Montag.ini' nicht gefunden!"));
    // The debug file was set up first, so the message about itself reached no
    // file; the files are named by their native paths; the kind column is
    // padded to 10, a longer kind stays whole.
    EXPECT_EQ(Log("Debug"),
              Header("Debuginformationen") + Entry("DEBUG     \t" + kDebugLine.arg(LogPath("Fehler"))) +
                  Entry("DEBUG     \t" + kDebugLine.arg(LogPath("Hinweise"))) +
                  Entry("DEBUG     \t" + kDebugLine.arg(LogPath("Protokoll"))) +
                  Entry("FEHLER    \twndMainWindow.Task_Settings_Load: Taskdatei 'Montag.ini' nicht gefunden!") +
                  Entry("FEHLER - wndMainWindow.Task_Settings_Load\tTaskdatei 'Montag.ini' nicht gefunden!"));
    EXPECT_EQ(controller->Errors,
              QStringList{"wndMainWindow.Task_Settings_Load\tTaskdatei 'Montag.ini' nicht gefunden!"});
    EXPECT_FALSE(LogExists("Hinweise"));  // a kind without entries leaves no file
    EXPECT_FALSE(controller->Aborted());
}

TEST_F(Controller, ErrorEdgeCases) {
    auto controller = OpenNew();
    controller->Error("ohne Quelle", "");
    controller->Error("Abbruch", "Job", true);
    EXPECT_EQ(controller->Error_Count(), 2);
    EXPECT_TRUE(controller->Aborted());
    EXPECT_EQ(Log("Fehler"), Header("Fehler") + Entry(": ohne Quelle") + Entry("Job: Abbruch"));
    EXPECT_EQ(Log("Protokoll"), Header("Protokoll") + Entry("FEHLER: ohne Quelle") + Entry("FEHLER - Job: Abbruch") +
                                    Entry("Aktuelle Verarbeitung wird abgebrochen."));
    EXPECT_FALSE(LogExists("Debug"));  // debug output is off
}

TEST_F(Controller, HintsVisibleHiddenAndIgnored) {
    Set("system=debug", "1");
    auto controller = OpenNew();
    QFile::remove(LogPath("Debug"));  // keep only what the hints write

    controller->Hint("Schüler ohne Klasse", "Import", true);
    EXPECT_EQ(controller->Hint_Count(), 0);
    EXPECT_EQ(controller->Hidden_Count(), 0);
    EXPECT_FALSE(LogExists("Hinweise"));
    EXPECT_EQ(Log("Protokoll"),
              Header("Protokoll") + Entry("INFO: Import: Schüler ohne Klasse (Ignorierter Hinweis)"));
    EXPECT_EQ(Log("Debug"), Entry("INFO      \tImport: Schüler ohne Klasse (Ignorierter Hinweis)") +
                                Entry("INFO      \tImport: Schüler ohne Klasse (Ignorierter Hinweis)"));

    auto values = std::make_shared<CNamedValues>();
    values->Append("studentid", Variant(qint64(12)), false);
    controller->Logging_AddIgnoreEintrag("Import", "Doppelte Adresse", values);
    controller->Hint("Doppelte Adresse", "Import", false, values);
    controller->Hint("Neue Adresse", "Import");
    EXPECT_EQ(controller->Hidden_Count(), 1);
    EXPECT_EQ(controller->Hint_Count(), 1);
    EXPECT_EQ(values->ValueOfName("hidden").BooleanValue(), true);
    EXPECT_EQ(controller->Hints, QStringList{"Import\tNeue Adresse"});
    EXPECT_EQ(Log("Hinweise"), Header("Hinweise") + Entry("Import: Doppelte Adresse (ausgeblendeter Hinweis)") +
                                   Entry("Import: Neue Adresse"));

    // An ignored error is not counted; a record is made for it when none came.
    controller->Logging_AddIgnoreEintrag("Import", "Bekannt", nullptr);
    controller->Error("Bekannt", "Import");
    EXPECT_EQ(controller->Error_Count(), 0);
    controller->Error("Bekannt", "Import", true);
    EXPECT_EQ(controller->Error_Count(), 1);
}

TEST_F(Controller, ChangeLogKindsAndCounters) {
    auto controller = OpenNew();
    controller->Append("Schüler angelegt", nullptr);
    controller->Change("Klasse geändert", nullptr);
    controller->Info_Log("Lauf beendet", nullptr);
    controller->Change_Log("ohne Präfix", "NODB", "Quelle", nullptr);
    controller->Change_Log("mit Quelle", "EIGEN", "Quelle", nullptr);
    EXPECT_EQ(controller->Append_Count(), 1);
    EXPECT_EQ(controller->Change_Count(), 1);
    EXPECT_EQ(Log("Protokoll"), Header("Protokoll") + Entry("NEU: Schüler angelegt") +
                                    Entry("AENDERUNG: Klasse geändert") + Entry("INFO: Lauf beendet") +
                                    Entry("ohne Präfix") + Entry("EIGEN - Quelle: mit Quelle"));
    EXPECT_EQ(controller->Checks(), controller->Checks());
    ASSERT_TRUE(controller->Checks());
    EXPECT_EQ(controller->Checks()->Count(), 0);
    ASSERT_TRUE(controller->Progress());
    EXPECT_EQ(controller->Progress(), controller->Progress());
}

TEST_F(Controller, DebugSwitchAndKindColumn) {
    Set("system=logging", "0");
    Set("system=debug", "1");
    auto quiet = OpenNew();
    quiet->Debug("", "nichts");
    EXPECT_TRUE(quiet->Debug_Enabled);
    EXPECT_FALSE(LogExists("Debug"));

    Set("system=logging", "1");
    Set("system=debug", "0");
    auto off = OpenNew();
    off->Debug("", "nichts");
    EXPECT_FALSE(LogExists("Debug"));

    // Open switches debug output on, never off.
    Set("system=debug", "1");
    auto controller = OpenNew();
    Set("system=debug", "0");
    EXPECT_TRUE(controller->Open(eoSettings));
    QFile::remove(LogPath("Debug"));
    controller->Debug("", "leer");
    controller->Debug("ABCDEFGHIJKL", "lang");
    controller->Debug("EXAKT10ZEI", "zehn");
    EXPECT_TRUE(controller->Debug_Enabled);
    // The file was removed after the header had been written: no new header.
    EXPECT_EQ(Log("Debug"), Entry("DEBUG     \tleer") + Entry("ABCDEFGHIJKL\tlang") + Entry("EXAKT10ZEI\tzehn"));
}

TEST_F(Controller, OpenAgainStartsNewFilesWithTheirHeader) {
    auto controller = OpenNew();
    controller->Error("erster Tag", "A");

    // Same day, same folder: the same file goes on without a new header.
    EXPECT_TRUE(controller->Open(eoSettings));
    controller->Error("noch erster Tag", "A");
    EXPECT_EQ(Log("Fehler"), Header("Fehler") + Entry("A: erster Tag") + Entry("A: noch erster Tag"));

    // Next day: a new file, which starts with its header block.
    PinClock(Moment(6, 8, 0, 0));
    EXPECT_TRUE(controller->Open(eoSettings));
    controller->Error("zweiter Tag", "A");
    EXPECT_EQ(Log("Fehler", "2024-03-06"),
              Header("Fehler", "2024-03-06 08:00:00") + Entry("A: zweiter Tag", "2024-03-06 08:00:00"));

    // Another folder: the same.
    const QString other = Make("anderswo");
    Set("path=log", Text(other));
    EXPECT_TRUE(controller->Open(eoSettings));
    controller->Error("anderer Ordner", "A");
    EXPECT_EQ(TextCodec::Decode(TestSupport::ReadFile(other + "/Fehler_2024-03-06.log"), "macintosh"),
              Header("Fehler", "2024-03-06 08:00:00") + Entry("A: anderer Ordner", "2024-03-06 08:00:00"));
    EXPECT_EQ(controller->Error_Count(), 4);
    EXPECT_EQ(controller->Errors.size(), 4);
}

TEST_F(Controller, SecondRunOfTheDayAppendsASecondHeader) {
    OpenNew()->Error("Lauf 1", "A");
    PinClock(Moment(5, 16, 0, 0));
    OpenNew()->Error("Lauf 2", "A");
    EXPECT_EQ(Log("Fehler"), Header("Fehler") + Entry("A: Lauf 1") + Header("Fehler", "2024-03-05 16:00:00") +
                                 Entry("A: Lauf 2", "2024-03-05 16:00:00"));
}

TEST_F(Controller, MainFolderReplacesTheFirstCaptionOnly) {
    Set("hosting=description", "Schule Nord");
    Set("path=main", Text(esRoot) + "Daten %caption% %CAPTION%");
    auto controller = OpenNew();
    const QString expected = esRoot + "/Daten Schule Nord %CAPTION%";
    EXPECT_EQ(modFiles::FolderItem_Main().NativePath(), expected);
    controller->Error("x", "y");
    EXPECT_TRUE(QFile::exists(expected + "/Protokolle/Fehler_2024-03-05.log"));

    // Without any hosting setting the default description is used.
    auto defaults = std::make_shared<CSettings>();
    defaults->SetAsString("path=main", Text(esRoot) + "%caption%");
    defaults->SetAsString("system=logging", "0");
    CController other;
    EXPECT_TRUE(other.Open(defaults));
    EXPECT_EQ(modFiles::FolderItem_Main().NativePath(), esRoot + "/Lokaler CubeSQL Server");
}

// The main folder of a settings file in UTF-8 without a byte order mark is
// the real one. Beside a Mac Roman line the file is read as Mac Roman and the
// path is a guess: no folder is made from it (nor the working folders in it),
// the default main folder serves, and the refusal is an error at Open.
TEST_F(Controller, AMainFolderReadByAGuessIsNotMade) {
    const QString real = Make(QStringLiteral("Sch\u00FCler"));
    const QString twin = Native(QStringLiteral("Sch\u221A\u00BAler"));  // C3 BC read as Mac Roman
    struct Case {
        const char* name;
        QByteArray extra;
        bool guessed;
    };
    const Case cases[] = {{"UTF-8", "", false}, {"UTF-8 beside Mac Roman", "[info]\nort=K\x9Aln\n", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CControllerRef controller =
            OpenOnFile(c.extra + "[path]\nmain=" + Text(esRoot).toUtf8() + "Sch\xC3\xBCler\n");
        EXPECT_FALSE(QDir(twin).exists());
        if (c.guessed) {
            EXPECT_NE(modFiles::FolderItem_Main().NativePath(), real);
            ExpectTwinRefused(*controller);
        } else {
            EXPECT_EQ(modFiles::FolderItem_Main().NativePath(), real);
            EXPECT_EQ(controller->Errors, QStringList{"y\tx"});
            EXPECT_TRUE(QFile::exists(real + "/Protokolle/Fehler_2024-03-05.log"));
        }
    }
}

// The same holds for the log folder: beside a Mac Roman line its UTF-8 name
// is a guess, so no twin is made, no log file is written and Open says why.
TEST_F(Controller, ALogFolderReadByAGuessIsNotMade) {
    const QString twin = Native(QStringLiteral("Sch\u221A\u00BAler"));
    const CControllerRef controller = OpenOnFile("[info]\nort=K\x9Aln\n[path]\nmain=" + Text(esRoot).toUtf8() +
                                                 "Haupt\nlog=" + Text(esRoot).toUtf8() + "Sch\xC3\xBCler\n");
    EXPECT_FALSE(QDir(twin).exists());
    ExpectTwinRefused(*controller);
}

TEST_F(Controller, SettingsSVIsReadAsWindowsAnsiFromTheSvFolder) {
    TestSupport::WriteFile(esSV + "/Schule Test.ini",
                           "[company]\r\nsupport=M\xFCller GmbH \x80 5\r\n[transfer]\r\nsoap=1\r\n");
    QFile::copy(TestSupport::SourceDir() + "/resources/SharedSupport/sv/Pedavo Zusatz.ini",
                esSV + "/Pedavo Zusatz.ini");

    Set("system=sv", "Schule Test");
    auto controller = OpenNew();
    ASSERT_TRUE(controller->Settings_SV());
    EXPECT_TRUE(controller->Settings_SV()->WindowsANSI);
    EXPECT_EQ(controller->Settings_SV()->AsString("company=support"), "Müller GmbH € 5");
    EXPECT_TRUE(controller->Settings_SV()->AsBoolean("transfer=soap=0"));
    EXPECT_EQ(controller->Settings_Sys(), eoSettings);

    // Every Open makes a new store.
    const CSettingsRef before = controller->Settings_SV();
    Set("system=sv", "Pedavo Zusatz");
    EXPECT_TRUE(controller->Open(eoSettings));
    EXPECT_NE(controller->Settings_SV(), before);
    EXPECT_EQ(controller->Settings_SV()->AsString("company=name"), "Pedavo Zusatz");
    EXPECT_TRUE(controller->Settings_SV()->AsBoolean("delivery=proxy=0"));

    // A missing file or no name: an empty store, and Open still answers true.
    for (const char* name : {"Gibt es nicht", ""}) {
        SCOPED_TRACE(name);
        Set("system=sv", name);
        EXPECT_TRUE(controller->Open(eoSettings));
        ASSERT_TRUE(controller->Settings_SV());
        EXPECT_EQ(controller->Settings_SV()->Section_Count(), 0);
        EXPECT_EQ(controller->Settings_SV()->AsString("company=support=keiner"), "keiner");
    }
}

TEST_F(Controller, NothingBeforeOpen) {
    CController controller;
    EXPECT_FALSE(controller.Settings_Sys());
    EXPECT_FALSE(controller.Settings_SV());
    controller.Error("vor Open", "X");
    EXPECT_EQ(controller.Error_Count(), 1);
    EXPECT_TRUE(controller.Errors.isEmpty());
    EXPECT_FALSE(controller.Open(nullptr));
}

TEST_F(Controller, IgnoreKeys) {
    CController controller;
    auto values = std::make_shared<CNamedValues>();
    values->Append("classid", Variant(qint64(3)), false);
    const QString key = controller.Logging_Trim_IgnoreEintrag("Quelle", "Zeile 1\r\nZeile 2", values);
    EXPECT_EQ(key, "Quelle\nZeile 1\nZeile 2\nclassid: 3");
    EXPECT_EQ(controller.Logging_Trim_IgnoreEintrag("  Quelle", "Zeile 1\nZeile 2", values), key);
    EXPECT_EQ(controller.Logging_Trim_IgnoreEintrag("", "", nullptr), "");
    // Reduced to Windows-1252: characters it lacks become "?".
    EXPECT_EQ(controller.Logging_Trim_IgnoreEintrag("Qü", "✓", nullptr), "Qü\n?");

    EXPECT_FALSE(controller.Logging_IgnoreEintrag("Quelle", "Zeile 1\nZeile 2", values));
    controller.Logging_AddIgnoreEintrag("Quelle", "Zeile 1\nZeile 2", values);
    EXPECT_TRUE(controller.Logging_IgnoreEintrag("QUELLE", "zeile 1\r\nZeile 2", values));
    EXPECT_FALSE(controller.Logging_IgnoreEintrag("Quelle", "Zeile 1\nZeile 2", nullptr));
    // An empty key is never put on the list.
    controller.Logging_AddIgnoreEintrag(" ", "\n", nullptr);
    EXPECT_FALSE(controller.Logging_IgnoreEintrag("", "", nullptr));

    // Open empties the list.
    EXPECT_TRUE(controller.Open(eoSettings));
    EXPECT_FALSE(controller.Logging_IgnoreEintrag("Quelle", "Zeile 1\nZeile 2", values));
}

TEST(SharedFunctions, AdditionalInfosDescribeTheRecord) {
    EXPECT_EQ(modSharedFunctions::Protokoll_AdditionalInfos(CNamedValuesRef()), "");
    struct Case {
        const char* name;
        QList<QPair<QString, Variant>> items;
        QString expected;
    } cases[] = {
        {"empty record", {}, ""},
        {"record with key",
         {{"TABLE_RECORDID", Variant(qint64(17))}, {"table_key", Variant("S-17")}, {"table_name", Variant("schueler")}},
         "Datensatz 17 mit Schlüssel 'S-17' von Tabelle 'schueler'\n\n"},
        {"record without key",
         {{"table_recordid", Variant("5")}, {"table_name", Variant("klassen")}},
         "Datensatz 5 von Tabelle 'klassen'\n\n"},
        {"ids in their order, zero and negative left out",
         {{"studentid", Variant(qint64(9))},
          {"addressid", Variant(qint64(1))},
          {"groupid", Variant(qint64(0))},
          {"classid", Variant(qint64(-4))},
          {"teacherid", Variant(qint64(2))},
          {"table_recordid", Variant(qint64(0))}},
         "addressid: 1\nstudentid: 9\nteacherid: 2  (ausgelöst durch diesen Benutzer)\n"},
        {"all ids",
         {{"addressid", Variant(qint64(1))},
          {"classid", Variant(qint64(2))},
          {"communityid", Variant(qint64(3))},
          {"groupid", Variant(qint64(4))},
          {"semesterid", Variant(qint64(5))},
          {"subjectid", Variant(qint64(6))},
          {"studentid", Variant(qint64(7))}},
         "addressid: 1\nclassid: 2\ncommunityid: 3\ngroupid: 4\nsemesterid: 5\nsubjectid: 6\nstudentid: 7\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNamedValues values;
        for (const auto& item : c.items) values.Append(item.first, item.second, false);
        EXPECT_EQ(modSharedFunctions::Protokoll_AdditionalInfos(&values), c.expected);
    }
}

TEST_F(Controller, DiversINIFileAndEncoding) {
    QString name;
    const FolderItem file = modDivers::FolderItem_INIFile(name);
    EXPECT_EQ(name, "Pedavo_Service.ini");
    EXPECT_EQ(file.NativePath(), esRoot + "/Programme/Pedavo_Service.ini");
    EXPECT_FALSE(file.Exists());
    QString other = "Zweite.ini";
    EXPECT_EQ(modDivers::FolderItem_INIFile(other).NativePath(), esRoot + "/Programme/Zweite.ini");
    EXPECT_EQ(other, "Zweite.ini");
    EXPECT_EQ(modDivers::System_TextEncoding(), QByteArray("macintosh"));
}

// What the load of the settings file reported (here: an entry beside it that
// does not count shows it half-written) is an error in the log at Open.
TEST_F(Controller, ALoadProblemOfTheSettingsIsLoggedAsAnError) {
    struct StoreWithProblem : CSettings {
        explicit StoreWithProblem(const QString& text) { esLoadProblemText = text; }
    };
    const QString problem = QStringLiteral("Die Einstellungsdatei „x.ini“ ist offenbar nur zum Teil geschrieben: …");
    auto store = std::make_shared<StoreWithProblem>(problem);
    store->SetAsString("path=main", Text(esMain));
    CController controller;
    EXPECT_TRUE(controller.Open(store));
    EXPECT_EQ(controller.Errors, QStringList{"CController.Open\t" + problem});
    EXPECT_TRUE(Log("Fehler").contains("CController.Open: " + problem));

    CController quiet;
    EXPECT_TRUE(quiet.Open(eoSettings));
    EXPECT_TRUE(quiet.Errors.isEmpty());
}

// Where the settings file lies on a file system that gives no locks, the
// load says so and "Fehler" gets it once per run for that file, however
// often the file is loaded and opened.
TEST_F(Controller, AFileWithoutLocksIsLoggedOncePerRun) {
    const QString path = Native("ohne Sperren.ini");
    TestSupport::WriteFile(path, "[path]\nmain=" + Text(esMain).toUtf8() + "\n");
    SettingsFileTesting::SetLockError(ENOLCK);
    const QString notice = OpenedThreeTimes(path, &CSettings::LoadNoticeText);
    SettingsFileTesting::SetLockError(0);
    EXPECT_TRUE(notice.contains(path)) << notice.toStdString();
    EXPECT_EQ(Log("Fehler").count("CController.Open: " + notice), 1) << Log("Fehler").toStdString();
}

// A settings folder that others could have put at its name (in a folder the
// group may change, without the sticky bit) is named by the load, and
// "Fehler" gets it once per run, as where the file lies.
TEST_F(Controller, ASettingsFolderOthersCouldHavePutThereIsLoggedOncePerRun) {
    const QString shared = Native("gemeinsam");
    const QString path = shared + "/Pedavo Service/Pedavo_Service.ini";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 02775), 0);
    TestSupport::WriteFile(path, "[path]\nmain=" + Text(esMain).toUtf8() + "\n");
    const QString notice = OpenedThreeTimes(path, &CSettings::LoadFolderText);
    EXPECT_TRUE(notice.contains("„" + QFileInfo(path).path() + "“")) << notice.toStdString();
    EXPECT_EQ(Log("Fehler").count("CController.Open: " + notice), 1) << Log("Fehler").toStdString();
}
