// The version check of the update wizard: the request, the worker's call of
// the update service, the check of the answer's state, stage and branch, and
// the comparison that fills page 4 with the offer.
#include <QTimer>

#include "UpdateBookkeeping.h"
#include "app/interfaces/AppAccess.h"
#include "app/interfaces/VersionData.h"
#include "core/text/modConvert.h"
#include "core/text/modDateFormat.h"
#include "core/text/modFormat.h"
#include "core/text/modStrings.h"
#include "dlgMainUpdateService.h"
#include "net/services/NBWebClient.h"
#include "net/services/NBWebService.h"
#include "net/services/modWeb.h"
#include "settings/CSettings.h"
#include "system/PathTokens.h"
#include "system/modSystem.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/edtMemoBox.h"
#include "ui/controls/labLabel.h"
#include "ui/controls/radRadioButton.h"
#include "ui/look/WindowPlacement.h"
#include "ui/look/cnvCanvas_Common.h"
#include "ui/look/modColors.h"

namespace {

// Line separator used to build the memo texts, the tool tip and the URL list below.
const QString kEOL = QStringLiteral("\n");
// Process-wide flag rather than a dialog member, so EnableSimulationForTests affects every dialog
// instance that reads SimulationEnabled.
bool gSimulationEnabled = false;

// Falls back to the stage of VersionData::ThisBuild when no application object is registered, so
// the stage is available even without a running app.
qint64 CurrentStage() {
    infApp* app = AppAccess::App();
    return app ? app->AppVersion().StageCode : VersionData::ThisBuild().StageCode;
}

// Messages are dropped silently when no application object is registered.
void Log(const QString& text) {
    if (infApp* app = AppAccess::App())
        app->Log(text, false);
}

// A null answer yields an empty string, so a missing answer and a missing field are handled the
// same way by callers.
QString Field(const CNamedValues* answer, const char* name) {
    return answer ? answer->ValueOfName(QString::fromLatin1(name)).StringValue() : QString();
}

}  // namespace

void dlgMainUpdateService::EnableSimulationForTests(bool on) {
    gSimulationEnabled = on;
}

bool dlgMainUpdateService::SimulationEnabled() {
    return gSimulationEnabled;
}

// ---- Request -------------------------------------------------------------------------------

