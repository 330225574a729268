// The working folders, debugging and cleanup dialogs.
#include "DialogWorld.h"

#include "dialogs/settings/dlgSettings_Cleanup.h"
#include "dialogs/settings/dlgSettings_Debug.h"
#include "dialogs/settings/dlgSettings_Path.h"
#include "system/desktop/DesktopServices.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/chkCheckBox.h"
#include "ui/controls/cntFolder.h"
#include "ui/controls/edtField.h"
#include "ui/controls/edtNumber.h"
#include "ui/controls/labLabel.h"
#include "ui/controls/labLink.h"

#include <QDir>
#include <QRegularExpression>
#include <QUrl>

namespace {

// Adds to the shared dialog fixture a lookup of one key's value in the text FileBytes() returns,
// so each test can check what a dialog wrote.
class FoldersTest : public DialogWorld {
protected:
    QString FileValue(const QString& key) const {
        // The (?m) flag lets ^ and $ match at each line, so the first line anywhere in the file
        // that begins with the key and "=" wins, whatever section it is in. Escaping keeps a key
        // with regex characters literal.
        const QRegularExpression line(QStringLiteral("(?m)^") + QRegularExpression::escape(key) +
                                      QStringLiteral("=(.*)$"));
        const auto match = line.match(QString::fromUtf8(FileBytes()));
        // An absent key gives "<missing>", while "key=" with nothing after it gives an empty
        // string, so tests can tell the two apart. For example, the line
        // "archiv=%Dokumente%:Archiv" gives "%Dokumente%:Archiv".
        return match.hasMatch() ? match.captured(1) : QStringLiteral("<missing>");
    }
};

}  // namespace

// With an empty file the dialog shows the %main% defaults. OK then leaves the file byte for byte
// as it was, yet the seven default sub-folders under esMain exist afterwards.
TEST_F(FoldersTest, PathShowsTheDefaultsAndOkWithoutAChangeOnlyCreatesTheFolders) {
    Open();
    // The snapshot is taken after Open, so the final comparison only catches bytes the dialog
    // wrote.
    const QByteArray before = FileBytes();
    dlgSettings_Path* dialog = dlgSettings_Path_Shared();
    EXPECT_EQ(dialog->cntFolder_Input()->Data_Folder(), "%main%\\Eingang");
    EXPECT_EQ(dialog->cntFolder_Backup()->Data_Folder(), "%main%\\Datensicherungen");
    dialog->btnOK()->click();
    EXPECT_EQ(FileBytes(), before);
    // Streaming the name into the expectation makes a failure say which folder is missing.
    for (const char* folder : {"Eingang", "Export", "Verarbeitung", "Archiv", "Fehlerhaft", "Datensicherungen",
                               "Protokolle"})
        EXPECT_TRUE(QDir(esMain + "/" + folder).exists()) << folder;
}

TEST_F(FoldersTest, ANewMainFolderTakesTheSubFoldersAlongAndKnownFoldersBecomeTokens) {
    // Debug and logging are on so that the controller, reopened after OK, writes a log file that
    // the last check looks for.
    Open("debug=1\nlogging=1\n");
    dlgSettings_Path* dialog = dlgSettings_Path_Shared();
    // The typed main folder ends in ":", the same separator the stored archive token uses; it is
    // expected to resolve to Dokumente/Service on disk.
    const QString mainText = Text(Native("Dokumente")) + "Service:";
    dialog->cntFolder_Main()->edtFolder()->setText(mainText);
    dialog->cntFolder_Archiv()->edtFolder()->setText(Text(Native("Dokumente")) + "Archiv");
    // Clearing the failure field must leave its key empty or absent, and no Fehlerhaft folder may
    // be made under the new main folder.
    dialog->cntFolder_Failure()->edtFolder()->setText("");
    dialog->btnOK()->click();

    // The main text is stored as typed, a sub-folder under Documents by its token.
    EXPECT_EQ(FileValue("main"), mainText);
    EXPECT_EQ(FileValue("archiv"), "%Dokumente%:Archiv");
    // Either form is accepted: "failure=" with no value, or no failure line at all.
    EXPECT_TRUE(FileValue("failure") == "" || FileValue("failure") == "<missing>") << FileValue("failure").toStdString();
    // The input field was not touched, so its key stays absent. Its default %main% folder is still
    // made, now under the new main folder.
    EXPECT_EQ(FileValue("input"), "<missing>");
    const QString service = Native("Dokumente/Service");
    EXPECT_TRUE(QDir(service + "/Eingang").exists());
    EXPECT_TRUE(QDir(service + "/Protokolle").exists());
    // The archive folder is made at the place its token names, not under the main folder.
    EXPECT_TRUE(QDir(Native("Dokumente/Archiv")).exists());
    EXPECT_FALSE(QDir(service + "/Fehlerhaft").exists());
    // The controller opened again logs where path=log pointed before the OK,
    // %main% already meaning the new folder.
    EXPECT_TRUE(QFile::exists(service + "/Protokolle/Debug_2024-03-05.log"));
}

