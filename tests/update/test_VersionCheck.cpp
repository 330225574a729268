/*
 * Exercises the update wizard's version check, from building the request through judging the
 * answer to the page, fields and texts the wizard ends on. The fixture pins locale, clock, OS
 * version, network probe and a CA file, so requests and formatted texts come out the same on every
 * run. Most tests put an answer straight into the wizard through Finish and then read its page,
 * fields and widgets. The four network tests instead start a local HTTPS server that answers both
 * update routes, point every update host at it, click Next, and spin the event loop until the
 * wizard settles on a page.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>

#include "UpdateTestSupport.h"
#include "app/App.h"
#include "net/services/NBWebService.h"
#include "net/services/TransportProtocol.h"
#include "net/services/modWeb.h"
#include "support/HttpTestServer.h"
#include "system/modSystem.h"
#include "ui/controls/advAssistentPages.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/edtMemoBox.h"
#include "ui/controls/labLabel.h"
#include "ui/controls/radRadioButton.h"
#include "ui/look/cnvCanvas_Common.h"
#include "ui/look/modColors.h"
#include "update/dlgMainUpdateService.h"

namespace {

// Spins the event loop in 20 ms slices until the condition holds or 15 seconds pass. The condition
// is checked once more at the end, so a false result means the deadline ran out.
bool WaitUntil(const std::function<bool()>& condition) {
    QDeadlineTimer deadline(15000);
    while (!condition() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

// Answer fields such as errorMessage, infoMessage and versionHistory are sent in this encoding.
// The "decoded" case shows the wizard decoding them before it shows the text.
QString B64(const QString& text) {
    return modWeb::EncodeBase64Web(text);
}

// Starts from ThisBuild, so every field other than the three numbers and the stage keeps the
// build's value; the stage defaults to final. In Offers, Version(24, 1, 1) counts as equal to an
// answer of "2024.1.1".
VersionData Version(qint64 major, qint64 minor, qint64 bug, qint64 stage = VersionData::kStageFinal) {
    VersionData version = VersionData::ThisBuild();
    version.Major = major;
    version.Minor = minor;
    version.Bug = bug;
    version.StageCode = stage;
    return version;
}

// Fields are appended in list order, so Count and Name(index) give them back in the order written
// here.
CNamedValuesRef Answer(std::initializer_list<std::pair<const char*, QString>> fields) {
    auto answer = std::make_shared<CNamedValues>();
    for (const auto& [name, value] : fields) answer->Append(QString::fromLatin1(name), value, false);
    return answer;
}

// The answer of the stand-in: the fields as XML elements in the envelope.
QString Envelope(std::initializer_list<std::pair<const char*, QString>> fields) {
    // Values are HTML-escaped so a "<" or "&" cannot break the element. The XML is then web-base64
    // encoded under "data" beside version 1, the same shape AgainstTheStandIn decodes from the
    // request body.
    QString inner;
    for (const auto& [name, value] : fields)
        inner += QStringLiteral("<%1>%2</%1>").arg(QString::fromLatin1(name), value.toHtmlEscaped());
    return QString::fromStdString(TransportProtocol::JSON{
        {"version", 1},
        {"data", modWeb::EncodeBase64Web("<r><serviceData>" + inner + "</serviceData></r>").toStdString()}}
                                      .dump());
}

// Certificates are made once per suite and shared by all tests. Members are built in declaration
// order, so eoScoped registers eoApp only after it exists and is destroyed before it. Each test
// gets the de_DE locale, a fixed clock and an app whose settings hold count_osx_service=3.
class VersionCheck : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        gCertificates = new TestSupport::TestCertificates;
        // A failed certificate build stops the suite here, and the maker's Error text becomes part
        // of the failure message.
        ASSERT_TRUE(gCertificates->Make()) << gCertificates->Error.toStdString();
    }
    static void TearDownTestSuite() {
        delete gCertificates;
        gCertificates = nullptr;
    }
    void SetUp() override {
        // The probe reports online, so the wizard goes on to send the request;
        // NoNetworkSendsNothing replaces it with one that reports offline.
        UpdateWizardSeams::SetNetworkTest([] { return true; });
        // OS version 14.2.1; the request sends it as "14§2§1".
        modSystem::Internal::SetOSVersion([] { return modSystem::MacOSVersionInfo{14, 2, 1}; });
        // Gives the HTTPS client the test CA, so the local server's Good certificate passes while
        // WrongHost is still refused.
        eoApp.Store()->SetAsString(QStringLiteral("https=cafile="),
                                   FolderItem::AbsolutePathFromNative(gCertificates->CAFile));
    }
    void TearDown() override {
        // Empty functions clear the overrides set in SetUp, so they do not carry into later tests.
        UpdateWizardSeams::SetNetworkTest({});
        modSystem::Internal::SetOSVersion({});
    }
    // Points every update host at the port.
    void PointHostsAt(int port) {
        // All four host keys, the stage host among them, point at the same port, so the request
        // reaches the local server whichever host is chosen.
        for (const char* address :
             {NBUpdateService::kHost1, NBUpdateService::kHost2, NBUpdateService::kHost3, NBUpdateService::kHostStage})
            eoApp.Store()->SetAsString(QString::fromLatin1(address), QStringLiteral("127.0.0.1:%1").arg(port));
    }
    std::unique_ptr<TestSupport::HttpTestServer> Serve(const QString& body,
                                                       const TestSupport::TestCertificates::Pair& tls) {
        auto server = std::make_unique<TestSupport::HttpTestServer>();
        // Both paths return the same 200 JSON answer, so the test does not depend on which route
        // the client calls.
        const QJsonObject route{{"status", 200}, {"body", body}, {"content_type", "application/json"}};
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(server->Start(QJsonObject{{"/v1/update", route}, {"/update/v1/update", route}}, tls));
        PointHostsAt(server->Port());
        return server;
    }
    // A wizard whose answer check is run on the given answer (main thread).
    void Finish(dlgMainUpdateService& wizard, const CNamedValuesRef& answer) {
        // Skips the download thread: the answer goes where the thread would leave it, and the
        // finish step runs at once on the main thread.
        wizard.eoUpdateResponseValues = answer;
        wizard.Download_Version_Finish();
    }

    static inline TestSupport::TestCertificates* gCertificates = nullptr;
    TestSupport::ScopedLocale eoLocale{QStringLiteral("de_DE")};
    TestSupport::ScopedNow eoNow{QDateTime(QDate(2024, 3, 6), QTime(10, 0))};
    UpdateTestApp eoApp{"[Update]\ncount_osx_service=3\n"};
    AppAccess::ScopedApp eoScoped{&eoApp};
};

// Request names must come in exactly this order. The three store-only entries sit between useCache
// and dataStorage and are left out when there is no store. With no Multi setting, updateInstances
// is 2; with Multi=0 or Multi=-3 it is 1. Env=2 gives "undefined", Env=4 gives "server", and no
// Env setting gives "local".
TEST_F(VersionCheck, RequestEntriesInTableOrder) {
    struct Case {
        const char* Name;
        QByteArray Ini;
        bool WithStore;
        qint64 Instances;
        const char* Installation;
    };
    const Case cases[] = {
        {"defaults", "", true, 2, "local"},
        {"Multi=0, Env=2", "[Update]\nMulti=0\n[Application]\nEnv=2\n", true, 1, "undefined"},
        {"Multi=-3, Env=4", "[Update]\nMulti=-3\n[Application]\nEnv=4\n", true, 1, "server"},
        {"no store", "", false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The window's HTTPS client needs the settings; the request is built
        // again on the application under test.
        dlgMainUpdateService wizard;
        // This app replaces the fixture's app only inside the loop body; scoped is destroyed
        // before app, which undoes the registration in reverse order.
        UpdateTestApp app(c.Ini, c.WithStore);
        AppAccess::ScopedApp scoped(&app);
        wizard.Init_UpdateRequestValues();
        const CNamedValues& request = *wizard.eoUpdateRequestValues;
        QStringList names;
        for (qint64 index = 0; index < request.Count(); ++index) names << request.Name(index);
        QStringList expected{"state",     "name",        "version",       "branchCode",
                             "stageCode", "appPlatform", "usedFramework", "usedTarkelVersion",
                             "osType",    "osVersion",   "osPlatform",    "currentAppScaleFactor",
                             "startedBy", "useCache"};
        if (c.WithStore)
            expected << "updateCount"
                     << "updateInstances"
                     << "installationType";
        expected << "dataStorage";
        EXPECT_EQ(names, expected);
        EXPECT_EQ(request.ValueOfName("state").StringValue(), QStringLiteral("REQUEST_UPDATE"));
        EXPECT_EQ(request.ValueOfName("version").StringValue(), QStringLiteral("2024.1.1"));
        EXPECT_EQ(request.ValueOfName("osVersion").StringValue(), QStringLiteral("14§2§1"));
        EXPECT_EQ(request.ValueOfName("usedTarkelVersion").StringValue(), QStringLiteral("2.023,04"));
        EXPECT_EQ(request.ValueOfName("useCache").Kind(), int(Variant::TypeBoolean));
        EXPECT_EQ(request.ValueOfName("dataStorage").StringValue(), QStringLiteral("file"));
        if (c.WithStore) {
            // Only the kind of updateCount is checked, so its value is free to come from
            // count_osx_service or elsewhere.
            EXPECT_EQ(request.ValueOfName("updateCount").Kind(), int(Variant::TypeInt64));
            EXPECT_EQ(request.ValueOfName("updateInstances").Int64Value(), c.Instances);
            EXPECT_EQ(request.ValueOfName("installationType").StringValue(), QString::fromLatin1(c.Installation));
        }
    }
}

// "2000.0" is the lowest version accepted. "1999.999", an empty version and a null answer all make
// the check return false.
TEST_F(VersionCheck, UsableAnswerNeedsVersion2000) {
    struct Case {
        const char* Version;
        bool Usable;
    };
    for (const Case& c : {Case{"2000.0", true}, Case{"2024.10.0", true}, Case{"1999.999", false}, Case{"", false}}) {
        SCOPED_TRACE(c.Version);
        EXPECT_EQ(dlgMainUpdateService::Thread_Download_Version_Check(
                      Answer({{"version", QString::fromLatin1(c.Version)}}).get()),
                  c.Usable);
    }
    EXPECT_FALSE(dlgMainUpdateService::Thread_Download_Version_Check(nullptr));
}

// Each failure text is built as a fixed intro, a blank line, then the detail. The detail is the
// decoded errorMessage, or the raw text trimmed ("  ***  " gives "***"), or the connection hint
// when there is no answer at all.
TEST_F(VersionCheck, FailedCheckNamesTheFirstErrorText) {
    struct Case {
        const char* Name;
        CNamedValuesRef Answer;
        QString Expected;
    };
    const Case cases[] = {
        {"decoded", Answer({{"errorMessage", B64(QStringLiteral("Dienst gestört"))}}),
         QStringLiteral("Dienst gestört")},
        {"raw, trimmed", Answer({{"errorMessage", QStringLiteral("  ***  ")}}), QStringLiteral("***")},
        {"connection hint", nullptr,
         QStringLiteral(
             "Bitte überprüfen Sie die Internetverbindung und wiederholen Sie das Update allenfalls zu einem "
             "späteren Zeitpunkt.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        dlgMainUpdateService wizard;
        wizard.Load();
        CThreadEvents::EventData data;
        data.insert(QStringLiteral("UpdateResponse"), QVariant::fromValue(c.Answer));
        // The answer travels under the key UpdateResponse, the same way the download thread
        // reports a failed attempt.
        wizard.thrDownloadVersion_OnDispatchEvent(QStringLiteral("no_success"), data);
        EXPECT_EQ(wizard.advPages()->Page_Current(), 9);
        EXPECT_EQ(wizard.esError_Title, QStringLiteral("Keine Versionsinformationen gefunden"));
        EXPECT_TRUE(wizard.esError_Text.startsWith(
            QStringLiteral("Die Versionsinformationen konnten im Internet nicht abgefragt werden.\n\n")));
        EXPECT_TRUE(wizard.esError_Text.endsWith(QStringLiteral("\n\n") + c.Expected))
            << wizard.esError_Text.toStdString();
    }
}

// UPDATES_ARE_DISABLED stops the wizard only when an errorMessage comes with it; without one the
// wizard goes on to page 4. stageCode is trimmed, so " Final " counts as final. A test stage
// offered to a final build is refused. A test build accepts only an answer whose trimmed
// branchCode equals its own. An infoMessage stops first on page 3.
TEST_F(VersionCheck, StateStageAndBranchOfTheAnswer) {
    struct Case {
        const char* Name;
        qint64 Stage;
        QString RunningBranch;
        CNamedValuesRef Answer;
        qint64 Page;
        QString Title;
    };
    const Case cases[] = {
        {"no binary", VersionData::kStageFinal, "",
         Answer({{"state", "NO_APPROPRIATE_BINARY"}, {"errorMessage", B64("nichts da")}, {"version", "2024.2.0"}}), 9,
         "Kein Update gefunden"},
        {"disabled", VersionData::kStageFinal, "",
         Answer({{"state", "UPDATES_ARE_DISABLED"}, {"errorMessage", B64("Pause")}, {"version", "2024.2.0"}}), 9,
         "Updates temporär deaktiviert"},
        {"disabled without message goes on", VersionData::kStageFinal, "",
         Answer({{"state", "UPDATES_ARE_DISABLED"}, {"version", "2024.2.0"}}), 4, ""},
        {"stage ' Final ' is final", VersionData::kStageFinal, "",
         Answer({{"stageCode", " Final "}, {"version", "2024.2.0"}}), 4, ""},
        {"test offered to a final build", VersionData::kStageFinal, "",
         Answer({{"stageCode", "beta"}, {"version", "2024.2.0"}}), 9, "Keine Versionsinformationen gefunden"},
        {"branch ' abc ' fits abc", VersionData::kStageBeta, "abc",
         Answer({{"branchCode", " abc "}, {"stageCode", "beta"}, {"version", "2024.2.0"}}), 4, ""},
        {"other branch", VersionData::kStageBeta, "abc", Answer({{"stageCode", "beta"}, {"version", "2024.2.0"}}), 9,
         "Keine Versionsinformationen gefunden"},
        {"info message", VersionData::kStageFinal, "",
         Answer({{"infoMessage", B64("Bitte lesen")}, {"version", "2024.2.0"}}), 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Only the stage differs between cases; 24.1.1 stays below the offered 2024.2.0.
        eoApp.Version = Version(24, 1, 1, c.Stage);
        dlgMainUpdateService wizard;
        wizard.Load();
        wizard.esBranchCode = c.RunningBranch;
        Finish(wizard, c.Answer);
        EXPECT_EQ(wizard.advPages()->Page_Current(), c.Page);
        if (c.Page == 9)
            EXPECT_EQ(wizard.esError_Title, c.Title);
    }
    // The texts of the two refusals.
    eoApp.Version = Version(24, 1, 1, VersionData::kStageBeta);
    // With no branchCode in the answer, the refusal text ends right after the colon and space.
    dlgMainUpdateService wizard;
    wizard.Load();
    wizard.esBranchCode = QStringLiteral("abc");
    Finish(wizard, Answer({{"stageCode", "beta"}}));
    EXPECT_EQ(wizard.esError_Text,
              QStringLiteral("Das Updatesystem hat eine Testversion mit anderem Code zurückgeliefert: "));
}

// The wizard is reused across cases, since only eoApp.Version and esBranchCode change. "beta_2"
// shows as "Beta 2" and a trailing underscore is dropped. A branch that does not start with the
// stage name is quoted after it. An empty branch, or any branch on a final build, shows nothing.
TEST_F(VersionCheck, FormatBranchCode) {
    struct Case {
        qint64 Stage;
        const char* Branch;
        const char* Shown;
    };
    const Case cases[] = {
        {VersionData::kStageBeta, "beta_2", "Beta 2"},
        {VersionData::kStageBeta, "beta_", "Beta"},
        {VersionData::kStageBeta, "feature", "Beta 'feature'"},
        {VersionData::kStageBeta, "", ""},
        {VersionData::kStageDevelopment, "dev", "Dev"},
        {VersionData::kStageAlpha, "alpha", "Alpha"},
        {VersionData::kStageFinal, "x", ""},
    };
    dlgMainUpdateService wizard;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Branch);
        eoApp.Version = Version(24, 1, 1, c.Stage);
        wizard.esBranchCode = QString::fromLatin1(c.Branch);
        EXPECT_EQ(wizard.Format_BranchCode(), QString::fromUtf8(c.Shown));
    }
    // Neither an empty string nor "2024.2: neu" is changed by Remove_CurrentVersionString.
    EXPECT_EQ(dlgMainUpdateService::Remove_CurrentVersionString(QString()), QString());
    EXPECT_EQ(dlgMainUpdateService::Remove_CurrentVersionString(QStringLiteral("2024.2: neu")),
              QStringLiteral("2024.2: neu"));
}

TEST_F(VersionCheck, Offers) {
    struct Case {
        const char* Name;
        VersionData Running;
        QString Branch;
        CNamedValuesRef Answer;
        QString Title;
        qint64 Step;
    };
    const Case cases[] = {
        {"new", Version(24, 9, 5), "", Answer({{"version", "2024.10.0"}}), "Neue Programmversion 2024.10.0 vorhanden",
         25},
        {"bug fix", Version(24, 1, 1), "", Answer({{"version", "2024.1.3"}}),
         "Verbesserte Programmversion 2024.1.3 verfügbar", 25},
        {"equal", Version(24, 1, 1), "", Answer({{"version", "2024.1.1"}}), "Ihre Programmversion ist aktuell", 56},
        {"fourth part ignored", Version(24, 1, 1), "", Answer({{"version", "2024.1.1.7"}}),
         "Ihre Programmversion ist aktuell", 56},
        {"test at the build moment", Version(24, 1, 1, VersionData::kStageBeta), "beta_2",
         Answer({{"version", "2024.1.1"},
                 {"stageCode", "beta"},
                 {"branchCode", "beta_2"},
                 {"releaseDate", "2024-03-05T13:19:05Z"}}),
         "Ihre Testversion Beta 2 ist aktuell", 56},
        {"test one second later", Version(24, 1, 1, VersionData::kStageBeta), "beta_2",
         Answer({{"version", "2024.1.1"},
                 {"stageCode", "beta"},
                 {"branchCode", "beta_2"},
                 {"releaseDate", "2024-03-05T13:19:06Z"}}),
         "Neue Testversion Beta 2 vom 05.03.24 14:19 vorhanden", 25},
        {"client is older", Version(24, 1, 1, VersionData::kStageBeta), "beta_2",
         Answer(
             {{"version", "2024.1.1"}, {"stageCode", "beta"}, {"branchCode", "beta_2"}, {"state", "CLIENT_IS_OLDER"}}),
         "Neue Testversion Beta 2 vom  vorhanden", 25},
        {"test to final, lower number", Version(24, 5, 0, VersionData::kStageBeta), "beta_2",
         Answer({{"version", "2024.4.0"}}), "Neue Finalversion 2024.4.0 vorhanden", 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The time zone is fixed per case so the shown release time does not depend on the
        // machine.
        TestSupport::ScopedTimeZone zone("Europe/Berlin");
        eoApp.Version = c.Running;
        dlgMainUpdateService wizard;
        wizard.Load();
        wizard.show();
        wizard.esBranchCode = c.Branch;
        Finish(wizard, c.Answer);
        // An offer that first shows an info page (3) needs one Next click to reach page 4.
        if (wizard.advPages()->Page_Current() == 3)
            wizard.btnNext()->click();
        ASSERT_EQ(wizard.advPages()->Page_Current(), 4) << wizard.esError_Text.toStdString();
        EXPECT_EQ(wizard.labMainTitle()->Caption(), c.Title);
        // A newer offer (25) is prepared for the download at once, which moves it on to 30.
        EXPECT_EQ(wizard.eiStep, c.Step == 25 ? 30 : 56);
        EXPECT_EQ(wizard.ebNewVersionAvailable, c.Step == 25);
        if (c.Step == 56) {
            EXPECT_EQ(wizard.labMainTitle()->Background_Color(), modColors::Color_Green());
            EXPECT_TRUE(wizard.Radio("radUpdateCancel")->isChecked());
            EXPECT_EQ(wizard.btnNext()->text(), QStringLiteral("Abschliessen"));
        } else {
            EXPECT_FALSE(wizard.btnPrevious()->isEnabled());
            EXPECT_TRUE(wizard.Radio("radUpdateInstall")->isChecked());
        }
        wizard.close();
    }
}

// fileSize 2560 is shown as "2,5 KB": 2560 / 1024 = 2.5, written with a German decimal comma. The
// setup name is the last URL segment, percent-decoded. The second wizard gets no setupWebsite, so
// it falls back to App::DownloadAddress. Its versionHistory does not appear: the memo holds only
// the text saying no update is available.
TEST_F(VersionCheck, BugFixWithoutHistoryAndCurrentReplacesTheHistory) {
    eoApp.Version = Version(24, 1, 1);
    dlgMainUpdateService wizard;
    wizard.Load();
    wizard.show();
    Finish(wizard, Answer({{"version", "2024.1.3"},
                           {"downloadUrl1", "https://a.example/dl/Setup%20A.zip"},
                           {"fileSize", "2560"},
                           {"setupWebsite", "https://a.example/neu/"}}));
    EXPECT_EQ(wizard.esSetupWebsite, QStringLiteral("https://a.example/neu/"));
    EXPECT_TRUE(wizard.Memo("edtVersion_Info")->toPlainText().contains(QStringLiteral("Es steht ein Bugfix")));
    EXPECT_EQ(wizard.esSetupName, QStringLiteral("Setup A.zip"));
    EXPECT_EQ(wizard.Radio("radUpdateCancel")->Caption(),
              QStringLiteral("Update &ignorieren und bisherige Programmversion beibehalten."));
    const QString tip = wizard.Radio("radUpdateInstall")->toolTip();
    EXPECT_TRUE(
        tip.startsWith(QStringLiteral("Neue Version: 2024.001\nAktuelle Version: 2024.001\n\nURL 1: "
                                      "https://a.example/dl/Setup%20A.zip\nName: Setup A.zip\nGrösse: 2,5 KB\n")))
        << tip.toStdString();

    dlgMainUpdateService current;
    current.Load();
    current.show();
    Finish(current, Answer({{"version", "2024.1.1"}, {"versionHistory", B64("alte Liste")}}));
    EXPECT_EQ(current.esSetupWebsite, App::DownloadAddress());  // no page of its own: the Help menu's
    EXPECT_EQ(
        current.Memo("edtVersion_Info")->toPlainText(),
        QStringLiteral("\n\nZurzeit steht kein neues Update für VLM Pedavo Service zur Verfügung.\nSomit arbeiten Sie "
                       "bereits mit der aktuellsten Programmversion."));
}

// A beta build offered a plain 2024.2.0, with no stageCode, stops on page 3 and sets
// ebUpdateTestToFinal. The texts name the running Beta 2 that will be replaced.
TEST_F(VersionCheck, RunningTestProgramOfferedAFinal) {
    eoApp.Version = Version(24, 1, 1, VersionData::kStageBeta);
    dlgMainUpdateService wizard;
    wizard.Load();
    wizard.show();
    wizard.esBranchCode = QStringLiteral("beta_2");
    Finish(wizard, Answer({{"version", "2024.2.0"}}));
    ASSERT_EQ(wizard.advPages()->Page_Current(), 3);
    EXPECT_TRUE(wizard.ebUpdateTestToFinal);
    EXPECT_EQ(wizard.Memo("edtInfo")->toPlainText(),
              QStringLiteral("Die Testphase ist beendet.\n\nIhre Testversion Beta 2 wird nun auf die neueste "
                             "Finalversion aktualisiert."));
    EXPECT_EQ(wizard.Radio("radInfoCancel")->text(),
              QStringLiteral(" Update i&gnorieren und bisherige Testversion beibehalten. "));
}

// Clicking Next on a fresh wizard starts the real check. The wait accepts page 9 as well so that a
// failure ends the wait early; the caption check then prints esError_Text. Exactly one request
// must arrive, and its decoded XML carries usedTarkelVersion and the pinned OS version.
TEST_F(VersionCheck, AgainstTheStandIn) {
    auto server = Serve(Envelope({{"state", "CLIENT_IS_OLDER"}, {"version", "2024.10.0"}, {"fileSize", "100000"}}),
                        gCertificates->Good);
    dlgMainUpdateService wizard;
    wizard.Load();
    wizard.show();
    wizard.btnNext()->click();
    ASSERT_TRUE(
        WaitUntil([&] { return wizard.advPages()->Page_Current() == 4 || wizard.advPages()->Page_Current() == 9; }));
    EXPECT_EQ(wizard.labMainTitle()->Caption(), QStringLiteral("Neue Programmversion 2024.10.0 vorhanden"))
        << wizard.esError_Text.toStdString();
    ASSERT_EQ(server->Requests().size(), 1);
    const QJsonObject request = server->Requests().first();
    const QJsonObject envelope = QJsonDocument::fromJson(request.value("body").toString().toUtf8()).object();
    const QString xml = modWeb::DecodeBase64Web(envelope.value("data").toString());
    EXPECT_TRUE(xml.contains(QStringLiteral("usedTarkelVersion"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("14§2§1"))) << xml.toStdString();
    // The log line records that the check ran over a secure connection.
    EXPECT_TRUE(eoApp.LogLines().contains(QStringLiteral("Update prüfen (sicher: Ja)")));
}

// A certificate for the wrong host stops on page 2, with the ignore choice hidden. No request is
// recorded by the server, and ebSecureConnection stays set.
TEST_F(VersionCheck, WrongHostCertificateLeadsToTheWarningAndNoInsecureRequest) {
    auto server = Serve(Envelope({{"version", "2024.10.0"}}), gCertificates->WrongHost);
    dlgMainUpdateService wizard;
    wizard.Load();
    wizard.show();
    wizard.btnNext()->click();
    ASSERT_TRUE(
        WaitUntil([&] { return wizard.advPages()->Page_Current() == 2 || wizard.advPages()->Page_Current() == 9; }));
    EXPECT_EQ(wizard.advPages()->Page_Current(), 2) << wizard.esError_Text.toStdString();
    EXPECT_TRUE(wizard.Radio("radServerHintIgnore")->isHidden());
    EXPECT_TRUE(wizard.Label("lblServer_Hint")->text().startsWith(QStringLiteral("Das Sicherheitszertifikat")));
    EXPECT_TRUE(server->Requests().isEmpty());
    EXPECT_TRUE(wizard.ebSecureConnection);
}

// With the probe reporting offline, the wizard lands on page 9 with the connection hint.
TEST_F(VersionCheck, NoNetworkSendsNothing) {
    UpdateWizardSeams::SetNetworkTest([] { return false; });
    auto server = Serve(Envelope({{"version", "2024.10.0"}}), gCertificates->Good);
    dlgMainUpdateService wizard;
    wizard.Load();
    wizard.show();
    wizard.btnNext()->click();
    ASSERT_TRUE(WaitUntil([&] { return wizard.advPages()->Page_Current() == 9; }));
    EXPECT_EQ(wizard.esError_Title, QStringLiteral("Keine Internetverbindung vorhanden"));
    EXPECT_TRUE(
        wizard.esError_Text.endsWith(QStringLiteral("Bitte überprüfen Sie die Internetverbindung und wiederholen Sie "
                                                    "das Update allenfalls zu einem späteren Zeitpunkt.")));
    // Waits for the download thread to end before checking the server, so a request sent late
    // would still be counted.
    ASSERT_TRUE(WaitUntil([&] { return !wizard.thrDownloadVersion()->isRunning(); }));
    EXPECT_TRUE(server->Requests().isEmpty());
}

// A simulate_finish event is ignored while the switch is off and leaves the wizard on page 0. The
// switch is turned off again right away so it does not affect later tests. The simulated answer
// has 16 fields, a 40-character FileChecksum, and shows the build as current.
TEST_F(VersionCheck, SimulatedAnswerOnlyBehindTheTestSwitch) {
    dlgMainUpdateService wizard;
    wizard.Load();
    wizard.show();
    wizard.thrDownloadVersion_OnDispatchEvent(QStringLiteral("simulate_finish"), {});
    EXPECT_EQ(wizard.advPages()->Page_Current(), 0);
    dlgMainUpdateService::EnableSimulationForTests(true);
    wizard.thrDownloadVersion_OnDispatchEvent(QStringLiteral("simulate_finish"), {});
    dlgMainUpdateService::EnableSimulationForTests(false);
    EXPECT_EQ(wizard.advPages()->Page_Current(), 4);
    const CNamedValuesRef simulated = wizard.Download_Version_Simulate();
    EXPECT_EQ(simulated->Count(), 16);
    EXPECT_EQ(simulated->ValueOfName("FileChecksum").StringValue().size(), 40);
    EXPECT_EQ(wizard.labMainTitle()->Caption(), QStringLiteral("Ihre Programmversion ist aktuell"));
}

}  // namespace
