// Screenshots of the transfer, mail and backup dialogs, written as PNG files
// into PV_SCREENSHOT_DIR (skipped without it). Run under a display, e.g.:
//   PV_SCREENSHOT_DIR=/tmp QT_QPA_PLATFORM=xcb xvfb-run ./test_dialogs_settings_Screenshots20
#include <QCoreApplication>
#include <QDir>

#include "DialogWorld.h"
#include "dialogs/settings/dlgSettings_Backup.h"
#include "dialogs/settings/dlgSettings_Smtp.h"
#include "dialogs/settings/dlgSettings_Transfer.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/chkCheckBox.h"
#include "ui/controls/radRadioButton.h"

namespace {

class Screenshots : public DialogWorld {
protected:
    // Checks the logical size: the pixmap's size divided by its device pixel ratio. For example,
    // 880×604 at ratio 2 gives 440×302. The dialog stays open, so one dialog can be shot in
    // several states.
    void Save(QWidget* dialog, const QString& name, const QSize& size) {
        dialog->show();
        QCoreApplication::processEvents();
        const QString path = QDir(esFolder).filePath(name + ".png");
        const QPixmap picture = dialog->grab();
        EXPECT_EQ(picture.size() / picture.devicePixelRatio(), size) << name.toStdString();
        EXPECT_TRUE(picture.save(path)) << path.toStdString();
    }
    // Read once when the fixture is built; when it is empty, the test skips.
    QString esFolder = qEnvironmentVariable("PV_SCREENSHOT_DIR");
};

}  // namespace

TEST_F(Screenshots, TransferMailAndBackup) {
    if (esFolder.isEmpty())
        GTEST_SKIP() << "PV_SCREENSHOT_DIR not set";
    // The solution file turns on SOAP and HTTPS transfer and gives a SOAP address, so those
    // options have pages to show.
    TestSupport::WriteFile(esSV + "/Nord.ini", "[transfer]\nsoap=1\nhttps=1\n[soap]\nurl=https://127.0.0.1/ws\n");
    Open("sv=Nord\n[soap]\nsslcert=%main%:client.pem\nuseproxy=1\n[smtp]\nusesendmail=1\nto=a@example.org\n");

    dlgSettings_Transfer* transfer = dlgSettings_Transfer_Shared();
    Save(transfer, "d20_transfer_page1", QSize(440, 302));
    // Each transfer choice shows another page, and the dialog's height changes with it: 302, 492,
    // then 445.
    transfer->radUebertragung_SOAP()->click();
    Save(transfer, "d20_transfer_page2_cert", QSize(440, 492));
    transfer->radUebertragung_HTTPS()->click();
    Save(transfer, "d20_transfer_page4", QSize(440, 445));
    transfer->btnCancel()->click();

    dlgSettings_Smtp* mail = dlgSettings_Smtp_Shared();
    Save(mail, "d20_mail_sendmail", QSize(490, 580));
    mail->btnCancel()->click();

    dlgSettings_Backup* backup = dlgSettings_Backup_Shared();
    // The first click turns server backup on and the second turns it off again; the size is
    // 500×200 both ways.
    backup->chkBackupServer()->click();
    Save(backup, "d20_backup_server", QSize(500, 200));
    backup->chkBackupServer()->click();
    Save(backup, "d20_backup", QSize(500, 200));
    backup->btnCancel()->click();
}
