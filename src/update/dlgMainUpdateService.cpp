/*
 * Update wizard: a fixed-size QDialog whose ten pages sit in an advAssistentPages panel, built
 * from design tables in CreateControls and shown modally by Update_Execute through
 * modPVDialogs::Dialog_Show. The step number eiStep and the visible radio choices decide the next
 * page in advPages_OnNextPage. advPages_OnLoadPage fills a page as it is entered, and
 * advPages_Change sets its title. The version query runs on the thrDownloadVersion worker, which
 * first waits for an "init" event handled on the dialog side and reports its outcome as events.
 * Errors collected by Error_Break show on page 9. Event_Close sets eiStep to -1, which event
 * handlers check to ignore anything arriving late.
 */
#include "dlgMainUpdateService.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QProgressBar>
#include <QTimer>

#include "UpdateBookkeeping.h"
#include "app/App.h"
#include "app/interfaces/AppAccess.h"
#include "core/values/Color.h"
#include "net/http/CPVWebClientSSL.h"
#include "net/services/NBWebService.h"
#include "net/services/ServiceEndpoints.h"
#include "net/services/modWeb.h"
#include "settings/CSettings.h"
#include "system/modSystem.h"
#include "ui/controls/advAssistentPages.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/chkCheckBox.h"
#include "ui/controls/edtMemoBox.h"
#include "ui/controls/labLabel.h"
#include "ui/controls/labLink.h"
#include "ui/controls/radRadioButton.h"
#include "ui/look/modColors.h"
#include "ui/messages/modPVDialogs.h"
#include "system/desktop/modSystem_Desktop.h"

namespace {

// The one live wizard. It is cleared by the destructor and by Update_Execute's Release, so each
// Update_Execute after a finished one builds a new window.
QPointer<dlgMainUpdateService> gWindow;
// Set by each Update_Execute before the window is built. The constructor's Event_Open, Load and
// Init_UpdateAuto all read it.
bool gStartedByUser = true;
// When set, Instance builds the window through it instead of new.
std::function<dlgMainUpdateService*()> gFactory;

const QString kWikiUpdate = QStringLiteral("pedavo:desktop:arbeitsablaeufe:installieren:desktop_updaten");
const QString kWikiDatenschutz = QStringLiteral("pedavo:desktop:arbeitsablaeufe:installieren:update_datenschutz");
const QString kWikiWasIstNeu = QStringLiteral("pedavo:desktop:wasistneu:wasistneu");
const QString kCheckInternet = QStringLiteral(
    "Bitte überprüfen Sie die Internetverbindung und wiederholen Sie das Update allenfalls zu einem späteren "
    "Zeitpunkt.");
const QString kEOL = QStringLiteral("\n");

// Sets both WindowText, used by labels, and Text, used by edit widgets, so either kind of control
// takes the colour.
void SetTextColor(QWidget* widget, const Color& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, modColors::ToQColor(color));
    palette.setColor(QPalette::Text, modColors::ToQColor(color));
    widget->setPalette(palette);
}

void SetBold(QWidget* widget, bool bold) {
    QFont font = widget->font();
    font.setBold(bold);
    widget->setFont(font);
}

void SetPointSize(QWidget* widget, int size) {
    QFont font = widget->font();
    font.setPointSize(size);
    widget->setFont(font);
}

// The design of one control: its name, page (-1: on the window), place,
// size and text when built.
struct Design {
    // Page -1 means the control sits on the window itself. Left and Top are always window
    // coordinates; Add converts them for pages.
    const char* Name;
    int Page;
    int Left, Top, Width, Height;
    const char* Text;
};

// Overrides for tests. An empty function or string means the real source is used.
std::function<bool()> gNetworkTest;
QString gInstallRoot;
QString gBundleParent;

}  // namespace

// ---- Seams ------------------------------------------------------------------------------

namespace UpdateWizardSeams {

bool NetworkAvailable() {
    // An installed test function decides alone; the interface list is not read then.
    if (gNetworkTest)
        return gNetworkTest();
    // An interface that is up and running, not the loopback, with an address.
    ifaddrs* list = nullptr;
    // If the interface list cannot be read, no network counts as available.
    if (getifaddrs(&list) != 0)
        return false;
    bool available = false;
    for (const ifaddrs* item = list; item && !available; item = item->ifa_next) {
        const unsigned flags = item->ifa_flags;
        // ifa_addr can be null for some entries, so it is tested before its family is read. The
        // loop stops at the first interface that qualifies.
        available = item->ifa_addr && (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK) &&
                    (item->ifa_addr->sa_family == AF_INET || item->ifa_addr->sa_family == AF_INET6);
    }
    freeifaddrs(list);
    return available;
}

void SetNetworkTest(std::function<bool()> test) {
    gNetworkTest = std::move(test);
}

QString InstallRoot() {
    if (!gInstallRoot.isEmpty())
        return gInstallRoot;
    // Reads [Update] InstallRoot from the application store, default "/opt"; without a store the
    // default is used as well.
    if (auto store = UpdateBookkeeping::Update_Settings_App())
        return store->AsString_ByNames(QStringLiteral("Update"), QStringLiteral("InstallRoot"), QStringLiteral("/opt"));
    return QStringLiteral("/opt");
}

void SetInstallRootForTests(const QString& path) {
    gInstallRoot = path;
}

QString BundleParentFolder() {
    if (!gBundleParent.isEmpty())
        return gBundleParent;
    // The executable lies in <bundle>/Contents/MacOS; the bundle's folder is
    // one level above the bundle.
    QDir dir(QCoreApplication::applicationDirPath());
    // Example: an executable in /a/X.app/Contents/MacOS gives /a. If any level cannot be climbed
    // the answer is empty, and PathIsInside then answers false.
    for (int level = 0; level < 3; ++level)
        if (!dir.cdUp())
            return QString();
    return dir.absolutePath();
}

void SetBundleParentForTests(const QString& path) {
    gBundleParent = path;
}

}  // namespace UpdateWizardSeams

// ---- Entry ---------------------------------------------------------------------------------

qint64 dlgMainUpdateService::Update_Execute(bool byUser) {
    // The flag must be set before Instance, because building a new window runs Event_Open, which
    // already calls Init_UpdateAuto.
    gStartedByUser = byUser;
    QPointer<dlgMainUpdateService> window = Instance();
    // Release runs when Update_Execute returns or Dialog_Show throws: the window is scheduled for
    // deletion and the instance slot is freed.
    struct Release {
        QPointer<dlgMainUpdateService>& Window;
        ~Release() {
            if (Window)
                Window->deleteLater();
            if (gWindow == Window)
                gWindow = nullptr;
        }
    } release{window};
    modPVDialogs::Dialog_Show(window, 0, nullptr);
    // The result is 0 unless something wrote ModalResult while the wizard was open: -9 from
    // Cancel, or the result of Assistent_Finish.
    return modPVDialogs::ModalResult();
}

