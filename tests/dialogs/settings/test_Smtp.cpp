// The mail dialog: loading and saving the smtp section, the server-type
// switch and the test mail against a local SMTP server.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <stdexcept>

#include "DialogWorld.h"
#include "dialogs/settings/SettingsDialogs.h"
#include "dialogs/settings/dlgSettings_Smtp.h"
#include "settings/store/modSettingsFile.h"
#include "system/modCrypt.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/chkCheckBox.h"
#include "ui/controls/edtField.h"
#include "ui/controls/edtNumber.h"
#include "ui/controls/labLabel.h"
#include "ui/controls/radRadioButton.h"
#include "ui/lists/lstPopup.h"
#include "windows/main/DialogRegistry.h"

#include "support/SmtpServer.h"

namespace {

using TestSupport::SmtpServer;

// A port on 127.0.0.1 where nobody listens.
int ClosedPort() {
    // Binding to port 0 on loopback makes the kernel pick a free port, which getsockname reads
    // back. The socket is closed without listening, so connections there are expected to be
    // refused. The function returns 0 if bind or getsockname fails.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int port = 0;
    if (::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(probe);
    return port;
}

class SmtpTest : public DialogWorld {
protected:
    // Returns the shared dialog instance, which also loads the settings when it opens.
    dlgSettings_Smtp* Dialog() { return dlgSettings_Smtp_Shared(); }

    static QStringList Captions(const lstPopup& list) {
        QStringList captions;
        for (qint64 row = 0; row < list.Data_Count(); ++row) captions << list.Data_Caption(row);
        return captions;
    }
    // Every text line of the smtp section of the file.
    QByteArray SmtpSection() const {
        const QByteArray file = FileBytes();
        // Needs the header exactly as "[smtp]\n"; without it the result is empty.
        const qsizetype start = file.indexOf("[smtp]\n");
        if (start < 0)
            return {};
        const qsizetype end = file.indexOf("\n[", start + 1);
        // Ends at the newline before the next "[" line, or at the end of the file. For example,
        // "[smtp]\nport=25\n[x]\n" gives "[smtp]\nport=25\n".
        return file.mid(start, end < 0 ? -1 : end + 1 - start);
    }
};

}  // namespace

TEST_F(SmtpTest, WithoutASectionTheDefaultsShowAndOkWritesOnlyTheScrambledCredentials) {
    Open();
    dlgSettings_Smtp* dialog = Dialog();
    EXPECT_EQ(dialog->windowTitle(), "E-Mail-Einstellungen");
    EXPECT_EQ(dialog->size(), QSize(490, 580));
    RegisterSettingsDialogs();
    // Once registered, the "mail" entry is the same shared instance.
    EXPECT_EQ(DialogRegistry::Settings().Dialog("mail"), dialog);
    EXPECT_EQ(Captions(*dialog->lstSend()),
              (QStringList{"Nie", "Bei Fehlern", "Bei Fehlern und Hinweisen", "Bei Fehlern, Hinweisen und Änderungen",
                           "Bei jeder Ausführung"}));
    // Data_Caption(-1) is the caption of the selected row.
    EXPECT_EQ(dialog->lstSend()->Data_Caption(-1), "Nie");
    EXPECT_TRUE(dialog->radSMTP()->isChecked());
    EXPECT_FALSE(dialog->radSendmail()->isChecked());
    EXPECT_EQ(dialog->edtFrom()->text(), "");
    EXPECT_EQ(dialog->edtSubject()->text(), "Service-Benachrichtigung");
    EXPECT_FALSE(dialog->chkAttachLog()->isChecked());
    EXPECT_TRUE(dialog->chkAttach()->isChecked());
    EXPECT_EQ(dialog->edtHost()->text(), "localhost");
    EXPECT_EQ(dialog->edtPort()->text(), "25");
    EXPECT_EQ(dialog->edtUsername()->text(), "");
    EXPECT_EQ(dialog->edtPwd()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog->lblPortInfo()->text(), "(25 | 465 | 587)");
    EXPECT_EQ(Captions(*dialog->lstConnectionType()), (QStringList{"SSL/TLS/Keine Verschlüsselung", "SSL/TLS"}));
    EXPECT_EQ(dialog->lstConnectionType()->Data_Caption(-1), "SSL/TLS/Keine Verschlüsselung");
    // The fonts are checked only after the dialog is shown.
    dialog->show();
    EXPECT_TRUE(dialog->lstSend()->font().bold());
    EXPECT_TRUE(dialog->lstConnectionType()->font().bold());
    for (QWidget* control : dialog->SmtpOnlyControls())
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    dialog->btnOK()->click();
    EXPECT_EQ(ModalResult(), 1);
    // Even an empty string scrambles to a non-empty value, so OK writes username and pwd while
    // every unchanged default stays out of the section.
    const QString empty = modCrypt::PwdToSettingsvalue(QString());
    ASSERT_FALSE(empty.isEmpty());
    EXPECT_EQ(SmtpSection(), "[smtp]\nusername=" + empty.toUtf8() + "\npwd=" + empty.toUtf8() + "\n");
}

TEST_F(SmtpTest, StoredValuesLoadAndSaveBack) {
    struct Case {
        const char* key;
        const char* stored;
        const char* shown;  // caption of the selected row, or the field's text
        const char* written;
    } cases[] = {
        {"connectiontype", "2", "SSL/TLS", "1"}, {"connectiontype", "-1", "SSL/TLS/Keine Verschlüsselung", "0"},
        {"connectiontype", "1", "SSL/TLS", "1"}, {"send", "3", "Bei Fehlern, Hinweisen und Änderungen", "3"},
        {"send", "7", "Unbekannt (7)", "7"},     {"port", "465.9", "465.9", "465"},
        {"port", "587", "587", "587"},           {"port", "abc", "abc", "0"},
        {"usesendmail", "1", "", "1"},
    };
    // Stored values are mapped onto rows. connectiontype 2 shows SSL/TLS and is written as 1, and
    // -1 shows the first row and is written as 0. send=7 lies beyond the rows and is shown and
    // kept as it is. port 465.9 is shown as typed but written as 465, and "abc" is written as 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.stored);
        // Each case starts from a file holding just that one key.
        Open(QByteArray("[smtp]\n") + c.key + "=" + c.stored + "\n");
        dlgSettings_Smtp* dialog = Dialog();
        const QString key = QString::fromLatin1(c.key);
        if (key == "connectiontype")
            EXPECT_EQ(dialog->lstConnectionType()->Data_Caption(-1), c.shown);
        else if (key == "send")
            EXPECT_EQ(dialog->lstSend()->Data_Caption(-1), c.shown);
        else if (key == "port")
            EXPECT_EQ(dialog->edtPort()->text(), c.shown);
        else
            EXPECT_TRUE(dialog->radSendmail()->isChecked() && !dialog->radSMTP()->isChecked());
        // The unknown send value adds a "-" row and an "Unbekannt (7)" row after the five regular
        // rows.
        if (key == "send" && QByteArray(c.stored) == "7")
            EXPECT_EQ(Captions(*dialog->lstSend()).mid(5), (QStringList{"-", "Unbekannt (7)"}));
        dialog->btnOK()->click();
        EXPECT_EQ(Sys().AsString("smtp=" + key), c.written);
        // Checks both the in-memory value and the line in the file.
        EXPECT_TRUE(FileBytes().contains(QByteArray(QByteArray(c.key) + "=" + c.written + "\n")))
            << FileBytes().toStdString();
        // Drops the application object before the next case opens its own file.
        eoApp.reset();
    }
    // Another row replaces a stored value beyond the rows.
    Open("[smtp]\nsend=7\n");
    dlgSettings_Smtp* dialog = Dialog();
    // Picking regular row 4 replaces the unknown 7.
    dialog->lstSend()->Sel_Pos(4);
    dialog->btnOK()->click();
    EXPECT_EQ(Sys().AsString("smtp=send"), "4");
}