void dlgMainUpdateService::Init_UpdateRequestValues() {
    // The worker also forces a secure connection on the service itself, independent of this
    // member.
    ebSecureConnection = true;
    // Any stage other than final, such as alpha or development, counts as running a test version.
    ebUsingTestversion = CurrentStage() != VersionData::kStageFinal;
    // The request is built in a local map and only stored in eoUpdateRequestValues as the last
    // step, so a reader of the member sees either the old map or a complete new one.
    auto request = std::make_shared<CNamedValues>();
    request->Append(QStringLiteral("state"), QStringLiteral("REQUEST_UPDATE"), false);
    request->Append(QStringLiteral("name"), modSystem::Update_Product_Name(), false);
    request->Append(QStringLiteral("version"), modSystem::App_Version(true, false), false);
    // Kept in its original case for Format_BranchCode and for the case-insensitive comparison in
    // Download_Version_Finish; only the value sent is lowercased.
    esBranchCode = modSystem::App_BranchCode();
    request->Append(QStringLiteral("branchCode"), esBranchCode.toLower(), false);
    request->Append(QStringLiteral("stageCode"), modSystem::Update_App_StageCode(), false);
    request->Append(QStringLiteral("appPlatform"), modSystem::Update_App_Plattform(), false);
    request->Append(QStringLiteral("usedFramework"), modSystem::Update_App_Framework(), false);
    request->Append(QStringLiteral("usedTarkelVersion"), modFormat::Format_Float(kBuildToolVersion, 2, true), false);
    request->Append(QStringLiteral("osType"), modSystem::Update_OS_Type(), false);
    request->Append(QStringLiteral("osVersion"), modSystem::Update_OS_Version(), false);
    request->Append(QStringLiteral("osPlatform"), modSystem::Update_OS_Platform(), false);
    request->Append(QStringLiteral("currentAppScaleFactor"),
                    modConvert::FloatToAlpha(modExtends::GraphicsBackingScaleFactor(this)), false);
    // The same StartedByUser flag later decides whether an up-to-date result closes the wizard on
    // its own.
    request->Append(QStringLiteral("startedBy"), StartedByUser() ? QStringLiteral("user") : QStringLiteral("auto"),
                    false);
    request->Append(QStringLiteral("useCache"), modSystem::App_StartedFromCache(), false);
    // Without a settings store the request simply lacks updateCount, updateInstances and
    // installationType.
    if (auto store = UpdateBookkeeping::Update_Settings_App()) {
        request->Append(QStringLiteral("updateCount"), UpdateBookkeeping::Count_Get(store.get()), false);
        // std::max reports at least one instance even when the setting is missing, zero or
        // negative.
        request->Append(QStringLiteral("updateInstances"),
                        std::max<qint64>(1, store->AsInteger(QStringLiteral("Update=Multi=2"))), false);
        QString installation;
        // Only the codes 1, 3 and 4 have names; every other stored value, including 2, is reported
        // as undefined.
        switch (store->AsInteger(QStringLiteral("Application=Env=1"))) {
            case 1:
                installation = QStringLiteral("local");
                break;
            case 3:
                installation = QStringLiteral("usb");
                break;
            case 4:
                installation = QStringLiteral("server");
                break;
            default:
                installation = QStringLiteral("undefined");
                break;
        }
        request->Append(QStringLiteral("installationType"), installation, false);
    }
    request->Append(QStringLiteral("dataStorage"), QStringLiteral("file"), false);
    eoUpdateRequestValues = std::move(request);

    // A close cancels a request in flight, so the join of the worker is short.
    eoThrDownloadVersion->OnStop = [this] {
        // The closure captures this and reads the service only when the worker stops, so a service
        // replaced or cleared in the meantime is handled at that moment.
        if (eoUpdateService)
            if (NBWebClient* client = eoUpdateService->GetWebClient())
                client->Cancel();
    };
}

// ---- Worker ---------------------------------------------------------------------------------

CNamedValuesRef dlgMainUpdateService::Thread_Download_Version_Get() {
    // Local shared_ptr copies keep the service and the request alive for the whole call, even if
    // the dialog's members are replaced meanwhile.
    const std::shared_ptr<NBUpdateService> service = eoUpdateService;
    const std::shared_ptr<const CNamedValues> request = eoUpdateRequestValues;
    // A null return means no usable answer, both here and after a failed check below.
    if (!service) {
        Log(QStringLiteral("UpdateService nicht initialisiert."));
        return nullptr;
    }
    // Every request verifies the server: there is no way on without it.
    service->SetSecureConnection(true);
    // Logs the setting as read back from the service, not the value just passed in.
    Log(QStringLiteral("Update prüfen (sicher: ") + modConvert::BooleanToStr(service->GetSecureConnection(), false) +
        QStringLiteral(")"));
    // If Init_UpdateRequestValues has not run, the request pointer passed here is null.
    CNamedValuesRef answer = service->UpdateCheck(1, request.get());
    // An answer that arrives together with a service error is discarded; both failure paths log
    // the service's message and return null.
    if (answer && !service->HasError())
        return answer;
    Log(QStringLiteral("Fehler: ") + service->GetErrorMessage());
    return nullptr;
}

// ---- Check of the answer -------------------------------------------------------------------

QString dlgMainUpdateService::Format_BranchCode() const {
    // Without a branch code there is no label, whatever the stage.
    if (esBranchCode.isEmpty())
        return QString();
    // Development and alpha get fixed labels and final gets none; every other stage falls through
    // to formatting the code itself.
    switch (CurrentStage()) {
        case VersionData::kStageDevelopment:
            return QStringLiteral("Dev");
        case VersionData::kStageAlpha:
            return QStringLiteral("Alpha");
        case VersionData::kStageFinal:
            return QString();
        default:
            break;
    }
    // Examples: "beta_spring" gives "Beta spring", "BETA_x" gives "Beta x" because the prefix test
    // ignores case, "xyz" gives "Beta 'xyz'", and "beta_" leaves an empty branch, giving "Beta".
    QString branch = esBranchCode;
    if (branch.startsWith(QLatin1String("beta_"), Qt::CaseInsensitive))
        branch = branch.mid(5);
    else
        branch = QLatin1Char('\'') + branch + QLatin1Char('\'');
    return branch.isEmpty() ? QStringLiteral("Beta") : QStringLiteral("Beta ") + branch;
}

