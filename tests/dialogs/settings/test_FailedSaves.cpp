// A save that fails leaves the store as the file holds it: the user's input
// stays in the controls for a retry, Cancel keeps nothing of it, and a later
// save in another dialog cannot write it.
#include "DialogWorld.h"

#include "core/values/TextCodec.h"
#include "dialogs/settings/dlgSettings_Debug.h"
#include "dialogs/settings/dlgSettings_IgnoreHints.h"
#include "dialogs/settings/dlgSettings_Path.h"
#include "dialogs/settings/dlgSettings_Smtp.h"
#include "settings/SettingsAddresses.h"
#include "settings/store/modSettingsFile.h"
#include "system/PathTokens.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/chkCheckBox.h"
#include "ui/controls/cntFolder.h"
#include "ui/controls/edtField.h"
#include "ui/lists/lstCheckBox.h"

#include <QCoreApplication>
#include <QPointer>
#include <cerrno>

namespace {

class FailedSavesTest : public DialogWorld {
protected:
    void TearDown() override {
        SettingsFileTesting::SetWriteFunction({});
        DialogWorld::TearDown();
    }
    // Every write of new bytes from the given one on (1 the first) fails as
    // on a full disk, also for root.
    void FailWritesFrom(int first) {
        SettingsFileTesting::SetWriteFunction([first, count = 0](QIODevice& device, QByteArrayView bytes) mutable {
            if (++count < first)
                return device.write(bytes.data(), bytes.size());
            errno = ENOSPC;
            return qint64(-1);
        });
    }
    static void ClickCell(lstCheckBox* list, int row, int column) {
        TestSupport::Click(list->viewport(), list->visualRect(list->model()->index(row, column)).center());
    }
    static void ReplaceText(QLineEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        TestSupport::Type(field, text);
    }
    static QStringList Messages() {
        QStringList texts;
        for (const auto& shown : MessageDialogTesting::Shown()) texts << shown.Dialog.Message;
        return texts;
    }
    // Ticks "Debug-Modus" and presses OK: a save of another dialog that
    // must write nothing but its own change.
    void SaveDebugOn() {
        QPointer<dlgSettings_Debug> debug = dlgSettings_Debug_Shared();
        debug->show();
        TestSupport::Click(debug->chkDebug(), QPoint(6, debug->chkDebug()->height() / 2));
        ASSERT_TRUE(debug->chkDebug()->isChecked());
        TestSupport::Click(debug->btnOK());
        ASSERT_TRUE(Closed(debug));
    }
};

}  // namespace

TEST_F(FailedSavesTest, ACancelledChangeIsNeitherKeptNorWrittenByTheNextSave) {
    Open("[ignorehints]\nnoclass=1\n");
    const QByteArray before = FileBytes();
    FailWritesFrom(1);
    QPointer<dlgSettings_IgnoreHints> dialog = dlgSettings_IgnoreHints_Shared();
    dialog->show();
    const qint64 bur = dialog->lstIgnore()->Data_PosOfCaption("Postleitzahl wird nicht geliefert");
    ClickCell(dialog->lstIgnore(), int(bur), 0);
    ASSERT_TRUE(dialog->lstIgnore()->Data_Check(bur));

    MessageDialogTesting::QueueAnswer(MessageButtonPlace::Action);
    TestSupport::Click(dialog->btnOK());
    ASSERT_FALSE(Closed(dialog));
    EXPECT_EQ(Messages(), QStringList{"Die Einstellungen konnten nicht gespeichert werden."});
    EXPECT_EQ(FileBytes(), before);
    // The control keeps the tick for a retry; the store is as the file.
    EXPECT_TRUE(dialog->lstIgnore()->Data_Check(bur));
    EXPECT_FALSE(Sys().AsBoolean("ignorehints=bur"));
    EXPECT_TRUE(Sys().AsBoolean("ignorehints=noclass"));
    EXPECT_FALSE(Sys().IsModified);

    TestSupport::Click(dialog->btnCancel());
    ASSERT_TRUE(Closed(dialog));
    SettingsFileTesting::SetWriteFunction({});
    dialog = dlgSettings_IgnoreHints_Shared();
    EXPECT_FALSE(dialog->lstIgnore()->Data_Check(bur));
    TestSupport::Click(dialog->btnCancel());
    ASSERT_TRUE(Closed(dialog));

    SaveDebugOn();
    EXPECT_EQ(SectionBytes("ignorehints"), "noclass=1\n") << FileBytes().toStdString();
    EXPECT_TRUE(SectionBytes("system").contains("debug=1\n")) << FileBytes().toStdString();
    EXPECT_EQ(MessageDialogTesting::Shown().size(), 1u);
}

