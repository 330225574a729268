/*
 * Builds the data-transfer dialog: three radios pick files, SOAP or HTTPS, and a stacked panel
 * shows one page per mode, with the window height following the page on show. CreatePages builds
 * five pages in the order of the Page enum, so a page's enum value is also its index in the panel.
 * Load_Settings reads the system store and the solution store, chooses the page and brings the
 * proxy and certificate controls into line; Save_Settings writes only the keys of the current
 * page. A stored "*" for the SOAP URL, user name or password stands for the solution's value, both
 * when loading and when saving.
 */
#include "dlgSettings_Transfer.h"

#include "settings/SettingsAddresses.h"
#include "system/FileHelpers.h"
#include "system/PathTokens.h"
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
#include "ui/look/btnButton.h"
#include "ui/messages/modMsgBoxes.h"

namespace {

// Design top of the page panel; CreatePages subtracts it so that controls given in window
// coordinates land on their page, and page heights are measured from the panel's top.
constexpr int kPanelTop = 110;

// Each value is both a page index and the argument ChangeTransfer takes; kFtps has a page, but no
// radio leads to it.
enum Page : qint64 { kUnsupported = 0, kFiles = 1, kSoap = 2, kFtps = 3, kHttps = 4 };

// Read from the solution's settings: whether the solution offers SOAP and HTTPS, which enables the
// matching radio.
const QString kSolutionSoap = QStringLiteral("transfer=soap=0");
const QString kSolutionHttps = QStringLiteral("transfer=https=0");
const QString kTransfer = QStringLiteral("system=transfer=files");
const QString kSoapUrl = QStringLiteral("soap=url=*");
const QString kSoapUsername = QStringLiteral("soap=username=*");
const QString kSoapPwd = QStringLiteral("soap=pwd=*");
// The three proxy keys serve both the SOAP and the HTTPS page: both load them, and whichever page
// is current when saving writes them.
const QString kUseProxy = QStringLiteral("soap=useproxy=0");
const QString kProxyAddress = QStringLiteral("soap=proxyaddress=localhost");
const QString kProxyPort = QStringLiteral("soap=proxyport=8080");
const QString kSslCert = QStringLiteral("soap=sslcert=");
const QString kSslCertPassword = QStringLiteral("soap=sslcert_password=");
const QString kSslCertType = QStringLiteral("soap=sslcert_type=PEM");
const QString kHttpsUrl = QStringLiteral("https=url");
const QString kHttpsZip = QStringLiteral("https=zip=7za e -y -w%path% -o%path% -p%pass% %file%");
const QString kHttpsPwd = QStringLiteral("https=pwd");
// In kSoapUrl, kSoapUsername and kSoapPwd this value means "use the solution's value".
const QString kPlaceholder = QStringLiteral("*");

// Used for transfer modes, URL prefixes, user names and file endings, so "SOAP" matches "soap".
bool SameText(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Each of these helpers returns its argument, so it can wrap the on(...) call that places the
// control.
labLabel* MultiLine(labLabel* label) {
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

labLabel* RightAligned(labLabel* label) {
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

edtField* Masked(edtField* field) {
    field->setEchoMode(QLineEdit::Password);
    return field;
}

}  // namespace

dlgSettings_Transfer::dlgSettings_Transfer() : dlgSettingsFrame(QStringLiteral("Datenübertragung"), 440, 500) {
    // The result the main window set stays: a refused OK followed by Cancel
    // still reports the 1 of the OK.
    ebResetsModalResult = false;

    eoRadFile = Place(new radRadioButton(QStringLiteral("Dateitransfer in einen bestimmten Zielordner"), this),
                      "radUebertragung_File", 20, 15, 410, 20);
    eoRadSOAP = Place(new radRadioButton(QStringLiteral("Datenabruf über Webservice (SOAP)"), this),
                      "radUebertragung_SOAP", 20, 45, 410, 20);
    eoRadHTTPS = Place(new radRadioButton(QStringLiteral("Datenabruf über HTTPS-Server"), this),
                       "radUebertragung_HTTPS", 20, 75, 410, 20);
    for (radRadioButton* radio : {eoRadFile, eoRadSOAP, eoRadHTTPS}) radio->Bold(true);
    // File mode is only the design default; Load_Settings sets the radio from the store.
    eoRadFile->setChecked(true);

    // The panel starts at its design top; its height is reset by every ChangeTransfer call.
    eoPages = Place(new advAssistentPages(this), "advPages_Uebertragung", 0, kPanelTop, 440, 335);
    // Runs before the handlers below are set, since they use controls that CreatePages creates.
    CreatePages();
    eoPages->setCurrentIndex(kUnsupported);

    // A radio switches straight to its page; the notice page is chosen only by Load_Settings, when
    // the stored mode is not offered.
    eoRadFile->Action = [this] { ChangeTransfer(kFiles); };
    eoRadSOAP->Action = [this] { ChangeTransfer(kSoap); };
    eoRadHTTPS->Action = [this] { ChangeTransfer(kHttps); };
    // The label shows the folder as the system writes it; the field keeps the stored form.
    eoCntInputFolder->OnTextChanged = [this] {
        eoLabInputFolder->setText(modFiles::Path_Native(eoCntInputFolder->Data_AbsoluteName()));
    };
    eoCntInputFolder->OnFolderChanged = [this](const QString& path) {
        eoLabInputFolder->setText(modFiles::Path_Native(path));
    };
    // Both proxy boxes drive the proxy controls of both pages.
    eoChkUseProxy->OnChange = [this] { ChangeProxy(eoChkUseProxy->isChecked()); };
    eoChkUseProxyHttp->OnChange = [this] { ChangeProxy(eoChkUseProxyHttp->isChecked()); };
    eoChkSoapSSLCert->OnChange = [this] { ChangeSoapSSLCert(eoChkSoapSSLCert->isChecked()); };
    eoBtnSSLCert->Action = [this] { btnSOAP_SSLCert_Action(); };
}

void dlgSettings_Transfer::CreatePages() {
    // Five pages, one per Page value, added in order so that addWidget gives page i the index i.
    QWidget* pages[5];
    for (QWidget*& page : pages) {
        page = new QWidget(eoPages);
        eoPages->addWidget(page);
    }
    // Design positions are in window coordinates; a page starts at the panel's top.
    auto on = [this](QWidget* page, auto* control, const char* name, int left, int top, int width, int height) {
        // Reparented before Place so the control sits inside the page; a control designed at top
        // 118 ends up at 8 on its page.
        control->setParent(page);
        return Place(control, name, left, top - kPanelTop, width, height);
    };

    // Page 0: the stored mode is not offered.
    eoLabInfoUnsupported = MultiLine(
        on(pages[kUnsupported],
           new labLabel(QStringLiteral("Leider wird diese Art der Datenübertragung von der eingesetzten "
                                       "Schulverwaltungslösung nicht unterstützt.\n\nBitte wählen Sie eine andere "
                                       "Datenübertragungsart aus oder fragen Sie den Anbieter der "
                                       "Schulverwaltungslösung nach der gewünschten Erweiterung an."),
                        nullptr),
           "labInfoUnsupported", 35, 127, 374, 129));

    // Page 1: exchange folder.
    QWidget* files = pages[kFiles];
    MultiLine(on(files,
                 new labLabel(QStringLiteral("Die XML-Dateien werden von der Schulverwaltung jeweils im folgenden "
                                             "Ordner bereitgelegt:"),
                              nullptr),
                 "labLabel2", 20, 118, 379, 35));
    eoCntInputFolder = on(files, new cntFolder(nullptr), "cntFile_InputFolder", 20, 158, 400, 33);
    eoCntInputFolder->Label(QStringLiteral("Eingangsordner:"));
    eoLabInputFolder = MultiLine(on(files, new labLabel(QStringLiteral("Unbekannter Ordner!"), nullptr),
                                    "labFile_InputFolder", 20, 203, 400, 39));

    // Page 2: SOAP web service with proxy and client certificate.
    QWidget* soap = pages[kSoap];
    on(soap, new labLabel(QStringLiteral("Webservice URL:"), nullptr), "labLabel3", 20, 118, 100, 20);
    eoEdtSoapUrl = on(soap, new edtField(nullptr), "edtSOAP_Url", 20, 143, 400, 22);
    on(soap, new labLabel(QStringLiteral("Benutzername:"), nullptr), "labLabel4", 20, 183, 190, 20);
    on(soap, new labLabel(QStringLiteral("Kennwort:"), nullptr), "labLabel5", 230, 183, 190, 20);
    eoEdtSoapUsername = on(soap, new edtField(nullptr), "edtSOAP_Username", 20, 208, 190, 22);
    eoEdtSoapPwd = Masked(on(soap, new edtField(nullptr), "edtSOAP_Pwd", 230, 208, 190, 22));
    // A separator takes only a top, which is turned into page coordinates by hand: 245 becomes
    // 135.
    PlaceSeparator(soap, "sepSoapProxy", 245 - kPanelTop, 440);
    eoChkUseProxy = on(soap, new chkCheckBox(QStringLiteral("Verbindung über Proxyserver herstellen"), nullptr),
                       "chkUseProxy", 20, 255, 300, 20);
    eoLblProxyHost = on(soap, new labLabel(QStringLiteral("Proxy Host:"), nullptr), "lblProxyHost", 20, 285, 100, 20);
    eoLblProxyPort =
        RightAligned(on(soap, new labLabel(QStringLiteral("Proxy Port:"), nullptr), "lblProxyPort", 340, 285, 80, 20));
    eoEdtSoapProxyAddress = on(soap, new edtField(nullptr), "edtSOAP_ProxyAddress", 20, 310, 330, 22);
    eoEdtSoapProxyPort = on(soap, new edtField(nullptr), "edtSoap_ProxyPort", 360, 310, 60, 22);
    PlaceSeparator(soap, "sepSoapClientCertificate", 345 - kPanelTop, 440);
    eoChkSoapSSLCert = on(soap, new chkCheckBox(QStringLiteral("Verbindung mit Client Zertifikat "), nullptr),
                          "chkSoapSSLCert", 20, 355, 291, 20);
    eoLabSSLCertType = RightAligned(
        on(soap, new labLabel(QStringLiteral("Zertifikat Typ:"), nullptr), "labSoapSSLCertType", 323, 355, 97, 20));
    eoEdtSSLCert = on(soap, new edtField(nullptr), "edtSOAP_SSLCert", 20, 380, 305, 22);
    eoEdtSSLCert->setPlaceholderText(QStringLiteral("Dateiverknüpfung: Client Zertifikat"));
    // Opens the file chooser; it takes no focus, so tabbing goes from the path straight to the
    // type list.
    eoBtnSSLCert = on(soap, new btnToolButton(nullptr), "btnSOAP_SSLCert", 328, 380, 22, 22);
    eoBtnSSLCert->setToolTip(QStringLiteral("Zertifikatsdatei wählen..."));
    eoBtnSSLCert->setFocusPolicy(Qt::NoFocus);
    eoBtnSSLCert->IconName(QStringLiteral("constCmd_IconName_Points"));
    eoLstSSLCertType = on(soap, new lstPopup(nullptr), "lstSoapSSLCertType", 360, 380, 60, 22);
    eoEdtSSLCertPassword = Masked(on(soap, new edtField(nullptr), "edtSOAP_SSLCertPassword", 20, 410, 328, 22));
    eoEdtSSLCertPassword->setPlaceholderText(QStringLiteral("Kennwort für Zertifikat"));

    // Page 3: FTPS server; never shown, nothing loads or saves it.
    QWidget* ftps = pages[kFtps];
    on(ftps, new labLabel(QStringLiteral("FTPS-Server Host:"), nullptr), "labLabel8", 20, 118, 308, 20);
    RightAligned(on(ftps, new labLabel(QStringLiteral("Server Port:"), nullptr), "lblServerPort", 340, 118, 80, 20));
    eoEdtFtpHost = on(ftps, new edtField(nullptr), "edtFTP_Host", 20, 143, 328, 22);
    on(ftps, new edtField(nullptr), "edtFTP_Port", 360, 143, 60, 22);
    on(ftps, new labLabel(QStringLiteral("Verzeichnis:"), nullptr), "labLabel9", 20, 183, 400, 20);
    on(ftps, new edtField(nullptr), "edtFTP_Path", 20, 208, 400, 22);
    on(ftps, new labLabel(QStringLiteral("Benutzername für Authentifizierung beim FTP-Server:"), nullptr), "labLabel7",
       20, 248, 400, 20);
    on(ftps, new edtField(nullptr), "edtFTP_Username", 20, 273, 400, 22);
    on(ftps, new labLabel(QStringLiteral("Kennwort:"), nullptr), "labLabel6", 20, 313, 400, 20);
    eoEdtFtpPwd = Masked(on(ftps, new edtField(nullptr), "edtFTP_Pwd", 20, 338, 400, 22));

    // Page 4: HTTPS download with proxy.
    QWidget* https = pages[kHttps];
    on(https, new labLabel(QStringLiteral("HTTPS-URL:"), nullptr), "labLabel12", 20, 118, 100, 20);
    eoEdtHttpsUrl = on(https, new edtField(nullptr), "edtHTTPS_URL", 20, 143, 400, 22);
    on(https, new labLabel(QStringLiteral("Befehl zum Entpacken:"), nullptr), "labLabel10", 20, 183, 400, 20);
    eoEdtHttpsUnzip = on(https, new edtField(nullptr), "edtHTTPS_Unzip", 20, 208, 400, 22);
    on(https, new labLabel(QStringLiteral("Ziparchiv-Kennwort:"), nullptr), "labLabel11", 20, 243, 400, 20);
    eoEdtHttpsPwd = Masked(on(https, new edtField(nullptr), "edtHTTPS_Pwd", 17, 268, 400, 22));
    eoChkUseProxyHttp = on(https, new chkCheckBox(QStringLiteral("Verbindung über Proxy herstellen"), nullptr),
                           "chkUseProxyHttp", 20, 308, 300, 20);
    eoLblProxyHost1 =
        on(https, new labLabel(QStringLiteral("Proxy Host:"), nullptr), "lblProxyHost1", 20, 338, 100, 20);
    eoLblProxyPort1 = RightAligned(
        on(https, new labLabel(QStringLiteral("Proxy Port:"), nullptr), "lblProxyPort1", 340, 338, 80, 20));
    eoEdtHttpsProxyAddress = on(https, new edtField(nullptr), "edtHttps_ProxyAddress", 20, 363, 328, 22);
    eoEdtHttpsProxyPort = on(https, new edtField(nullptr), "edtHttps_ProxyPort", 360, 363, 60, 22);
}

qint64 dlgSettings_Transfer::DesignBottomOf(qint64 page) const {
    // The design bottom (top + height) of each page's last control; opened
    // controls may be drawn lower, the layout keeps the design's measures.
    switch (page) {
        case kUnsupported:
            return 127 + 129;  // labInfoUnsupported
        case kFiles:
            return 203 + 39;  // labFile_InputFolder
        case kSoap:
            // The SOAP page is shorter while the certificate box is off and its controls are
            // hidden: its bottom is then the checkbox at 375 instead of 432.
            return eoEdtSSLCertPassword->isVisibleTo(eoPages->widget(kSoap)) ? 410 + 22   // edtSOAP_SSLCertPassword
                                                                             : 355 + 20;  // chkSoapSSLCert
        case kFtps:
            return 338 + 22;  // edtFTP_Pwd
        default:
            // Page kHttps falls here; all values are window coordinates, which ChangeTransfer
            // turns into a panel height.
            return 363 + 22;  // edtHttps_ProxyAddress
    }
}

void dlgSettings_Transfer::ChangeTransfer(qint64 page) {
    eoPages->setCurrentIndex(int(page));
    // Example for the files page with the panel at 110: bottom 242 plus a margin of 5 minus 110
    // gives a panel 137 high, and the window becomes 110 + 137 + 55 = 302, with the separator at
    // 252.
    const int panelHeight = int(DesignBottomOf(page)) + 5 - eoPages->y();
    eoPages->resize(eoPages->width(), panelHeight);
    const int windowHeight = eoPages->y() + panelHeight + 55;
    // Taken before setFixedSize changes height(), so grow is the old-to-new difference, e.g. +190
    // when going from the files page (302) to SOAP with certificate (492).
    const int grow = windowHeight - height();
    setFixedSize(width(), windowHeight);
    // The separator is placed absolutely, 50 above the bottom, while the buttons are moved
    // relatively by grow.
    sepButtons()->move(sepButtons()->x(), windowHeight - 50);
    // The buttons keep their distance to the bottom edge.
    for (QWidget* button : {static_cast<QWidget*>(btnOK()), static_cast<QWidget*>(btnCancel())})
        button->move(button->x(), button->y() + grow);
}

// Enables or disables the host and port labels and fields of the SOAP and the HTTPS page together.
void dlgSettings_Transfer::ChangeProxy(bool on) {
    for (QWidget* control :
         std::initializer_list<QWidget*>{eoEdtSoapProxyAddress, eoEdtSoapProxyPort, eoLblProxyHost, eoLblProxyPort,
                                         eoEdtHttpsProxyAddress, eoEdtHttpsProxyPort, eoLblProxyHost1, eoLblProxyPort1})
        control->setEnabled(on);
}

// Visibility changes the SOAP page's bottom in DesignBottomOf, so the window is resized after the
// controls are shown or hidden, not before.
void dlgSettings_Transfer::ChangeSoapSSLCert(bool on) {
    for (QWidget* control : std::initializer_list<QWidget*>{eoLabSSLCertType, eoEdtSSLCert, eoBtnSSLCert,
                                                            eoLstSSLCertType, eoEdtSSLCertPassword})
        control->setVisible(on);
    ChangeTransfer(eoPages->currentIndex());
}

void dlgSettings_Transfer::SelectCertType(const QString& type) {
    // A type that is not among the rows is added as its own row and selected, so an unknown stored
    // type is written back unchanged by a save.
    eoLstSSLCertType->Sel_KeyAdding(Variant(type), type, true);
}

void dlgSettings_Transfer::btnSOAP_SSLCert_Action() {
    // Stays empty unless the field names an existing file, which the chooser then starts from.
    QString start;
    const QString text = eoEdtSSLCert->text().trimmed();
    if (!text.isEmpty()) {
        const FolderItem current = modFiles::FolderItem_From(modFiles::Path_Full(text));
        if (current && current.Exists() && !modExtends::IsFolderOrVolume(current))
            start = modExtends::Data_AbsolutePath(current);
    }
    // Every file may be chosen: certificates come with many endings.
    const FolderItem chosen = modDialogs::Dlg_FileOpen(start, QStringLiteral("Alle Dateien"),
                                                       QStringLiteral("Soap: Client Zertifikat (.pem, .der)"));
    // A cancelled chooser, a file that no longer exists or a folder leaves both the field and the
    // type unchanged.
    if (!chosen || !chosen.Exists() || modExtends::IsFolderOrVolume(chosen))
        return;
    // Stored in short form; the type is then taken from the last four characters of that text.
    eoEdtSSLCert->setText(modFiles::Path_Short(modExtends::Data_AbsolutePath(chosen)));
    // For ".../client.p12" the ending ".p12" matches ".P12" ignoring case and selects P12; an
    // ending such as ".crt" keeps the current type.
    const QString ending = eoEdtSSLCert->text().right(4);
    for (const QString& type : {QStringLiteral("PEM"), QStringLiteral("DER"), QStringLiteral("P12")})
        if (SameText(ending, QLatin1Char('.') + type))
            SelectCertType(type);
}

void dlgSettings_Transfer::Load_Settings() {
    CSettings& sys = *Settings_Sys();
    CSettings& sv = *Settings_SV();

    // Radios for modes the solution does not offer are disabled, though one of them may still be
    // checked for a stored mode below.
    eoRadSOAP->setEnabled(sv.AsBoolean(kSolutionSoap));
    eoRadHTTPS->setEnabled(sv.AsBoolean(kSolutionHttps));

    const QString mode = sys.AsString(kTransfer);
    // An empty mode counts as files; a stored soap or https whose radio is disabled keeps that
    // radio checked but shows the notice page, and any other text shows the notice page with the
    // radios left as they are.
    if (mode.isEmpty() || SameText(mode, QStringLiteral("files"))) {
        eoRadFile->setChecked(true);
        ChangeTransfer(kFiles);
    } else if (SameText(mode, QStringLiteral("soap"))) {
        eoRadSOAP->setChecked(true);
        ChangeTransfer(eoRadSOAP->isEnabled() ? kSoap : kUnsupported);
    } else if (SameText(mode, QStringLiteral("https"))) {
        eoRadHTTPS->setChecked(true);
        ChangeTransfer(eoRadHTTPS->isEnabled() ? kHttps : kUnsupported);
    } else {
        ChangeTransfer(kUnsupported);
    }

    eoCntInputFolder->Data_Folder(sys.AsString(SettingsAddress::kPathInput));

    // A stored "*" shows the solution's URL; any other stored value is shown as it is.
    QString url = sys.AsString(kSoapUrl);
    if (url == kPlaceholder)
        url = sv.AsString(kSoapUrl);
    eoEdtSoapUrl->setText(url);
    // User name and password are trimmed before the "*" test and unscrambled afterwards, whichever
    // of the two stores they came from.
    QString username = sys.AsString(kSoapUsername).trimmed();
    if (username == kPlaceholder)
        username = sv.AsString(kSoapUsername).trimmed();
    eoEdtSoapUsername->setText(modCrypt::SettingsvalueToPwd(username));
    QString password = sys.AsString(kSoapPwd).trimmed();
    if (password == kPlaceholder)
        password = sv.AsString(kSoapPwd).trimmed();
    eoEdtSoapPwd->setText(modCrypt::SettingsvalueToPwd(password));

    eoChkUseProxy->setChecked(sys.AsBoolean(kUseProxy));
    eoEdtSoapProxyAddress->setText(sys.AsString(kProxyAddress));
    eoEdtSoapProxyPort->setText(sys.AsString(kProxyPort));

    eoEdtSSLCert->setText(sys.AsString(kSslCert));
    eoEdtSSLCertPassword->setText(modCrypt::SettingsvalueToPwd(sys.AsString(kSslCertPassword)));
    // A missing or blank type is shown as PEM.
    QString type = sys.Exists(kSslCertType) ? sys.AsString(kSslCertType).trimmed() : QString();
    if (type.isEmpty())
        type = QStringLiteral("PEM");
    // The list is cleared and refilled on every load, so repeated openings do not pile up rows.
    eoLstSSLCertType->Data_Clear(false);
    for (const QString& row : {QStringLiteral("PEM"), QStringLiteral("P12"), QStringLiteral("DER")})
        eoLstSSLCertType->Data_Add(row, Variant(row));
    SelectCertType(type);
    // The certificate box is ticked exactly when a certificate path is stored; type and password
    // are loaded either way.
    eoChkSoapSSLCert->setChecked(!eoEdtSSLCert->text().trimmed().isEmpty());

    // Unlike the SOAP URL, an empty HTTPS URL, not "*", falls back to the solution's value.
    QString httpsUrl = sys.AsString(kHttpsUrl);
    if (httpsUrl.isEmpty())
        httpsUrl = sv.AsString(kHttpsUrl);
    eoEdtHttpsUrl->setText(httpsUrl);
    eoEdtHttpsUnzip->setText(sys.AsString(kHttpsZip));
    eoEdtHttpsPwd->setText(modCrypt::SettingsvalueToPwd(sys.AsString(kHttpsPwd)));
    // The HTTPS page loads the same proxy keys as the SOAP page.
    eoChkUseProxyHttp->setChecked(sys.AsBoolean(kUseProxy));
    eoEdtHttpsProxyAddress->setText(sys.AsString(kProxyAddress));
    eoEdtHttpsProxyPort->setText(sys.AsString(kProxyPort));

    // The boxes' change events follow only real changes; a box loaded with
    // its design value (unticked) leaves its controls as designed, so the
    // dependent controls are brought into line here once.
    ChangeProxy(eoChkUseProxy->isChecked());
    ChangeSoapSSLCert(eoChkSoapSSLCert->isChecked());
    ChangeTransfer(eoPages->currentIndex());
}

bool dlgSettings_Transfer::AddressAccepted(const QString& address, const QString& mode) {
    if (address.isEmpty() || SameText(address.left(8), QStringLiteral("https://")))
        return true;
    modMsgBoxes::MsgBox_Error(QStringLiteral("Sicherheitsrisiko erkannt"),
                              QStringLiteral("Der ") + mode +
                                  QStringLiteral("-Transfer akzeptiert nur sichere Verbindungen über HTTPS.\n"
                                                 "Bitte verwenden Sie eine URL, die mit 'https://' beginnt."),
                              nullptr);
    // False makes Save_Settings stop before it writes any key of that page.
    return false;
}

bool dlgSettings_Transfer::Save_Settings() {
    CSettings& sys = *Settings_Sys();
    CSettings& sv = *Settings_SV();

    // Only the page on show is saved; the settings of the other modes stay as stored.
    switch (eoPages->currentIndex()) {
        case kFiles: {
            const QString folder = eoCntInputFolder->Data_Folder();
            sys.SetAsString(kTransfer, QStringLiteral("files"));
            // Stored in short form, the same form Load_Settings hands back to the folder chooser.
            sys.SetAsString(SettingsAddress::kPathInput, modFiles::Path_Short(folder));
            // A path the file gave by a guess between encodings is kept, not made.
            if (!folder.trimmed().isEmpty())
                sys.Folder_Path(SettingsAddress::kPathInput);
            break;
        }
        case kSoap: {
            const QString url = eoEdtSoapUrl->text();
            // Checked before any write, so a refused URL leaves the store as it was.
            if (!AddressAccepted(url, QStringLiteral("SOAP")))
                return false;
            sys.SetAsString(kTransfer, QStringLiteral("soap"));
            sys.SetAsString(kSoapUrl, url.isEmpty() || SameText(url, sv.AsString(kSoapUrl)) ? kPlaceholder : url);
            const QString username = eoEdtSoapUsername->text().trimmed();
            // The solution keeps its user name and password scrambled, so they are unscrambled for
            // the comparison; only an entry that differs is scrambled and stored.
            const QString solutionUsername = modCrypt::SettingsvalueToPwd(sv.AsString(kSoapUsername));
            sys.SetAsString(kSoapUsername, username.isEmpty() || SameText(username, solutionUsername)
                                               ? kPlaceholder
                                               : modCrypt::PwdToSettingsvalue(username));
            // A password is a secret: letter case counts.
            const QString password = eoEdtSoapPwd->text().trimmed();
            const QString solutionPassword = modCrypt::SettingsvalueToPwd(sv.AsString(kSoapPwd));
            sys.SetAsString(kSoapPwd, password.isEmpty() || password == solutionPassword
                                          ? kPlaceholder
                                          : modCrypt::PwdToSettingsvalue(password));
            sys.SetAsBoolean(kUseProxy, eoChkUseProxy->isChecked());
            sys.SetAsString(kProxyAddress, eoEdtSoapProxyAddress->text());
            sys.SetAsString(kProxyPort, eoEdtSoapProxyPort->text());
            // With the box unticked the certificate keys are removed, so the next load finds no
            // path and leaves the box unticked.
            if (!eoChkSoapSSLCert->isChecked()) {
                sys.Delete(kSslCert);
                sys.Delete(kSslCertPassword);
                sys.Delete(kSslCertType);
            } else {
                sys.SetAsString(kSslCert, eoEdtSSLCert->text().trimmed());
                sys.SetAsString(kSslCertPassword, modCrypt::PwdToSettingsvalue(eoEdtSSLCertPassword->text().trimmed()));
                // The selected row's key, which for a row added by SelectCertType is the stored
                // type itself.
                sys.SetAsString(kSslCertType, eoLstSSLCertType->Data_Key(-1).StringValue());
            }
            break;
        }
        case kHttps: {
            const QString url = eoEdtHttpsUrl->text();
            if (!AddressAccepted(url, QStringLiteral("HTTPS")))
                return false;
            sys.SetAsString(kTransfer, QStringLiteral("https"));
            // Stored as typed, never as "*"; the next load shows it directly.
            sys.SetAsString(kHttpsUrl, url);
            sys.SetAsString(kHttpsZip, eoEdtHttpsUnzip->text());
            sys.SetAsString(kHttpsPwd, modCrypt::PwdToSettingsvalue(eoEdtHttpsPwd->text().trimmed()));
            // Writes the same proxy keys as the SOAP page, taken from the HTTPS page's controls.
            sys.SetAsBoolean(kUseProxy, eoChkUseProxyHttp->isChecked());
            sys.SetAsString(kProxyAddress, eoEdtHttpsProxyAddress->text());
            sys.SetAsString(kProxyPort, eoEdtHttpsProxyPort->text());
            break;
        }
        default:
            // The notice page and the FTPS page write nothing.
            break;
    }
    // Reached for every page, the notice page included, where OK saves the store without any
    // change from this dialog.
    return Settings_Save(sys);
}

dlgSettings_Transfer* dlgSettings_Transfer_Shared() {
    return dlgSettingsFrame::Shared<dlgSettings_Transfer>();
}