TEST_F(SmtpTest, SendmailDisablesExactlyTheElevenSmtpControls) {
    Open("[smtp]\nusesendmail=1\nhost=mail.schule\n");
    dlgSettings_Smtp* dialog = Dialog();
    const QList<QWidget*> smtpOnly = dialog->SmtpOnlyControls();
    QStringList names;
    for (QWidget* control : smtpOnly) names << control->objectName();
    // The eleven SMTP-only controls, in this order.
    EXPECT_EQ(names, (QStringList{"lblHost", "edtHost", "lblPort", "edtPort", "lblPortInfo", "lblUsername",
                                  "edtUsername", "lblPwd", "edtPwd", "lblConnectionType", "lstConnectionType"}));
    // Every named direct child of the dialog must be enabled, except the SMTP-only ones while
    // sendmail is chosen. Unnamed and nested widgets are skipped.
    auto check = [&](bool smtp) {
        for (QWidget* control : dialog->findChildren<QWidget*>()) {
            if (control->objectName().isEmpty() || control->parentWidget() != dialog)
                continue;
            EXPECT_EQ(control->isEnabled(), smtp || !smtpOnly.contains(control)) << control->objectName().toStdString();
        }
    };
    check(false);
    // Disabled fields still load their stored values.
    EXPECT_EQ(dialog->edtHost()->text(), "mail.schule");
    dialog->radSMTP()->click();
    check(true);
    dialog->radSendmail()->click();
    check(false);
    // Fields typed while disabled are saved all the same.
    dialog->edtUsername()->setText("lehrer");
    dialog->btnOK()->click();
    // The username is stored scrambled; SettingsvalueToPwd turns it back into the typed text.
    EXPECT_EQ(modCrypt::SettingsvalueToPwd(Sys().AsString("smtp=username")), "lehrer");
    EXPECT_EQ(Sys().AsString("smtp=usesendmail"), "1");
}

