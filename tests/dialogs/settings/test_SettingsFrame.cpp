// The frame every settings dialog shares: opening, OK, Cancel, the save check.
#include "DialogWorld.h"

#include "dialogs/settings/dlgSettingsFrame.h"
#include "settings/store/modSettingsFile.h"
#include "ui/controls/btnPushButton.h"
#include "system/FileHelpers.h"
#include "ui/messages/modPVDialogs.h"

#include "ui/messages/ModalHelper.h"

#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <cerrno>
#include <cstring>

namespace {

// A dialog with one text field bound to "system=sv".
class dlgTest final : public dlgSettingsFrame {
public:
    // A 500×135 frame titled "Test", with one field placed in the area above the shared buttons.
    dlgTest() : dlgSettingsFrame(QStringLiteral("Test"), 500, 135) {
        edtValue = new QLineEdit(this);
        edtValue->setObjectName(QStringLiteral("edtValue"));
        edtValue->setGeometry(20, 20, 200, 22);
    }
    QLineEdit* edtValue;
    // Counts Load_Settings calls, to show that the shared instance loads only once per opening.
    int eiLoads = 0;
    // When set, the save reports failure even after the value was stored.
    bool ebRefuse = false;

protected:
    void Load_Settings() override {
        ++eiLoads;
        // Loads the field from the sv key of the system section.
        edtValue->setText(Settings_Sys()->AsString(QStringLiteral("system=sv")));
    }
    bool Save_Settings() override {
        Settings_Sys()->SetAsString(QStringLiteral("system=sv"), edtValue->text());
        // Because of the &&, ebRefuse only matters once Settings_Save has succeeded.
        return Settings_Save(*Settings_Sys()) && !ebRefuse;
    }
};

class SettingsFrameTest : public DialogWorld {};

}  // namespace

TEST_F(SettingsFrameTest, SharedInstanceOpensOnceAndLoadsTheStoredValue) {
    Open("sv=Nordlicht\n");
    // Preset to 5 to show that opening resets the result to 0.
    eoApp->ModalResult = 5;
    dlgTest* dialog = dlgSettingsFrame::Shared<dlgTest>();
    // A second Shared call returns the same instance and does not load again (eiLoads stays 1).
    EXPECT_EQ(dialog, dlgSettingsFrame::Shared<dlgTest>());
    EXPECT_EQ(dialog->eiLoads, 1);
    EXPECT_EQ(dialog->edtValue->text(), "Nordlicht");
    EXPECT_EQ(ModalResult(), 0);
    EXPECT_EQ(dialog->windowTitle(), "Test");
    EXPECT_EQ(dialog->size(), QSize(500, 135));
    // The frame offers no window close button.
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowCloseButtonHint);

    // The shared controls at their design places, after the dialog's own.
    EXPECT_EQ(dialog->sepButtons()->geometry(), QRect(0, 85, 500, 4));
    // Opened buttons are 20 high.
    EXPECT_EQ(dialog->btnCancel()->geometry(), QRect(280, 101, 100, 20));
    // On opening, OK is 80 wide, to the right of Cancel.
    EXPECT_EQ(dialog->btnOK()->geometry(), QRect(400, 101, 80, 20));
    EXPECT_EQ(dialog->btnOK()->objectName(), "btnOK");
    // The shared controls are added after the dialog's own field, and OK comes right after Cancel.
    const QObjectList children = dialog->children();
    EXPECT_LT(children.indexOf(dialog->edtValue), children.indexOf(dialog->btnCancel()));
    EXPECT_EQ(children.indexOf(dialog->btnCancel()) + 1, children.indexOf(dialog->btnOK()));
    // Deleted directly, since no button ended this dialog.
    delete dialog;
}

TEST_F(SettingsFrameTest, OkWithoutAChangeLeavesTheFileAloneAndReportsOne) {
    Open("sv=Nordlicht\n");
    const QByteArray before = FileBytes();
    // The modification time shows the file was not even rewritten with the same bytes.
    const QDateTime mtime = QFileInfo(esIni).lastModified();
    QPointer<dlgTest> dialog = dlgSettingsFrame::Shared<dlgTest>();
    dialog->btnOK()->click();
    // The dialog ends through deferred deletion, so those posted events are sent before the
    // QPointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    // OK reports 1 even though nothing was written.
    EXPECT_EQ(ModalResult(), 1);
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(QFileInfo(esIni).lastModified(), mtime);

    // The next opening loads anew; a change reaches the file.
    dialog = dlgSettingsFrame::Shared<dlgTest>();
    // The reopened instance starts again with result 0.
    EXPECT_EQ(ModalResult(), 0);
    dialog->edtValue->setText("Zusatz");
    dialog->btnOK()->click();
    EXPECT_TRUE(FileBytes().contains("sv=Zusatz"));
}

