// The excluded key lists of the teacher and group dialogs: strict key
// normalisation, the paste with its first-line test, refusal of keys the file
// cannot hold, the section written anew; and the teacher dialog's settings.
#include "DialogWorld.h"

#include "dialogs/settings/dlgSettings_ExcludeGroups.h"
#include "dialogs/settings/dlgSettings_ExcludeTeachers.h"
#include "settings/store/modSettingsFile.h"
#include "system/modSystem.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/chkCheckBox.h"
#include "ui/controls/edtField.h"
#include "ui/controls/edtNumber.h"
#include "ui/controls/labLabel.h"
#include "ui/lists/lstCheckBox.h"
#include "system/desktop/modSystem_Desktop.h"

#include <QFileInfo>
#include <QLineEdit>

namespace {

class KeyListsTest : public DialogWorld {
protected:
    void SetUp() override {
        DialogWorld::SetUp();
        // Each message is answered with its action button, so none waits for input. Messages()
        // reads the shown ones back from Shown().
        MessageDialogTesting::SetPresenter([](const MessageDialog&, QWidget*) { return MessageButtonPlace::Action; });
    }
    static QString Rows(const lstCheckBox* list) {
        // Builds "+" for a ticked row and "-" for an unticked one, followed by the caption, and
        // joins the rows with "|". Example: "+G1|-G2".
        QStringList rows;
        for (qint64 row = 0; row < list->Data_Count(); ++row)
            rows << (list->Data_Check(row) ? "+" : "-") + list->Data_Caption(row);
        return rows.join("|");
    }
    static QStringList Messages() {
        // Joins title, message and explanation with " | ". The tests match with startsWith, so a
        // trailing explanation can be ignored.
        QStringList messages;
        for (const auto& shown : MessageDialogTesting::Shown())
            messages << shown.Dialog.Title + " | " + shown.Dialog.Message + " | " + shown.Dialog.Explanation;
        return messages;
    }
    // A solution description with these delivery keys, chosen in the settings.
    QByteArray Solution(const QByteArray& delivery) {
        // The description file uses CRLF line ends. The returned line selects it as the sv of the
        // settings passed to Open.
        TestSupport::WriteFile(esSV + "/Test.ini", "[delivery]\r\n" + delivery);
        return "sv=Test\n";
    }
};

}  // namespace

TEST_F(KeyListsTest, TheGroupDialogPlacesTheBlockAndLoadsAndWritesTheSection) {
    // G1 has no value and G5 has "x"; both load ticked. "nein", "False" and " 0 " load unticked,
    // as Rows shows below.
    Open("[excludegroups]\nG1\nG2=nein\nG3=False\nG4= 0 \nG5=x\n[import]\nsearch=1\n");
    dlgSettings_ExcludeGroups* dialog = dlgSettings_ExcludeGroups_Shared();
    const ExcludedKeyList& keys = dialog->Keys();
    EXPECT_EQ(dialog->windowTitle(), "Import von Gruppen");
    EXPECT_EQ(dialog->size(), QSize(520, 500));
    EXPECT_EQ(keys.labSubtitle1->text(), "Folgende Gruppen vom Import ausschliessen:");
    EXPECT_EQ(keys.labLabel1->text(), "Gruppenschlüssel:");
    EXPECT_EQ(keys.lstExclude->horizontalHeaderItem(0)->text(), "Aktiv?");
    EXPECT_EQ(keys.lstExclude->horizontalHeaderItem(1)->text(), "Gruppenschlüssel");
    EXPECT_EQ(keys.lstExclude->geometry(), QRect(20, 39, 250, 400));
    EXPECT_EQ(keys.labLabel1->geometry().topLeft(), QPoint(282, 39));
    // The two remove buttons stand level with the lower part of the list.
    EXPECT_GT(keys.btnRemove->geometry().top(), 39 + 200);
    EXPECT_LE(keys.btnRemoveAll->geometry().bottom(), 39 + 400);
    EXPECT_EQ(Rows(keys.lstExclude), "+G1|-G2|-G3|-G4|+G5");
    dialog->btnOK()->click();
    // The section is written last in the file, and every value is normalised to 1 or 0.
    EXPECT_TRUE(FileBytes().endsWith("[excludegroups]\nG1=1\nG2=0\nG3=0\nG4=0\nG5=1\n")) << FileBytes().toStdString();

    dialog = dlgSettings_ExcludeGroups_Shared();
    // Clearing every row and confirming drops the whole section, while the [import] section keeps
    // its bytes.
    dialog->Keys().btnRemoveAll->click();
    dialog->btnOK()->click();
    EXPECT_EQ(SectionBytes("excludegroups"), "<none>");
    EXPECT_EQ(SectionBytes("import"), "search=1\n");

    // No section and an empty list: the same bytes, the same time.
    const QByteArray before = FileBytes();
    // Equal modification time shows the file was not rewritten at all, not just rewritten with the
    // same bytes.
    const QDateTime mtime = QFileInfo(esIni).lastModified();
    dlgSettings_ExcludeGroups_Shared()->btnOK()->click();
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(QFileInfo(esIni).lastModified(), mtime);
}

