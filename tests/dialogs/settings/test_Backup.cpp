// The backup dialog: the backup section, the server box and the pattern list.
#include <QCoreApplication>
#include <QPointer>

#include "DialogWorld.h"
#include "dialogs/settings/SettingsDialogs.h"
#include "dialogs/settings/dlgSettings_Backup.h"
#include "settings/store/modSettingsFile.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/chkCheckBox.h"
#include "ui/controls/edtField.h"
#include "ui/controls/labLabel.h"
#include "ui/lists/lstPopup.h"
#include "windows/main/DialogRegistry.h"

namespace {

// Each call to Dialog() asks for the shared backup dialog again, which the tests do after OK or
// Cancel has closed the previous one; the settings file and application object come from
// DialogWorld.
class BackupTest : public DialogWorld {
protected:
    dlgSettings_Backup* Dialog() { return dlgSettings_Backup_Shared(); }
};

}  // namespace

TEST_F(BackupTest, WithoutASectionTheDefaultsShowAndOkLeavesTheFileAlone) {
    // With no sections given, the file has no [backup] section, so every control must show its
    // default.
    Open();
    // The bytes are kept so that OK without edits can be checked byte for byte.
    const QByteArray before = FileBytes();
    dlgSettings_Backup* dialog = Dialog();
    EXPECT_EQ(dialog->windowTitle(), "Datensicherungen");
    EXPECT_EQ(dialog->size(), QSize(500, 200));
    // The registry is filled only after the dialog exists, and its "backup" key must hand back
    // that same dialog object.
    RegisterSettingsDialogs();
    EXPECT_EQ(DialogRegistry::Settings().Dialog("backup"), dialog);
    EXPECT_FALSE(dialog->chkBackupServer()->isChecked());
    EXPECT_EQ(dialog->edtFilename()->text(), "Sicherung");
    EXPECT_EQ(dialog->edtMinsize()->text(), "512");
    // Data_Caption(-1) reads the caption of the current choice, which by default is the first of
    // the six patterns listed below.
    EXPECT_EQ(dialog->lstOrder()->Data_Caption(-1), "Dateiname_Datenbank_Datum");
    QStringList captions;
    for (qint64 row = 0; row < dialog->lstOrder()->Data_Count(); ++row)
        captions << dialog->lstOrder()->Data_Caption(row);
    EXPECT_EQ(captions, (QStringList{"Dateiname_Datenbank_Datum", "Datenbank_Dateiname_Datum", "Dateiname_Datum",
                                     "Datum_Dateiname_Datenbank", "Datum_Datenbank_Dateiname", "Datum_Dateiname"}));
    for (QWidget* control : dialog->FileControls())
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    // OK without edits sets ModalResult to 1 and writes nothing, because every value still equals
    // its default.
    dialog->btnOK()->click();
    EXPECT_EQ(ModalResult(), 1);
    EXPECT_EQ(FileBytes(), before);

    // One changed value writes that key alone.
    dialog = Dialog();
    // Only the file name changes, so a new [backup] section is appended at the end of the file
    // holding that one key.
    dialog->edtFilename()->setText("Schule");
    dialog->btnOK()->click();
    EXPECT_TRUE(FileBytes().endsWith("[backup]\nfilename=Schule\n")) << FileBytes().toStdString();
}

