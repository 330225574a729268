/*
 * Tests the window's pure decision rules and the dialog registry without opening a window.
 * HintLine replays how the window keeps its hint: each hint goes through Hint_Decide with the
 * level held so far, and only a taken outcome changes text, colour and level. The other tests
 * check the rules case by case from tables: path shortening in hints, count captions, INI name
 * recognition, the order in which the settings check reports findings, the ordered rows of the
 * settings and task lists, and the service's arguments. The registry test clears the shared task
 * table at its start and end, so no other test sees its factories.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "support/TestSupport.h"
#include "windows/main/DialogRegistry.h"
#include "windows/main/MainWindowRules.h"

using namespace MainWindowRules;

namespace {

// The colours the rule hands back per level, as the tests below expect them: level 0 green, levels
// 1 and 3 and above blue, level 2 red.
constexpr Color kGreen(71, 172, 52);
constexpr Color kBlue(0, 119, 215);
constexpr Color kRed(220, 32, 31);

// Runs hints through the rule the way the window keeps its level.
struct HintLine {
    // Starts at kHintNone, so the first hint of any level is taken; per HintLineLevelZero, only
    // from this state does an empty level-0 text get the default no-hints text.
    qint64 Current = kHintNone;
    // The text the window shows before Init; a refused hint leaves it standing.
    QString Text = QStringLiteral("Konfiguration wird geladen...");
    Color Colour;
    void Show(qint64 level, const QString& text) {
        // The rule gets the level held so far and decides whether the new hint replaces it.
        const HintOutcome outcome = Hint_Decide(Current, level, text);
        if (!outcome.Taken)
            return;
        Text = outcome.Text;
        Colour = outcome.TextColor;
        // The level is stored only when a hint is taken, so a refused hint never lowers it and
        // later lower hints stay refused.
        Current = level;
    }
};

}  // namespace

// Trace: Show(1,"a") is taken in blue; Show(1,"b") is refused as a second hint of the same level;
// Show(2) is taken in red; Show(1) and Show(0) are refused because they are below level 2, so
// Current stays 2.
TEST(MainWindowRules, HintLineKeepsTheFirstHintOfALevelAndRisesOnly) {
    HintLine line;
    line.Show(1, "a");
    line.Show(1, "b");
    EXPECT_EQ(line.Text, "a");
    EXPECT_EQ(line.Colour, kBlue);
    line.Show(2, "Fehler");
    EXPECT_EQ(line.Text, "Fehler");
    EXPECT_EQ(line.Colour, kRed);
    line.Show(1, "später");
    line.Show(0, "");
    EXPECT_EQ(line.Text, "Fehler");
    EXPECT_EQ(line.Current, 2);
    // A second error does not replace the first either.
    line.Show(2, "zweiter");
    EXPECT_EQ(line.Text, "Fehler");
}

// Paths quoted in a hint are shortened in their middle: the start and the
// file's name stay, the rest of the text too.
TEST(MainWindowRules, HintPathsShortenedInTheirMiddle) {
    struct Case {
        const char* Name;
        const char* Text;
        qsizetype Keep;
        const char* Expected;
    };
    // Keep is the length a path is cut down to. Example: "/a/bbbb/cccc/name.ini" (21 characters)
    // with Keep 14 becomes "/a/b…/name.ini", exactly 14; with Keep 23 it already fits and stays;
    // with Keep 0 only the leading "/", the ellipsis and "/name.ini" remain. "/a/name.ini" stays
    // whole because "/…/name.ini" would be just as long.
    const Case cases[] = {
        {"to the length kept", "Die Datei „/a/bbbb/cccc/name.ini“ fehlt.", 14, "Die Datei „/a/b…/name.ini“ fehlt."},
        {"as short as it goes", "Die Datei „/a/bbbb/cccc/name.ini“ fehlt.", 0, "Die Datei „/…/name.ini“ fehlt."},
        {"long enough", "Die Datei „/a/bbbb/cccc/name.ini“ fehlt.", 23, "Die Datei „/a/bbbb/cccc/name.ini“ fehlt."},
        {"the name longer than kept", "„/a/b/c/sehr_langer_name.ini“", 5, "„/…/sehr_langer_name.ini“"},
        {"each path", "„/x/yyyy/a.ini“ und „/x/zzzzzz/b.ini“", 10, "„/x/…/a.ini“ und „/x/…/b.ini“"},
        {"nothing to leave out", "„/a/name.ini“ oder „/name.ini“", 0, "„/a/name.ini“ oder „/name.ini“"},
        {"a quote without a path", "„Nordlicht Schulverwaltung“", 0, "„Nordlicht Schulverwaltung“"},
        {"an unclosed quote", "„/a/bbbb/cccc/name.ini", 0, "„/a/bbbb/cccc/name.ini"},
        {"blanks in the path", "„/Users/Verwaltung/Pedavo Service/Pedavo_Service.ini“", 30,
         "„/Users/Ver…/Pedavo_Service.ini“"},
        // Stored path texts, as a folder's refusal quotes them, separate with "\" and ":" too.
        {"a stored text with \\", "Der Ordner „%main%\\Eingang\\Schulhaus Nord\\Ein gang“ wird nicht angelegt.", 17,
         "Der Ordner „%main%\\…\\Ein gang“ wird nicht angelegt."},
        {"a stored text with :", "„Root:srv:pedavo:Schulhaus:Eingang“", 0, "„R…:Eingang“"},
        {"a native path keeps : and \\ in its name", "„/srv/pedavo/Schulhaus/Stand 10:30 a\\b.ini“", 0,
         "„/…/Stand 10:30 a\\b.ini“"},
    };
    // SCOPED_TRACE names the failing row, since every row runs through the same EXPECT.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Hint_PathsShortened(QString::fromUtf8(c.Text), c.Keep), QString::fromUtf8(c.Expected));
    }
}

// Trace: a fresh line shows the default no-hints text in green for Show(0,""); a later level-0
// hint replaces it ("alles gut"), and a later empty one really shows as empty because the default
// is filled only from the reset state.
TEST(MainWindowRules, HintLineLevelZero) {
    HintLine fresh;
    fresh.Show(0, "");
    EXPECT_EQ(fresh.Text, "Keine Hinweise und Warnungen vorhanden.");
    EXPECT_EQ(fresh.Colour, kGreen);
    // Level 0 replaces level 0; its empty text is only filled right after a reset.
    fresh.Show(0, "alles gut");
    EXPECT_EQ(fresh.Text, "alles gut");
    fresh.Show(0, "");
    EXPECT_EQ(fresh.Text, "");
    // Level 3 and above draw in blue.
    fresh.Show(3, "x");
    EXPECT_EQ(fresh.Colour, kBlue);
}

// The singular caption is used only for a count of exactly 1. IsIniName matches a ".ini" ending in
// any letter case, ".ini" alone included; "ini" without the dot, "x.ini.bak" and the empty name do
// not match.
TEST(MainWindowRules, InputFilesCaptionAndIniNames) {
    const struct {
        qint64 Count;
        const char* Caption;
    } counts[] = {{0, "0 Dateien"}, {1, "1 Datei"}, {2, "2 Dateien"}, {100000, "100000 Dateien"}};
    for (const auto& c : counts) EXPECT_EQ(InputFiles_Caption(c.Count), QString::fromUtf8(c.Caption));

    const struct {
        const char* Name;
        bool Ini;
    } names[] = {{"a.ini", true}, {"b.INI", true}, {"c.Ini", true},  {"x.ini.bak", false},
                 {"ini", false},  {".ini", true},  {"c.txt", false}, {"", false}};
    for (const auto& n : names) EXPECT_EQ(IsIniName(QString::fromUtf8(n.Name)), n.Ini) << n.Name;
}

// The findings rank as follows: a missing controller, then a missing store (both level 2); then
// the load's problem, with the folder notice as its tip; then a missing solution (row "sv") and a
// switched-off system (row "enable"), each carrying the folder notice as tip; then the folder
// notice alone; otherwise level 0 with empty text. A solution of blanks only counts as set.
TEST(MainWindowRules, SettingsCheckFindings) {
    const char* const off =
        "System ist vorübergehend ausgeschaltet. Das System kann über die 'Einstellungen' eingeschaltet werden.";
    const char* const noSolution = "Bitte entsprechende Schulverwaltungslösung unter 'Einstellungen' auswählen.";
    const struct {
        bool Controller, Store;
        const char* LoadProblem;
        const char* LoadFolder;
        const char* Sv;
        bool Enabled;
        qint64 Level;
        const char* Text;
        const char* Row;
        const char* Tip;
    } cases[] = {
        {false, true, "kaputt", "fremd", "x", true, 2, "Anwendung ist nicht korrekt initialisiert.", "", ""},
        {true, false, "kaputt", "fremd", "x", true, 2, "Einstellungen sind nicht korrekt initialisiert.", "", ""},
        // The load's problem comes before what it may have left missing.
        {true, true, "Datei kaputt", "", "", false, 1, "Datei kaputt", "", ""},
        {true, true, "Datei kaputt", "Ordner fremd", "Nordlicht", true, 1, "Datei kaputt", "", "Ordner fremd"},
        // A settings folder others could have put there hides neither the
        // solution nor the switched-off service: it is their tooltip then.
        {true, true, "", "Ordner fremd", "", false, 1, noSolution, "sv", "Ordner fremd"},
        {true, true, "", "Ordner fremd", "", true, 1, noSolution, "sv", "Ordner fremd"},
        {true, true, "", "Ordner fremd", "Nordlicht", false, 1, off, "enable", "Ordner fremd"},
        {true, true, "", "Ordner fremd", "Nordlicht", true, 1, "Ordner fremd", "", ""},
        {true, true, "", "", "", false, 1, noSolution, "sv", ""},
        {true, true, "", "", "Nordlicht", false, 1, off, "enable", ""},
        {true, true, "", "", "   ", false, 1, off, "enable", ""},
        {true, true, "", "", "Nordlicht", true, 0, "", "", ""},
    };
    for (const auto& c : cases) {
        // The trace joins text and folder because several rows expect the same text.
        SCOPED_TRACE(std::string(c.Text) + " / " + c.LoadFolder);
        const SettingsFinding finding =
            Settings_Check(c.Controller, c.Store, QString::fromUtf8(c.LoadProblem), QString::fromUtf8(c.LoadFolder),
                           QString::fromUtf8(c.Sv), c.Enabled);
        EXPECT_EQ(finding.Level, c.Level);
        EXPECT_EQ(finding.Text, QString::fromUtf8(c.Text));
        EXPECT_EQ(finding.Row, QString::fromUtf8(c.Row));
        EXPECT_EQ(finding.Tip, QString::fromUtf8(c.Tip));
    }
}

// 22 rows, 3 of them group rows; Settings_ItemKeys returns 19, one key for each row that is not a
// group.
TEST(MainWindowRules, SettingsRowsInTheirOrder) {
    const QList<ListRow> rows = Settings_Rows(false);
    ASSERT_EQ(rows.size(), 22);
    QStringList keys;
    int groups = 0;
    for (const ListRow& row : rows) {
        keys << row.Key;
        groups += row.Group ? 1 : 0;
    }
    EXPECT_EQ(groups, 3);
    EXPECT_EQ(keys.join(','),
              "system,enable,sv,db,hosting,mail,path,backup,cleanup,xch,transfer,excludelogins,excludeteachers,"
              "excludeclasses,importstudents,excludegroups,import,others,ignorehints,emptyvalues,exclude,debug");
    EXPECT_EQ(rows[1].Caption, "System einschalten");
    // In what is checked here, the argument changes only the caption of row 1.
    EXPECT_EQ(Settings_Rows(true)[1].Caption, "System vorübergehend ausschalten");
    EXPECT_EQ(rows[9], (ListRow{true, "Datenschnittstelle", "xch"}));
    EXPECT_EQ(rows[11], (ListRow{false, "Beständige Logins festlegen", "excludelogins"}));
    EXPECT_EQ(Settings_ItemKeys().size(), 19);
}

TEST(MainWindowRules, TaskRowsByType) {
    // Group rows are prefixed with "#" so the joined string shows where each group begins.
    const auto keysOf = [](const QString& type) {
        QStringList keys;
        for (const ListRow& row : Task_Rows(type)) keys << (row.Group ? "#" : "") + row.Key;
        return keys.join(',');
    };
    const QString base = "#setglobal,task,mail";
    const QString local = ",path,backup,cleanup";
    const QString script = ",#setscript,script_before,script_after";
    const struct {
        const char* Type;
        QString Keys;
    } cases[] = {
        {"export", base + script + ",#settask,export"},
        {"Export", base + script + ",#settask,export"},
        {"query", base + script + ",#settask,export"},
        {"monitor", base + local + ",#settask,monitor"},
        {"dbupdate", base + local + ",#settask,dbupdate"},
        {"backup", base + local + script},
        {"tasks", base + local + script},
        {"", base + local + script},
    };
    for (const auto& c : cases) EXPECT_EQ(keysOf(c.Type), c.Keys) << c.Type;
    EXPECT_EQ(Task_Rows("query").last().Caption, "Abfrage");
    EXPECT_EQ(Task_Rows("export").last().Caption, "Export");
}

// With 0 rows the no-files caption is shown whatever the total; "(von N)" appears only while the
// rows are fewer than the total.
TEST(MainWindowRules, FilesCaption) {
    const struct {
        qint64 Rows, Total;
        const char* Caption;
    } cases[] = {{0, 0, "Keine Dateien vorhanden:"},
                 {0, 3, "Keine Dateien vorhanden:"},
                 {1, 5, "1 Datei:"},
                 {7, 7, "7 Dateien:"},
                 {7, 8, "7 (von 8) Dateien:"},
                 {100, 150, "100 (von 150) Dateien:"},
                 {97, 150, "97 (von 150) Dateien:"},
                 {100, 100, "100 Dateien:"}};
    for (const auto& c : cases) EXPECT_EQ(Files_Caption(c.Rows, c.Total), c.Caption);
}

// The first value is trimmed and left out when blank; the second is used only when the flag is set
// and is passed untrimmed. Quotes, "$", backticks and backslashes stay verbatim inside a single
// list element.
TEST(MainWindowRules, ServiceArguments) {
    EXPECT_EQ(Service_Arguments("  Pedavo_Service.ini ", false, "egal"), QStringList{"/S:Pedavo_Service.ini"});
    EXPECT_EQ(Service_Arguments("   ", false, ""), QStringList{});
    EXPECT_EQ(Service_Arguments("", true, " a b.ini "), QStringList{"/K: a b.ini "});
    const QString odd = QString::fromUtf8("x 'y' \"z\" $HOME `id` \\n.ini");
    EXPECT_EQ(Service_Arguments(odd, true, odd), (QStringList{"/S:" + odd, "/K:" + odd}));
}

// Keys are stored in lower case: "Script_Before" is found as "SCRIPT_BEFORE", listed as
// "script_before", and the factory gets the lower-case key. Keys() lists them in the order they
// were registered.
TEST(DialogRegistry, KeysAreFoundWithoutRegardToCaseAndPassedToTheFactory) {
    DialogRegistry& registry = DialogRegistry::Tasks();
    // The registry is a shared table, so the test clears it before and after itself.
    registry.Clear();
    QWidget dialog;
    QStringList asked;
    registry.Register("Script_Before", [&](const QString& key) {
        asked << key;
        return &dialog;
    });
    registry.Register("script_after", [&](const QString& key) {
        asked << key;
        return &dialog;
    });
    EXPECT_TRUE(registry.Contains("SCRIPT_BEFORE"));
    EXPECT_EQ(registry.Dialog("script_before"), &dialog);
    EXPECT_EQ(registry.Dialog("script_after"), &dialog);
    EXPECT_EQ(asked, (QStringList{"script_before", "script_after"}));
    EXPECT_EQ(registry.Keys(), (QStringList{"script_before", "script_after"}));
    // Unknown, empty and removed keys open nothing; a new factory replaces the old one.
    EXPECT_EQ(registry.Dialog("task"), nullptr);
    EXPECT_EQ(registry.Dialog(""), nullptr);
    registry.Unregister("script_after");
    EXPECT_EQ(registry.Dialog("script_after"), nullptr);
    // Registering an existing key replaces its factory; a factory may return nullptr, and Dialog
    // passes that on.
    registry.Register("script_before", [](const QString&) { return nullptr; });
    EXPECT_EQ(registry.Dialog("script_before"), nullptr);
    EXPECT_EQ(registry.Keys(), QStringList{"script_before"});
    // The two tables are apart.
    EXPECT_FALSE(DialogRegistry::Settings().Contains("script_before"));
    registry.Clear();
}
