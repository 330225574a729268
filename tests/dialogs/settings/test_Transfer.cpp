// The data-transfer dialog: pages and re-layout, modes offered by the
// solution, the https check, the "*" placeholders, proxy and certificate.
#include <QCoreApplication>
#include <QFrame>
#include <QPointer>
#include <QFileInfo>
#include <cerrno>

#include "DialogWorld.h"
#include "dialogs/settings/SettingsDialogs.h"
#include "dialogs/settings/dlgSettings_Transfer.h"
#include "settings/store/modSettingsFile.h"
#include "support/TestInput.h"
#include "system/FileHelpers.h"
#include "system/modCrypt.h"
#include "system/desktop/modDialogs.h"
#include "ui/controls/advAssistentPages.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/chkCheckBox.h"
#include "ui/controls/cntFolder.h"
#include "ui/controls/edtField.h"
#include "ui/controls/labLabel.h"
#include "ui/controls/radRadioButton.h"
#include "ui/lists/lstPopup.h"
#include "windows/main/DialogRegistry.h"

namespace {

const QString kSolutionUser = QStringLiteral("Schulamt");
const QString kSolutionPwd = QStringLiteral("Geheim7");
const QString kSolutionUrl = QStringLiteral("https://127.0.0.1/sv/ws");

// Panel height, window content height, separator top.
struct Layout {
    // All three are pixel values read by LayoutOf. In every expected triple the window is 165
    // taller than the panel and the separator sits 50 above the window bottom. For example, the
    // files page gives 137, then 302, then 252, and the buttons sit at 302 - 34 = 268.
    int panel, window, separator;
    bool operator==(const Layout&) const = default;
};
// Lets gtest print a mismatching Layout as panel/window/separator, such as 137/302/252, instead of
// raw bytes.
void PrintTo(const Layout& l, std::ostream* os) {
    *os << l.panel << "/" << l.window << "/" << l.separator;
}

class TransferTest : public DialogWorld {
protected:
    // Clears the chooser answer and the failing write function that some tests install, so neither
    // reaches a later test. The base teardown runs last.
    void TearDown() override {
        modDialogs::SetDialogAnswerForTests({});
        SettingsFileTesting::SetWriteFunction({});
        DialogWorld::TearDown();
    }

    // A solution "Nord" offering SOAP and HTTPS with its own SOAP address
    // and credentials, unless `description` says otherwise.
    void Solution(const QByteArray& description = {}) {
        // A null argument selects the default text. Any given description, such as
        // "[transfer]\nsoap=0\n", replaces that text whole, so the solution then has no https key
        // and no SOAP address.
        const QByteArray text = description.isNull()
                                    ? "[transfer]\nsoap=1\nhttps=1\n[soap]\nurl=" + kSolutionUrl.toUtf8() +
                                          "\nusername=" + modCrypt::PwdToSettingsvalue(kSolutionUser).toUtf8() +
                                          "\npwd=" + modCrypt::PwdToSettingsvalue(kSolutionPwd).toUtf8() +
                                          "\n[https]\nurl=https://127.0.0.1/sv/download\n"
                                    : description;
        // Named Nord to match the sv=Nord line that the tests pass to Open.
        TestSupport::WriteFile(esSV + "/Nord.ini", text);
    }

    // Returns the shared instance. The registry check expects this same pointer, and a call after
    // OK shows the values stored by that OK.
    dlgSettings_Transfer* Dialog() { return dlgSettings_Transfer_Shared(); }

    static Layout LayoutOf(dlgSettings_Transfer* dialog) {
        // Reads the three sizes that the dialog adjusts whenever the page changes.
        return {dialog->advPages_Uebertragung()->height(), dialog->height(), dialog->sepButtons()->y()};
    }
};

}  // namespace

