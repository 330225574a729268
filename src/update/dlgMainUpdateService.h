#pragma once

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>

#include "core/values/CNamedValues.h"
#include "net/http/CThreadEvents.h"
#include "ui/controls/advAssistentPages.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/chkCheckBox.h"
#include "ui/controls/edtMemoBox.h"
#include "ui/controls/infDialog.h"
#include "ui/controls/labLabel.h"
#include "ui/controls/labLink.h"
#include "ui/controls/radRadioButton.h"

class QProgressBar;
class QTimer;
class CPVWebClientSSL;
class NBUpdateService;

// The self-update wizard "VLM Pedavo Service updaten": one modal window of
// ten pages (0 start, 1 version check, 2 certificate warning, 3 information
// of the service, 4 version history and offer, 5 hint before the download,
// 6 download, 7 warning about the file, 8 installation, 9 error page).
//
// All wizard state lives in the e* members below; eiStep says where the
// process stands (10 reset, 20 check requested, 25 newer offered, 26
// certificate warning, 28 service hint, 30 download requested, 35 download
// ended, 45 hint before the download, 50 file failed its check, 55 ready to
// install, 56 running version current, -1 cancelled or closing: late events
// then do nothing).
//
// The window has no close button; Escape and Return do nothing; a close by
// the window manager runs Event_Close like every other close. Closing stops
// the workers cooperatively (their stop cancels the client) and joins them
// within a bounded time; events that arrive afterwards are dropped. The
// workers never touch a widget: they reach the window through their event
// queues only. The end result goes to modPVDialogs::ModalResult.
class dlgMainUpdateService : public QDialog, public infDialog {
    Q_OBJECT
public:
    explicit dlgMainUpdateService(QWidget* parent = nullptr);
    ~dlgMainUpdateService() override;

    // ---- Entry (shared) -------------------------------------------------------------
    // Records byUser in StartedByUser, shows the one wizard window through
    // modPVDialogs::Dialog_Show and answers modPVDialogs::ModalResult: -9
    // cancelled, 1 ended (installation started or nothing installed), -1
    // ended on the error page, -2 installation failed, 0 no result.
    static qint64 Update_Execute(bool byUser);
    // The open wizard window, or a new one when none is open.
    static dlgMainUpdateService* Instance();
    static bool StartedByUser();
    // Tests: the factory of new windows (empty: the plain window).
    static void SetFactoryForTests(std::function<dlgMainUpdateService*()> factory);

    // ---- Life cycle ----------------------------------------------------------------
    // infDialog: starts the panel again, colours, makes the service client; 3.
    qint64 Load() override;
    void Event_Open();
    void Event_Activate();
    // Marks step -1, cancels the transfer, stops the timer and the workers.
    void Event_Close();
    void timClose_Action();
    static bool Environment_IsProduktiv() { return true; }
    bool Get_UpdateAllowed() const { return true; }
    QString Get_MaxVersionAllowed() const { return QString(); }
    // Bookkeeping of this window: esNewVersion as the expected version.
    void Write_ExpectedVersion();

    // ---- Page flow ------------------------------------------------------------------
    void Assistent_ShowProgress(bool show);
    void Assistent_Title(const QString& text);
    void Assistent_Clear();
    qint64 Assistent_Finish();
    void Error_Break(const QString& title, const QString& text, const std::exception* error = nullptr);
    bool Error_Available() const { return !esError_Title.isEmpty() || !esError_Text.isEmpty(); }
    void Error_Finish();

    // ---- Hint pages ------------------------------------------------------------------
    void Download_Server_Hint();
    void Download_Version_Info();
    void Download_Version_Hint();
    void Download_Setup_Hint();
    // Whether the program's bundle lies in the folder of applications or below
    // it; whole path components are compared.
    static bool ExeIsInProgrammFiles();
    static bool PathIsInside(const QString& path, const QString& root);