// Removes every occurrence of the current version string from the history; when that string is
// empty the history is returned unchanged.
QString dlgMainUpdateService::Remove_CurrentVersionString(const QString& history) {
    if (history.isEmpty())
        return QString();
    const QString current = Get_CurrentVersionString();
    return current.isEmpty() ? history : QString(history).remove(current);
}

// Runs once the worker's answer is stored in eoUpdateResponseValues and routes to page 9 on error,
// page 3 when there is an info message, and page 4 otherwise.
void dlgMainUpdateService::Download_Version_Finish() {
    Assistent_Title(QStringLiteral("Antwort wird geprüft..."));
    Download_Init(false);
    // Reset so a flag from an earlier check cannot carry over into this answer.
    ebUpdateIsTestversion = false;
    QString error;
    QString branch;
    QString stage;
    // With no answer all five values stay empty, no error is raised here, and the flow continues
    // to page 4.
    if (const CNamedValues* answer = eoUpdateResponseValues.get()) {
        esResponseState = Field(answer, "state");
        // Info and error texts arrive base64-web encoded; state, branch and stage are read as
        // plain text.
        esInfoMessage = modWeb::DecodeBase64Web(Field(answer, "infoMessage"));
        error = modWeb::DecodeBase64Web(Field(answer, "errorMessage"));
        branch = Field(answer, "branchCode").trimmed().toUpper();
        stage = Field(answer, "stageCode").trimmed();
    }
    // A stage other than "final" (case ignored) or any non-empty branch marks the offer as a test
    // version; stage "Final" with no branch does not, while stage "final" with branch "X" does.
    if (!stage.isEmpty() && stage.compare(QLatin1String("final"), Qt::CaseInsensitive) != 0)
        ebUpdateIsTestversion = true;
    if (!branch.isEmpty())
        ebUpdateIsTestversion = true;
    // A server error takes precedence; the branch checks only add an error when the server sent
    // none.
    if (error.isEmpty()) {
        if (ebUsingTestversion) {
            // A tester must receive their own branch: running "beta_a" and getting "BETA_A"
            // matches because case is ignored, "BETA_B" is an error, and a final offer passes and
            // becomes the test-to-final case.
            if (ebUpdateIsTestversion && esBranchCode.compare(branch, Qt::CaseInsensitive) != 0)
                error =
                    QStringLiteral("Das Updatesystem hat eine Testversion mit anderem Code zurückgeliefert: ") + branch;
        } else if (ebUpdateIsTestversion) {
            // A final-version user must never be offered a test version.
            error = QStringLiteral(
                "Das Updatesystem hat eine Testversion als Update zurückgeliefert. Bitte melden Sie "
                "diesen Fehler dem Pedavo Support.");
        }
    }
    if (!error.isEmpty()) {
        // Only the two known states change the title; any other state, including an empty one,
        // keeps the generic title.
        QString title = QStringLiteral("Keine Versionsinformationen gefunden");
        if (esResponseState.compare(QLatin1String("UPDATES_ARE_DISABLED"), Qt::CaseInsensitive) == 0)
            title = QStringLiteral("Updates temporär deaktiviert");
        else if (esResponseState.compare(QLatin1String("NO_APPROPRIATE_BINARY"), Qt::CaseInsensitive) == 0)
            title = QStringLiteral("Kein Update gefunden");
        Error_Break(title, error);
        // Returns before the test-to-final flag is computed and before any page 3 or 4 routing.
        advPages()->Page_Goto(9);
        return;
    }
    // Set only for a tester who is offered a final version.
    ebUpdateTestToFinal = ebUsingTestversion && !ebUpdateIsTestversion;
    if (ebUpdateTestToFinal) {
        // The default text is used only when the server sent none, so this case always passes
        // through page 3.
        if (esInfoMessage.isEmpty())
            esInfoMessage =
                QStringLiteral("Die Testphase ist beendet.") + kEOL + kEOL + QStringLiteral("Ihre ") +
                modStrings::AddString(QStringLiteral("Testversion"), Format_BranchCode(), QStringLiteral(" ")) +
                QStringLiteral(" wird nun auf die neueste Finalversion aktualisiert.");
        Radio("radInfoCancel")->Caption(QStringLiteral(" Update i&gnorieren und bisherige Testversion beibehalten. "));
    }
    // Any non-empty info message, whether from the server or the default above, shows page 3
    // before the offer on page 4.
    advPages()->Page_Goto(esInfoMessage.isEmpty() ? 4 : 3);
}