// Covers the debug dialog's defaults, the Standard button and the negated file-move box.
TEST_F(FoldersTest, DebugStoresTheNegatedMoveAndStandardKeepsMissingKeysMissing) {
    Open();
    const QByteArray before = FileBytes();
    dlgSettings_Debug* dialog = dlgSettings_Debug_Shared();
    // With no keys in the file both boxes start unchecked.
    EXPECT_FALSE(dialog->chkDebug()->isChecked());
    EXPECT_FALSE(dialog->chkNoFileMove()->isChecked());
    // The Standard button sits at its design place.
    EXPECT_EQ(dialog->btnDefault()->geometry(), QRect(20, 136, 100, 20));
    // The tooltip uses the forward-slash path as esMain gives it, not the %main% token form.
    EXPECT_EQ(dialog->labFolderLog()->toolTip(), esMain + "/Protokolle");  // shown as the system writes it
    dialog->chkDebug()->setChecked(true);
    // Standard undoes the check made just before, so OK finds no change and the file bytes stay
    // equal to the snapshot.
    dialog->btnDefault()->click();
    dialog->btnOK()->click();
    EXPECT_EQ(FileBytes(), before);

    // A new shared instance is fetched because the previous OK ended the old one.
    dialog = dlgSettings_Debug_Shared();
    dialog->chkNoFileMove()->setChecked(true);
    dialog->btnOK()->click();
    // The box is stored inverted: checking "no file move" writes movefiles=0.
    EXPECT_EQ(FileValue("movefiles"), "0");
    // Debug was left as loaded, so no debug key is written.
    EXPECT_EQ(FileValue("debug"), "<missing>");
}

TEST_F(FoldersTest, TheLogLinkRevealsTheFolderAndOpensNoAddress) {
    Open();
    // The folder must exist first, since the link is expected to open it as a local-file URL.
    QDir().mkpath(esMain + "/Protokolle");
    QStringList opened;
    // The replacement opener records each URL instead of handing it to the desktop, and reports
    // success.
    DesktopServices::SetOpenerForTests([&](const QUrl& url) {
        opened << url.toString();
        return true;
    });
    // The destructor clears the opener when the test ends, also when an ASSERT returns early, so
    // later tests get the normal opener back.
    struct Restore {
        ~Restore() { DesktopServices::SetOpenerForTests({}); }
    } restore;
    dlgSettings_Debug_Shared()->labFolderLog()->Click();
    // Exactly one URL was opened, and it is the folder itself.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(esMain + "/Protokolle").toString());
}