// Steps one dialog through every page and the certificate box. It checks that panel, window and
// separator move together and that both buttons stay 34 above the bottom.
TEST_F(TransferTest, EachPageFitsPanelWindowSeparatorAndButtons) {
    Solution();
    Open("sv=Nord\n");
    dlgSettings_Transfer* dialog = Dialog();
    EXPECT_EQ(dialog->windowTitle(), "Datenübertragung");
    EXPECT_TRUE(dialog->radUebertragung_File()->isChecked());
    // Index 1 is the files page, shown because the Open line stores no transfer mode.
    EXPECT_EQ(dialog->advPages_Uebertragung()->currentIndex(), 1);
    EXPECT_EQ(LayoutOf(dialog), (Layout{137, 302, 252}));
    EXPECT_EQ(dialog->btnOK()->y(), 302 - 34);

    // Steps run in order on one dialog, so each starts from the page the previous step left. The
    // certificate box is toggled on the SOAP page and adds 57 to every height (270 to 327).
    // ChangeTransfer(0) shows the notice page, index 0, without any radio button.
    struct Step {
        const char* what;
        std::function<void()> act;
        int page;
        Layout layout;
    } steps[] = {
        {"https", [&] { dialog->radUebertragung_HTTPS()->click(); }, 4, {280, 445, 395}},
        {"soap without certificate", [&] { dialog->radUebertragung_SOAP()->click(); }, 2, {270, 435, 385}},
        {"certificate ticked", [&] { dialog->chkSoapSSLCert()->click(); }, 2, {327, 492, 442}},
        {"certificate unticked", [&] { dialog->chkSoapSSLCert()->click(); }, 2, {270, 435, 385}},
        {"notice", [&] { dialog->ChangeTransfer(0); }, 0, {151, 316, 266}},
        {"files", [&] { dialog->radUebertragung_File()->click(); }, 1, {137, 302, 252}},
    };
    for (const Step& step : steps) {
        // Names the step in any failure reported by the checks below.
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(dialog->advPages_Uebertragung()->currentIndex(), step.page);
        EXPECT_EQ(LayoutOf(dialog), step.layout);
        EXPECT_EQ(dialog->btnOK()->y(), step.layout.window - 34);
        EXPECT_EQ(dialog->btnCancel()->y(), step.layout.window - 34);
    }
    // The registry opens the same dialog for the row key.
    RegisterSettingsDialogs();
    // The row key transfer must yield the very instance already open, not a second dialog.
    EXPECT_EQ(DialogRegistry::Settings().Dialog("transfer"), dialog);
    dialog->btnCancel()->click();
}

// The solution has soap=0 and no https key. For each stored mode the notice page appears and both
// network buttons are disabled, yet the stored mode stays checked. OK closes with 1 and leaves the
// file untouched.
TEST_F(TransferTest, AStoredModeTheSolutionLacksShowsTheNoticeAndOkKeepsIt) {
    for (const char* mode : {"SOAP", "https", "ftps"}) {
        SCOPED_TRACE(mode);
        Solution("[transfer]\nsoap=0\n");
        Open("sv=Nord\ntransfer=" + QByteArray(mode) + "\n");
        // Cleared so that the 1 checked after OK comes from this round.
        eoApp->ModalResult = 0;
        const QByteArray before = FileBytes();
        QPointer<dlgSettings_Transfer> dialog = Dialog();
        EXPECT_EQ(dialog->advPages_Uebertragung()->currentIndex(), 0);
        EXPECT_EQ(LayoutOf(dialog), (Layout{151, 316, 266}));
        EXPECT_FALSE(dialog->radUebertragung_SOAP()->isEnabled());
        EXPECT_FALSE(dialog->radUebertragung_HTTPS()->isEnabled());
        EXPECT_TRUE(dialog->radUebertragung_File()->isEnabled());
        // Lower-cased so that the stored SOAP matches. ftps has no button of its own, and its
        // check falls on the files button.
        const QString m = QString::fromLatin1(mode).toLower();
        EXPECT_EQ(dialog->radUebertragung_SOAP()->isChecked(), m == "soap");
        EXPECT_EQ(dialog->radUebertragung_HTTPS()->isChecked(), m == "https");
        EXPECT_EQ(dialog->radUebertragung_File()->isChecked(), m == "ftps");
        dialog->btnOK()->click();
        // Runs pending deleteLater calls, so the QPointer turns null once the dialog has closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog.isNull());
        EXPECT_EQ(ModalResult(), 1);
        EXPECT_EQ(FileBytes(), before);
        // Dropped before the next round opens the settings again.
        eoApp.reset();
    }
}

