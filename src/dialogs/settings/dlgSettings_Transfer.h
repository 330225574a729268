#pragma once

#include "dlgSettingsFrame.h"

class QFrame;
class advAssistentPages;
class btnToolButton;
class chkCheckBox;
class cntFolder;
class edtField;
class labLabel;
class lstPopup;
class radRadioButton;

// "Datenübertragung": how the service receives the data of the school
// administration, as files in the exchange folder (page 1), from a SOAP web
// service (page 2) or as an HTTPS download (page 4). Page 0 tells that the
// chosen solution does not offer the stored mode; page 3 (FTPS) is never
// shown. The window's height follows the page shown.
//
// Only the page shown is saved. The SOAP and HTTPS addresses must begin with
// "https://" (letter case ignored) or be empty; otherwise an error box is
// shown and the dialog stays open with nothing written. The SOAP address,
// user name and password are stored as "*" (use the solution's value) when
// empty or equal to the solution's; the password compares exactly. Secrets
// sit in masked fields and are stored scrambled. Opening leaves
// App.ModalResult as the main window set it.
class dlgSettings_Transfer final : public dlgSettingsFrame {
    Q_OBJECT
public:
    dlgSettings_Transfer();

    // Shows the page (0 to 4) and fits panel, window and separator to it:
    // the panel ends 5 below the page's last control, the window 55 below
    // the panel, the separator 50 above the window's bottom edge.
    void ChangeTransfer(qint64 page);
    // Enables the proxy fields and labels of both proxy pages.
    void ChangeProxy(bool on);
    // Shows the five client-certificate controls, then fits the window.
    void ChangeSoapSSLCert(bool on);

    radRadioButton* radUebertragung_File() const { return eoRadFile; }
    radRadioButton* radUebertragung_SOAP() const { return eoRadSOAP; }
    radRadioButton* radUebertragung_HTTPS() const { return eoRadHTTPS; }
    advAssistentPages* advPages_Uebertragung() const { return eoPages; }
    labLabel* labInfoUnsupported() const { return eoLabInfoUnsupported; }
    cntFolder* cntFile_InputFolder() const { return eoCntInputFolder; }
    labLabel* labFile_InputFolder() const { return eoLabInputFolder; }
    edtField* edtSOAP_Url() const { return eoEdtSoapUrl; }
    edtField* edtSOAP_Username() const { return eoEdtSoapUsername; }
    edtField* edtSOAP_Pwd() const { return eoEdtSoapPwd; }
    chkCheckBox* chkUseProxy() const { return eoChkUseProxy; }
    labLabel* lblProxyHost() const { return eoLblProxyHost; }
    labLabel* lblProxyPort() const { return eoLblProxyPort; }
    edtField* edtSOAP_ProxyAddress() const { return eoEdtSoapProxyAddress; }
    edtField* edtSoap_ProxyPort() const { return eoEdtSoapProxyPort; }
    chkCheckBox* chkSoapSSLCert() const { return eoChkSoapSSLCert; }
    labLabel* labSoapSSLCertType() const { return eoLabSSLCertType; }
    edtField* edtSOAP_SSLCert() const { return eoEdtSSLCert; }
    btnToolButton* btnSOAP_SSLCert() const { return eoBtnSSLCert; }
    lstPopup* lstSoapSSLCertType() const { return eoLstSSLCertType; }
    edtField* edtSOAP_SSLCertPassword() const { return eoEdtSSLCertPassword; }
    edtField* edtFTP_Host() const { return eoEdtFtpHost; }
    edtField* edtFTP_Pwd() const { return eoEdtFtpPwd; }
    edtField* edtHTTPS_URL() const { return eoEdtHttpsUrl; }
    edtField* edtHTTPS_Unzip() const { return eoEdtHttpsUnzip; }
    edtField* edtHTTPS_Pwd() const { return eoEdtHttpsPwd; }
    chkCheckBox* chkUseProxyHttp() const { return eoChkUseProxyHttp; }
    labLabel* lblProxyHost1() const { return eoLblProxyHost1; }
    labLabel* lblProxyPort1() const { return eoLblProxyPort1; }
    edtField* edtHttps_ProxyAddress() const { return eoEdtHttpsProxyAddress; }
    edtField* edtHttps_ProxyPort() const { return eoEdtHttpsProxyPort; }

    // The certificate file chooser of btnSOAP_SSLCert.
    void btnSOAP_SSLCert_Action();

protected:
    void Load_Settings() override;
    bool Save_Settings() override;

private:
    void CreatePages();
    qint64 DesignBottomOf(qint64 page) const;
    // Refuses an address that is neither empty nor begins with "https://";
    // `mode` names the transfer in the message.
    bool AddressAccepted(const QString& address, const QString& mode);
    void SelectCertType(const QString& type);

    radRadioButton* eoRadFile;
    radRadioButton* eoRadSOAP;
    radRadioButton* eoRadHTTPS;
    advAssistentPages* eoPages;
    labLabel* eoLabInfoUnsupported;
    cntFolder* eoCntInputFolder;
    labLabel* eoLabInputFolder;
    edtField* eoEdtSoapUrl;
    edtField* eoEdtSoapUsername;
    edtField* eoEdtSoapPwd;
    chkCheckBox* eoChkUseProxy;
    labLabel* eoLblProxyHost;
    labLabel* eoLblProxyPort;
    edtField* eoEdtSoapProxyAddress;
    edtField* eoEdtSoapProxyPort;
    chkCheckBox* eoChkSoapSSLCert;
    labLabel* eoLabSSLCertType;
    edtField* eoEdtSSLCert;
    btnToolButton* eoBtnSSLCert;
    lstPopup* eoLstSSLCertType;
    edtField* eoEdtSSLCertPassword;
    edtField* eoEdtFtpHost;
    edtField* eoEdtFtpPwd;
    edtField* eoEdtHttpsUrl;
    edtField* eoEdtHttpsUnzip;
    edtField* eoEdtHttpsPwd;
    chkCheckBox* eoChkUseProxyHttp;
    labLabel* eoLblProxyHost1;
    labLabel* eoLblProxyPort1;
    edtField* eoEdtHttpsProxyAddress;
    edtField* eoEdtHttpsProxyPort;
};

dlgSettings_Transfer* dlgSettings_Transfer_Shared();