dlgMainUpdateService* dlgMainUpdateService::Instance() {
    // A window is built only when none is alive; a second call while one exists returns the same
    // window.
    if (!gWindow)
        gWindow = gFactory ? gFactory() : new dlgMainUpdateService();
    return gWindow;
}

bool dlgMainUpdateService::StartedByUser() {
    return gStartedByUser;
}

void dlgMainUpdateService::SetFactoryForTests(std::function<dlgMainUpdateService*()> factory) {
    gFactory = std::move(factory);
}

QString dlgMainUpdateService::DownloadPageAddress() {
    return App::DownloadAddress();
}

// ---- Building ----------------------------------------------------------------------------

dlgMainUpdateService::dlgMainUpdateService(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgMainUpdateService"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Programm updaten"));
    // The fixed size makes min equal max, so Dialog_AlignButton gives its buttons no anchor locks.
    setFixedSize(540, 385);
    setProperty(modPVDialogs::kPlacementProperty, 1);
    // Controls must exist before Event_Open, which looks them up by name.
    CreateControls();
    Event_Open();
}

dlgMainUpdateService::~dlgMainUpdateService() {
    // Workers are joined before the members they use are destroyed; the setup folder is removed on
    // every destruction path.
    StopWorkers();
    RemoveSetupFolder();
    if (gWindow == this)
        gWindow = nullptr;
}

template <class T>
T* dlgMainUpdateService::Add(const char* name, QWidget* parent, int left, int top, int width, int height) {
    auto* control = new T(parent);
    const QString key = QString::fromLatin1(name);
    control->setObjectName(key);
    // Positions are designed in window coordinates; a page lies at the panel's place.
    if (parent != this) {
        left -= eoPages->x();
        top -= eoPages->y();
    }
    control->setGeometry(left, top, width, height);
    // eoControls serves the name lookups (Label, Radio, Memo and the like). eaControlNames keeps
    // the creation order for the opening loop below.
    eoControls.insert(key, control);
    eaControlNames.append(key);
    return control;
}

QWidget* dlgMainUpdateService::Page(int page) const {
    return eoPages->widget(page);
}