// Each case sets one address on its page and presses OK. The https prefix is matched without
// regard to case, a leading blank or http is refused with one error box, and an empty address
// passes and saves the mode.
TEST_F(TransferTest, AddressesMustBeginWithHttps) {
    Solution();
    struct Case {
        bool soap;
        const char* url;
        bool accepted;
    } cases[] = {
        {true, "HTTPS://127.0.0.1/ws", true},
        {true, " https://127.0.0.1/ws", false},
        {true, "http://127.0.0.1/ws", false},
        {true, "", true},
        {false, "hTtPs://127.0.0.1/d", true},
        {false, "http://127.0.0.1/d", false},
        {false, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.soap ? "soap " : "https ") + c.url);
        Open("sv=Nord\n");
        // Empties the record of shown boxes, so each case counts only its own.
        MessageDialogTesting::Reset();
        const QByteArray before = FileBytes();
        QPointer<dlgSettings_Transfer> dialog = Dialog();
        (c.soap ? dialog->radUebertragung_SOAP() : dialog->radUebertragung_HTTPS())->click();
        (c.soap ? dialog->edtSOAP_Url() : dialog->edtHTTPS_URL())->setText(QString::fromLatin1(c.url));
        // Answers the error box that refused cases raise; accepted cases must show none.
        MessageDialogTesting::QueueAnswer(MessageButtonPlace::Action);
        dialog->btnOK()->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto shown = MessageDialogTesting::Shown();
        if (c.accepted) {
            EXPECT_TRUE(dialog.isNull());
            EXPECT_TRUE(shown.empty());
            EXPECT_TRUE(FileBytes().contains(c.soap ? "transfer=soap" : "transfer=https"));
        } else {
            // ASSERT ends the case before a null dialog would be used below.
            ASSERT_FALSE(dialog.isNull());
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].Dialog.Title, "Fehler");
            EXPECT_EQ(shown[0].Dialog.Message, "Sicherheitsrisiko erkannt");
            EXPECT_EQ(shown[0].Dialog.Explanation, QString(c.soap ? "Der SOAP" : "Der HTTPS") +
                                                       "-Transfer akzeptiert nur sichere Verbindungen über HTTPS.\n"
                                                       "Bitte verwenden Sie eine URL, die mit 'https://' beginnt.");
            // The box is shown without a parent window.
            EXPECT_EQ(shown[0].Window, nullptr);
            EXPECT_EQ(FileBytes(), before);
            // The refusal comes before anything reaches the store. The store stays unmodified, and
            // the mode still reads files, the default given for the absent key.
            EXPECT_FALSE(Sys().IsModified);
            EXPECT_EQ(Sys().AsString("system=transfer=files"), "files");
            // Cancel afterwards keeps the 1 of the OK.
            dialog->btnCancel()->click();
            EXPECT_EQ(ModalResult(), 1);
        }
        eoApp.reset();
    }
}

// Loads the solution's address, user and password into the SOAP fields. On OK, an address and user
// name that match the solution's despite case and outer blanks are left out of the file, while a
// differing password is scrambled under [soap].
TEST_F(TransferTest, SoapValuesEqualToTheSolutionsAreStoredAsPlaceholder) {
    Solution();
    Open("sv=Nord\ntransfer=soap\n");
    dlgSettings_Transfer* dialog = Dialog();
    EXPECT_EQ(dialog->advPages_Uebertragung()->currentIndex(), 2);
    EXPECT_EQ(dialog->edtSOAP_Url()->text(), kSolutionUrl);
    EXPECT_EQ(dialog->edtSOAP_Username()->text(), kSolutionUser);
    EXPECT_EQ(dialog->edtSOAP_Pwd()->text(), kSolutionPwd);
    EXPECT_EQ(dialog->edtSOAP_Pwd()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog->edtHTTPS_URL()->text(), "https://127.0.0.1/sv/download");
    // Address and user name in other letters still mean the solution's; the
    // password does not.
    dialog->edtSOAP_Url()->setText(kSolutionUrl.toUpper().replace("HTTPS", "https"));
    dialog->edtSOAP_Username()->setText("  " + kSolutionUser.toUpper() + " ");
    dialog->edtSOAP_Pwd()->setText(kSolutionPwd.toLower());
    dialog->btnOK()->click();
    const QByteArray file = FileBytes();
    // No url= line at all, so the HTTPS page's solution address is not written either.
    EXPECT_FALSE(file.contains("url=")) << file.toStdString();
    EXPECT_FALSE(file.contains("username=")) << file.toStdString();
    EXPECT_TRUE(file.contains(
        QByteArray("[soap]\npwd=" + modCrypt::PwdToSettingsvalue(kSolutionPwd.toLower()).toUtf8() + "\n")))
        << file.toStdString();
    // The plain password must not appear, only its scrambled form.
    EXPECT_FALSE(file.contains(kSolutionPwd.toLower().toUtf8()));

    // Own values are stored scrambled; blanks around them are not kept.
    dialog = Dialog();
    // The second call shows the password just stored, unscrambled.
    EXPECT_EQ(dialog->edtSOAP_Pwd()->text(), kSolutionPwd.toLower());
    dialog->edtSOAP_Url()->setText("https://127.0.0.1/own ");
    dialog->edtSOAP_Username()->setText(" lehrer ");
    dialog->edtSOAP_Pwd()->setText("");
    dialog->btnOK()->click();
    // The address is stored as typed, trailing blank included. The user name is trimmed before
    // scrambling, and an emptied password is stored as the placeholder *.
    EXPECT_EQ(Sys().AsString("soap=url"), "https://127.0.0.1/own ");
    EXPECT_EQ(Sys().AsString("soap=username"), modCrypt::PwdToSettingsvalue("lehrer"));
    EXPECT_EQ(Sys().AsString("soap=pwd"), "*");
}