TEST_F(FoldersTest, CleanupShowsItsDefaultsAndStoresCountsAsTheFieldShowsThem) {
    // A German locale makes "1.000" read as one thousand and "7,5" as seven and a half in the
    // count fields below.
    TestSupport::ScopedLocale german(QStringLiteral("de_DE"));
    Open();
    const QByteArray before = FileBytes();
    dlgSettings_Cleanup* dialog = dlgSettings_Cleanup_Shared();
    // Defaults with an empty file: cleanup on, 5 days for archive and backup, 30 for logs, no
    // exclude prefix.
    EXPECT_TRUE(dialog->chkCleanup()->isChecked());
    EXPECT_EQ(dialog->edtArchiv()->text(), "5");
    EXPECT_EQ(dialog->edtBackup()->text(), "5");
    EXPECT_EQ(dialog->edtLog()->text(), "30");
    EXPECT_EQ(dialog->edtExclude()->text(), "");
    EXPECT_TRUE(dialog->edtBackup()->isEnabled());
    dialog->btnOK()->click();
    // OK with the defaults unchanged writes nothing.
    EXPECT_EQ(FileBytes(), before);

    // Each row pairs typed text with the stored value. Empty and non-numeric text store 0, "1.000"
    // stores 1000, "7,5" keeps only its whole part 7, and "-3" is stored as it is.
    const struct {
        const char* typed;
        const char* stored;
    } counts[] = {{"", "0"}, {"abc", "0"}, {"1.000", "1000"}, {"7,5", "7"}, {"-3", "-3"}};
    for (const auto& c : counts) {
        SCOPED_TRACE(c.typed);
        // Each round needs a fresh dialog, since OK ends the previous one; each round overwrites
        // the last round's archivdays.
        dialog = dlgSettings_Cleanup_Shared();
        dialog->edtArchiv()->setText(QString::fromUtf8(c.typed));
        dialog->edtExclude()->setText(" x ");
        dialog->btnOK()->click();
        EXPECT_EQ(FileValue("archivdays"), c.stored);
        // The exclude prefix keeps its leading and trailing spaces.
        EXPECT_EQ(FileValue("excludeprefix"), " x ");
    }
}

TEST_F(FoldersTest, BackupsOnTheServerDisableTheBackupRowYetItsCountIsWrittenBack) {
    TestSupport::ScopedLocale german(QStringLiteral("de_DE"));
    // server=ja in the backup section marks backups as made on the server, and the stored
    // backupdays value is 9.
    Open("[backup]\nserver=ja\n[cleanup]\nbackupdays=9\n");
    dlgSettings_Cleanup* dialog = dlgSettings_Cleanup_Shared();
    // The field and both of its labels are disabled, yet the field still shows the stored 9.
    EXPECT_FALSE(dialog->edtBackup()->isEnabled());
    EXPECT_FALSE(dialog->labBackup()->isEnabled());
    EXPECT_FALSE(dialog->labBackupDays()->isEnabled());
    EXPECT_EQ(dialog->edtBackup()->text(), "9");
    dialog->chkCleanup()->setChecked(false);
    dialog->btnOK()->click();
    EXPECT_EQ(FileValue("enabled"), "0");
    // The disabled count is written back unchanged next to enabled=0.
    EXPECT_EQ(FileValue("backupdays"), "9");
}

// A working folder the file gave by a guess between encodings (UTF-8 bytes
// beside a Mac Roman one) is kept on OK but not made, also where the field
// shows it without its trailing separator; the other folders are made.
TEST_F(FoldersTest, PathMakesNoFolderOfAPathReadByAGuess) {
    // Runs twice: once with the stored path as it is, once with a trailing backslash added.
    for (const char* end : {"", "\\"}) {
        SCOPED_TRACE(end[0] ? "with a trailing separator" : "as it stands");
        // The info line and the path line carry bytes whose encoding the reader has to guess; the
        // test checks only what happens to the guessed path.
        Open(QByteArray("[info]\nort=K\x9Aln\n[path]\ninput=%main%\\Ein gang \xC3\xA4") + end + "\n");
        dlgSettings_Path* dialog = dlgSettings_Path_Shared();
        // The field shows the path as the guess decodes it, with no trailing separator in either
        // round.
        EXPECT_EQ(dialog->cntFolder_Input()->Data_Folder(), QStringLiteral("%main%\\Ein gang \u221A\u00A7"));
        dialog->btnOK()->click();
        // No folder whose name starts with "Ein gang" exists under esMain after OK.
        EXPECT_EQ(QDir(esMain).entryList({QStringLiteral("Ein gang*")}, QDir::Dirs), QStringList());
        // The other default folders are still made.
        EXPECT_TRUE(QDir(esMain + "/Export").exists());
        // The file still holds the original bytes of the input path, so OK did not write back the
        // guessed decoding.
        EXPECT_TRUE(FileBytes().contains("input=%main%\\Ein gang \xC3\xA4")) << FileBytes().toStdString();
    }
}