void dlgMainUpdateService::CreateControls() {
    eoMainTitle = Add<labTitle>("labMainTitle", this, 20, 20, 500, 18);
    eoMainTitle->Text_MarginLeft = 10;
    eoMainTitle->Text_MarginRight = 5;

    eoPages = new advAssistentPages(this);
    eoPages->setObjectName(QStringLiteral("advPages"));
    // The panel is placed before any page control is added, because Add subtracts its position.
    eoPages->setGeometry(5, 55, 530, 290);
    eoPages->Caption_Abschliessen = QStringLiteral("Abschliessen");
    eoControls.insert(QStringLiteral("advPages"), eoPages);
    eaControlNames.append(QStringLiteral("advPages"));
    // Ten empty pages named page0 to page9. A page's number is its index in the panel, which
    // Page() and Page_Goto use.
    for (int page = 0; page < 10; ++page) {
        auto* widget = new QWidget(eoPages);
        widget->setObjectName(QStringLiteral("page%1").arg(page));
        eoPages->addWidget(widget);
    }

    static const Design labels[] = {
        {"labHint", 0, 20, 65, 500, 91,
         "Mit diesem Assistent können Sie nun die aktuellste Programmversion downloaden und installieren, damit Sie "
         "danach die neuesten Funktionen und Erweiterungen nutzen können."},
        {"labHintDetails", 0, 20, 225, 500, 70,
         "Nachfolgend wird das Programm eine Verbindung zu unserem Webservice aufbauen und eine Liste mit sämtlichen "
         "neuen Funktionen und Änderungen downloaden. Anhand dieser Auflistung können Sie dann entscheiden, ob Sie die "
         "neue Version installieren möchten...\n\n"},
        {"labLabel4", 1, 20, 65, 496, 57,
         "Wenn Sie ein Schutzprogramm wie Norton Internet Security einsetzen, wird dieses nun eine Warnung anzeigen. "
         "Sie können diesen TCP-Internetzugriff unbesorgt zulassen."},
        {"labDownloadVersion_Wait", 1, 20, 210, 498, 23, "Bitte warten..."},
        {"labLabel13", 2, 20, 65, 500, 40,
         "Es besteht ein Problem mit dem Sicherheitszertifikat des Download-Servers."},
        {"lblServer_Hint", 2, 20, 115, 500, 80, "Das Sicherheitszertifikat wurde für eine andere Adresse ausgestellt."},
        {"labLabel15", 2, 20, 207, 500, 40,
         "Verwenden Sie allenfalls einen Proxy-Server oder eine Firewall, welche die direkte Verbindung zum Webserver "
         "unterbrechen?"},
        {"labUpdateHinweisTitel", 3, 20, 65, 500, 25, "Bitte beachten Sie folgenden Hinweis:"},
        {"labHintText1", 5, 20, 65, 500, 70, "Untitled"},
        {"labHint_Fett", 5, 20, 240, 500, 35, "Untitled"},
        {"labLabel3", 6, 20, 65, 496, 57,
         "Obwohl das Update sorgfältig entwickelt und ausgiebig getestet wurde, wird jegliche Haftung abgelehnt. Sie "
         "benutzen die Software auf eigene Gefahr."},
        {"labDownload_Backup", 6, 20, 130, 500, 58, "?"},
        {"labDownload_Wait", 6, 20, 210, 498, 23, "Bitte warten..."},
        {"labLabel14", 7, 20, 65, 500, 40, "Die Integritätsprüfung der Programmdatei war nicht erfolgreich."},
        {"lblDownload_Hint", 7, 20, 115, 500, 80, "Prüfsummen stimmen nicht überein."},
        {"labLabel16", 7, 20, 207, 500, 40,
         "Die heruntergeladene Datei könnte korrupt oder bewusst manipuliert worden sein. Bitte melden Sie diesen "
         "Hinweis dem Pedavo Support."},
        {"labFinish_Hint", 8, 20, 65, 500, 54, "?"},
        {"labFinish_Wait", 8, 19, 170, 498, 23, "Bitte warten..."},
        {"labFinish_VielSpass", 8, 20, 220, 500, 79,
         "Nun wünschen wir Ihnen viel Spass mit der neuen Programmversion!"},
        {"labUpdateErrorTitel", 9, 20, 65, 500, 41,
         "Das Programm konnte leider nicht erfolgreich aktualisiert werden, da folgendes Problem aufgetreten ist:"},
        {"labLabel12", 9, 20, 260, 500, 38,
         "Nachfolgend kann nun unsere Webseite in einem Browserfenster geöffnet werden, damit Sie das Update manuell "
         "downloaden und installieren können."},
    };
    for (const Design& d : labels) {
        auto* label = Add<labLabel>(d.Name, Page(d.Page), d.Left, d.Top, d.Width, d.Height);
        label->setText(QString::fromUtf8(d.Text));
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    // The backup reminder appears only on page 6, and the finish wait text only on page 8 while a
    // setup runs.
    Label("labDownload_Backup")->hide();
    Label("labFinish_Wait")->hide();

    auto* separator = Add<QFrame>("Separator1", Page(0), 20, 168, 500, 4);
    separator->setFrameShape(QFrame::HLine);
    separator->setEnabled(false);

    auto* datenschutz = Add<labLink>("labDatenschutz", Page(0), 20, 300, 500, 20);
    datenschutz->setText(QStringLiteral("Welche Daten werden übertragen?"));
    // The link callbacks capture nothing, so they do not depend on the window's lifetime.
    datenschutz->OnClick = [] {
        modSystem::Call_Wiki(kWikiDatenschutz);
        return true;
    };
    auto* wasIstNeu = Add<labLink>("labWasIstNeu", Page(4), 25, 235, 490, 20);
    wasIstNeu->setText(QStringLiteral("Highlights der neuen Funktionen anzeigen"));
    wasIstNeu->OnClick = [] {
        modSystem::Call_Wiki(kWikiWasIstNeu);
        return true;
    };

    static const Design memos[] = {
        {"edtInfo", 3, 20, 95, 500, 160, ""},
        {"edtVersion_Info", 4, 20, 65, 500, 165, ""},
        {"edtError", 9, 20, 105, 500, 125, ""},
    };
    for (const Design& d : memos) {
        auto* memo = Add<edtMemoBox>(d.Name, Page(d.Page), d.Left, d.Top, d.Width, d.Height);
        memo->setReadOnly(true);
        memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // EnterStop is set true for edtInfo and edtVersion_Info and false for edtError.
        memo->EnterStop = QByteArray(d.Name) != "edtError";
        QPalette palette = memo->palette();
        palette.setColor(QPalette::Base, Qt::white);
        memo->setPalette(palette);
    }

    // Radio buttons: name, page, place, caption, selected when built.
    struct RadioDesign {
        Design D;
        bool Selected;
        // GoesOn decides the Next caption when this radio gets selected: "Fortfahren" when true,
        // the panel's Abschliessen caption when false.
        bool GoesOn;
    };
    static const RadioDesign radios[] = {
        {{"radAdmin_Selber", 5, 20, 145, 505, 20,
          " Ich bin DB-Administrator und werde mich nach dem Update anmelden. "},
         false,
         true},
        {{"radAdmin_Erledigt", 5, 20, 170, 505, 20, " Die Datenbank umfasst bereits die Änderungen der DB-Struktur. "},
         false,
         true},
        {{"radAdmin_Kein", 5, 20, 195, 505, 20,
          " Update vorerst ignorieren und mit bisheriger Version weiter arbeiten. "},
         false,
         false},
        {{"radUpdateInstall", 4, 20, 275, 500, 20, " Version &downloaden und installieren... "}, true, true},
        {{"radUpdateCancel", 4, 20, 300, 500, 20, " Update &ignorieren und bisherige Version beibehalten. "},
         false,
         false},
        {{"radServerHintCancel", 2, 20, 300, 500, 20, " Konfiguration prüfen und Update später erneut versuchen. "},
         true,
         false},
        {{"radServerHintIgnore", 2, 20, 275, 500, 20, " Warnung &ignorieren und unsichere Verbindung aufbauen... "},
         false,
         true},
        {{"radDownloadHintIgnore", 7, 20, 275, 500, 20, "Warnung &ignorieren und Installation fortsetzen..."},
         false,
         true},
        {{"radDownloadHintCancel", 7, 20, 300, 500, 20, "Update später erneut versuchen."}, true, false},
        {{"radInfoCancel", 3, 20, 300, 500, 20, " Updateprüfung i&gnorieren und bisherige Version beibehalten. "},
         false,
         false},
        {{"radInfoInstall", 3, 20, 275, 500, 20, " Information zur Kenntnis genommen und Updateprüfung fortsetzen... "},
         true,
         true},
    };
    // One exclusive QButtonGroup per page, built with the page's first radio and owned by the
    // page. autoExclusive is switched off so the group alone keeps one choice per page.
    QHash<int, QButtonGroup*> groups;
    for (const RadioDesign& r : radios) {
        auto* radio = Add<radRadioButton>(r.D.Name, Page(r.D.Page), r.D.Left, r.D.Top, r.D.Width, r.D.Height);
        radio->setText(QString::fromUtf8(r.D.Text));
        radio->setAutoExclusive(false);
        QButtonGroup*& group = groups[r.D.Page];
        if (!group) {
            group = new QButtonGroup(Page(r.D.Page));
            group->setExclusive(true);
        }
        group->addButton(radio);
        // The initial check is set before the toggled connection exists, so building the window
        // does not change the Next caption.
        radio->setChecked(r.Selected);
        const bool goesOn = r.GoesOn;
        // A selection made by code announces itself too, so the Next caption follows it.
        connect(radio, &QRadioButton::toggled, this, [this, goesOn](bool on) {
            if (on)
                Radio_Chosen(goesOn);
        });
    }
    // Both page-4 radios stay hidden. VisibleAndChosen then reads them as unchosen, and the page-4
    // checks on radUpdateInstall are skipped.
    for (const char* hidden : {"radUpdateInstall", "radUpdateCancel"}) Radio(hidden)->hide();

    auto* homepage = Add<chkCheckBox>("chkHomepage", Page(9), 20, 300, 500, 20);
    homepage->setText(QStringLiteral(" Webseite für den Download nun öffnen"));
    homepage->setChecked(true);

    auto* backup = Add<btnPushButton>("btnDBBackup", Page(5), 20, 300, 250, 24);
    backup->setText(QStringLiteral("Datensicherung nun ausführen..."));
    backup->hide();
    // The backup button has an empty action and stays hidden; Download_Version_Hint hides it
    // again.
    backup->Action = [] {};

    eoTimClose = new QTimer(this);
    eoTimClose->setObjectName(QStringLiteral("timClose"));
    // 100 ms single shot; its timeout closes the window only while a step is active.
    eoTimClose->setInterval(100);
    eoTimClose->setSingleShot(true);
    connect(eoTimClose, &QTimer::timeout, this, [this] { timClose_Action(); });

    eoThrDownloadVersion = std::make_unique<CThreadEvents>();
    eoThrStartAuto = std::make_unique<CThreadEvents>();
    QPointer<dlgMainUpdateService> self(this);
    // The workers capture a QPointer, so a callback that arrives after the window is gone does
    // nothing.
    eoThrDownloadVersion->Run = [self](CThreadEvents* thread) {
        // The window outlives its workers: the close joins them first.
        if (self)
            self->thrDownloadVersion_Run(thread);
    };
    eoThrDownloadVersion->OnDispatchEvent = [self](CThreadEvents*, const QString& name,
                                                   const CThreadEvents::EventData& data) {
        if (self)
            self->thrDownloadVersion_OnDispatchEvent(name, data);
    };
    eoThrStartAuto->Run = [self](CThreadEvents* thread) {
        if (self)
            self->thrStartAuto_Run(thread);
    };
    eoThrStartAuto->OnDispatchEvent = [self](CThreadEvents*, const QString& name,
                                             const CThreadEvents::EventData& data) {
        if (self)
            self->thrStartAuto_OnDispatchEvent(name, data);
    };
    eoWebClientHTTPS = std::make_shared<CPVWebClientSSL>();
    // The download address comes from the answer: the login goes only to the
    // service hosts, never to a host an answer names.
    eoWebClientHTTPS->Set_CredentialHosts(ServiceEndpoints::CredentialHosts());

    static const Design buttons[] = {
        {"btnHelp", -1, 14, 355, 80, 24, "&Hilfe"},
        {"btnPrevious", -1, 212, 355, 80, 24, "Zurück"},
        {"btnNext", -1, 306, 355, 80, 24, "Weiter"},
        {"btnCancel", -1, 398, 355, 80, 24, "Abbrechen"},
    };
    for (const Design& d : buttons) {
        // Window buttons have the window as parent, so Add applies no page offset.
        auto* button = Add<btnPushButton>(d.Name, this, d.Left, d.Top, d.Width, d.Height);
        button->setText(QString::fromUtf8(d.Text));
        button->setAutoDefault(false);
        button->EnterStop = true;
    }
    eoHelp = Control<btnPushButton>("btnHelp");
    eoPrevious = Control<btnPushButton>("btnPrevious");
    eoNext = Control<btnPushButton>("btnNext");
    eoCancel = Control<btnPushButton>("btnCancel");
    backup->setAutoDefault(false);
    eoHelp->Action = [this] { btnHelp_Action(); };
    eoPrevious->Action = [this] { btnPrevious_Action(); };
    eoNext->Action = [this] { btnNext_Action(); };
    eoCancel->Action = [this] { btnCancel_Action(); };

    eoProgress = Add<QProgressBar>("advProgress", this, 150, 356, 236, 15);
    eoProgress->setRange(0, 100);
    eoProgress->setValue(0);
    eoProgress->setTextVisible(false);
    eoProgress->hide();

    // Controls open with the library's defaults at their design geometry.
    for (const QString& name : std::as_const(eaControlNames)) {
        QWidget* widget = eoControls.value(name);
        if (auto* b = qobject_cast<btnPushButton*>(widget))
            b->Open();
        else if (auto* l = qobject_cast<labLabel*>(widget))
            l->Open();
        else if (auto* k = qobject_cast<labLink*>(widget))
            k->Open();
        else if (auto* r = qobject_cast<radRadioButton*>(widget))
            r->Open();
        else if (auto* c = qobject_cast<chkCheckBox*>(widget))
            c->Open();
        else if (auto* m = qobject_cast<edtMemoBox*>(widget))
            m->Open();
    }
    eoMainTitle->AsMainTitle(true);
    // Boldness and colours of the layout, over the defaults the opening applied.
    for (const char* bold : {"labLabel13", "lblServer_Hint", "labUpdateHinweisTitel", "labHint_Fett", "labLabel14",
                             "lblDownload_Hint", "labUpdateErrorTitel"})
        SetBold(Label(bold), true);
    // The three wait labels are centred, unwrapped, bold and grey, set over what Open applied.
    for (const char* wait : {"labDownloadVersion_Wait", "labDownload_Wait", "labFinish_Wait"}) {
        labLabel* label = Label(wait);
        label->setWordWrap(false);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        SetBold(label, true);
        SetTextColor(label, Color(128, 128, 128));
    }

    eoPages->OnLoadPage = [this](qint64 page, bool&) { advPages_OnLoadPage(page); };
    eoPages->OnNextPage = [this](qint64 page, qint64& next) { advPages_OnNextPage(page, next); };
    // The check callback changes nothing, so the page check made in btnNext_Action accepts every
    // page.
    eoPages->OnCheckPage = [](qint64, qint64&, bool&) {};
    connect(eoPages, &QStackedWidget::currentChanged, this, [this] { advPages_Change(); });
}

// ---- Life cycle ------------------------------------------------------------------------

void dlgMainUpdateService::Event_Open() {
    labLink* wasIstNeu = Link("labWasIstNeu");
    edtMemoBox* versionInfo = Memo("edtVersion_Info");
    wasIstNeu->hide();
    // The version memo grows down to the link's bottom edge. In page coordinates the memo top is
    // 10 and the link's bottom is 180 + 20, giving a height of 190.
    versionInfo->resize(versionInfo->width(), wasIstNeu->y() + wasIstNeu->height() - versionInfo->y());
    // A true value makes page 6 show the data-backup reminder.
    ebData_IsFile = true;
    setWindowTitle(modSystem::App_VLMTitle(true) + QStringLiteral(" updaten"));
    esSetupWebsite = DownloadPageAddress();
    labLabel* hint = Label("labHint");
    hint->setText(
        QStringLiteral("Mit diesem Assistent können Sie nun die aktuellste Programmversion downloaden und "
                       "installieren, damit Sie danach die neuesten Funktionen und Erweiterungen nutzen können."));
    SetTextColor(hint, modColors::Color_Text_FontColor());
    // Assistent_Clear starts the step at 10 and clears the setup file, hint and error text.
    Assistent_Clear();
    eoPages->Init(0);
    for (const char* name : {"edtVersion_Info", "edtInfo", "edtError"}) {
        QFont font(QStringLiteral("Courier"));
        font.setStyleHint(QFont::Monospace);
        font.setPointSize(12);
        Memo(name)->setFont(font);
    }
    // Init_UpdateAuto needs both the open and the activation flags. At construction only open is
    // set, so an automatic start waits for the first activation.
    ebWindowEventOpen = true;
    Init_UpdateAuto();
    Init_UpdateRequestValues();
}

// Load runs after Dialog_AlignButtons has widened the 80-wide buttons to 100 and moved them. The
// design geometry is set back here at height 20. The return value 3 is non-negative, so
// Dialog_Show goes on to the show with placement 1.
qint64 dlgMainUpdateService::Load() {
    // The frame laid the buttons out by its rule; this window keeps its design row.
    static const Design buttons[] = {
        {"btnHelp", -1, 14, 355, 80, 20, ""},
        {"btnPrevious", -1, 212, 355, 80, 20, ""},
        {"btnNext", -1, 306, 355, 80, 20, ""},
        {"btnCancel", -1, 398, 355, 80, 20, ""},
    };
    for (const Design& d : buttons) Control<btnPushButton>(d.Name)->setGeometry(d.Left, d.Top, d.Width, d.Height);
    // The start shows page 0 without a change of page: its title comes from
    // here, before the panel's start asks for the next page (step 20).
    advPages_Change();
    eoPages->Init(0);
    SetTextColor(Label("labLabel13"), modColors::Color_Red());
    SetTextColor(Label("lblServer_Hint"), modColors::Color_Navy());
    SetTextColor(Label("labUpdateHinweisTitel"), modColors::Color_Navy());
    SetTextColor(Label("labLabel14"), modColors::Color_Red());
    SetTextColor(Label("lblDownload_Hint"), modColors::Color_Navy());
    SetTextColor(Label("labUpdateErrorTitel"), modColors::Color_Red());
    // A manual start only logs. An automatic start tries Init_UpdateAuto, which still needs the
    // activation.
    if (gStartedByUser) {
        if (infApp* app = AppAccess::App())
            app->Log(QStringLiteral("Updateprüfung durch Benutzeraktion durchführen."), false);
    } else {
        Init_UpdateAuto();
    }
    qint64 timeout = 30;
    if (auto store = UpdateBookkeeping::Update_Settings_App())
        timeout = store->AsInteger(QStringLiteral("api=timeout=30"));
    (void)Environment_IsProduktiv();
    // The update service is built here, before any page or worker can use it.
    eoUpdateService = std::make_shared<NBUpdateService>(timeout, nullptr, QStringLiteral("prod"));
    return 3;
}

void dlgMainUpdateService::showEvent(QShowEvent* event) {
    // Neither Return nor Escape has a button of its own in this wizard.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
        modPVDialogs::ButtonSetCancel(button, false);
    }
    QDialog::showEvent(event);
}