// With no SOAP address in the solution, the field shows * and the user name is empty. OK with *
// raises a box and keeps the dialog, while an emptied field is accepted and stored as *.
TEST_F(TransferTest, NeitherStoreHoldsAnAddressTheStarIsRefusedUntilEmptied) {
    Solution("[transfer]\nsoap=1\n");
    Open("sv=Nord\ntransfer=soap\n");
    QPointer<dlgSettings_Transfer> dialog = Dialog();
    EXPECT_EQ(dialog->edtSOAP_Url()->text(), "*");
    EXPECT_EQ(dialog->edtSOAP_Username()->text(), "");
    // Answers the box that OK raises while * stands in the field.
    MessageDialogTesting::QueueAnswer(MessageButtonPlace::Action);
    dialog->btnOK()->click();
    ASSERT_FALSE(dialog.isNull());
    dialog->edtSOAP_Url()->clear();
    dialog->btnOK()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(Sys().AsString("soap=url"), "*");
}

// For stored useproxy 0 and 1, both proxy boxes load the same value. The HTTPS page shows the SOAP
// proxy address, and the port shows 8080 when none is stored.
TEST_F(TransferTest, ProxyBoxesMoveTheFieldsOfBothPages) {
    Solution();
    for (const char* stored : {"0", "1"}) {
        SCOPED_TRACE(stored);
        Open("sv=Nord\n[soap]\nuseproxy=" + QByteArray(stored) + "\nproxyaddress=proxy.schule\n");
        dlgSettings_Transfer* dialog = Dialog();
        const bool on = QByteArray(stored) == "1";
        // Host, port and their labels on both the SOAP and the HTTPS page.
        const QList<QWidget*> fields{dialog->edtSOAP_ProxyAddress(),  dialog->edtSoap_ProxyPort(),
                                     dialog->lblProxyHost(),          dialog->lblProxyPort(),
                                     dialog->edtHttps_ProxyAddress(), dialog->edtHttps_ProxyPort(),
                                     dialog->lblProxyHost1(),         dialog->lblProxyPort1()};
        EXPECT_EQ(dialog->chkUseProxy()->isChecked(), on);
        EXPECT_EQ(dialog->chkUseProxyHttp()->isChecked(), on);
        EXPECT_EQ(dialog->edtHttps_ProxyAddress()->text(), "proxy.schule");
        EXPECT_EQ(dialog->edtSoap_ProxyPort()->text(), "8080");
        // All eight fields follow the stored box.
        for (QWidget* field : fields) EXPECT_EQ(field->isEnabled(), on) << field->objectName().toStdString();
        // One box moves the fields of both pages and leaves the other box.
        dialog->chkUseProxyHttp()->click();
        for (QWidget* field : fields) EXPECT_EQ(field->isEnabled(), !on) << field->objectName().toStdString();
        EXPECT_EQ(dialog->chkUseProxy()->isChecked(), on);
        // Saving the HTTPS page stores its box.
        dialog->radUebertragung_HTTPS()->click();
        dialog->btnOK()->click();
        // The flipped value of the HTTPS box is what lands in soap=useproxy. The default 0 applies
        // only if the key is missing.
        EXPECT_EQ(Sys().AsBoolean("soap=useproxy=0"), !on);
        eoApp.reset();
    }
}

