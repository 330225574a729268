/*
 * Drives the update wizard through its pages. Seams replace the network test, the URL opener and
 * the dialog factory; SetUp sets them and TearDown resets them. TestWizard hands back a
 * test-provided answer from the worker thread, and it can wait there until the worker is asked to
 * stop, which lets a test press Cancel in the middle of a check. Its finish step skips evaluating
 * the answer and jumps to a chosen page. The fixture pins the locale to German and the clock to
 * 2024-03-06, so captions and dates can be compared exactly.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QProgressBar>
#include <QTimer>
#include <QUrl>

#include "UpdateTestSupport.h"
#include "app/App.h"
#include "net/services/NBWebService.h"
#include "system/desktop/DesktopServices.h"
#include "ui/controls/advAssistentPages.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/chkCheckBox.h"
#include "ui/controls/edtMemoBox.h"
#include "ui/controls/labLabel.h"
#include "ui/controls/radRadioButton.h"
#include "ui/look/WindowPlacement.h"
#include "ui/messages/modPVDialogs.h"
#include "update/dlgMainUpdateService.h"

namespace {

// Runs the event loop until the condition holds or five seconds have passed.
bool WaitUntil(const std::function<bool()>& condition) {
    // The five-second limit makes a stuck wizard fail the test instead of hanging it. The final
    // re-check returns the true state even when the deadline has passed.
    QDeadlineTimer deadline(5000);
    while (!condition() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

// An update-service client whose last error the test sets.
class FailedService : public NBUpdateService {
public:
    // Sets the error text the wizard reads after a failed request.
    explicit FailedService(const QString& error) : NBUpdateService(5, nullptr, QStringLiteral("prod")) {
        ErrorMessage = error;
    }
};

// The wizard with the service request replaced: the answer is handed over
// by the test, and the request may wait until the worker is stopped.
class TestWizard : public dlgMainUpdateService {
public:
    // The worker thread reads Answer, so it has to be set before the check starts.
    CNamedValuesRef Answer;
    // Both flags cross between the worker and GUI threads, which is why they are atomic.
    std::atomic<bool> Block{false};
    std::atomic<bool> InRequest{false};
    qint64 PageAfterCheck = 4;

    // Runs on the worker thread. It marks itself as inside the request, then, while Block is set,
    // sleeps in 5 ms steps until a stop is requested. The 10-second deadline makes the worker end
    // even if nothing ever stops it.
    CNamedValuesRef Thread_Download_Version_Get() override {
        InRequest = true;
        QDeadlineTimer deadline(10000);
        while (Block && !thrDownloadVersion()->StopRequested() && !deadline.hasExpired()) QThread::msleep(5);
        return Answer;
    }
    // Leaves progress mode and goes straight to PageAfterCheck, so the test decides where the
    // check ends.
    void Download_Version_Finish() override {
        Assistent_ShowProgress(false);
        advPages()->Page_Goto(PageAfterCheck);
    }
};

CNamedValuesRef UsableAnswer() {
    auto answer = std::make_shared<CNamedValues>();
    answer->Append(QStringLiteral("version"), QStringLiteral("2024.10.0"), false);
    return answer;
}

// Control returns null for controls that are not radio buttons, so those are skipped. The result
// keeps the order of ControlNames.
QStringList SelectedRadios(const dlgMainUpdateService& wizard) {
    QStringList selected;
    for (const QString& name : wizard.ControlNames())
        if (auto* radio = wizard.Control<radRadioButton>(name.toLatin1().constData()); radio && radio->isChecked())
            selected.append(name);
    return selected;
}

class UpdateWizard : public ::testing::Test {
protected:
    // The network test reports online, and the opener records URLs instead of launching them.
    // Resetting ModalResult to 0 means each test reads only its own result.
    void SetUp() override {
        UpdateWizardSeams::SetNetworkTest([] { return true; });
        DesktopServices::SetOpenerForTests([this](const QUrl& url) {
            eaOpened.append(url.toString());
            return true;
        });
        modPVDialogs::ModalResult(0);
    }
    // An empty function or string restores the default, so no seam leaks into later tests.
    void TearDown() override {
        UpdateWizardSeams::SetNetworkTest({});
        UpdateWizardSeams::SetInstallRootForTests(QString());
        UpdateWizardSeams::SetBundleParentForTests(QString());
        DesktopServices::SetOpenerForTests({});
        dlgMainUpdateService::SetFactoryForTests({});
    }

    // Declaration order matters: the locale and clock come first, then the app, then the ScopedApp
    // that uses it.
    TestSupport::ScopedLocale eoLocale{QStringLiteral("de_DE")};
    TestSupport::ScopedNow eoNow{QDateTime(QDate(2024, 3, 6), QTime(10, 0))};
    UpdateTestApp eoApp{"[Update]\nCheckUpdate=30\n"};
    AppAccess::ScopedApp eoScoped{&eoApp};
    QStringList eaOpened;
};

TEST_F(UpdateWizard, WindowAsBuiltAndOpened) {
    TestWizard wizard;
    EXPECT_EQ(wizard.Load(), 3);
    EXPECT_EQ(wizard.windowTitle(), QStringLiteral("VLM Pedavo Service updaten"));
    EXPECT_EQ(wizard.size(), QSize(540, 385));
    const Qt::WindowFlags flags = wizard.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::Dialog));
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_EQ(wizard.btnNext()->text(), QStringLiteral("&Fortfahren"));
    EXPECT_EQ(wizard.advPages()->geometry(), QRect(5, 55, 530, 298));
    EXPECT_EQ(wizard.advPages()->count(), 10);
    EXPECT_EQ(wizard.advPages()->Page_Current(), 0);
    EXPECT_EQ(SelectedRadios(wizard),
              (QStringList{QStringLiteral("radUpdateInstall"), QStringLiteral("radServerHintCancel"),
                           QStringLiteral("radDownloadHintCancel"), QStringLiteral("radInfoInstall")}));
    EXPECT_TRUE(wizard.chkHomepage()->isChecked());
    // No button is auto-default, so Return cannot trigger one; the next test relies on this.
    for (auto* button : wizard.findChildren<QPushButton*>()) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_FALSE(button->autoDefault());
    }
    EXPECT_EQ(wizard.ControlNames().size(), 47);  // the faceless timer, workers and client are members
    EXPECT_TRUE(wizard.advProgress()->isHidden());
    EXPECT_FALSE(wizard.Control<QWidget>("Separator1")->isEnabled());
    EXPECT_EQ(wizard.Memo("edtVersion_Info")->height(), 190);
    EXPECT_TRUE(wizard.ebSecureConnection);
    EXPECT_EQ(wizard.esSetupWebsite, dlgMainUpdateService::DownloadPageAddress());
    // Choosing a radio on one page keeps the others: page 7's choice stays.
    wizard.Radio("radInfoCancel")->setChecked(true);
    EXPECT_TRUE(wizard.Radio("radDownloadHintCancel")->isChecked());
    EXPECT_FALSE(wizard.Radio("radInfoInstall")->isChecked());
    EXPECT_EQ(wizard.btnNext()->text(), QStringLiteral("Abschliessen"));
}

// The factory makes Update_Execute build a TestWizard that blocks inside the request. The
// single-shot timer runs once the modal loop is up. It sends Escape, Return and Enter to the
// button and to the dialog, expects the start page to remain, then starts the check, waits for the
// request and presses Cancel.
TEST_F(UpdateWizard, EscapeAndReturnDoNothingAndCancelDuringTheCheckStopsTheWorker) {
    QPointer<TestWizard> created;
    dlgMainUpdateService::SetFactoryForTests([&created] {
        auto* wizard = new TestWizard();
        wizard->Block = true;
        wizard->Answer = UsableAnswer();
        created = wizard;
        return wizard;
    });
    qint64 stepAfterCancel = 0;
    int pageAfterCancel = -2;
    bool joined = false;
    bool visibleAfterKeys = false;
    QObject scope;  // a timer left pending goes with the locals it writes
    QTimer::singleShot(0, &scope, [&] {
        for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(created->btnNext(), &press);
            QApplication::sendEvent(created, &press);
        }
        visibleAfterKeys = created->isVisible() && created->advPages()->Page_Current() == 0;
        created->btnNext()->click();
        // A failing ASSERT here leaves only the lambda, not the test.
        ASSERT_TRUE(WaitUntil([&] { return created->InRequest.load(); }));
        EXPECT_EQ(created->advPages()->Page_Current(), 1);
        EXPECT_TRUE(created->btnNext()->isHidden());
        EXPECT_FALSE(created->advProgress()->isHidden());
        // Cancel is expected to stop and join the worker before click returns: right afterwards
        // the thread is no longer running and eiStep is -1.
        created->btnCancel()->click();
        stepAfterCancel = created->eiStep;
        joined = !created->thrDownloadVersion()->isRunning();
        pageAfterCancel = int(created->advPages()->Page_Current());
    });
    // Update_Execute returns only after the timer's lambda has cancelled the wizard; this cancel
    // yields -9.
    const qint64 result = dlgMainUpdateService::Update_Execute(true);
    EXPECT_TRUE(visibleAfterKeys);
    EXPECT_EQ(result, -9);
    EXPECT_EQ(stepAfterCancel, -1);
    EXPECT_TRUE(joined);
    EXPECT_EQ(pageAfterCancel, 1);
    // Nothing the worker had queued changes the page any more.
    QCoreApplication::processEvents();
    if (created) {
        EXPECT_EQ(created->advPages()->Page_Current(), 1);
    }
    EXPECT_TRUE(eoApp.LogLines().contains(QStringLiteral("Updateprüfung durch Benutzeraktion durchführen.")));
}

// For every page a check can end on, Back is expected to return to page 0 with the error cleared,
// eiStep back at 20 and the start title shown.
TEST_F(UpdateWizard, BackFromTheCheckedPagesLandsOnAFreshStartPage) {
    for (qint64 page : {2, 3, 4}) {
        SCOPED_TRACE(page);
        TestWizard wizard;
        // The running version: page 4 offers nothing newer and keeps Back.
        wizard.Answer = std::make_shared<CNamedValues>();
        wizard.Answer->Append(QStringLiteral("version"), QStringLiteral("2024.1.1"), false);
        wizard.PageAfterCheck = page;
        wizard.Load();
        wizard.show();
        EXPECT_EQ(wizard.eiStep, 20);  // the panel asked for the next page of page 0
        wizard.btnNext()->click();
        ASSERT_TRUE(WaitUntil([&] { return wizard.advPages()->Page_Current() == page; }));
        EXPECT_TRUE(wizard.btnPrevious()->isEnabled());
        // An error title is recorded first so the test can show that Back clears it.
        wizard.esError_Title = QStringLiteral("alt");
        wizard.btnPrevious()->click();
        EXPECT_EQ(wizard.advPages()->Page_Current(), 0);
        EXPECT_FALSE(wizard.Error_Available());
        EXPECT_EQ(wizard.eiStep, 20);
        EXPECT_EQ(wizard.labMainTitle()->Caption(), QStringLiteral("Programm updaten"));
        wizard.close();
        // Closing the wizard leaves no worker running.
        EXPECT_FALSE(wizard.thrDownloadVersion()->isRunning());
    }
}

// Error_Break records a title and text and ends progress mode. Next then opens page 9, where the
// text follows one newline because no exception was passed.
TEST_F(UpdateWizard, RecordedErrorLeadsToTheErrorPage) {
    TestWizard wizard;
    wizard.Load();
    wizard.show();
    wizard.Assistent_ShowProgress(true);
    wizard.Error_Break(QStringLiteral("Fehler beim Test"), QStringLiteral("Was schiefging"));
    EXPECT_FALSE(wizard.btnNext()->isHidden());  // the record ends progress mode
    wizard.btnNext()->click();
    EXPECT_EQ(wizard.advPages()->Page_Current(), 9);
    EXPECT_EQ(wizard.labMainTitle()->Caption(), QStringLiteral("Fehler beim Test"));
    EXPECT_EQ(wizard.Memo("edtError")->toPlainText(), QStringLiteral("\nWas schiefging"));
    EXPECT_EQ(wizard.btnNext()->text(), QStringLiteral("Abschliessen"));
    EXPECT_FALSE(wizard.btnPrevious()->isEnabled());
    EXPECT_EQ(wizard.chkHomepage()->text(), QStringLiteral(" Webseite für den Download nun öffnen "));

    // An exception's description comes first, then an empty line.
    const std::runtime_error error("x");
    // With an exception, its description comes first and the text follows after an empty line.
    wizard.Error_Break(QStringLiteral("T"), QStringLiteral("Text"), &error);
    EXPECT_TRUE(wizard.esError_Text.endsWith(QStringLiteral("\n\nText")));
    EXPECT_FALSE(wizard.esError_Text.startsWith(QStringLiteral("\n")));

    // Finishing the error page with the box ticked opens the download page: -1.
    wizard.btnNext()->click();
    EXPECT_EQ(modPVDialogs::ModalResult(), -1);
    // Without an answer's own page that is the Help menu's download page.
    EXPECT_EQ(eaOpened, QStringList{App::DownloadAddress()});
    EXPECT_FALSE(wizard.isVisible());
}

// Progress mode leaves only Cancel, and it resets the bar to a maximum of 0 and a value of 0. With
// a minimum and maximum of 0, QProgressBar shows a busy indicator.
TEST_F(UpdateWizard, ProgressModeHidesHelpNextAndBack) {
    TestWizard wizard;
    wizard.Load();
    wizard.show();
    wizard.advProgress()->setMaximum(100);
    wizard.advProgress()->setValue(40);
    wizard.Assistent_ShowProgress(true);
    EXPECT_TRUE(wizard.btnHelp()->isHidden());
    EXPECT_TRUE(wizard.btnNext()->isHidden());
    EXPECT_TRUE(wizard.btnPrevious()->isHidden());
    EXPECT_FALSE(wizard.btnCancel()->isHidden());
    EXPECT_FALSE(wizard.advProgress()->isHidden());
    EXPECT_EQ(wizard.advProgress()->maximum(), 0);
    EXPECT_EQ(wizard.advProgress()->value(), 0);
    wizard.Assistent_ShowProgress(false);
    EXPECT_FALSE(wizard.btnNext()->isHidden());
    EXPECT_TRUE(wizard.advProgress()->isHidden());
    EXPECT_EQ(wizard.advProgress()->maximum(), 0);
}

// Each known certificate error maps to a German reason, and an unknown one is shown as it is. The
// option to ignore stays hidden and cancel stays chosen. Next finishes with 1, and
// ebSecureConnection remains true.
TEST_F(UpdateWizard, CertificateWarningNeverOffersToIgnore) {
    struct Case {
        const char* Error;
        const char* Reason;
    };
    const Case cases[] = {
        {"WSError: SSL: certificate subject name does not match target host name (common_name)",
         "Das Sicherheitszertifikat wurde für eine andere Adresse des Webservers ausgestellt."},
        {"WSError: Invalid certificate chain and more",
         "Das Sicherheitszertifikat wurde für eine andere Adresse des Webservers ausgestellt."},
        {"WSError: SSL certificate problem: unable to get local issuer certificate",
         "Das Sicherheitszertifikat konnte nicht geprüft werden oder ist ungültig."},
        {"WSError: Connection reset", "WSError: Connection reset"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Error);
        TestWizard wizard;
        wizard.Load();
        wizard.show();
        wizard.eoUpdateService = std::make_shared<FailedService>(QString::fromUtf8(c.Error));
        wizard.advPages()->Page_Goto(2);
        EXPECT_EQ(wizard.eiStep, 26);
        EXPECT_EQ(wizard.labMainTitle()->Caption(), QStringLiteral("Warnung: Keine sichere Verbindung möglich"));
        EXPECT_TRUE(wizard.Label("lblServer_Hint")->text().startsWith(QString::fromUtf8(c.Reason)));
        EXPECT_TRUE(wizard.Label("lblServer_Hint")->text().contains(QStringLiteral("https=")));
        EXPECT_TRUE(wizard.Radio("radServerHintIgnore")->isHidden());
        EXPECT_TRUE(wizard.Radio("radServerHintCancel")->isChecked());
        EXPECT_EQ(wizard.btnNext()->text(), QStringLiteral("Abschliessen"));
        EXPECT_TRUE(
            eoApp.LogLines().contains(QStringLiteral("Keine sichere Verbindung: ") + QString::fromUtf8(c.Error)));
        // Next ends the wizard; verification stays on.
        wizard.btnNext()->click();
        EXPECT_FALSE(wizard.isVisible());
        EXPECT_TRUE(wizard.ebSecureConnection);
        EXPECT_EQ(modPVDialogs::ModalResult(), 1);
    }
}

// The install root is /opt. A bundle parent of /opt/pedavo lies inside it, so the tooltip reason
// is put before the sentence, "Selber" is chosen and Next continues. /opt2/app lies outside, so
// there is no reason, "Kein" is chosen and Next finishes.
TEST_F(UpdateWizard, HintBeforeTheDownload) {
    struct Case {
        const char* Name;
        QString BundleParent;
        QString Tooltip;
        bool Selber;
    };
    const Case cases[] = {
        {"inside the folder of applications, locked", QStringLiteral("/opt/pedavo"),
         QStringLiteral("Programmdatei ist gesperrt."), true},
        {"beside it, no reason", QStringLiteral("/opt2/app"), QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        UpdateWizardSeams::SetInstallRootForTests(QStringLiteral("/opt"));
        UpdateWizardSeams::SetBundleParentForTests(c.BundleParent);
        TestWizard wizard;
        wizard.Load();
        wizard.show();
        wizard.eiHint = 1;
        wizard.Label("labHintText1")->setToolTip(c.Tooltip);
        // Page 5 is entered twice, via page 4. Each visit must give the same text, with no doubled
        // reason, and the same radio positions: Kein 25 below Selber, Erledigt hidden at -50.
        for (int load = 0; load < 2; ++load) {
            wizard.advPages()->Page_Goto(5);
            const QString sentence = QStringLiteral(
                "Sie können das vorliegende Update nur installieren, wenn Sie die nötigen Schreibrechte besitzen.");
            EXPECT_EQ(wizard.Label("labHintText1")->text(),
                      c.Tooltip.isEmpty() ? sentence : c.Tooltip + QLatin1Char(' ') + sentence);
            EXPECT_TRUE(wizard.Label("labHintText1")->font().bold());
            EXPECT_EQ(wizard.Radio("radAdmin_Selber")->isChecked(), c.Selber);
            EXPECT_EQ(wizard.Radio("radAdmin_Kein")->isChecked(), !c.Selber);
            EXPECT_EQ(wizard.Radio("radAdmin_Kein")->y(), wizard.Radio("radAdmin_Selber")->y() + 25);
            EXPECT_EQ(wizard.Radio("radAdmin_Erledigt")->y(), -50);
            EXPECT_TRUE(wizard.Radio("radAdmin_Erledigt")->isHidden());
            EXPECT_TRUE(wizard.btnDBBackup()->isHidden());
            EXPECT_EQ(wizard.btnNext()->text(),
                      c.Selber ? QStringLiteral("&Fortfahren") : QStringLiteral("Abschliessen"));
            wizard.advPages()->Page_Goto(4);
        }
    }
}

// Paths are compared by whole components, ignoring case and a trailing slash. So /optional is not
// inside /opt, an empty path or root is never inside, and /opt/../etc is not inside either.
TEST_F(UpdateWizard, ProgramFolderComparesWholeComponents) {
    struct Case {
        const char* Path;
        const char* Root;
        bool Inside;
    };
    const Case cases[] = {
        {"/opt", "/opt", true},       {"/opt/app", "/opt", true},   {"/OPT/App/", "/opt/", true},
        {"/opt2/app", "/opt", false}, {"/optional", "/opt", false}, {"/home/u/Downloads", "/opt", false},
        {"", "/opt", false},          {"/opt/app", "", false},      {"/opt/../etc", "/opt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(dlgMainUpdateService::PathIsInside(QString::fromUtf8(c.Path), QString::fromUtf8(c.Root)), c.Inside);
    }
}

// Page 3 shows esInfoMessage with eiStep 28. Page 7 shows esDownloadSetupHint word for word, with
// the warning title and cancel chosen.
TEST_F(UpdateWizard, ServiceInformationAndDownloadWarning) {
    TestWizard wizard;
    wizard.Load();
    wizard.show();
    wizard.esInfoMessage = QStringLiteral("Wartung am Sonntag");
    wizard.advPages()->Page_Goto(3);
    EXPECT_EQ(wizard.eiStep, 28);
    EXPECT_EQ(wizard.Memo("edtInfo")->toPlainText(), QStringLiteral("Wartung am Sonntag"));
    EXPECT_TRUE(wizard.Radio("radInfoInstall")->isChecked());
    EXPECT_EQ(wizard.btnNext()->text(), QStringLiteral("&Fortfahren"));

    wizard.esDownloadSetupHint = QStringLiteral("Dateigrösse stimmt nicht überein.\nPrüfsummen stimmen nicht überein.");
    wizard.advPages()->Page_Goto(7);
    EXPECT_EQ(wizard.Label("lblDownload_Hint")->text(), wizard.esDownloadSetupHint);
    EXPECT_EQ(wizard.labMainTitle()->Caption(), QStringLiteral("Warnung: Keine gültige Programmdatei."));
    EXPECT_TRUE(wizard.Radio("radDownloadHintCancel")->isChecked());
    EXPECT_EQ(wizard.btnNext()->text(), QStringLiteral("Abschliessen"));
}

// Help and both links are expected to reach the opener in click order, each ending in its own wiki
// page id.
TEST_F(UpdateWizard, HelpAndLinksOpenTheirWikiPages) {
    TestWizard wizard;
    wizard.Load();
    wizard.show();
    wizard.btnHelp()->click();
    wizard.Link("labDatenschutz")->Click();
    wizard.Link("labWasIstNeu")->Click();
    ASSERT_EQ(eaOpened.size(), 3);
    EXPECT_TRUE(eaOpened[0].endsWith(
        QStringLiteral("doku.php?id=pedavo:desktop:arbeitsablaeufe:installieren:desktop_updaten")));
    EXPECT_TRUE(eaOpened[1].endsWith(
        QStringLiteral("doku.php?id=pedavo:desktop:arbeitsablaeufe:installieren:update_datenschutz")));
    EXPECT_TRUE(eaOpened[2].endsWith(QStringLiteral("doku.php?id=pedavo:desktop:wasistneu:wasistneu")));
}

// With the network test reporting offline, the check ends on page 9 and the worker finishes
// without ever entering the request.
TEST_F(UpdateWizard, NoNetworkEndsTheCheckOnTheErrorPage) {
    UpdateWizardSeams::SetNetworkTest([] { return false; });
    TestWizard wizard;
    wizard.Answer = UsableAnswer();
    wizard.Load();
    wizard.show();
    wizard.btnNext()->click();
    ASSERT_TRUE(WaitUntil([&] { return wizard.advPages()->Page_Current() == 9; }));
    EXPECT_EQ(wizard.labMainTitle()->Caption(), QStringLiteral("Keine Internetverbindung vorhanden"));
    ASSERT_TRUE(WaitUntil([&] { return !wizard.thrDownloadVersion()->isRunning(); }));
    EXPECT_FALSE(wizard.InRequest.load());
}

// Cancelling on the info page closes the wizard with 0 and leaves the quit flag unset.
// QuitApplication then proves the flag does work, and the reset afterwards keeps later tests
// clear.
TEST_F(UpdateWizard, CancelChoiceEndsWithoutAQuitRequest) {
    modExtends::ResetQuitRequestedForTests();
    TestWizard wizard;
    wizard.Load();
    wizard.show();
    wizard.advPages()->Page_Goto(3);
    wizard.Radio("radInfoCancel")->setChecked(true);
    wizard.btnNext()->click();
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_EQ(modPVDialogs::ModalResult(), 0);
    // The main window restarts its timer unless a quit was really requested.
    EXPECT_FALSE(modExtends::QuitRequested());
    modExtends::QuitApplication(false, 0);
    EXPECT_TRUE(modExtends::QuitRequested());
    modExtends::ResetQuitRequestedForTests();
}

}  // namespace