void dlgMainUpdateService::changeEvent(QEvent* event) {
    // ActivationChange arrives both on gaining and on losing activation; only gaining counts.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Event_Activate();
    QDialog::changeEvent(event);
}

void dlgMainUpdateService::Event_Activate() {
    ebWindowEventActivate = true;
    Init_UpdateAuto();
}

void dlgMainUpdateService::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Escape, Return and Enter are accepted and dropped, so QDialog neither rejects nor
            // presses a default button.
            event->accept();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

void dlgMainUpdateService::closeEvent(QCloseEvent* event) {
    // Both close paths, closeEvent and done, run Event_Close. The ebClosed flag makes the second
    // run do nothing but set eiStep to -1.
    Event_Close();
    QDialog::closeEvent(event);
}

void dlgMainUpdateService::done(int result) {
    Event_Close();
    QDialog::done(result);
}

void dlgMainUpdateService::Event_Close() {
    // The step is set to -1 on every call, even a repeated one, so any handler that checks it sees
    // the wizard as closed.
    eiStep = -1;
    if (ebClosed)
        return;
    ebClosed = true;
    if (eoWebClientHTTPS)
        eoWebClientHTTPS->Cancel();
    if (eoTimClose)
        eoTimClose->stop();
    StopWorkers();
    // Closed without an installation that ran (which removed it already).
    RemoveSetupFolder();
}