TEST_F(KeyListsTest, TypedKeysAreNormalisedStrictlyAndNeverListedTwice) {
    Open("[excludegroups]\nABC=0\n");
    const ExcludedKeyList& keys = dlgSettings_ExcludeGroups_Shared()->Keys();
    const struct {
        const char* typed;
        const char* rowsAfter;
        const char* fieldAfter;
        const char* message;
    } cases[] = {
        {" 4b-Grün ", "-ABC|+4BGRUEN", "", ""},
        {"   ", "-ABC|+4BGRUEN", "   ", ""},
        {"abc", "+ABC|+4BGRUEN", "", ""},
        {"a b!%§'", "+ABC|+4BGRUEN|+AB", "", ""},
        {"Straße/1", "+ABC|+4BGRUEN|+AB|+STRASSE1", "", ""},
        {"a=b", "+ABC|+4BGRUEN|+AB|+STRASSE1", "a=b", "Der Eintrag ist als Schlüssel nicht möglich: A=B"},
        {"[x]", "+ABC|+4BGRUEN|+AB|+STRASSE1", "[x]", "Der Eintrag ist als Schlüssel nicht möglich: [X]"},
        {";k", "+ABC|+4BGRUEN|+AB|+STRASSE1", ";k", "Der Eintrag ist als Schlüssel nicht möglich: ;K"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Cleared per case so the message count covers only this case. The presenter is set again
        // after each reset.
        MessageDialogTesting::Reset();
        MessageDialogTesting::SetPresenter([](const MessageDialog&, QWidget*) { return MessageButtonPlace::Action; });
        keys.edtClassKey->setText(QString::fromUtf8(c.typed));
        keys.btnAdd->click();
        EXPECT_EQ(Rows(keys.lstExclude), QString::fromUtf8(c.rowsAfter));
        EXPECT_EQ(keys.edtClassKey->text(), QString::fromUtf8(c.fieldAfter));
        const QStringList messages = Messages();
        // A non-empty expected message means exactly one shown message, an empty one means none.
        ASSERT_EQ(messages.size(), *c.message ? 1 : 0);
        if (*c.message)
            EXPECT_TRUE(messages[0].startsWith("Fehler | " + QString::fromUtf8(c.message))) << messages[0].toStdString();
    }
    // Removing asks nothing and keeps the field.
    MessageDialogTesting::Reset();
    // Row 1 holds 4BGRUEN, the row that the removal takes out.
    keys.lstExclude->SelectIndex(1);
    keys.edtClassKey->setText("bleibt");
    keys.btnRemove->click();
    EXPECT_EQ(Rows(keys.lstExclude), "+ABC|+AB|+STRASSE1");
    EXPECT_EQ(keys.edtClassKey->text(), "bleibt");
    EXPECT_TRUE(MessageDialogTesting::Shown().empty());
}

TEST_F(KeyListsTest, PastingAddsEveryLineOrNothing) {
    Open("[excludegroups]\nT3=0\n");
    const struct {
        const char* clipboard;
        const char* rowsAfter;
        const char* message;  // "title | message | explanation", "" for none
    } cases[] = {
        {"T1\nT 2\nT3", "+T3|+T1|+T2", ""},
        {"T1\r\n\r\nT4\r\n", "+T3|+T1|+T2|+T4", ""},
        {"AB 12\nT5", "+T3|+T1|+T2|+T4", "Fehler | Ungültiger Schlüssel | Der Schlüssel ist ungültig: AB 12"},
        {"Gruppe A\nG2", "+T3|+T1|+T2|+T4", "Fehler | Ungültiger Schlüssel | Der Schlüssel ist ungültig: Gruppe A"},
        {"  \n \n", "+T3|+T1|+T2|+T4", "Zwischenablage | Kein Inhalt | Kein Inhalt in der Zwischenablage"},
        {"", "+T3|+T1|+T2|+T4", "Zwischenablage | Kein Inhalt | Kein Inhalt in der Zwischenablage"},
        {"T6\nx=y\nT7", "+T3|+T1|+T2|+T4", "Fehler | Der Eintrag ist als Schlüssel nicht möglich: X=Y | "},
    };
    const ExcludedKeyList& keys = dlgSettings_ExcludeGroups_Shared()->Keys();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clipboard);
        MessageDialogTesting::Reset();
        MessageDialogTesting::SetPresenter([](const MessageDialog&, QWidget*) { return MessageButtonPlace::Action; });
        modSystem::Clipboard_WriteText(QString::fromUtf8(c.clipboard));
        keys.edtClassKey->setText("feld");
        // The field is set to "feld" before each paste so the check below can tell whether the
        // paste cleared it.
        keys.btnClipboard->click();
        EXPECT_EQ(Rows(keys.lstExclude), QString::fromUtf8(c.rowsAfter));
        const QStringList messages = Messages();
        ASSERT_EQ(messages.size(), *c.message ? 1 : 0);
        if (*c.message)
            EXPECT_TRUE(messages[0].startsWith(QString::fromUtf8(c.message))) << messages[0].toStdString();
        // The field empties once a line gave a key, and only then.
        EXPECT_EQ(keys.edtClassKey->text(), *c.message ? "feld" : "");
    }
}

