// Screenshots of the update wizard's pages, written as PNG files into
// PV_SCREENSHOT_DIR (skipped without it):
//   PV_SCREENSHOT_DIR=/tmp QT_QPA_PLATFORM=xcb xvfb-run ./test_update_UpdateScreenshots
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QProgressBar>

#include "UpdateTestSupport.h"
#include "net/services/NBWebService.h"
#include "net/services/modWeb.h"
#include "update/dlgMainUpdateService.h"

namespace {

// A client whose ErrorMessage reports a certificate name mismatch, so page 2 shows the
// insecure-connection warning.
class ErrorService : public NBUpdateService {
public:
    ErrorService() : NBUpdateService(5, nullptr, QStringLiteral("prod")) {
        ErrorMessage = QStringLiteral("WSError: SSL: no alternative certificate subject name matches (COMMON_NAME)");
    }
};

// Builds a service answer from name/value pairs in the order given.
CNamedValuesRef Answer(std::initializer_list<std::pair<const char*, QString>> fields) {
    auto answer = std::make_shared<CNamedValues>();
    for (const auto& [name, value] : fields) answer->Append(QString::fromLatin1(name), value, false);
    return answer;
}

class UpdateScreenshots : public ::testing::Test {
protected:
    // Pending events are processed first so the layout and paint are done before the grab.
    // Dividing by the device pixel ratio checks the logical size, so a ratio-2 image of 1080x770
    // also passes.
    void Save(dlgMainUpdateService& wizard, const QString& name) {
        QApplication::processEvents();
        const QImage image = wizard.grab().toImage();
        EXPECT_EQ(image.size() / image.devicePixelRatio(), QSize(540, 385));
        EXPECT_TRUE(image.save(QDir(esFolder).filePath(name))) << name.toStdString();
    }
    // Without a target folder the test is skipped rather than failed.
    void SetUp() override {
        esFolder = qEnvironmentVariable("PV_SCREENSHOT_DIR");
        if (esFolder.isEmpty())
            GTEST_SKIP() << "PV_SCREENSHOT_DIR not set";
    }
    QString esFolder;
    // Members are built in declaration order: the locale, then the app, then ScopedApp, which
    // needs the app to exist already.
    TestSupport::ScopedLocale eoLocale{QStringLiteral("de_DE")};
    UpdateTestApp eoApp{"[Update]\nCheckUpdate=30\n"};
    AppAccess::ScopedApp eoScoped{&eoApp};
};

TEST_F(UpdateScreenshots, Pages) {
    {
        dlgMainUpdateService wizard;
        wizard.Load();
        wizard.show();
        Save(wizard, QStringLiteral("update_page0.png"));
        // The service is replaced before page 2 is entered, so the page shows this service's
        // error.
        wizard.eoUpdateService = std::make_shared<ErrorService>();
        wizard.advPages()->Page_Goto(2);
        Save(wizard, QStringLiteral("update_page2.png"));
        // The version history is passed base64-web encoded, the same way the answer field arrives
        // from the service.
        wizard.eoUpdateResponseValues =
            Answer({{"version", "2024.10.0"},
                    {"versionHistory",
                     modWeb::EncodeBase64Web(QStringLiteral("2024.10.0\n- Neue Übersicht\n- Schnellerer Abgleich"))}});
        wizard.Download_Version_Finish();
        Save(wizard, QStringLiteral("update_page4_newer.png"));
        // The download page in progress.
        // Shown without starting a transfer, then fed with a progress report.
        wizard.Assistent_Clear();
        wizard.advPages()->Page_Goto(6);
        wizard.eiStep = 30;
        wizard.Download_Init(true);
        wizard.Label("labDownload_Wait")->show();
        // The progress report is 5242880 of 10485760 bytes, which is exactly half the total.
        wizard.Socket_ReceiveProgress(5242880, 10485760);
        Save(wizard, QStringLiteral("update_page6_progress.png"));
        wizard.Download_Init(false);
        // A failed installation: the script's answer 10.
        wizard.eoSetupFile = QStringLiteral("/tmp/pv-update-x/Setup.zip");
        QString detail;
        // The message for the script's answer "10" is built from the setup file and the install
        // path, and the detail text is filled in as well. The error page shows the message, an
        // empty line, then the detail.
        const QString message = dlgMainUpdateService::Setup_ResultMessage(
            QStringLiteral("10"), wizard.eoSetupFile, QStringLiteral("/opt/Pedavo Service.app"), detail);
        wizard.esError_Title = QStringLiteral("Fehler beim Installieren vom Update");
        wizard.esError_Text = message + QStringLiteral("\n\n") + detail;
        wizard.advPages()->Page_Goto(9);
        Save(wizard, QStringLiteral("update_page9.png"));
        wizard.close();
    }
    {
        // A second wizard runs on a beta-stage build with branch beta_2 and an answer of 2024.2.0.
        // This produces the page for moving from a test build to a final one.
        VersionData version = VersionData::ThisBuild();
        version.StageCode = VersionData::kStageBeta;
        eoApp.Version = version;
        dlgMainUpdateService wizard;
        wizard.Load();
        wizard.show();
        wizard.esBranchCode = QStringLiteral("beta_2");
        wizard.eoUpdateResponseValues = Answer({{"version", "2024.2.0"}});
        wizard.Download_Version_Finish();
        Save(wizard, QStringLiteral("update_page3_testtofinal.png"));
        wizard.close();
    }
}

}  // namespace