// Builds an answer locally without any network call, copying identity fields from the request and
// filling the rest with fixed values.
CNamedValuesRef dlgMainUpdateService::Download_Version_Simulate() const {
    const CNamedValues* request = eoUpdateRequestValues.get();
    auto answer = std::make_shared<CNamedValues>();
    // Without a request every copied field becomes an empty string variant.
    const auto fromRequest = [request](const char* name) {
        return request ? request->ValueOfName(QString::fromLatin1(name)) : Variant(QString());
    };
    answer->Append(QStringLiteral("Name"), fromRequest("Name"), false);
    answer->Append(QStringLiteral("Version"), QStringLiteral("2017.6.1"), false);
    answer->Append(QStringLiteral("BranchCode"), fromRequest("BranchCode"), false);
    answer->Append(QStringLiteral("AppPlatform"), fromRequest("AppPlatform"), false);
    answer->Append(QStringLiteral("UsedFramework"), fromRequest("UsedFramework"), false);
    // Reports the current data structure version as the offered one.
    answer->Append(QStringLiteral("DataStructueVersion"), Get_CurrentDataStructureVersion(), false);
    answer->Append(QStringLiteral("ReleaseDateTime"), modWeb::GetDateTimeUTC(0), false);
    answer->Append(QStringLiteral("VersionHistory"), QStringLiteral("Gleiche Version simuliert"), false);
    answer->Append(QStringLiteral("FileSize"), qint64(30953584), false);
    answer->Append(QStringLiteral("FileChecksum"), QStringLiteral("5e1f0c4b8a2d7e93c6b04f1a2d3e4c5b6a7f8091"), false);
    answer->Append(QStringLiteral("DownloadUrl1"),
                   QStringLiteral("https://download1.pedavo.example/setup/Pedavo_Service.zip"), false);
    answer->Append(QStringLiteral("DownloadUrl2"),
                   QStringLiteral("https://download2.pedavo.example/setup/Pedavo_Service.zip"), false);
    // Kept base64-web encoded like a real answer's parameters, since Download_Version_Show decodes
    // this field.
    answer->Append(QStringLiteral("SetupParameters"), QStringLiteral("L1NJTEVOVCAvRElSPSIlcHJvZ3JhbW0lXCI="), false);
    answer->Append(QStringLiteral("Messages"), QString(), false);
    answer->Append(QStringLiteral("UpdateRequestID"), qint64(0), false);
    answer->Append(QStringLiteral("State"), QStringLiteral("ClientIsEqual"), false);
    return answer;
}

// ---- Comparison and offer --------------------------------------------------------------------

QString dlgMainUpdateService::Get_DownloadURL() const {
    // Index -1, as set before an answer is read, or any index past the end gives an empty URL
    // instead of failing.
    if (eiDownloadURLIndex < 0 || eiDownloadURLIndex >= esDownloadURLs.size())
        return QString();
    return esDownloadURLs.at(int(eiDownloadURLIndex));
}

// One numbered line per URL, each ending in kEOL; two URLs give "URL 1: a", newline, "URL 2: b",
// newline, and an empty list gives an empty string.
QString dlgMainUpdateService::Get_DownloadURLsAsString() const {
    QString text;
    for (int index = 0; index < esDownloadURLs.size(); ++index)
        text += QStringLiteral("URL %1: ").arg(index + 1) + esDownloadURLs.at(index) + kEOL;
    return text;
}