void dlgMainUpdateService::StopWorkers() {
    // The stop cancels a running request through OnStop and joins the worker;
    // the web client's own time-outs bound the join.
    for (CThreadEvents* thread : {eoThrStartAuto.get(), eoThrDownloadVersion.get()})
        if (thread)
            thread->Stop();
}

void dlgMainUpdateService::timClose_Action() {
    eoTimClose->stop();
    // After Event_Close the step is -1, so a late timeout does not close again.
    if (eiStep != -1)
        close();
}

void dlgMainUpdateService::Write_ExpectedVersion() {
    auto store = UpdateBookkeeping::Update_Settings_App();
    // The version written is esNewVersion; without a store or writable store nothing is written.
    UpdateBookkeeping::Write_ExpectedVersion(store.get(), esNewVersion);
}

// ---- Page flow -------------------------------------------------------------------------

void dlgMainUpdateService::advPages_Change() {
    // Focus moves to Next only when it is enabled.
    if (eoNext->isEnabled())
        eoNext->setFocus();
    eoMainTitle->Background_Color(modColors::Color_GrayDark_Background());
    switch (eoPages->Page_Current()) {
        case 0:
            eoMainTitle->Caption(QStringLiteral("Programm updaten"));
            Assistent_Clear();
            break;
        case 1:
            // Page 1 is valid only at step 20, which is set by Next on page 0, by the automatic
            // start or by choosing to ignore the server warning. Reaching it at any other step
            // goes straight back a page.
            if (eiStep == 20)
                eoMainTitle->Caption(QStringLiteral("Versionsinformationen abrufen"));
            else
                eoPages->Page_Previous();
            break;
        case 2:
        case 7:
            eoMainTitle->Caption(QStringLiteral("Warnung"));
            break;
        case 3:
            eoMainTitle->Caption(QStringLiteral("Hinweis der Updateprüfung"));
            break;
        case 4:
            eoMainTitle->Caption(QStringLiteral("Versionsgeschichte"));
            break;
        case 5:
            eoMainTitle->Caption(QStringLiteral("Hinweis"));
            break;
        case 6:
            eoMainTitle->Caption(QStringLiteral("Update downloaden"));
            break;
        case 8:
            // The page-8 title depends on whether the setup is already running.
            eoMainTitle->Caption(Setup_IsRunningModal() ? QStringLiteral("Neue Programmversion wird installiert...")
                                                        : QStringLiteral("Update installieren"));
            break;
        default:
            break;
    }
}