TEST_F(FailedSavesTest, EitherSaveOfTheFoldersDialogFailingLeavesStoreAndControllerAsTheFile) {
    // The dialog saves the main folder first (the controller opens again on
    // it), then the subfolders.
    const struct {
        const char* what;
        int failingWrite;
        bool mainWritten;
    } cases[] = {{"main folder", 1, false}, {"subfolders", 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Open();
        const QString newMain = Text(esMain + QStringLiteral("/Neu"));
        const QString oldMain = Sys().AsString(SettingsAddress::kPathMain);
        const QString oldExport = Sys().AsString(SettingsAddress::kPathExport);
        FailWritesFrom(c.failingWrite);
        QPointer<dlgSettings_Path> dialog = dlgSettings_Path_Shared();
        dialog->show();
        ReplaceText(dialog->findChild<cntFolder*>("cntFolder_Main")->edtFolder(), newMain);
        const QString otherExport = Text(esMain + QStringLiteral("/Anderswo"));
        ReplaceText(dialog->findChild<cntFolder*>("cntFolder_Export")->edtFolder(), otherExport);
        MessageDialogTesting::QueueAnswer(MessageButtonPlace::Action);
        TestSupport::Click(dialog->btnOK());
        ASSERT_FALSE(Closed(dialog));
        EXPECT_EQ(Messages(), QStringList{"Die Einstellungen konnten nicht gespeichert werden."});
        const QByteArray file = FileBytes();
        EXPECT_EQ(file.contains(QByteArray("main=" + newMain.toUtf8() + "\n")), c.mainWritten) << file.toStdString();
        EXPECT_FALSE(file.contains("Anderswo")) << file.toStdString();
        // The store holds what the file holds, and %main% is the file's main folder.
        EXPECT_EQ(Sys().AsString(SettingsAddress::kPathMain), c.mainWritten ? newMain : oldMain);
        EXPECT_EQ(Sys().AsString(SettingsAddress::kPathExport), oldExport);
        EXPECT_FALSE(Sys().IsModified);
        EXPECT_EQ(modFiles::FolderItem_Main().NativePath(), c.mainWritten ? esMain + "/Neu" : esMain);
        EXPECT_EQ(dialog->findChild<cntFolder*>("cntFolder_Export")->edtFolder()->text(), otherExport);

        TestSupport::Click(dialog->btnCancel());
        ASSERT_TRUE(Closed(dialog));
        SettingsFileTesting::SetWriteFunction({});
        SaveDebugOn();
        EXPECT_EQ(FileBytes(), "[system]\nlogging=0\ndebug=1\n\n[path]\nmain=" +
                                   (c.mainWritten ? newMain : oldMain).toUtf8() + "\n");
        MessageDialogTesting::Reset();
        eoApp.reset();
    }
}

TEST_F(FailedSavesTest, TheTestMailSendsNothingWhenItsSaveFailsAndCancelKeepsNothing) {
    Open("[smtp]\nhost=mail.schule\n");
    const QByteArray before = FileBytes();
    FailWritesFrom(1);
    QPointer<dlgSettings_Smtp> dialog = dlgSettings_Smtp_Shared();
    dialog->show();
    ReplaceText(dialog->edtHost(), "127.0.0.1");
    MessageDialogTesting::QueueAnswer(MessageButtonPlace::Action);
    TestSupport::Click(dialog->btnTestmail());
    ASSERT_FALSE(Closed(dialog));
    // The save's box alone: no mail was sent.
    EXPECT_EQ(Messages(), QStringList{"Die Einstellungen konnten nicht gespeichert werden."});
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(dialog->edtHost()->text(), "127.0.0.1");
    EXPECT_EQ(Sys().AsString(SettingsAddress::kSmtpHost), "mail.schule");

    TestSupport::Click(dialog->btnCancel());
    ASSERT_TRUE(Closed(dialog));
    SettingsFileTesting::SetWriteFunction({});
    SaveDebugOn();
    EXPECT_EQ(SectionBytes("smtp"), "host=mail.schule\n") << FileBytes().toStdString();
}

// A sender name with a letter the Mac Roman file cannot hold: the save fails
// as every failed save does, its box names the file, the key and the letter,
// and the file and the store stay as they were; typed as the file can hold
// it, the name saves.
TEST_F(FailedSavesTest, ALetterTheFileCannotHoldFailsTheSaveAndIsNamed) {
    Open("[smtp]\nfrom=alt@schule\n");
    const QByteArray before = FileBytes();
    QPointer<dlgSettings_Smtp> dialog = dlgSettings_Smtp_Shared();
    dialog->show();
    ReplaceText(dialog->edtFrom(), QStringLiteral("Łucja Wróbel <l@schule>"));
    MessageDialogTesting::QueueAnswer(MessageButtonPlace::Action);
    TestSupport::Click(dialog->btnOK());
    ASSERT_FALSE(Closed(dialog));
    ASSERT_EQ(MessageDialogTesting::Shown().size(), 1u);
    const MessageDialog box = MessageDialogTesting::Shown().front().Dialog;
    EXPECT_EQ(box.Message, "Die Einstellungen konnten nicht gespeichert werden.");
    EXPECT_EQ(box.Explanation, "Datei: " + esIni +
                                   "\nDer Wert des Schlüssels „from“ im Abschnitt „smtp“ enthält Zeichen, die in der "
                                   "Kodierung der Datei (Mac Roman) nicht gespeichert werden können: „Ł“.");
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(Sys().AsString(SettingsAddress::kSmtpFrom), "alt@schule");
    EXPECT_FALSE(Sys().IsModified);
    EXPECT_EQ(dialog->edtFrom()->text(), QStringLiteral("Łucja Wróbel <l@schule>"));

    ReplaceText(dialog->edtFrom(), QStringLiteral("Lucja Wróbel <l@schule>"));
    TestSupport::Click(dialog->btnOK());
    ASSERT_TRUE(Closed(dialog));
    const QByteArray written = "from=" + TextCodec::Encode(QStringLiteral("Lucja Wróbel <l@schule>\n"), "macintosh");
    EXPECT_TRUE(SectionBytes("smtp").contains(written)) << FileBytes().toStdString();
}