TEST_F(KeyListsTest, AFailedSaveKeepsTheDialogOpenWithOneError) {
    Open();
    // Every settings write fails with ENOSPC, as it would on a full disk.
    SettingsFileTesting::SetWriteFunction([](QIODevice&, QByteArrayView) -> qint64 {
        errno = ENOSPC;
        return -1;
    });
    // Puts the default write function back when the test ends, even after a failed ASSERT, so
    // later tests write normally.
    struct Restore {
        ~Restore() { SettingsFileTesting::SetWriteFunction({}); }
    } restore;
    QPointer<dlgSettings_ExcludeGroups> dialog = dlgSettings_ExcludeGroups_Shared();
    dialog->Keys().Key_Add("G1");
    dialog->btnOK()->click();
    // Runs deferred deletions so a dialog closed after the failure would be null here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(dialog.isNull());
    const QStringList messages = Messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Fehler | Die Einstellungen konnten nicht gespeichert werden."));
    // The failed write left no [excludegroups] section in the file.
    EXPECT_EQ(SectionBytes("excludegroups"), "<none>");
}

TEST_F(KeyListsTest, TeacherDefaultsWriteNothingAndOneTickWritesOneKey) {
    // Both functions and logins are delivered, so neither box is locked.
    Open(Solution("functions=1\r\nlogins=1\r\n"));
    const QByteArray before = FileBytes();
    const QDateTime mtime = QFileInfo(esIni).lastModified();
    dlgSettings_ExcludeTeachers* dialog = dlgSettings_ExcludeTeachers_Shared();
    EXPECT_EQ(dialog->windowTitle(), "Import von Lehrpersonen");
    EXPECT_EQ(dialog->size(), QSize(520, 640));
    EXPECT_TRUE(dialog->chkUseSearch()->isChecked());
    EXPECT_FALSE(dialog->chkCommunityViaSchool()->isChecked());
    EXPECT_FALSE(dialog->chkImportFunctions()->isChecked());
    EXPECT_FALSE(dialog->chkCreateLogins()->isChecked());
    EXPECT_TRUE(dialog->chkImportFunctions()->isEnabled());
    EXPECT_EQ(dialog->chkImportFunctions()->Caption(), "Funktionen importieren");
    EXPECT_EQ(dialog->edtCommunityKey()->text(), "XCH");
    EXPECT_EQ(dialog->edtMinPercent()->text(), "75");
    EXPECT_EQ(dialog->edtExcludeFunctions()->text(), "");
    EXPECT_EQ(dialog->edtExcludeSchools()->text(), "");
    EXPECT_EQ(dialog->edtCommunityKey()->width(), 132);
    // The percentage field ends at the same right edge as the community key field.
    EXPECT_EQ(dialog->edtMinPercent()->geometry().right(), dialog->edtCommunityKey()->geometry().right());
    EXPECT_EQ(dialog->Keys().lstExclude->size(), QSize(250, 211));
    EXPECT_EQ(dialog->Keys().lstExclude->horizontalHeaderItem(1)->text(), "Schlüssel");
    EXPECT_EQ(dialog->Keys().lstExclude->Data_Count(), 0);
    // With every value at its default, OK leaves the file bytes and modification time unchanged.
    dialog->btnOK()->click();
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(QFileInfo(esIni).lastModified(), mtime);

    dialog = dlgSettings_ExcludeTeachers_Shared();
    // The box is stored inverted: ticking it writes ignorefunction=0. Nothing is written to [db]
    // or [excludeteachers].
    dialog->chkImportFunctions()->setChecked(true);
    dialog->btnOK()->click();
    EXPECT_EQ(SectionBytes("import"), "ignorefunction=0\n");
    EXPECT_EQ(SectionBytes("db"), "<none>");
    EXPECT_EQ(SectionBytes("excludeteachers"), "<none>");
}