TEST_F(SmtpTest, TestMailSavesSendsTellsAndGivesTheButtonsBack) {
    // A local SMTP server; a port above 0 means it is listening.
    SmtpServer server("plain");
    ASSERT_GT(server.Port, 0);
    struct Case {
        const char* what;
        int port;
        bool throws;
        const char* message;
    } cases[] = {
        {"handed over", server.Port, false, "Der Versand des Test E-Mails wurde ausgelöst."},
        {"closed port", ClosedPort(), false, "Das Test E-Mail konnte nicht gesendet werden!"},
        {"box throws", server.Port, true, "Der Versand des Test E-Mails wurde ausgelöst."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open();
        QPointer<dlgSettings_Smtp> dialog = Dialog();
        EXPECT_EQ(ModalResult(), 0);
        dialog->edtHost()->setText("127.0.0.1");
        dialog->edtPort()->setText(QString::number(c.port));
        dialog->edtTo()->setText("a@example.org");
        dialog->edtFrom()->setText("schule@example.org");
        // The sent header is expected to read "Subject: Test E-Mail: Probe".
        dialog->edtSubject()->setText(" Probe ");

        std::vector<MessageDialog> boxes;
        bool buttonsDisabled = true;
        // While the box is up, this records it and checks that Test mail, Cancel and OK are all
        // disabled. It also tries to end the dialog with Escape and close().
        MessageDialogTesting::SetPresenter([&](const MessageDialog& box, QWidget*) {
            boxes.push_back(box);
            for (QWidget* button : {static_cast<QWidget*>(dialog->btnTestmail()),
                                    static_cast<QWidget*>(dialog->btnCancel()), static_cast<QWidget*>(dialog->btnOK())})
                buttonsDisabled = buttonsDisabled && !button->isEnabled();
            // Neither Escape nor a close may end the dialog while it waits.
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(dialog, &escape);
            dialog->close();
            if (c.throws)
                throw std::runtime_error("Box kaputt");
            return MessageButtonPlace::Action;
        });
        dialog->show();
        dialog->btnTestmail()->click();
        // Sending deferred deletes first means a dialog that Escape or close() had ended would
        // already be gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        ASSERT_FALSE(dialog.isNull());
        EXPECT_TRUE(dialog->isVisible());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Title, "Test E-Mail");
        EXPECT_EQ(boxes[0].Message, c.message);
        if (c.port == server.Port) {
            EXPECT_EQ(boxes[0].Explanation,
                      "Bitte prüfen Sie in Ihrem E-Mail Posteingang, ob Sie das Test E-Mail empfangen haben.");
            // The mail was built from the saved entries.
            EXPECT_TRUE(server.Message().contains("Subject: Test E-Mail: Probe\r\n")) << server.Message().toStdString();
        } else {
            EXPECT_TRUE(boxes[0].Explanation.startsWith("Fehlermeldung: "));
            EXPECT_GT(boxes[0].Explanation.size(), QString("Fehlermeldung: ").size());
        }
        EXPECT_TRUE(buttonsDisabled);
        // The buttons are enabled again after the box, also when the box threw.
        EXPECT_TRUE(dialog->btnTestmail()->isEnabled());
        EXPECT_TRUE(dialog->btnCancel()->isEnabled());
        EXPECT_TRUE(dialog->btnOK()->isEnabled());
        // The test mail saved the entries first, so the result is 1 and the typed host is in the
        // file.
        EXPECT_EQ(ModalResult(), 1);
        EXPECT_TRUE(FileBytes().contains("host=127.0.0.1"));

        // Cancel now closes; the main window reloads for the saved values.
        MessageDialogTesting::SetPresenter({});
        dialog->btnCancel()->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog.isNull());
        // Cancel after a test mail still reports 1, since the saved values are in force.
        EXPECT_EQ(ModalResult(), 1);
        eoApp.reset();
    }
}