void dlgMainUpdateService::advPages_OnLoadPage(qint64 page) {
    switch (page) {
        case 1:
            // Page 1 starts the version worker unless one is still running, so going back and
            // forth does not start a second worker.
            SetPointSize(Label("labDownloadVersion_Wait"), 16);
            if (!eoThrDownloadVersion->isRunning())
                eoThrDownloadVersion->start();
            break;
        case 2:
            Download_Server_Hint();
            break;
        case 3:
            Download_Version_Info();
            break;
        case 4:
            Download_Version_Show();
            break;
        case 5:
            Download_Version_Hint();
            break;
        case 6:
            if (ebData_IsFile) {
                labLabel* backup = Label("labDownload_Backup");
                backup->setText(QStringLiteral(
                    "Vergessen Sie bitte nicht, in regelmässigen Abständen Ihre persönlichen Daten über den Befehl "
                    "'Manuelle Datensicherung' im Menü '&Ablage' zu sichern."));
                backup->show();
            }
            // Step 30 comes only from the write-rights choice on page 5. The expected version is
            // written before the download begins.
            if (eiStep == 30) {
                Write_ExpectedVersion();
                Download_Setup_Begin();
            }
            break;
        case 7:
            Download_Setup_Hint();
            break;
        case 8:
            // With the setup already running, navigation is hidden and the finish starts at once.
            // Otherwise Next is renamed "&Installieren" and the finish waits for it.
            if (Setup_IsRunningModal()) {
                Label("labFinish_Hint")
                    ->setText(
                        QStringLiteral("Das Update wird nun im Hintergrund entpackt und installiert. Schlussendlich "
                                       "wird dieses alte Programm beendet, damit die neue Programmversion gestartet "
                                       "werden kann."));
                labLabel* wait = Label("labFinish_Wait");
                labLabel* downloadWait = Label("labDownload_Wait");
                wait->setFont(downloadWait->font());
                wait->move(wait->x(), downloadWait->y());
                Label("labFinish_VielSpass")->hide();
                wait->show();
                eoNext->hide();
                eoPrevious->hide();
                (void)Assistent_Finish();
            } else {
                Label("labFinish_Hint")
                    ->setText(
                        QStringLiteral("Die alte Programmversion wird jetzt beendet, damit nachfolgend das Update "
                                       "automatisch installiert werden kann. Nach der Installation des Updates wird "
                                       "das Programm neu gestartet."));
                Label("labFinish_VielSpass")->show();
                eoNext->setText(QStringLiteral("&Installieren"));
                eoNext->repaint();
            }
            break;
        case 9:
            Error_Finish();
            break;
        default:
            break;
    }
}

namespace {
// A hidden radio counts as unchosen even when it is checked. For example, radUpdateInstall is
// built checked but hidden.
bool VisibleAndChosen(const radRadioButton* radio) {
    return !radio->isHidden() && radio->isChecked();
}
}  // namespace

void dlgMainUpdateService::advPages_OnNextPage(qint64 page, qint64& next) {
    // A pending error overrides the normal flow. The error page itself, or a cancel choice on page
    // 4 or 3, gives no further page (-1); any other page leads to the error page 9.
    if (Error_Available()) {
        if (page == 9 || (page == 4 && VisibleAndChosen(Radio("radUpdateCancel"))) ||
            (page == 3 && VisibleAndChosen(Radio("radInfoCancel"))))
            next = -1;
        else
            next = 9;
        return;
    }
    switch (page) {
        case 0:
            eiStep = 20;
            next = 1;
            break;
        // Page 1 keeps the next page the panel supplied; the version worker's events move on with
        // Page_Goto.
        case 1:
            break;
        case 2:
            // Going on without certificate verification is not offered: the
            // choice stays hidden, so this branch only serves a visible choice.
            next = -1;
            if (VisibleAndChosen(Radio("radServerHintIgnore"))) {
                ebSecureConnection = false;
                eiStep = 20;
                next = 1;
            }
            break;
        case 3:
            next = VisibleAndChosen(Radio("radInfoInstall")) ? 4 : -1;
            break;
        case 4: {
            radRadioButton* install = Radio("radUpdateInstall");
            if (!install->isHidden() && !install->isChecked()) {
                next = -1;
                break;
            }
            // At step 56 the download is prepared first, and an error found there leads to page 9.
            // Step 45 leads to page 5, and any other step to page 6. A non-zero eiHint then sends
            // the wizard to page 5 in every case that was not cut short by an error.
            if (eiStep == 56) {
                ebNewVersionAvailable = true;
                Download_Version_PrepareDownload();
                if (Error_Available()) {
                    next = 9;
                    break;
                }
            } else if (eiStep == 45) {
                next = 5;
            } else {
                next = 6;
            }
            if (eiHint != 0)
                next = 5;
            break;
        }
        case 5: {
            radRadioButton* none = Radio("radAdmin_Kein");
            next = -1;
            // Example: with radAdmin_Selber checked, radAdmin_Kein is visible and unchecked, so
            // the step becomes 30 and page 6 follows, where entering the page starts the download.
            // With Kein checked or hidden there is no further page.
            if (!none->isHidden() && !none->isChecked()) {
                eiStep = 30;
                next = 6;
            }
            break;
        }
        case 6:
            // Page 6 names itself as next, so Next keeps the wizard on the download page.
            next = 6;
            break;
        case 7:
            next = -1;
            // Only a visible, chosen ignore choice goes on to the install page, at step 55.
            if (VisibleAndChosen(Radio("radDownloadHintIgnore"))) {
                eiStep = 55;
                next = 8;
            }
            break;
        default:
            next = -1;
            break;
    }
}

void dlgMainUpdateService::btnNext_Action() {
    // The page check comes first; when the panel can move to another page, nothing else happens.
    if (!eoPages->Page_Check())
        return;
    if (eoPages->Page_Next())
        return;
    const qint64 page = eoPages->Page_Current();
    // Without a further page: a cancel choice on page 4 or 3 closes, and a running setup without
    // errors closes. Otherwise the setup is finished, and the window closes when the result is -1
    // or more. A result such as -2 keeps it open.
    if ((page == 4 && VisibleAndChosen(Radio("radUpdateCancel"))) ||
        (page == 3 && VisibleAndChosen(Radio("radInfoCancel")))) {
        close();
        return;
    }
    if (!Error_Available() && Setup_IsRunningModal()) {
        close();
        return;
    }
    if (Assistent_Finish() >= -1)
        close();
}

void dlgMainUpdateService::btnPrevious_Action() {
    eoPages->Page_Previous();
}

void dlgMainUpdateService::btnCancel_Action() {
    // The web client is cancelled only during the network steps 20 and 30.
    if (eiStep == 20 || eiStep == 30) {
        eiStep = -1;
        if (eoWebClientHTTPS)
            eoWebClientHTTPS->Cancel();
    }
    eiStep = -1;
    // -9 becomes the value Update_Execute returns.
    modPVDialogs::ModalResult(-9);
    close();
}

void dlgMainUpdateService::btnHelp_Action() {
    modSystem::Call_Wiki(kWikiUpdate);
}

void dlgMainUpdateService::Radio_Chosen(bool goesOn) {
    eoNext->setText(goesOn ? advAssistentPages::constButtonCaption_Fortfahren() : eoPages->Caption_Abschliessen);
}

void dlgMainUpdateService::Assistent_ShowProgress(bool show) {
    eoHelp->setVisible(!show);
    eoNext->setVisible(!show);
    eoPrevious->setVisible(!show);
    eoProgress->setVisible(show);
    // A maximum of 0 together with the minimum of 0 turns the bar into Qt's busy indicator without
    // a percentage.
    eoProgress->setMaximum(0);
    eoProgress->setValue(0);
    if (show)
        eoProgress->repaint();
    update();
}

void dlgMainUpdateService::Assistent_Title(const QString& text) {
    // The same title, ignoring case, is not set again, which saves a repaint.
    if (eoMainTitle->Caption().compare(text, Qt::CaseInsensitive) == 0)
        return;
    eoMainTitle->Caption(text);
    eoMainTitle->repaint();
}