TEST_F(KeyListsTest, TeacherBoxesOfDataTheSolutionDoesNotDeliverAreLockedAndStoredAsShown) {
    const struct {
        const char* delivery;
        bool functionsGated;
        bool loginsGated;
    } cases[] = {{"logins=1\r\n", true, false}, {"functions=ja\r\n", false, true}, {nullptr, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delivery ? c.delivery : "no description");
        const QByteArray sv = c.delivery ? Solution(c.delivery) : QByteArray("sv=Fehlt\n");
        Open(sv + "[import]\nignorefunction=0\ncreatelogins=1\n");
        dlgSettings_ExcludeTeachers* dialog = dlgSettings_ExcludeTeachers_Shared();
        // A locked box carries the caption suffix, is disabled and shows unticked, whatever tick
        // is stored.
        const auto expectBox = [](chkCheckBox* box, bool gated, const QString& caption, bool storedTick) {
            EXPECT_EQ(box->Caption(), gated ? caption + " (mit ausgewählter SV nicht möglich)" : caption);
            EXPECT_EQ(box->isEnabled(), !gated);
            EXPECT_EQ(box->isChecked(), !gated && storedTick);
        };
        expectBox(dialog->chkImportFunctions(), c.functionsGated, "Funktionen importieren", true);
        expectBox(dialog->chkCreateLogins(), c.loginsGated, "Logins automatisch anlegen", true);
        dialog->btnOK()->click();
        // Boxes are stored as shown: a locked functions box writes ignorefunction=1, a locked
        // logins box writes createlogins=0.
        const QByteArray expected = QByteArray(c.functionsGated ? "ignorefunction=1\n" : "ignorefunction=0\n") +
                                    QByteArray(c.loginsGated ? "createlogins=0\n" : "createlogins=1\n");
        EXPECT_EQ(SectionBytes("import"), expected);
    }
}

TEST_F(KeyListsTest, TeacherTextsAndPercentageAreStoredAsThePartsSay) {
    const struct {
        const char* communityKey;
        const char* percent;
        const char* storedKey;
        const char* storedPercent;  // nullptr: left as it was
    } cases[] = {
        {" xch-1 ", "150", "XCH-1", "150"},
        {"a b!", "0", "AB!", nullptr},
        {"Zürich", "", "ZUERICH", nullptr},
        {"x", "-5", "X", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.communityKey);
        Open(Solution("functions=1\r\nlogins=1\r\n") + "[db]\nminpercent=60\n");
        dlgSettings_ExcludeTeachers* dialog = dlgSettings_ExcludeTeachers_Shared();
        EXPECT_EQ(dialog->edtMinPercent()->text(), "60");
        dialog->edtCommunityKey()->setText(QString::fromUtf8(c.communityKey));
        dialog->edtMinPercent()->setText(QString::fromUtf8(c.percent));
        dialog->edtExcludeFunctions()->setText("  Hauswart, Sekretariat ");
        dialog->edtExcludeSchools()->setText(" Nord ");
        dialog->btnOK()->click();
        const QByteArray percent = c.storedPercent ? c.storedPercent : "60";
        EXPECT_EQ(SectionBytes("db"), "minpercent=" + percent + "\n");
        const QByteArray key = c.storedKey;
        EXPECT_EQ(SectionBytes("import"),
                  "communitykey=" + key + "\nexcludefunctions=  Hauswart, Sekretariat \nexcludeschoolnames= Nord \n");
    }
}

TEST_F(KeyListsTest, CancelAfterChangesLeavesTheFileAndTheResult) {
    Open(Solution("functions=1\r\n") + "[excludeteachers]\nT1=1\n");
    const QByteArray before = FileBytes();
    dlgSettings_ExcludeTeachers* dialog = dlgSettings_ExcludeTeachers_Shared();
    dialog->chkUseSearch()->setChecked(false);
    dialog->edtCommunityKey()->setText("NEU");
    dialog->Keys().Key_Add("T2");
    dialog->Keys().btnRemoveAll->click();
    // Cancel discards the changed box, the changed key and the changed list; the reopened dialog
    // shows only T1 again.
    dialog->btnCancel()->click();
    EXPECT_EQ(ModalResult(), 0);
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(Rows(dlgSettings_ExcludeTeachers_Shared()->Keys().lstExclude), "+T1");
}