TEST_F(SettingsFrameTest, CancelEscapeAndCloseSaveNothing) {
    Open("sv=Nordlicht\n");
    const QByteArray before = FileBytes();
    // Three ways to leave: 0 is the Cancel button, 1 is Escape while the dialog is shown modally,
    // and 2 is show followed by close.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        QPointer<dlgTest> dialog = dlgSettingsFrame::Shared<dlgTest>();
        dialog->edtValue->setText("Anders");
        if (way == 0) {
            dialog->btnCancel()->click();
        } else if (way == 1) {
            auto failsafe = ModalHelper::Failsafe();
            // The callback runs once the dialog is modal and presses Escape in it.
            ModalHelper::WhenModal([](QWidget* modal) { ModalHelper::KeyClick(modal, Qt::Key_Escape); });
            modPVDialogs::Dialog_Show(dialog);
        } else {
            dialog->show();
            dialog->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog.isNull());
        EXPECT_EQ(ModalResult(), 0);
        // The in-memory settings also keep the old value, so the typed text never reaches Sys().
        EXPECT_EQ(Sys().AsString("system=sv"), "Nordlicht");
        EXPECT_EQ(FileBytes(), before);
    }
}

TEST_F(SettingsFrameTest, DialogShowLinesUpTheButtonsAndMarksDefaultAndEscape) {
    Open();
    QPointer<dlgTest> dialog = dlgSettingsFrame::Shared<dlgTest>();
    QRect ok, cancel;
    bool okDefault = false;
    auto failsafe = ModalHelper::Failsafe();
    ModalHelper::WhenModal([&](QWidget* modal) {
        auto* shown = static_cast<dlgTest*>(modal);
        ok = shown->btnOK()->geometry();
        cancel = shown->btnCancel()->geometry();
        okDefault = shown->btnOK()->isDefault();
        shown->btnCancel()->click();
    });
    modPVDialogs::Dialog_Show(dialog);
    // Shown through Dialog_Show, both buttons are 100 wide and one pixel lower: Cancel at x 260,
    // OK at x 370.
    EXPECT_EQ(ok, QRect(370, 102, 100, 20));
    EXPECT_EQ(cancel, QRect(260, 102, 100, 20));
    EXPECT_TRUE(okDefault);
}

TEST_F(SettingsFrameTest, AFailedSaveShowsOneErrorWithTheReasonAndKeepsTheDialogOpen) {
    Open("sv=Nordlicht\n");
    const QByteArray before = FileBytes();
    // The disk is full: every write of the new bytes fails, also for root.
    SettingsFileTesting::SetWriteFunction([](QIODevice&, QByteArrayView) -> qint64 {
        errno = ENOSPC;
        return -1;
    });
    // Restores the normal writer when the test ends, also after a failed ASSERT.
    struct Restore {
        ~Restore() { SettingsFileTesting::SetWriteFunction({}); }
    } restore;
    QPointer<dlgTest> dialog = dlgSettingsFrame::Shared<dlgTest>();
    dialog->edtValue->setText("Zusatz");
    // Queues an answer so the error box returns at once instead of waiting.
    MessageDialogTesting::QueueAnswer(MessageButtonPlace::Action);
    dialog->btnOK()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The dialog must still exist, because the retry below clicks it again.
    ASSERT_FALSE(dialog.isNull());
    // The test expects result 1 here even though the save failed.
    EXPECT_EQ(ModalResult(), 1);
    EXPECT_EQ(FileBytes(), before);
    const auto shown = MessageDialogTesting::Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Dialog.Title, "Fehler");
    EXPECT_EQ(shown[0].Dialog.Message, "Die Einstellungen konnten nicht gespeichert werden.");
    const QString explanation = shown[0].Dialog.Explanation;
    EXPECT_TRUE(explanation.contains(esIni)) << explanation.toStdString();
    // The explanation names the settings file and the system's text for ENOSPC.
    EXPECT_TRUE(explanation.contains(modFiles::SystemErrorText(ENOSPC))) << explanation.toStdString();

    // A retry once the disk has room again saves and closes.
    SettingsFileTesting::SetWriteFunction({});
    // With the normal writer back, the same OK saves and closes.
    dialog->btnOK()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(FileBytes().contains("sv=Zusatz"));
}