TEST_F(SmtpTest, AFailedWriteKeepsTheDialogOpenAndTheFileUnchanged) {
    Open();
    const QByteArray before = FileBytes();
    // Every write fails, so the OK below can only show the error box.
    SettingsFileTesting::SetWriteFunction([](QIODevice&, QByteArrayView) -> qint64 { return -1; });
    struct Restore {
        ~Restore() { SettingsFileTesting::SetWriteFunction({}); }
    } restore;
    QPointer<dlgSettings_Smtp> dialog = Dialog();
    MessageDialogTesting::QueueAnswer(MessageButtonPlace::Action);
    dialog->btnOK()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(dialog.isNull());
    ASSERT_EQ(MessageDialogTesting::Shown().size(), 1u);
    EXPECT_EQ(MessageDialogTesting::Shown()[0].Dialog.Message, "Die Einstellungen konnten nicht gespeichert werden.");
    EXPECT_EQ(FileBytes(), before);
    // Cancel closes the dialog without another save attempt.
    dialog->btnCancel()->click();
}

// A port typed beyond the Int64 range is shown and stored as the range's end
// once the focus leaves the field, never wrapped.
TEST_F(SmtpTest, APortBeyondTheIntegerRangeSaturates) {
    // Values above the Int64 maximum, one past it included, become the maximum; values below the
    // minimum become the minimum.
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"99999999999999999999", "9223372036854775807"},
        {"9223372036854775808", "9223372036854775807"},
        {"-99999999999999999999", "-9223372036854775808"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Open();
        QPointer<dlgSettings_Smtp> dialog = Dialog();
        dialog->show();
        // Making the dialog the active window lets focus and Tab reach the field.
        QApplication::setActiveWindow(dialog);
        edtNumber* port = dialog->edtPort();
        port->setFocus();
        port->selectAll();
        TestSupport::Type(port, QString::fromLatin1(c.typed));
        // Leaving the field by Tab is when its text is clamped.
        TestSupport::Key(port, Qt::Key_Tab);
        EXPECT_FALSE(port->hasFocus());
        EXPECT_EQ(port->text(), c.stored);
        TestSupport::Click(dialog->btnOK());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The save succeeds, so OK ends the dialog.
        EXPECT_TRUE(dialog.isNull());
        EXPECT_TRUE(SmtpSection().contains(QByteArray("\nport=" + QByteArray(c.stored) + "\n")))
            << SmtpSection().toStdString();
        eoApp.reset();
    }
}

// A sendmail that does not work: the box shows the sender's whole error, the
// command behind its "|" included.
TEST_F(SmtpTest, TheTestMailBoxShowsTheWholeSendmailError) {
    // The configured sendmail names a program under esMain that does not exist, followed by -t.
    Open("[smtp]\nusesendmail=1\nsendmail=" + (esMain + "/kein-sendmail -t").toUtf8() +
         "\nto=a@example.org\nfrom=schule@example.org\n");
    QPointer<dlgSettings_Smtp> dialog = Dialog();
    dialog->show();
    MessageDialogTesting::QueueAnswer(MessageButtonPlace::Action);
    TestSupport::Click(dialog->btnTestmail());
    ASSERT_EQ(MessageDialogTesting::Shown().size(), 1u);
    const MessageDialog box = MessageDialogTesting::Shown()[0].Dialog;
    EXPECT_EQ(box.Message, "Das Test E-Mail konnte nicht gesendet werden!");
    const QString explanation = box.Explanation;
    // The explanation shows the whole command, a file piped by cat into the configured program.
    EXPECT_TRUE(explanation.startsWith("Fehlermeldung: Command: cat '")) << explanation.toStdString();
    EXPECT_TRUE(explanation.contains("' | " + esMain + "/kein-sendmail -t\nResult: ")) << explanation.toStdString();
    // 127 is the exit status a POSIX shell gives when it cannot find a command.
    EXPECT_TRUE(explanation.endsWith(" (ErrorCode: 127)")) << explanation.toStdString();
    TestSupport::Click(dialog->btnCancel());
}