void dlgMainUpdateService::Assistent_Clear() {
    eoSetupFile.clear();
    eiStep = 10;
    eiHint = 0;
    esError_Title.clear();
    esError_Text.clear();
}

qint64 dlgMainUpdateService::Assistent_Finish() {
    // All three navigation buttons are disabled while the setup runs. Only Cancel comes back, and
    // only on a non-zero result.
    eoNext->setEnabled(false);
    eoPrevious->setEnabled(false);
    eoCancel->setEnabled(false);
    const qint64 result = Assistent_FinishAndRunSetup();
    modPVDialogs::ModalResult(result);
    if (result != 0)
        eoCancel->setEnabled(true);
    return result;
}

void dlgMainUpdateService::Error_Break(const QString& title, const QString& text, const std::exception* error) {
    QString message = text;
    // With an exception, its name comes first, followed by a blank line and then the text.
    if (error)
        message = modSystem::Error_Name(error) + kEOL + kEOL + text;
    esError_Title = title;
    esError_Text = message;
    Assistent_ShowProgress(false);
}

void dlgMainUpdateService::Error_Finish() {
    eoMainTitle->Caption(esError_Title);
    Memo("edtError")->setPlainText(kEOL + esError_Text);
    // The caption is reset with a trailing blank, and Next gets the Abschliessen caption.
    chkHomepage()->setText(QStringLiteral(" Webseite für den Download nun öffnen "));
    eoNext->setText(eoPages->Caption_Abschliessen);
    // The panel's page history is cleared on the error page.
    eoPages->History_Clear();
}

// ---- Hint pages -----------------------------------------------------------------------

void dlgMainUpdateService::Download_Server_Hint() {
    // Step 26 marks the server-hint page.
    eiStep = 26;
    const QString error = eoUpdateService ? eoUpdateService->GetErrorMessage() : QString();
    if (infApp* app = AppAccess::App())
        app->Log(QStringLiteral("Keine sichere Verbindung: ") + error, false);
    QString reason = error;
    bool otherAddress = false;
    // Any of the four markers, ignoring case, gives the "other address" reason. Any other error
    // mentioning "certificate" gives the general certificate reason. Any other text is shown as it
    // came.
    for (const char* marker : {"COMMON_NAME", "WRONG_PRINCIPAL", "SEC_E_UNTRUSTED_ROOT", "Invalid certificate chain"})
        otherAddress = otherAddress || error.contains(QLatin1String(marker), Qt::CaseInsensitive);
    if (otherAddress)
        reason = QStringLiteral("Das Sicherheitszertifikat wurde für eine andere Adresse des Webservers ausgestellt.");
    else if (error.contains(QLatin1String("certificate"), Qt::CaseInsensitive))
        reason = QStringLiteral("Das Sicherheitszertifikat konnte nicht geprüft werden oder ist ungültig.");
    // Verification is never switched off: the way on is the CA-file setting.
    reason += QStringLiteral(
        "\n\nEin Proxy-Server, der die Verbindung prüft, wird über die Einstellung der "
        "Zertifizierungsstelle (CA-Datei) im Abschnitt https= unterstützt.");
    labLabel* hint = Label("lblServer_Hint");
    hint->setText(reason);
    hint->repaint();
    // The ignore choice is hidden and cancel is selected. Radio_Chosen(false) sets the Next
    // caption, since the group may already hold this choice and then raise no toggle.
    Radio("radServerHintIgnore")->hide();
    Radio("radServerHintCancel")->show();
    Radio("radServerHintCancel")->setChecked(true);
    Radio_Chosen(false);
    eoMainTitle->Caption(QStringLiteral("Warnung: Keine sichere Verbindung möglich"));
}

void dlgMainUpdateService::Download_Version_Info() {
    // Step 28 marks the info page; its install choice is preselected.
    eiStep = 28;
    edtMemoBox* info = Memo("edtInfo");
    info->setReadOnly(true);
    info->setPlainText(esInfoMessage);
    info->repaint();
    Radio("radInfoInstall")->setChecked(true);
    Radio("radInfoInstall")->show();
    Radio("radInfoCancel")->show();
}

void dlgMainUpdateService::Download_Version_Hint() {
    btnDBBackup()->hide();
    radRadioButton* selber = Radio("radAdmin_Selber");
    radRadioButton* erledigt = Radio("radAdmin_Erledigt");
    radRadioButton* kein = Radio("radAdmin_Kein");
    labLabel* text1 = Label("labHintText1");
    labLabel* fett = Label("labHint_Fett");
    // Every part of the page is reset first, then filled again below.
    selber->hide();
    erledigt->setEnabled(false);
    erledigt->hide();
    kein->hide();
    fett->setText(QString());
    SetBold(text1, false);
    text1->setText(QString());
    eoNext->setText(eoPages->Caption_Abschliessen);

    selber->Caption(QStringLiteral(" Ich besitze die nötigen Schreibrechte, um das Update zu installieren. "));
    selber->show();
    // The write-rights choice is preselected only when the bundle's folder lies inside the install
    // root. Otherwise the ignore choice is selected.
    if (ExeIsInProgrammFiles())
        selber->setChecked(true);
    kein->Caption(QStringLiteral(" Update vorerst ignorieren und mit bisheriger Version weiter arbeiten. "));
    kein->show();
    if (!selber->isChecked())
        kein->setChecked(true);
    // The same choice as before raises no toggle: the caption follows the choice here.
    Radio_Chosen(selber->isChecked());
    SetBold(text1, true);
    text1->setText(QStringLiteral(
        "Sie können das vorliegende Update nur installieren, wenn Sie die nötigen Schreibrechte besitzen."));
    text1->setText(QString(text1->toolTip() + QLatin1Char(' ') + text1->text()).trimmed());
    fett->setText(QStringLiteral(
        "Bitte fragen Sie allenfalls Ihren ICT-Verantwortlichen an, ob er das Update für Sie installieren kann."));
    // The ignore choice moves to 25 below the write-rights choice, at 115 in page coordinates.
    // radAdmin_Erledigt stays disabled and is moved out of sight at -50.
    kein->move(kein->x(), selber->y() + 25);
    erledigt->move(erledigt->x(), -50);
}

void dlgMainUpdateService::Download_Setup_Hint() {
    labLabel* hint = Label("lblDownload_Hint");
    hint->setText(esDownloadSetupHint);
    hint->repaint();
    // A missing or differing checksum is final: only a size finding with a
    // matching checksum may be ignored.
    Radio("radDownloadHintIgnore")->setVisible(ebDownloadHintIgnorable);
    Radio("radDownloadHintCancel")->show();
    Radio("radDownloadHintCancel")->setChecked(true);
    eoMainTitle->Caption(QStringLiteral("Warnung: Keine gültige Programmdatei."));
}