// A stored certificate ticks the box and enlarges the layout to 327/492/442. The password field
// shows the unscrambled Zert, masked.
TEST_F(TransferTest, CertificateKeysFollowTheBoxAndTheChosenFile) {
    Solution();
    Open("sv=Nord\ntransfer=soap\n[soap]\nsslcert=%main%/client.crt\nsslcert_password=" +
         modCrypt::PwdToSettingsvalue("Zert").toUtf8() + "\nsslcert_type=crt\n");
    dlgSettings_Transfer* dialog = Dialog();
    EXPECT_TRUE(dialog->chkSoapSSLCert()->isChecked());
    EXPECT_EQ(LayoutOf(dialog), (Layout{327, 492, 442}));
    EXPECT_EQ(dialog->edtSOAP_SSLCertPassword()->text(), "Zert");
    EXPECT_EQ(dialog->edtSOAP_SSLCertPassword()->echoMode(), QLineEdit::Password);
    QStringList captions;
    for (qint64 row = 0; row < dialog->lstSoapSSLCertType()->Data_Count(); ++row)
        captions << dialog->lstSoapSSLCertType()->Data_Caption(row);
    // The stored type crt is not among the four fixed captions, so it appears as a fifth row.
    EXPECT_EQ(captions, (QStringList{"PEM", "P12", "DER", "-", "crt"}));
    // Data_Key(-1) returns the stored type, crt.
    EXPECT_EQ(dialog->lstSoapSSLCertType()->Data_Key(-1).StringValue(), "crt");

    // The chooser: every file may be chosen; the ending picks the type.
    const QString pem = Native("x.PEM");
    const QString crt = Native("other.crt");
    TestSupport::WriteFile(pem, "cert");
    TestSupport::WriteFile(crt, "cert");
    QList<modDialogs::DialogRequest> requests;
    QString answer = pem;
    // Records every chooser request and answers with the file held in answer. When answer is empty
    // it returns an empty FolderItem, which the dialog takes as a cancel.
    modDialogs::SetDialogAnswerForTests([&](const modDialogs::DialogRequest& request) {
        requests << request;
        return answer.isEmpty() ? FolderItem() : FolderItem(answer);
    });
    // This call gets no filter and no suggested name, since the stored client.crt does not exist.
    // The upper-case .PEM ending sets type PEM.
    dialog->btnSOAP_SSLCert_Action();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].Filter, "");
    EXPECT_EQ(requests[0].Title, "Soap: Client Zertifikat (.pem, .der)");
    EXPECT_EQ(requests[0].SuggestedName, "");
    EXPECT_EQ(dialog->lstSoapSSLCertType()->Data_Key(-1).StringValue(), "PEM");
    // Both sides go through Path_Full, so only the resolved paths have to match.
    EXPECT_EQ(modFiles::Path_Full(dialog->edtSOAP_SSLCert()->text()),
              modFiles::Path_Full(modExtends::Data_AbsolutePath(FolderItem(pem))));
    // An existing file in the field is the start; another ending keeps the
    // type; a cancel changes nothing.
    answer = crt;
    dialog->btnSOAP_SSLCert_Action();
    // The field now holds the existing x.PEM, which is offered as the suggested name. The .crt
    // answer leaves the type at PEM.
    EXPECT_EQ(requests[1].SuggestedName, "x.PEM");
    EXPECT_EQ(dialog->lstSoapSSLCertType()->Data_Key(-1).StringValue(), "PEM");
    const QString chosen = dialog->edtSOAP_SSLCert()->text();
    // An empty answer stands for a cancelled chooser.
    answer.clear();
    dialog->btnSOAP_SSLCert_Action();
    EXPECT_EQ(dialog->edtSOAP_SSLCert()->text(), chosen);

    // Unticking and saving the SOAP page deletes the three keys.
    dialog->chkSoapSSLCert()->click();
    // Unticking hides the certificate fields and takes back the 57 pixels.
    EXPECT_FALSE(dialog->edtSOAP_SSLCert()->isVisibleTo(dialog));
    EXPECT_EQ(LayoutOf(dialog), (Layout{270, 435, 385}));
    dialog->btnOK()->click();
    // No sslcert, sslcert_password or sslcert_type key remains.
    EXPECT_FALSE(FileBytes().contains("sslcert")) << FileBytes().toStdString();
}

