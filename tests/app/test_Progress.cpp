// The progress display: level nesting, the 20-step bars, the refresh state
// machine on the application's thread and from a worker thread, the
// stopwatches, the log and the "may I start" question.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QMutex>
#include <QRegularExpression>
#include <QTimer>
#include <functional>
#include <thread>
#include <vector>

#include "app/CProgress.h"
#include "app/interfaces/AppAccess.h"
#include "app/interfaces/AppObjectBase.h"
#include "app/interfaces/infControl.h"
#include "support/TestSupport.h"
#include "system/desktop/modSystem_Desktop.h"
#include "system/modSystem.h"
#include "ui/messages/MessageDialog.h"

// Reaches the private timer handler so ticks are driven deterministically.
class CProgressTesting {
public:
    // Calls the private timer handler directly, with the display's own timer as the sender, so a
    // test decides exactly when a refresh happens instead of waiting for the real timer.
    static void Tick(CProgress& progress) { progress.GUIRefreshTimerAction(progress.eoGUIRefreshTimer); }
    // Reads the refresh state under the display's own lock. In these tests it is 0 with nothing
    // pending, 2 right after a Start on the application's thread that asks for the wait cursor,
    // and 1 after worker-thread changes that wait for a tick.
    static qint64 State(CProgress& progress) {
        QMutexLocker lock(&progress.eoLock);
        return progress.eiGUITimerAction;
    }
    // The pointer is tested first, so the question can be asked whether or not a timer exists.
    static bool TimerActive(CProgress& progress) {
        return progress.eoGUIRefreshTimer && progress.eoGUIRefreshTimer->isActive();
    }
};

namespace {

// Stands in for the application object so a test can read back every Log call. The mutex is there
// because a Start made on a worker thread may log from that thread while the test thread reads.
class RecordingApp : public AppObjectBase {
public:
    void Log(const QString& text, bool flag) override {
        QMutexLocker lock(&eoMutex);
        eaEntries.push_back(text);
        eaFlags.push_back(flag);
    }
    // Hands out a copy taken under the lock, so the caller can inspect it while another thread
    // goes on appending.
    std::vector<QString> Entries() {
        QMutexLocker lock(&eoMutex);
        return eaEntries;
    }
    std::vector<bool> Flags() {
        QMutexLocker lock(&eoMutex);
        return eaFlags;
    }

private:
    QMutex eoMutex;
    std::vector<QString> eaEntries;
    std::vector<bool> eaFlags;
};

// A bar that implements the refreshable-control interface.
class RefreshableBar : public QProgressBar, public infControl {
public:
    using QProgressBar::QProgressBar;
    // Keeps every refresh code it is sent. The tests expect 1 each time a level is shown and 9
    // when the last Stop hides the display.
    void Cmd_Refresh(qint64 code) override { Codes.push_back(code); }
    std::vector<qint64> Codes;
};

// Counts hide events of the widgets it watches.
class HideCounter : public QObject {
public:
    int Hides = 0;

protected:
    // Counts the hide and still passes the event on with the base filter's answer, so the watched
    // widget behaves as it would without the filter.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide)
            ++Hides;
        return QObject::eventFilter(watched, event);
    }
};

// Joining before returning means that everything the worker did is finished before the test checks
// anything, so the checks see a fixed state.
void RunOnWorker(const std::function<void()>& job) {
    std::thread worker(job);
    worker.join();
}

// The busy state is read from the application-wide override cursor; no override at all counts as
// not busy.
bool WaitCursorShowing() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