TEST_F(BackupTest, TheServerBoxDisablesTheSixFileControlsButNotTheUnit) {
    // With server=1 the box starts ticked, and the stored order %D%_%F% is shown as the caption
    // "Datum_Dateiname".
    Open("[backup]\nserver=1\nfilename=Nacht\norder=%D%_%F%\n");
    dlgSettings_Backup* dialog = Dialog();
    const QList<QWidget*> controls = dialog->FileControls();
    QStringList names;
    for (QWidget* control : controls) names << control->objectName();
    EXPECT_EQ(names, (QStringList{"labName", "edtFilename", "labOrder", "lstOrder", "labMinsize", "edtMinsize"}));
    // The click at the end of each round flips the box, so the rounds check ticked, cleared and
    // ticked again; the six file controls must follow in both directions while their values stay.
    for (bool ticked : {true, false, true}) {
        SCOPED_TRACE(ticked);
        EXPECT_EQ(dialog->chkBackupServer()->isChecked(), ticked);
        for (QWidget* control : controls)
            EXPECT_EQ(control->isEnabled(), !ticked) << control->objectName().toStdString();
        // labLabel6 is not among FileControls, so the box never disables it.
        EXPECT_TRUE(dialog->labLabel6()->isEnabled());
        EXPECT_EQ(dialog->edtFilename()->text(), "Nacht");
        EXPECT_EQ(dialog->lstOrder()->Data_Caption(-1), "Datum_Dateiname");
        dialog->chkBackupServer()->click();
    }
    // Cancel saves nothing.
    const QByteArray before = FileBytes();
    // After three clicks the box differs from the file, yet Cancel still gives ModalResult 0 and
    // leaves the bytes unchanged.
    dialog->btnCancel()->click();
    EXPECT_EQ(ModalResult(), 0);
    EXPECT_EQ(FileBytes(), before);
}

TEST_F(BackupTest, SizeAndPatternAreStoredAsTheServiceReadsThem) {
    // The minimum size is stored as a whole number: "100.7" becomes "100", and empty or
    // non-numeric text becomes "0".
    struct Case {
        const char* size;
        const char* stored;
    } cases[] = {{"2048", "2048"}, {"100.7", "100"}, {"", "0"}, {"viel", "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // Each round opens a fresh file. The unknown pattern %X% falls back to the first caption,
        // and OK stores that caption's pattern %F%_%DB%_%D%.
        Open("[backup]\norder=%X%\n");
        dlgSettings_Backup* dialog = Dialog();
        EXPECT_EQ(dialog->lstOrder()->Data_Caption(-1), "Dateiname_Datenbank_Datum");
        dialog->edtMinsize()->setText(QString::fromLatin1(c.size));
        dialog->btnOK()->click();
        EXPECT_EQ(Sys().AsString("backup=minsize"), c.stored);
        EXPECT_EQ(Sys().AsString("backup=order"), "%F%_%DB%_%D%");
        EXPECT_TRUE(FileBytes().contains("order=%F%_%DB%_%D%\n")) << FileBytes().toStdString();
        // The application object is dropped so that the next Open can register a new one.
        eoApp.reset();
    }
}

TEST_F(BackupTest, AFailedWriteKeepsTheDialogOpenAndTheFileUnchanged) {
    Open();
    const QByteArray before = FileBytes();
    // Every write now fails with -1. Restore's destructor puts the default write function back
    // even when an ASSERT leaves the test early.
    SettingsFileTesting::SetWriteFunction([](QIODevice&, QByteArrayView) -> qint64 { return -1; });
    struct Restore {
        ~Restore() { SettingsFileTesting::SetWriteFunction({}); }
    } restore;
    QPointer<dlgSettings_Backup> dialog = Dialog();
    // Ticking the box gives the dialog a change it must try to save.
    dialog->chkBackupServer()->click();
    // The answer is queued so the error message box returns at once.
    MessageDialogTesting::QueueAnswer(MessageButtonPlace::Action);
    dialog->btnOK()->click();
    // Deferred deletions are delivered here, so if OK had closed the dialog despite the failure,
    // the pointer would now be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(dialog.isNull());
    ASSERT_EQ(MessageDialogTesting::Shown().size(), 1u);
    EXPECT_EQ(MessageDialogTesting::Shown()[0].Dialog.Message, "Die Einstellungen konnten nicht gespeichert werden.");
    EXPECT_EQ(FileBytes(), before);
    dialog->btnCancel()->click();
}