// The input folder defaults to %main%\Eingang, shown resolved in the label. OK creates a typed
// nested folder and stores it with colon separators.
TEST_F(TransferTest, TheFilesPageStoresTheFolderShortAndCreatesIt) {
    Solution();
    Open();
    dlgSettings_Transfer* dialog = Dialog();
    EXPECT_EQ(dialog->cntFile_InputFolder()->Data_Folder(), "%main%\\Eingang");
    EXPECT_EQ(dialog->labFile_InputFolder()->text(), esMain + "/Eingang");  // as the system writes it
    dialog->cntFile_InputFolder()->edtFolder()->clear();
    // An empty field empties the label at once, before any OK.
    EXPECT_EQ(dialog->labFile_InputFolder()->text(), "");
    const QString folder = Native("neu/tiefer");
    dialog->cntFile_InputFolder()->edtFolder()->setText(Text(folder));
    dialog->btnOK()->click();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // Only the tail is checked: each separator in the stored form is a colon, giving :neu:tiefer.
    EXPECT_TRUE(Sys().AsString("path=input").endsWith(":neu:tiefer")) << Sys().AsString("path=input").toStdString();

    // A folder under a known folder is stored with its token.
    dialog = Dialog();
    dialog->cntFile_InputFolder()->edtFolder()->setText(Text(Native("Desktop")) + "Eingang");
    dialog->btnOK()->click();
    // The Desktop part becomes its %Desktop% token, and the rest is joined with a colon.
    EXPECT_EQ(Sys().AsString("path=input"), "%Desktop%:Eingang");
    EXPECT_TRUE(QFileInfo(Native("Desktop/Eingang")).isDir());
    // "files" is the default the loading left in the store: not written.
    EXPECT_FALSE(FileBytes().contains("transfer=")) << FileBytes().toStdString();
}

// A native path is typed key by key with a trailing slash. It is shown without the slash, created
// on OK, and written to input= exactly as typed, slash included.
TEST_F(TransferTest, ATypedNativeFolderIsShownCreatedAndStoredAsTyped) {
    Solution();
    Open();
    dlgSettings_Transfer* dialog = Dialog();
    const QString folder = Native("nativ/Eingang");
    // Selecting all makes the typing replace the default folder.
    dialog->cntFile_InputFolder()->edtFolder()->selectAll();
    TestSupport::Type(dialog->cntFile_InputFolder()->edtFolder(), folder + "/");
    EXPECT_EQ(dialog->labFile_InputFolder()->text(), folder);
    dialog->btnOK()->click();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(FileBytes().contains(QByteArray("\ninput=" + folder.toUtf8() + "/\n"))) << FileBytes().toStdString();
}

// A write that fails with ENOSPC makes OK show one error box, keep the dialog open and leave the
// file bytes unchanged.
TEST_F(TransferTest, AFailedWriteKeepsTheDialogOpenAndTheFileUnchanged) {
    Solution();
    Open("sv=Nord\n");
    const QByteArray before = FileBytes();
    // Every write reports -1 with errno set to ENOSPC.
    SettingsFileTesting::SetWriteFunction([](QIODevice&, QByteArrayView) -> qint64 {
        errno = ENOSPC;
        return -1;
    });
    QPointer<dlgSettings_Transfer> dialog = Dialog();
    dialog->radUebertragung_HTTPS()->click();
    // Answers the error box so the OK click returns.
    MessageDialogTesting::QueueAnswer(MessageButtonPlace::Action);
    dialog->btnOK()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(dialog.isNull());
    ASSERT_EQ(MessageDialogTesting::Shown().size(), 1u);
    EXPECT_EQ(MessageDialogTesting::Shown()[0].Dialog.Message, "Die Einstellungen konnten nicht gespeichert werden.");
    EXPECT_EQ(FileBytes(), before);
    // Closes the dialog that the failed save left open.
    dialog->btnCancel()->click();
}