// The decoded parameters pass through modFiles::Path_Variable before they are shown in the tool
// tip.
QString dlgMainUpdateService::Setup_GetParameters() const {
    return modFiles::Path_Variable(esSetupParameters);
}

// Fills page 4 from the stored answer; the state is reset first so repeated calls do not
// accumulate URLs or keep an old offer flag.
void dlgMainUpdateService::Download_Version_Show() {
    Assistent_Title(QStringLiteral("Liste wird vorbereitet..."));
    esDownloadURLs.clear();
    eiDownloadURLIndex = -1;
    eiStep = 25;
    ebNewVersionAvailable = false;
    edDBDatenstrukturCurrent = Get_CurrentDataStructureVersion();
    DateRef releaseDate;
    QString history;
    QString dataStructure;
    if (const CNamedValues* answer = eoUpdateResponseValues.get()) {
        // Index 0 is set even if no URL follows; Get_DownloadURL then returns an empty string
        // because of its bounds check.
        eiDownloadURLIndex = 0;
        // Empty slots are skipped, so downloadUrl2 becomes index 0 when downloadUrl1 is missing.
        for (const char* name : {"downloadUrl1", "downloadUrl2"}) {
            const QString url = Field(answer, name);
            if (!url.isEmpty())
                esDownloadURLs.append(url);
        }
        esNewVersion = Field(answer, "version");
        dataStructure = Field(answer, "dataStructureVersion");
        // Read as a signed 64-bit value and then cast to unsigned.
        eiFileSize = quint64(answer->ValueOfName(QStringLiteral("fileSize")).Int64Value());
        esFileChecksum = Field(answer, "fileChecksum");
        // The setup name comes from the URL at the current index, which is the first non-empty
        // one.
        esSetupName = SetupFileName(Get_DownloadURL());
        esSetupParameters = modWeb::DecodeBase64Web(Field(answer, "setupParameters"));
        history = modWeb::DecodeBase64Web(Field(answer, "versionHistory"));
        esSetupWebsite = Field(answer, "setupWebsite");
        eiUpdateRequestID = answer->ValueOfName(QStringLiteral("updateRequestID")).Int64Value();
        // Without an answer releaseDate stays unset; every later use checks it first.
        releaseDate = modWeb::ISO8601UTCToDate(Field(answer, "releaseDate"));
        if (!history.isEmpty())
            history = Remove_CurrentVersionString(history);
    }
    // A missing or whitespace-only website falls back to DownloadPageAddress.
    if (esSetupWebsite.trimmed().isEmpty())
        esSetupWebsite = DownloadPageAddress();
    radRadioButton* install = Radio("radUpdateInstall");
    radRadioButton* cancel = Radio("radUpdateCancel");
    // Install is preselected; the up-to-date path later switches the selection to cancel.
    install->setChecked(true);
    install->show();
    cancel->show();

    const QString currentText = modSystem::App_Version(true, false);
    // The first comparison uses the false form of Version_StringToFloat; only when it shows no
    // increase are both versions converted again with true, so an increase seen only in that
    // second form counts as a bugfix.
    double newNumber = modSystem::Version_StringToFloat(esNewVersion, false);
    double currentNumber = modSystem::Version_StringToFloat(currentText, false);
    edDatenstruktur = modSystem::Version_StringToFloat(dataStructure, false);

    QStringList tip;
    if (!esBranchCode.isEmpty())
        tip << QStringLiteral("Testversion: ") + Format_BranchCode();
    tip << QStringLiteral("Neue Version: ") + modConvert::FloatToAlpha(newNumber)
        << QStringLiteral("Aktuelle Version: ") + modConvert::FloatToAlpha(currentNumber) << QString();
    QString toolTip = tip.join(kEOL) + kEOL + Get_DownloadURLsAsString();
    toolTip += QStringLiteral("Name: ") + esSetupName + kEOL + QStringLiteral("Grösse: ") +
               modFormat::Format_Filesize(eiFileSize) + kEOL + QStringLiteral("Prüfsumme: ") + esFileChecksum + kEOL +
               QStringLiteral("Parameter: ") + Setup_GetParameters();
    install->setToolTip(QString());
    install->setToolTip(toolTip);

    // Assigned in priority order; test-to-final implies the offer is not a test version, so at
    // most one override applies.
    QString newKind = QStringLiteral("Programmversion");
    if (ebUpdateIsTestversion)
        newKind = QStringLiteral("Testversion");
    if (ebUpdateTestToFinal)
        newKind = QStringLiteral("Finalversion");
    // Describes the running build and is used only in the caption for ignoring the update.
    const QString currentKind = ebUsingTestversion ? QStringLiteral("Testversion") : QStringLiteral("Programmversion");
    const QString kindWithCode = modStrings::AddString(newKind, Format_BranchCode(), QStringLiteral(" "));

    // TestCurrent and Current mean nothing new is offered; the other three set
    // ebNewVersionAvailable.
    enum class Outcome { NewerTest, TestCurrent, NewVersion, BugFix, Current } outcome;
    QString dateText;
    // When a tester is offered a test version, the check compares dates instead of version
    // numbers.
    if (ebUsingTestversion && ebUpdateIsTestversion) {
        Log(QStringLiteral("Prüfe neue Testversion..."));
        auto build = std::make_shared<Date>();
        // Starts at zero seconds UTC, so a failed parse leaves a zero date that the year check
        // below catches.
        build->SetGMTOffset(0);
        build->SetTotalSeconds(0);
        if (!build->SetSQLDateTime(QString::fromLatin1(kBuildDateTimeUTC))) {
            Log(QStringLiteral("Konstante BuildDateTimeUTC konnte nicht geparsed werden: ") +
                QString::fromLatin1(kBuildDateTimeUTC));
            build = std::make_shared<Date>();
            build->SetGMTOffset(0);
            build->SetTotalSeconds(0);
        }
        // A year before 2000, including the zero date from a failed parse, switches to
        // BuildDate().
        if (build->Year() < 2000) {
            Log(QStringLiteral("Nutze internes Builddate."));
            build = BuildDate();
            build->SetGMTOffset(0);
        }
        Log(QStringLiteral("BuildDateTimeUTC: ") + build->SQLDateTime());
        if (releaseDate)
            Log(QStringLiteral("ReleaseDateTimeUTC: ") + releaseDate->SQLDateTime());
        else
            Log(QStringLiteral("ReleaseDateTime nicht geliefert."));
        // Newer when the server says CLIENT_IS_OLDER (case ignored) or the release is strictly
        // later than the build; equal seconds count as current unless the state says otherwise.
        const bool newer = esResponseState.compare(QLatin1String("CLIENT_IS_OLDER"), Qt::CaseInsensitive) == 0 ||
                           (releaseDate && releaseDate->TotalSeconds() > build->TotalSeconds());
        outcome = newer ? Outcome::NewerTest : Outcome::TestCurrent;
        if (newer && releaseDate) {
            // The offset is changed only after the comparison, so the shown date uses local time
            // without affecting the result.
            releaseDate->SetGMTOffset(Date::Now()->GMTOffset());
            dateText = modFormat::Format_DateTime(releaseDate);
        }
    } else if (ebUpdateTestToFinal || newNumber > currentNumber) {
        outcome = Outcome::NewVersion;
    } else {
        newNumber = modSystem::Version_StringToFloat(esNewVersion, true);
        currentNumber = modSystem::Version_StringToFloat(currentText, true);
        outcome = newNumber > currentNumber ? Outcome::BugFix : Outcome::Current;
    }

    // The title names the branch only for a tester's up-to-date result.
    if (outcome == Outcome::TestCurrent || outcome == Outcome::Current) {
        const QString title = outcome == Outcome::TestCurrent
                                  ? QStringLiteral("Ihre ") + kindWithCode + QStringLiteral(" ist aktuell")
                                  : QStringLiteral("Ihre ") + newKind + QStringLiteral(" ist aktuell");
        labMainTitle()->Background_Color(modColors::Color_Green());
        Assistent_Title(title);
        Log(title);
        eiStep = 56;
        // An automatic check closes through a 100 ms single-shot timer and returns before the memo
        // and captions are set; a user-started check stays open with cancel preselected.
        if (!StartedByUser()) {
            timClose()->setSingleShot(true);
            timClose()->setInterval(100);
            timClose()->start();
            return;
        }
        // Replaces any server history with a fixed up-to-date text in both branches.
        if (outcome == Outcome::TestCurrent)
            history = kEOL + kEOL + QStringLiteral("Zurzeit steht keine neue ") + kindWithCode +
                      QStringLiteral(" zur Verfügung.") + kEOL +
                      QStringLiteral("Somit arbeiten Sie bereits mit der aktuellsten Testversion.");
        else
            history = kEOL + kEOL + QStringLiteral("Zurzeit steht kein neues Update für ") +
                      modSystem::App_VLMTitle(false) + QStringLiteral(" zur Verfügung.") + kEOL +
                      QStringLiteral("Somit arbeiten Sie bereits mit der aktuellsten Programmversion.");
        // A user can still reinstall the current version from here.
        install->Text(QStringLiteral("Aktuelle ") + newKind +
                      QStringLiteral(" wiederholt &downloaden und installieren..."));
        cancel->Text(QStringLiteral("Update-Assistenten nun beenden."));
        cancel->setChecked(true);
    } else {
        ebNewVersionAvailable = true;
        switch (outcome) {
            case Outcome::NewerTest:
                Assistent_Title(QStringLiteral("Neue ") + kindWithCode + QStringLiteral(" vom ") + dateText +
                                QStringLiteral(" vorhanden"));
                install->Text(QStringLiteral("Neue ") + newKind +
                              QStringLiteral(" nun &downloaden und installieren..."));
                // Server history takes precedence; the default text is used only when it is empty,
                // and NewVersion has no default, so its memo can be empty.
                if (history.isEmpty())
                    history = kEOL + QStringLiteral("Neue ") + newKind + QLatin1Char(' ') + esNewVersion +
                              QStringLiteral(" vom ") + dateText + QStringLiteral(" vorhanden.");
                break;
            case Outcome::NewVersion:
                Assistent_Title(QStringLiteral("Neue ") + newKind + QLatin1Char(' ') + esNewVersion +
                                QStringLiteral(" vorhanden"));
                install->Text(QStringLiteral("Neue ") + newKind +
                              QStringLiteral(" nun &downloaden und installieren..."));
                break;
            // Only BugFix reaches this branch, because the outer condition excludes both
            // up-to-date outcomes.
            default:
                Assistent_Title(QStringLiteral("Verbesserte ") + newKind + QLatin1Char(' ') + esNewVersion +
                                QStringLiteral(" verfügbar"));
                install->Text(QStringLiteral("Verbesserte ") + newKind +
                              QStringLiteral(" nun &downloaden und installieren..."));
                if (history.isEmpty())
                    history = kEOL + kEOL +
                              QStringLiteral(
                                  "Es steht ein Bugfix mit diversen Korrekturen und kleineren Verbesserungen zur "
                                  "Verfügung.") +
                              kEOL + kEOL +
                              QStringLiteral(
                                  "Obwohl keine neue Funktionen implementiert wurden, empfehlen wir Ihnen das "
                                  "Programm zu aktualisieren.");
                break;
        }
    }

    // Reached for a user-started up-to-date result and for every offer.
    Memo("edtVersion_Info")->setPlainText(history);
    // For an offer the back button is disabled and the download is prepared at once through
    // Download_Version_PrepareDownload.
    if (ebNewVersionAvailable) {
        btnPrevious()->setEnabled(false);
        cancel->Text(QStringLiteral("Update &ignorieren und bisherige ") + currentKind +
                     QStringLiteral(" beibehalten."));
        btnCancel()->setToolTip(
            QStringLiteral("Das existierende Update ignorieren und diesen Updatevorgang nun abbrechen."));
        Download_Version_PrepareDownload();
    }
}