// Runs the event loop until the condition holds or a generous bound passes.
bool ProcessEventsUntil(const std::function<bool()>& condition, int boundMs = 10000) {
    // Polling with processEvents lets queued calls and real timer ticks run on this thread. The 20
    // ms cap per call keeps the bound checked often, and false comes back only once the bound has
    // passed.
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > boundMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A window with the five controls handed to a fresh display.
class ProgressTest : public ::testing::Test {
protected:
    // Both labels start as "vorher", so a test can tell whether the display wrote them. The three
    // progress widgets start hidden, so showing them is observable. The display is created only
    // after the window is shown, and then it is handed the five controls.
    void SetUp() override {
        MessageDialogTesting::Reset();
        eoWindow.resize(300, 200);
        MainLabel = new QLabel(QStringLiteral("vorher"), &eoWindow);
        Label = new QLabel(QStringLiteral("vorher"), &eoWindow);
        MainBar = new QProgressBar(&eoWindow);
        Bar = new RefreshableBar(&eoWindow);
        Wheel = new QWidget(&eoWindow);
        MainBar->hide();
        Bar->hide();
        Wheel->hide();
        eoWindow.show();
        Progress = CProgress::Create();
        Progress->MainLabel = MainLabel;
        Progress->Label = Label;
        Progress->MainProgressBar = MainBar;
        Progress->ProgressBar = Bar;
        Progress->MainProgressWheel = Wheel;
    }
    // Stopping the wait cursor here keeps a cursor left on by a failing test from reaching the
    // next test. Resetting the dialog stub drops any answers that are still queued.
    void TearDown() override {
        Progress.reset();
        modSystem::WaitCursor_Stop();
        MessageDialogTesting::Reset();
    }

    // Both labels show the text and both bars maximum and value.
    void ExpectShows(const QString& text, int maximum, int value) {
        // Each pair is compared in full, so neither the main control nor the second one can lag
        // behind unnoticed.
        EXPECT_EQ(MainLabel->text(), text);
        EXPECT_EQ(Label->text(), text);
        EXPECT_EQ(MainBar->maximum(), maximum);
        EXPECT_EQ(Bar->maximum(), maximum);
        EXPECT_EQ(MainBar->value(), value);
        EXPECT_EQ(Bar->value(), value);
    }
    // Checks the cursor both ways: no override wait cursor, and MouseCursor() reporting true.
    void ExpectHidden() {
        EXPECT_TRUE(MainBar->isHidden());
        EXPECT_TRUE(Bar->isHidden());
        EXPECT_TRUE(Wheel->isHidden());
        EXPECT_EQ(MainLabel->text(), QString());
        EXPECT_EQ(Label->text(), QString());
        EXPECT_FALSE(WaitCursorShowing());
        EXPECT_TRUE(Progress->MouseCursor());
    }
    void ExpectShown() {
        EXPECT_FALSE(MainBar->isHidden());
        EXPECT_FALSE(Bar->isHidden());
        EXPECT_FALSE(Wheel->isHidden());
    }

    // Declaration order matters. eoApp comes before its scoped registration, so the registration
    // points to a live object and is undone before eoApp goes. Progress is last, so it is
    // destroyed before the window that owns its controls.
    RecordingApp eoApp;
    AppAccess::ScopedApp eoScopedApp{&eoApp};
    QWidget eoWindow;
    // The widgets are owned by eoWindow as their parent; these pointers only reach them.
    QLabel* MainLabel = nullptr;
    QLabel* Label = nullptr;
    QProgressBar* MainBar = nullptr;
    RefreshableBar* Bar = nullptr;
    QWidget* Wheel = nullptr;
    std::shared_ptr<CProgress> Progress;
};

// Checks the value formula alone: position times 20 divided by the maximum, truncated, with no
// clamp. For example, 999 of 1000 gives 19980/1000 = 19, 1500 of 1000 gives 30, 1 of 3 gives 20/3
// = 6, and -100 of 1000 gives -2. A maximum of 0 or below gives 0.
TEST(ProgressBarValue, TwentyStepsNothingClamped) {
    struct Case {
        qint64 position, maximum, value;
    };
    const Case cases[] = {
        {999, 1000, 19}, {1000, 1000, 20}, {1500, 1000, 30}, {-100, 1000, -2}, {0, 1000, 0},
        {1, 3, 6},       {2, 3, 13},       {5, 0, 0},        {5, -3, 0},       {1, 1, 20},
    };
    for (const Case& c : cases) {
        // Labels any failure with its position and maximum, so a broken case can be found in the
        // table.
        SCOPED_TRACE(QStringLiteral("%1 of %2").arg(c.position).arg(c.maximum).toStdString());
        EXPECT_EQ(CProgress::BarValue(c.position, c.maximum), c.value);
    }
    // Far beyond any real maximum the value saturates instead of overflowing.
    EXPECT_EQ(CProgress::BarValue(std::numeric_limits<qint64>::max(), 1), std::numeric_limits<qint64>::max());
}

// With no level open, every call must change nothing: the labels keep "vorher", the state stays 0,
// nothing is logged, and CanDo answers true without a dialog.
TEST_F(ProgressTest, NothingOpenChangesNothingAndLogsNothing) {
    Progress->Stop();
    Progress->Maximum(10);
    Progress->Position(5);
    Progress->PositionInc();
    Progress->ProgressText(QStringLiteral("Ohne Ebene"));
    Progress->Clear();
    EXPECT_EQ(Progress->Count(), 0);
    EXPECT_EQ(CProgressTesting::State(*Progress), 0);
    EXPECT_EQ(MainLabel->text(), QStringLiteral("vorher"));
    EXPECT_TRUE(MainBar->isHidden());
    EXPECT_TRUE(eoApp.Entries().empty());
    EXPECT_TRUE(Progress->CanDo(true, true));
    EXPECT_TRUE(MessageDialogTesting::Shown().empty());
}

// A Start on the application's thread shows everything at once, with the bars set to the range 0
// to 20.
TEST_F(ProgressTest, BarsOnTheMainThread) {
    Progress->Start(QStringLiteral("Dateien"), 1000, false);
    ExpectShown();
    ExpectShows(QStringLiteral("Dateien"), 20, 0);
    struct Case {
        qint64 position;
        int shown;
    };
    // The bar cannot hold a value beyond its 20 steps; it shows them full.
    const Case cases[] = {{999, 19}, {1000, 20}, {1500, 20}, {500, 10}, {-7, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        Progress->Position(c.position);
        ExpectShows(QStringLiteral("Dateien"), 20, c.shown);
    }
    Progress->Position(10);
    // 11 × 20 / 1000 = 220 / 1000, which truncates to 0.
    Progress->PositionInc();  // 11 of 1000 is still 0 steps
    ExpectShows(QStringLiteral("Dateien"), 20, 0);
    // Position 11 of maximum 11 gives 11 × 20 / 11 = 20, a full bar, without another Position
    // call.
    Progress->Maximum(11);
    ExpectShows(QStringLiteral("Dateien"), 20, 20);

    // Maximum 0 or below: indeterminate throughout.
    for (qint64 maximum : {0, -4}) {
        // A range of 0 to 0 is Qt's busy indicator, and the position no longer matters.
        SCOPED_TRACE(maximum);
        Progress->Maximum(maximum);
        Progress->Position(3);
        ExpectShows(QStringLiteral("Dateien"), 0, 0);
    }
    // Stop of the only level on the application's thread hides the controls without waiting for a
    // tick.
    Progress->Stop();
    ExpectHidden();
}

TEST_F(ProgressTest, NestedLevelsShowTheInnermostOne) {
    Progress->Start(QStringLiteral("Außen"), 10, false);
    Progress->Position(3);
    // 3 of 10 gives 60 / 10 = 6 steps.
    ExpectShows(QStringLiteral("Außen"), 20, 6);

    // A nested Start does not refresh at once.
    Progress->Start(QStringLiteral("Innen"), 4, false);
    EXPECT_EQ(Progress->Count(), 2);
    ExpectShows(QStringLiteral("Außen"), 20, 6);
    // The tick applies the nested level. "Innen" at 0 of 4 shows 0.
    CProgressTesting::Tick(*Progress);
    ExpectShows(QStringLiteral("Innen"), 20, 0);

    Progress->Position(2);
    // Once the innermost level is on display, its Position shows at once: 2 of 4 gives 40 / 4 =
    // 10.
    ExpectShows(QStringLiteral("Innen"), 20, 10);

    // After Stop the outer level shows at the next tick, with its own position.
    Progress->Stop();
    EXPECT_EQ(Progress->Count(), 1);
    // Stop does not refresh by itself. At the tick the outer level comes back with the 6 it kept,
    // not the inner level's 10.
    ExpectShows(QStringLiteral("Innen"), 20, 10);
    CProgressTesting::Tick(*Progress);
    ExpectShows(QStringLiteral("Außen"), 20, 6);
    ExpectShown();

    Progress->ProgressText(QStringLiteral("Außen, weiter"));
    ExpectShows(QStringLiteral("Außen, weiter"), 20, 6);
    // Labels are written only when the text differs ignoring case.
    Progress->ProgressText(QStringLiteral("AUSSEN, WEITER"));
    EXPECT_EQ(MainLabel->text(), QStringLiteral("AUSSEN, WEITER"));  // "ß" vs "SS" differs
    Progress->ProgressText(QStringLiteral("aussen, weiter"));
    // This text differs from the shown one only in case, so the label keeps the upper-case text.
    EXPECT_EQ(MainLabel->text(), QStringLiteral("AUSSEN, WEITER"));

    Progress->Stop();
    ExpectHidden();
}

// Asking for the wait cursor in Start starts the timer, sets state 2, shows the override cursor
// and sends code 1 to the infControl bar. The matching Stop appends code 9, returns the state to 0
// and stops the timer.
TEST_F(ProgressTest, LastStopOnTheMainThreadHidesAtOnce) {
    Progress->Start(QStringLiteral("Job"), 5, true);
    EXPECT_TRUE(CProgressTesting::TimerActive(*Progress));
    EXPECT_EQ(CProgressTesting::State(*Progress), 2);
    ExpectShown();
    EXPECT_TRUE(WaitCursorShowing());
    EXPECT_FALSE(Progress->MouseCursor());
    EXPECT_EQ(Bar->Codes, (std::vector<qint64>{1}));

    Progress->Stop();
    ExpectHidden();
    EXPECT_EQ(CProgressTesting::State(*Progress), 0);
    EXPECT_FALSE(CProgressTesting::TimerActive(*Progress));
    EXPECT_EQ(Bar->Codes, (std::vector<qint64>{1, 9}));
}

// Clear closes all three levels in one call and hides the display at once, even though two levels
// were started without a tick between them.
TEST_F(ProgressTest, ClearClosesEveryLevelAtOnce) {
    Progress->Start(QStringLiteral("Eins"), 5, true);
    Progress->Start(QStringLiteral("Zwei"), 5, false);
    Progress->Start(QStringLiteral("Drei"), 5, false);
    Progress->Clear();
    EXPECT_EQ(Progress->Count(), 0);
    ExpectHidden();
    // An empty stopwatch list stays empty.
    EXPECT_EQ(Progress->Clock_Value(), QString());
}

// Calls from a worker thread leave every widget untouched. They only set state 1, and the timer is
// switched on through the application's event loop.
TEST_F(ProgressTest, WorkerThreadChangesShowAtTheNextTick) {
    RunOnWorker([&] {
        Progress->Start(QStringLiteral("Im Hintergrund"), 100, true);
        Progress->Position(50);
    });
    // Nothing of the display has been touched yet.
    EXPECT_TRUE(MainBar->isHidden());
    EXPECT_EQ(MainLabel->text(), QStringLiteral("vorher"));
    EXPECT_FALSE(WaitCursorShowing());
    EXPECT_EQ(CProgressTesting::State(*Progress), 1);
    // The timer is enabled through a queued call on the application's thread.
    EXPECT_TRUE(ProcessEventsUntil([&] { return CProgressTesting::TimerActive(*Progress); }));

    // The tick shows what the worker left: 50 of 100 gives 1000 / 100 = 10.
    CProgressTesting::Tick(*Progress);
    ExpectShown();
    ExpectShows(QStringLiteral("Im Hintergrund"), 20, 10);
    EXPECT_TRUE(WaitCursorShowing());

    RunOnWorker([&] {
        Progress->PositionInc();
        Progress->Position(75);
    });
    // After PositionInc and Position(75), only the last value counts: 75 × 20 / 100 = 15 at the
    // tick.
    ExpectShows(QStringLiteral("Im Hintergrund"), 20, 10);
    CProgressTesting::Tick(*Progress);
    ExpectShows(QStringLiteral("Im Hintergrund"), 20, 15);

    // Stop from a worker leaves everything shown until the tick. The tick then hides the display
    // and stops the timer.
    RunOnWorker([&] { Progress->Stop(); });
    ExpectShown();
    EXPECT_TRUE(WaitCursorShowing());
    CProgressTesting::Tick(*Progress);
    ExpectHidden();
    EXPECT_FALSE(CProgressTesting::TimerActive(*Progress));
}

// No manual ticks here; only the real timer updates the display. Position 1 of 4 gives 5.
TEST_F(ProgressTest, RealTimerBringsTheDisplayUpToDate) {
    RunOnWorker([&] { Progress->Start(QStringLiteral("Zeitgeber"), 4, false); });
    ASSERT_TRUE(ProcessEventsUntil([&] { return MainLabel->text() == QStringLiteral("Zeitgeber"); }));
    ExpectShown();
    RunOnWorker([&] { Progress->Position(1); });
    ASSERT_TRUE(ProcessEventsUntil([&] { return MainBar->value() == 5; }));
    RunOnWorker([&] { Progress->Stop(); });
    ASSERT_TRUE(ProcessEventsUntil([&] { return MainBar->isHidden(); }));
    ExpectHidden();
    EXPECT_FALSE(CProgressTesting::TimerActive(*Progress));
}

// 10 of 10 gives a full 20. The hide counter is installed only after the first show, so only hides
// caused by the Stop and Start that follow are counted.
TEST_F(ProgressTest, StopThenStartBeforeTheTickNeverHides) {
    Progress->Start(QStringLiteral("Erster Job"), 10, true);
    Progress->Position(10);
    ExpectShows(QStringLiteral("Erster Job"), 20, 20);
    HideCounter hides;
    for (QWidget* widget : {static_cast<QWidget*>(MainBar), static_cast<QWidget*>(Bar), Wheel})
        widget->installEventFilter(&hides);

    RunOnWorker([&] {
        Progress->Stop();
        Progress->Start(QStringLiteral("Zweiter Job"), 0, false);
    });
    // Stop followed by Start on the worker leaves a single pending state. The tick must go
    // straight to showing again, with no hide in between.
    EXPECT_EQ(CProgressTesting::State(*Progress), 1);
    CProgressTesting::Tick(*Progress);
    EXPECT_EQ(hides.Hides, 0);
    ExpectShown();
    // The show step ran again: bars reset (indeterminate for maximum 0) and
    // the infControl bar told again.
    ExpectShows(QStringLiteral("Zweiter Job"), 0, 0);
    // The show step sent 1 again, and no 9 was sent, because the display was never hidden.
    EXPECT_EQ(Bar->Codes, (std::vector<qint64>{1, 1}));
    // The wait cursor of the first job stays on.
    EXPECT_TRUE(WaitCursorShowing());
    EXPECT_TRUE(ProcessEventsUntil([&] { return CProgressTesting::TimerActive(*Progress); }));

    Progress->Stop();
    ExpectHidden();
}

// Two controls are deleted while the display still holds them. It must skip them and keep driving
// the rest. Clearing the fixture's pointers keeps the test itself from touching freed widgets.
TEST_F(ProgressTest, DeletedControlsCountAsNone) {
    delete MainLabel;
    delete Bar;
    MainLabel = nullptr;
    Bar = nullptr;
    Progress->Start(QStringLiteral("Ohne"), 2, false);
    Progress->Position(1);
    EXPECT_EQ(Label->text(), QStringLiteral("Ohne"));
    // 1 of 2 gives 20 / 2 = 10.
    EXPECT_EQ(MainBar->value(), 10);
    Progress->Stop();
    EXPECT_TRUE(MainBar->isHidden());
    EXPECT_EQ(Label->text(), QString());
}

// The worker's Start leaves a queued timer enable. The display is destroyed before that call can
// run, and processing events afterwards must not reach the freed display.
TEST_F(ProgressTest, DestroyedWithAQueuedTimerStart) {
    RunOnWorker([&] { Progress->Start(QStringLiteral("Verwaist"), 1, false); });
    Progress.reset();
    // The queued enable went with the timer; nothing runs against the freed display.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(MainBar->isHidden());
}

// Start and ProgressText log non-empty texts with the flag false. Empty texts and Clear add
// nothing, so two entries result.
TEST_F(ProgressTest, LoggingOfLevelTexts) {
    Progress->Start(QStringLiteral("Lesen"), 3, false);
    Progress->ProgressText(QStringLiteral("Lesen: Datei 2"));
    Progress->ProgressText(QString());
    Progress->Start(QString(), 3, false);
    Progress->Clear();
    EXPECT_EQ(eoApp.Entries(), (std::vector<QString>{QStringLiteral("Lesen"), QStringLiteral("Lesen: Datei 2")}));
    EXPECT_EQ(eoApp.Flags(), (std::vector<bool>{false, false}));

    // With Log off, Start, ProgressText and Clock_Stop add nothing; the count stays 2.
    Progress->Log = false;
    Progress->Start(QStringLiteral("Still"), 3, false);
    Progress->ProgressText(QStringLiteral("Still 2"));
    Progress->Clock_Start();
    Progress->Clock_Stop(QStringLiteral("Still 3"), true);
    Progress->Stop();
    EXPECT_EQ(eoApp.Entries().size(), 2u);

    // Without an application object nothing is logged and nothing fails.
    Progress->Log = true;
    // Registers no application until the test ends, so these calls have nowhere to log and eoApp
    // keeps its two entries.
    AppAccess::ScopedApp none(nullptr);
    Progress->Start(QStringLiteral("Niemand"), 1, false);
    Progress->Stop();
    EXPECT_EQ(eoApp.Entries().size(), 2u);
}

TEST_F(ProgressTest, Stopwatches) {
    // The German locale gives a comma as the decimal separator and dots for grouping, as both
    // patterns expect.
    TestSupport::ScopedLocale locale(QStringLiteral("de_DE"));
    EXPECT_EQ(Progress->Clock_Value(), QString());
    EXPECT_EQ(Progress->Clock_DoubleValue(), 0.0);
    // With no stopwatch running, Clock_Stop logs nothing.
    Progress->Clock_Stop(QStringLiteral("Nichts"), true);
    EXPECT_TRUE(eoApp.Entries().empty());

    // One running stopwatch reads as seconds, a comma, three digits and "s " with a trailing
    // space. Two are joined by ", fortlaufend ".
    const QRegularExpression one(QStringLiteral("^[0-9.]+,[0-9]{3}s $"));
    const QRegularExpression two(QStringLiteral("^[0-9.]+,[0-9]{3}s , fortlaufend [0-9.]+,[0-9]{3}s $"));
    Progress->Clock_Start();
    EXPECT_TRUE(one.match(Progress->Clock_Value()).hasMatch()) << Progress->Clock_Value().toStdString();
    const double seconds = Progress->Clock_DoubleValue();
    EXPECT_GE(seconds, 0.0);
    EXPECT_LT(seconds, 600.0);

    Progress->Clock_Start();
    EXPECT_TRUE(two.match(Progress->Clock_Value()).hasMatch()) << Progress->Clock_Value().toStdString();

    // An intermediate time keeps the stopwatch running.
    Progress->Clock_Stop(QStringLiteral("Zwischenzeit"), false);
    ASSERT_EQ(eoApp.Entries().size(), 1u);
    EXPECT_TRUE(eoApp.Entries()[0].startsWith(QStringLiteral("Zwischenzeit: ")));
    // mid(14) skips "Zwischenzeit: ", which is 12 letters plus a colon and a space.
    EXPECT_TRUE(two.match(eoApp.Entries()[0].mid(14)).hasMatch()) << eoApp.Entries()[0].toStdString();
    EXPECT_TRUE(two.match(Progress->Clock_Value()).hasMatch());

    // An empty text logs nothing but still ends the newest stopwatch.
    Progress->Clock_Stop(QString(), true);
    EXPECT_EQ(eoApp.Entries().size(), 1u);
    EXPECT_TRUE(one.match(Progress->Clock_Value()).hasMatch()) << Progress->Clock_Value().toStdString();

    // Clear cuts the stopwatches to the oldest one.
    Progress->Clock_Start();
    Progress->Clock_Start();
    Progress->Start(QStringLiteral("Job"), 1, false);
    Progress->Clear();
    EXPECT_TRUE(one.match(Progress->Clock_Value()).hasMatch()) << Progress->Clock_Value().toStdString();
    Progress->Clock_Stop(QStringLiteral("Gesamt"), true);
    EXPECT_EQ(Progress->Clock_Value(), QString());
    // The entries are the earlier "Zwischenzeit" entry, "Job" and "Gesamt".
    ASSERT_EQ(eoApp.Entries().size(), 3u);  // "Job" and "Gesamt: ..."
    EXPECT_TRUE(eoApp.Entries()[2].startsWith(QStringLiteral("Gesamt: ")));
}

// With the first argument false, CanDo during a job answers false without asking. With true, a
// caution dialog decides, and only "Ignorieren", when it is offered, gives true.
TEST_F(ProgressTest, CanDoDuringAJob) {
    Progress->Start(QStringLiteral("Läuft"), 1, false);
    EXPECT_FALSE(Progress->CanDo(false, true));
    EXPECT_TRUE(MessageDialogTesting::Shown().empty());

    struct Case {
        bool offerIgnore;
        MessageButtonPlace answer;
        bool result;
    };
    const Case cases[] = {
        {true, MessageButtonPlace::Alternate, true},    // "Ignorieren" answers 2
        {true, MessageButtonPlace::Action, false},      // "Abwarten" answers 1
        {true, MessageButtonPlace::None, false},        // closed
        {false, MessageButtonPlace::Action, false},     // only "Abwarten"
        {false, MessageButtonPlace::Alternate, false},  // no second button to press
    };
    for (const Case& c : cases) {
        // Adds 10 when "Ignorieren" is offered, so every case gets its own trace number.
        SCOPED_TRACE(static_cast<int>(c.answer) + (c.offerIgnore ? 10 : 0));
        MessageDialogTesting::Reset();
        MessageDialogTesting::QueueAnswer(c.answer);
        EXPECT_EQ(Progress->CanDo(true, c.offerIgnore), c.result);
        // Each CanDo uses up exactly the one queued answer.
        EXPECT_EQ(MessageDialogTesting::QueuedAnswers(), 0);
        const auto shown = MessageDialogTesting::Shown();
        ASSERT_EQ(shown.size(), 1u);
        const MessageDialog& dialog = shown[0].Dialog;
        EXPECT_EQ(dialog.Icon, MessageIcon::Caution);
        EXPECT_EQ(dialog.Title, eoApp.Title());
        EXPECT_EQ(
            dialog.Message,
            QStringLiteral("Da zurzeit eine Verarbeitung läuft, kann die gewählte Aktion nicht ausgeführt werden."));
        EXPECT_EQ(dialog.Explanation, QStringLiteral("Bitte abwarten bis der Prozess beendet ist."));
        EXPECT_TRUE(dialog.ActionButton.Visible);
        EXPECT_EQ(dialog.ActionButton.Caption, QStringLiteral("Abwarten"));
        EXPECT_EQ(dialog.AlternateActionButton.Visible, c.offerIgnore);
        if (c.offerIgnore) {
            EXPECT_EQ(dialog.AlternateActionButton.Caption, QStringLiteral("Ignorieren"));
        }
        EXPECT_FALSE(dialog.CancelButton.Visible);
        // The dialog is shown without a parent window.
        EXPECT_EQ(shown[0].Window, nullptr);
    }
    Progress->Stop();
}

}  // namespace