    // ---- Version check ----------------------------------------------------------------
    void Init_UpdateRequestValues();
    void Init_UpdateAuto();
    // On the worker: "init" (waited for), one request, one result event.
    void thrDownloadVersion_Run(CThreadEvents* thread);
    void thrDownloadVersion_OnDispatchEvent(const QString& name, const CThreadEvents::EventData& data);
    void thrStartAuto_Run(CThreadEvents* thread);
    void thrStartAuto_OnDispatchEvent(const QString& name, const CThreadEvents::EventData& data);
    // On the worker: sends the request; the answer or null.
    virtual CNamedValuesRef Thread_Download_Version_Get();
    static bool Thread_Download_Version_Check(const CNamedValues* answer);

    // Checks the answer's state, stage and branch; page 9, 3 or 4.
    virtual void Download_Version_Finish();
    // The built-in answer of a test run (never reached from the menus).
    CNamedValuesRef Download_Version_Simulate() const;
    // Compares the offered version with the running one and fills page 4.
    virtual void Download_Version_Show();
    // The running branch as shown: "Beta 2", "Beta 'feature'", "Dev", "Alpha".
    QString Format_BranchCode() const;
    static double Get_CurrentDataStructureVersion() { return 0; }
    static QString Get_CurrentVersionString() { return QString(); }
    static QString Remove_CurrentVersionString(const QString& history);
    // The address of the download now used; "" beyond the list.
    QString Get_DownloadURL() const;
    // One line per download address, each with its line end.
    QString Get_DownloadURLsAsString() const;
    // The setup parameters with their path tokens expanded.
    QString Setup_GetParameters() const;
    // The running build's moment in UTC as SQL date-time text.
    static constexpr const char* kBuildDateTimeUTC = "2024-03-05 13:19:05";
    // The version of the build tool sent as "usedTarkelVersion".
    static constexpr double kBuildToolVersion = 2023.04;
    // Tests: lets the "simulate_finish" event reach the built-in answer.
    static void EnableSimulationForTests(bool on);
    static bool SimulationEnabled();