// Both paths are cleaned and compared in lower case. Root "/" contains every absolute path.
// Otherwise the path must equal the root or continue with a slash after it, so /opt contains
// /opt/x but not /optx.
bool dlgMainUpdateService::PathIsInside(const QString& path, const QString& root) {
    if (path.isEmpty() || root.isEmpty())
        return false;
    const QString p = QDir::cleanPath(path).toLower();
    const QString r = QDir::cleanPath(root).toLower();
    if (r == QLatin1String("/"))
        return p.startsWith(QLatin1Char('/'));
    return p == r || p.startsWith(r + QLatin1Char('/'));
}

bool dlgMainUpdateService::ExeIsInProgrammFiles() {
    // False whenever the bundle folder is unknown, since PathIsInside answers false for an empty
    // path.
    return PathIsInside(UpdateWizardSeams::BundleParentFolder(), UpdateWizardSeams::InstallRoot());
}

// ---- Version check ----------------------------------------------------------------------

void dlgMainUpdateService::Init_UpdateAuto() {
    // Runs at most once, only for automatic starts, and only after both open and activation.
    // Event_Open, Load and Event_Activate all call it, so whichever of them satisfies the last
    // condition starts the worker.
    if (gStartedByUser || !ebWindowEventOpen || !ebWindowEventActivate || ebInitUpdateAuto)
        return;
    ebInitUpdateAuto = true;
    if (infApp* app = AppAccess::App())
        app->Log(QStringLiteral("Automatische Updateprüfung durchführen."), false);
    if (!eoThrStartAuto->isRunning())
        eoThrStartAuto->start();
}

void dlgMainUpdateService::thrStartAuto_Run(CThreadEvents* thread) {
    // The worker only asks the dialog side to begin; nothing is pushed once the wizard is closed.
    if (eiStep != -1)
        thread->PushEvent(QStringLiteral("init"));
}

void dlgMainUpdateService::thrStartAuto_OnDispatchEvent(const QString& name, const CThreadEvents::EventData&) {
    if (eiStep == -1 || name.compare(QLatin1String("init"), Qt::CaseInsensitive) != 0)
        return;
    // Step 20 is set before going to page 1, so advPages_Change keeps page 1 instead of going
    // back.
    eiStep = 20;
    eoPages->Page_Goto(1);
}

bool dlgMainUpdateService::Thread_Download_Version_Check(const CNamedValues* answer) {
    if (!answer)
        return false;
    // An answer counts as usable only when its "version" value converts to 2000 or more; a missing
    // answer is never usable.
    return modSystem::Version_StringToFloat(answer->ValueOfName(QStringLiteral("version")).StringValue(), false) >=
           2000;
}

void dlgMainUpdateService::thrDownloadVersion_Run(CThreadEvents* thread) {
    // The flag is reset first so a true value from an earlier run cannot let this run go on. It
    // becomes true only when the "init" handler passed the network test and ran Download_Init.
    ebDownloadVersionInited = false;
    if (!thread->PushEventAndWait(QStringLiteral("init")) || thread->StopRequested())
        return;
    if (!ebDownloadVersionInited)
        return;
    CNamedValuesRef answer;
    bool usable = false;
    ebDownloadingFromThreadVersion = true;
    try {
        answer = Thread_Download_Version_Get();
        usable = Thread_Download_Version_Check(answer.get());
    } catch (const std::exception&) {
        usable = false;
    }
    ebDownloadingFromThreadVersion = false;
    // A stop requested during the query sends no event at all.
    if (thread->StopRequested())
        return;
    CThreadEvents::EventData data;
    // The answer is sent even when it is null; the handler tests it before use.
    data.insert(QStringLiteral("UpdateResponse"), QVariant::fromValue(answer));
    if (usable)
        thread->PushEvent(QStringLiteral("download_version_finish"), data);
    else if (ebSecureConnection && eoUpdateService && eoUpdateService->HasSSLError())
        thread->PushEvent(QStringLiteral("no_secure_connection"));
    else
        thread->PushEvent(QStringLiteral("no_success"), data);
}

void dlgMainUpdateService::thrDownloadVersion_OnDispatchEvent(const QString& name,
                                                              const CThreadEvents::EventData& data) {
    // Events arriving after the close are dropped.
    if (eiStep == -1)
        return;
    const QString event = name.toLower();
    const CNamedValuesRef answer = data.value(QStringLiteral("UpdateResponse")).value<CNamedValuesRef>();
    if (event == QLatin1String("init")) {
        ebDownloadVersionInited = false;
        Assistent_Title(QStringLiteral("Update für ") + modSystem::App_VLMTitle(false) + QStringLiteral(" suchen..."));
        ebNewVersionAvailable = false;
        // Without a network the wizard goes straight to the error page. The worker's flag stays
        // false, so the worker ends without querying.
        if (!UpdateWizardSeams::NetworkAvailable()) {
            Error_Break(
                QStringLiteral("Keine Internetverbindung vorhanden"),
                QStringLiteral("Es ist keine Verbindung zum Internet vorhanden.") + kEOL + kEOL + kCheckInternet);
            eoPages->Page_Goto(9);
            return;
        }
        Download_Init(true);
        ebDownloadVersionInited = true;
    } else if (event == QLatin1String("download_version_finish")) {
        eoUpdateResponseValues = answer;
        Download_Version_Finish();
    } else if (event == QLatin1String("simulate_finish")) {
        // A test aid only: nothing in the program pushes this event.
        if (!SimulationEnabled())
            return;
        eoUpdateResponseValues = Download_Version_Simulate();
        Download_Version_Finish();
    } else if (event == QLatin1String("no_secure_connection")) {
        Assistent_ShowProgress(false);
        eoPages->Page_Goto(2);
    } else if (event == QLatin1String("no_success")) {
        eoUpdateResponseValues = answer;
        Assistent_ShowProgress(false);
        QString error;
        // The error text is chosen in this order: the decoded errorMessage field of the answer,
        // then its raw text trimmed, then the service's own error, then the advice to check the
        // connection.
        if (answer) {
            const QString raw = answer->ValueOfName(QStringLiteral("errorMessage")).StringValue();
            error = modWeb::DecodeBase64Web(raw);
            if (error.isEmpty())
                error = raw.trimmed();
        }
        if (error.isEmpty() && eoUpdateService && eoUpdateService->HasError())
            error = eoUpdateService->GetErrorMessage();
        if (error.isEmpty())
            error = kCheckInternet;
        Error_Break(QStringLiteral("Keine Versionsinformationen gefunden"),
                    QStringLiteral("Die Versionsinformationen konnten im Internet nicht abgefragt werden.") + kEOL +
                        kEOL +
                        QStringLiteral("Bitte melden Sie dieses Problem dem Pedavo Support unter Angabe der folgenden "
                                       "Fehlermeldung.") +
                        kEOL + kEOL + error);
        eoPages->Page_Goto(9);
    }
}