    // ---- Download, check and installation ---------------------------------------------
    // Step 30, the memo's download lines, then the checks that may refuse.
    void Download_Version_PrepareDownload();
    void Download_Setup_Prepare();
    // Busy: progress mode. Idle: also cancels a running transfer.
    void Download_Init(bool busy);
    void Download_Setup_Begin();
    // One attempt from the address in use into the private setup folder.
    void Download_Setup_Server_Start();
    // The size the offer announced; 0 when it announced none (no, zero or a
    // negative figure).
    qint64 Download_Setup_AnnouncedSize() const;
    void Download_Setup_Post_Progress(const QString& state);
    void Socket_ReceiveProgress(qint64 bytesReceived, qint64 totalBytes);
    void Socket_DownloadComplete();
    // False: no usable file. Findings go to esDownloadSetupHint, one a line.
    bool Download_Setup_Server_Check();
    void Download_Setup_Finish();
    void Download_Setup_Finish_SaveSettings();
    void Download_Setup_Error(const QString& title, const QString& text);
    void RefuseDownload(const QString& reason, const QString& title, const QString& text);
    // -1 error page, 1 ended or installation started (quitting), -2 failed.
    virtual qint64 Assistent_FinishAndRunSetup();
    // Runs the bundle's update script; "" on success, else the message, with
    // the detail in detail.
    QString Setup_Run(QString& detail);
    // The program's reading of the script's answer (pure): "" for code 0.
    static QString Setup_ResultMessage(const QString& answer, const QString& archive, const QString& bundle,
                                       QString& detail);
    bool Setup_IsRunningModal() const;
    static QString Setup_GetFileExtension(const QString& name);
    static QString Get_MacOSAppName() { return QStringLiteral("Pedavo Service"); }
    // A plain file name: not empty, not "." or "..", no leading ".", no "/",
    // "\", ":", NUL or other control character.
    static bool SetupNameIsSafe(const QString& name);
    // The setup's file name for a download address: its last path segment,
    // percent-decoded, when that is a plain file name, else "Setup.zip"; ""
    // for no address.
    static QString SetupFileName(const QString& url);
    // Removes this user's download folders ("pv-update-*" in the temporary
    // folder) that no running download holds: those of a run that was killed.
    static void RemoveStaleSetupFolders();
    // The title strip's progress text ("5,0 von 10,0 MB ... empfangen...", or
    // "12,3 MB ... empfangen..." without a total) and the bar's percentage
    // (64-bit product).
    QString ProgressText(qint64 bytesReceived, qint64 totalBytes) const;
    static qint64 ProgressPercent(qint64 bytesReceived, qint64 totalBytes, qint64 maximum);
    // The SHA-1 of the file's bytes as 40 lower-case hex digits, read in
    // blocks; "" when the file cannot be read.
    static QString FileSHA1(const QString& path);
    // Whether the last check's findings may be ignored (only a size finding
    // with a matching checksum).
    bool ebDownloadHintIgnorable = false;
    // When the current attempt started (seconds since 1970).
    qint64 eoDownloadStartSeconds = 0;
    // The private folder (0700) of this download; "" before one is made. It
    // is held open and locked while it exists, and removed with its file
    // however the wizard ends (after an installation once the script has run).
    QString esSetupFolder;
    // The program's bundle (three levels above the executable); tests may pin it.
    static QString BundlePath();
    static void SetBundlePathForTests(const QString& path);
    // Why this user cannot put a new version in the bundle's place, naming
    // the folder (and the bundle where it is to blame): "" when it may create
    // entries in, and rename within, the folder that holds the bundle (write
    // and search access) and, where that folder has the sticky bit, owns the
    // bundle or the folder, and then one of the installer's two ways can
    // work: the exchange (a bundle that is a folder must give this user write
    // access) or the two renames (no "<bundle>.<version>.old" there, or one
    // this user can remove). "" too when there is no such folder or bundle.
    // `version` is the version text the installer is given. Asked before
    // anything is downloaded.
    static QString Setup_ReplaceRefusal(const QString& bundle, const QString& version);
    // Tests: the check that Setup_ReplaceRefusal makes for the wizard (an
    // empty function restores it).
    static void SetReplaceCheckForTests(std::function<QString(const QString& bundle)> check);
    // Tests: replaces the detached start of the new program after an install.
    static void SetLauncherForTests(std::function<bool(const QString& program)> launcher);
    // The most bytes the installer unpacks from an update (the figure its
    // script states); a download without an announced size ends there, and
    // an offer that announces more is refused before anything is fetched.
    static qint64 InstallerLimit();
    // Tests: another figure for InstallerLimit; 0 restores the installer's.
    static void SetInstallerLimitForTests(qint64 bytes);

    // ---- Controls ---------------------------------------------------------------------
    labTitle* labMainTitle() const { return eoMainTitle; }
    advAssistentPages* advPages() const { return eoPages; }
    btnPushButton* btnNext() const { return eoNext; }
    btnPushButton* btnPrevious() const { return eoPrevious; }
    btnPushButton* btnCancel() const { return eoCancel; }
    btnPushButton* btnHelp() const { return eoHelp; }
    btnPushButton* btnDBBackup() const { return Control<btnPushButton>("btnDBBackup"); }
    QProgressBar* advProgress() const { return eoProgress; }
    QTimer* timClose() const { return eoTimClose; }
    CThreadEvents* thrDownloadVersion() const { return eoThrDownloadVersion.get(); }
    CThreadEvents* thrStartAuto() const { return eoThrStartAuto.get(); }
    CPVWebClientSSL* webClientHTTPS() const { return eoWebClientHTTPS.get(); }
    labLabel* Label(const char* name) const { return Control<labLabel>(name); }
    radRadioButton* Radio(const char* name) const { return Control<radRadioButton>(name); }
    labLink* Link(const char* name) const { return Control<labLink>(name); }
    edtMemoBox* Memo(const char* name) const { return Control<edtMemoBox>(name); }
    chkCheckBox* chkHomepage() const { return Control<chkCheckBox>("chkHomepage"); }
    // Every control by name, in creation order.
    QStringList ControlNames() const { return eaControlNames; }
    template <class T>
    T* Control(const char* name) const {
        return qobject_cast<T*>(eoControls.value(QString::fromLatin1(name)));
    }

    // ---- State ------------------------------------------------------------------------
    bool ebData_IsDB = false;
    bool ebData_IsDBAdmin = false;
    bool ebData_IsDBHosting = false;
    bool ebData_IsFile = false;
    std::atomic<bool> ebDownloadingFromThreadVersion{false};
    std::atomic<bool> ebDownloadVersionInited{false};
    bool ebInitUpdateAuto = false;
    bool ebNewVersionAvailable = false;
    std::atomic<bool> ebSecureConnection{true};
    bool ebUpdateIsTestversion = false;
    bool ebUpdateTestToFinal = false;
    bool ebUsingTestversion = false;
    bool ebWindowEventActivate = false;
    bool ebWindowEventOpen = false;
    double edDatenstruktur = 0;
    double edDBDatenstrukturCurrent = 0;
    qint64 eiDownloadURLIndex = 0;
    quint64 eiFileSize = 0;
    qint64 eiHint = 0;
    std::atomic<qint64> eiStep{0};
    qint64 eiUpdateRequestID = 0;
    QString eoSetupFile;  // native path of the downloaded setup; "" for none
    std::shared_ptr<const CNamedValues> eoUpdateRequestValues;
    CNamedValuesRef eoUpdateResponseValues;
    std::shared_ptr<NBUpdateService> eoUpdateService;
    QString esBranchCode;
    QString esDownloadSetupHint;
    QStringList esDownloadURLs;
    QString esError_Text;
    QString esError_Title;
    QString esFileChecksum;
    QString esInfoMessage;
    QString esNewVersion;
    QString esResponseState;
    QString esSetupName;
    QString esSetupParameters;
    QString esSetupWebsite;

    // The program's download page (the Help menu's), the start value of
    // esSetupWebsite.
    static QString DownloadPageAddress();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void done(int result) override;

private:
    void CreateControls();
    template <class T>
    T* Add(const char* name, QWidget* parent, int left, int top, int width, int height);
    QWidget* Page(int page) const;

    void advPages_Change();
    void advPages_OnLoadPage(qint64 page);
    void advPages_OnNextPage(qint64 page, qint64& next);
    void btnNext_Action();
    void btnPrevious_Action();
    void btnCancel_Action();
    void btnHelp_Action();
    void Radio_Chosen(bool goesOn);
    void StopWorkers();
    // The private download folder: made (mkdtemp, then opened and locked),
    // the setup file created anew inside it, and removed with its content.
    bool MakeSetupFolder();
    bool CreateSetupFile();
    void RemoveSetupFolder();

    QHash<QString, QWidget*> eoControls;
    QStringList eaControlNames;
    labTitle* eoMainTitle = nullptr;
    advAssistentPages* eoPages = nullptr;
    btnPushButton* eoNext = nullptr;
    btnPushButton* eoPrevious = nullptr;
    btnPushButton* eoCancel = nullptr;
    btnPushButton* eoHelp = nullptr;
    QProgressBar* eoProgress = nullptr;
    QTimer* eoTimClose = nullptr;
    std::unique_ptr<CThreadEvents> eoThrDownloadVersion;
    std::unique_ptr<CThreadEvents> eoThrStartAuto;
    std::shared_ptr<CPVWebClientSSL> eoWebClientHTTPS;
    bool ebClosed = false;
    int eiSetupFolderFd = -1;
    // The client reported the last transfer as failed (too large, cut off, refused).
    bool ebDownloadFailed = false;
};

// Seams of the wizard's surroundings (tests).
namespace UpdateWizardSeams {
// Whether the machine has a network connection: an interface that is up, is
// not the loopback and has an address. Tests may replace it (empty: real).
bool NetworkAvailable();
void SetNetworkTest(std::function<bool()> test);
// The folder of applications ("/opt" unless configured) and the folder that
// holds the program's bundle. Tests may pin them ("" returns to the real one).
QString InstallRoot();
void SetInstallRootForTests(const QString& path);
QString BundleParentFolder();
void SetBundleParentForTests(const QString& path);
}  // namespace UpdateWizardSeams
