/*
 * Keeps a stack of nested progress levels (position, maximum, text) and a stack of stopwatches,
 * all guarded by eoLock so worker threads may report progress. Only the innermost level is shown,
 * on the main bar and label and on the local ones. Widgets are touched only on the application's
 * thread: either directly when the caller is on it, or by the repeating refresh timer. That timer
 * runs GUIRefreshTimerAction as a small state machine that shows the bars when the first level
 * opens, refreshes them while levels exist, and hides them after the last level closes. CanDo uses
 * the level count to decide whether another action may start.
 */
#include "app/CProgress.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "app/interfaces/AppAccess.h"
#include "app/interfaces/infControl.h"
#include "core/text/modFormat.h"
#include "system/desktop/modSystem_Desktop.h"
#include "system/modSystem.h"
#include "ui/messages/modMsgBoxes.h"

namespace {

// The platform's microsecond counter: a monotonic reading, so stopwatches
// are not disturbed by changes of the wall clock.
double MicrosecondsNow() {
    using namespace std::chrono;
    // Only differences of these readings are used, so the steady clock's arbitrary epoch does not
    // matter.
    return static_cast<double>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

// QProgressBar ignores a value outside its range (and keeps the old one), so
// a value beyond the 20 steps is shown as the nearest end of the bar.
int ShownBarValue(qint64 value, int barMaximum) {
    // A maximum of 0 is the bar's busy mode, used when a level has no known total.
    if (barMaximum <= 0)
        return 0;
    // With 20 steps, a value of 25 shows as 20 and -3 shows as 0.
    return static_cast<int>(std::clamp<qint64>(value, 0, barMaximum));
}

}  // namespace

std::shared_ptr<CProgress> CProgress::Create() {
    return std::make_shared<CProgress>();
}

CProgress::CProgress() {
    eiGUITimerAction = 0;
    // The timer has no parent; this object owns it and the destructor deletes it.
    eoGUIRefreshTimer = new QTimer();
    eoGUIRefreshTimer->setSingleShot(false);
    eoGUIRefreshTimer->setInterval(kRefreshPeriodMs);
    // The timer ticks on the application's thread whatever thread built us.
    if (QCoreApplication* app = QCoreApplication::instance(); app && eoGUIRefreshTimer->thread() != app->thread())
        eoGUIRefreshTimer->moveToThread(app->thread());
    QTimer* timer = eoGUIRefreshTimer;
    // A direct connection runs the lambda on the timer's thread at each tick. The destructor
    // disconnects it before the timer goes, so the captured this is never used afterwards.
    QObject::connect(
        timer, &QTimer::timeout, timer, [this, timer]() { GUIRefreshTimerAction(timer); }, Qt::DirectConnection);
}

CProgress::~CProgress() {
    QTimer* timer = nullptr;
    {
        QMutexLocker lock(&eoLock);
        timer = eoGUIRefreshTimer;
        // Clearing the member under the lock makes a tick that is already waiting for eoLock
        // return early at the null check in GUIRefreshTimerAction.
        eoGUIRefreshTimer = nullptr;
        if (timer)
            QObject::disconnect(timer, &QTimer::timeout, timer, nullptr);
    }
    if (!timer)
        return;
    if (timer->thread() == QThread::currentThread()) {
        timer->stop();
        delete timer;  // drops any queued enable call aimed at it
    } else {
        // A timer is stopped on its own thread; deleting it there stops it.
        timer->deleteLater();
    }
}

bool CProgress::OnMainThread() const {
    if (QCoreApplication* app = QCoreApplication::instance())
        return QThread::currentThread() == app->thread();
    // With no application object, the thread that owns the timer counts as the main thread.
    return eoGUIRefreshTimer && eoGUIRefreshTimer->thread() == QThread::currentThread();
}

void CProgress::EnableRefreshTimer() {
    QTimer* timer = eoGUIRefreshTimer;
    if (!timer)
        return;
    // A QTimer can only be started on its own thread, so a call from another thread is queued to
    // that thread.
    if (timer->thread() == QThread::currentThread()) {
        if (!timer->isActive())
            timer->start();
        return;
    }
    // Runs on the timer's thread; touches only the timer, which is its
    // context, so a call still queued when we are destroyed is dropped with it.
    QMetaObject::invokeMethod(
        timer,
        [timer]() {
            if (!timer->isActive())
                timer->start();
        },
        Qt::QueuedConnection);
}

void CProgress::LogText(const QString& text) const {
    // Nothing is logged unless the Log flag is set.
    if (!Log.load() || text.isEmpty())
        return;
    if (infApp* app = AppAccess::App())
        app->Log(text, false);
}

// ---- Levels ---------------------------------------------------------------------

qint64 CProgress::Count() {
    QMutexLocker lock(&eoLock);
    // The number of open levels; 0 means no job is running, which is what CanDo tests.
    return ProgressPosition.size();
}

qint64 CProgress::CurrentIndex() {
    QMutexLocker lock(&eoLock);
    // Gives -1 when no level is open.
    return ProgressPosition.size() - 1;
}

void CProgress::Start(const QString& text, qint64 maximum, bool waitCursor) {
    // The log is written outside the lock: it may take locks of its own.
    LogText(text);
    QMutexLocker lock(&eoLock);
    ProgressPosition.append(0);
    ProgressMax.append(maximum);
    ProgressTexts.append(text);
    // Only the outermost level sets the wait-cursor choice and schedules the show step. A nested
    // level's waitCursor argument is ignored.
    if (ProgressPosition.size() != 1)
        return;  // a nested level shows at the next tick
    ebSetWaitCursor = waitCursor;
    eiGUITimerAction = 1;
    EnableRefreshTimer();
    // On the main thread the show step runs at once, because a tick could not arrive until the
    // event loop runs again.
    if (OnMainThread())
        GUIRefreshTimerAction(eoGUIRefreshTimer);
}

void CProgress::Stop() {
    QMutexLocker lock(&eoLock);
    // An extra Stop with no open level does nothing.
    if (ProgressPosition.isEmpty())
        return;
    ProgressMax.removeLast();
    ProgressTexts.removeLast();
    ProgressPosition.removeLast();
    if (!ProgressPosition.isEmpty())
        return;  // the outer level shows at the next tick
    // The hide step runs at once on the main thread; a Stop from another thread leaves it to the
    // next tick.
    eiGUITimerAction = 3;
    if (OnMainThread())
        GUIRefreshTimerAction(eoGUIRefreshTimer);
}

void CProgress::Clear() {
    QMutexLocker lock(&eoLock);
    if (ProgressPosition.isEmpty())
        return;
    // Keeps only the outermost level, so the Stop below empties the stack and triggers the hide
    // step.
    ProgressPosition.resize(1);
    ProgressMax.resize(1);
    ProgressTexts.resize(1);
    // An empty stopwatch list stays empty: a made-up entry would read 0 and
    // make Clock_Value report the counter's raw value.
    if (eaClocks.size() > 1)
        eaClocks.resize(1);
    Stop();
}

void CProgress::Maximum(qint64 value) {
    QMutexLocker lock(&eoLock);
    if (ProgressMax.isEmpty())
        return;
    // Applies only to the innermost level. Widgets are updated immediately only on the main
    // thread; other threads wait for the tick.
    ProgressMax.last() = value;
    if (OnMainThread())
        RefreshCurrentValues();
}

void CProgress::Position(qint64 value) {
    QMutexLocker lock(&eoLock);
    if (ProgressPosition.isEmpty())
        return;
    ProgressPosition.last() = value;
    if (OnMainThread())
        RefreshCurrentValues();
}

void CProgress::PositionInc() {
    QMutexLocker lock(&eoLock);
    if (ProgressPosition.isEmpty())
        return;
    qint64& position = ProgressPosition.last();
    // Saturates at the qint64 maximum instead of overflowing.
    if (position < std::numeric_limits<qint64>::max())
        ++position;
    if (OnMainThread())
        RefreshCurrentValues();
}

void CProgress::ProgressText(const QString& text) {
    {
        QMutexLocker lock(&eoLock);
        if (ProgressTexts.isEmpty())
            return;
        ProgressTexts.last() = text;
        if (OnMainThread())
            RefreshCurrentValues();
    }
    // Logging happens after the lock is released, as in Start.
    LogText(text);
}

// ---- Display --------------------------------------------------------------------

qint64 CProgress::BarValue(qint64 position, qint64 maximum) {
    // Scales the position to 0..kBarSteps and truncates toward zero. With 20 steps, position 7 of
    // 30 gives 4, and 60 of 30 gives 40, which ShownBarValue later clamps to 20.
    if (maximum < 1)
        return 0;
    const double value = std::trunc(static_cast<double>(position) / static_cast<double>(maximum) * double(kBarSteps));
    // Only positions far beyond any real maximum come near the limits.
    if (value >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (value <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(value);
}

void CProgress::RefreshCurrentValues() {
    QMutexLocker lock(&eoLock);
    const qint64 index = CurrentIndex();
    QString text;
    int barMaximum = 0;
    qint64 barValue = 0;
    if (index >= 0) {
        text = ProgressTexts.at(index);
        const qint64 maximum = ProgressMax.at(index);
        if (maximum >= 1) {
            barMaximum = static_cast<int>(kBarSteps);
            barValue = BarValue(ProgressPosition.at(index), maximum);
        }
    }

    // The range is set before the value; with no level, both bars are left at maximum 0.
    for (QProgressBar* bar : {MainProgressBar.data(), ProgressBar.data()}) {
        if (bar && bar->maximum() != barMaximum)
            bar->setMaximum(barMaximum);
    }
    if (index < 0)
        return;

    for (QLabel* label : {MainLabel.data(), Label.data()}) {
        // The comparison ignores letter case, so a text that changes only in case is not set
        // again.
        if (label && label->text().compare(text, Qt::CaseInsensitive) != 0) {
            label->setText(text);
            // Qt paints what lies under a transparent (not self-filling)
            // label before the label itself, which is the erase it needs.
            label->repaint();
        }
    }
    const int shown = ShownBarValue(barValue, barMaximum);
    for (QProgressBar* bar : {MainProgressBar.data(), ProgressBar.data()}) {
        if (bar && bar->value() != shown) {
            // repaint paints at once rather than scheduling a paint, so the bar updates even while
            // the main thread stays busy.
            bar->setValue(shown);
            Progressbar_Refresh(bar);
        }
    }
}

void CProgress::Progressbar_Init(QProgressBar* bar) {
    if (!bar)
        return;
    bar->setVisible(true);
    bar->setValue(0);
    // The bar starts in busy mode until RefreshCurrentValues gives it the level's range.
    bar->setMaximum(0);
}

void CProgress::Progressbar_Refresh(QProgressBar* bar) {
    if (bar)
        bar->repaint();
}

void CProgress::GUIRefreshTimerAction(QTimer* timer) {
    QMutexLocker lock(&eoLock);
    if (!eoGUIRefreshTimer)
        return;
    // State 1 shows the widgets once and moves to 2; state 2 refreshes at each tick; state 3 hides
    // everything, stops the timer and returns to idle state 0.
    switch (eiGUITimerAction) {
        case 1:
            eiGUITimerAction = 2;
            if (ebSetWaitCursor)
                MouseCursor(false);
            Progressbar_Init(MainProgressBar);
            Progressbar_Init(ProgressBar);
            // The local bar, when it is an infControl, gets Cmd_Refresh(1) on show and
            // Cmd_Refresh(9) on hide.
            if (auto* refreshable = dynamic_cast<infControl*>(ProgressBar.data()))
                refreshable->Cmd_Refresh(1);
            if (MainProgressWheel)
                MainProgressWheel->setVisible(true);
            RefreshCurrentValues();
            break;
        case 2:
            RefreshCurrentValues();
            break;
        case 3:
            eiGUITimerAction = 0;
            eoGUIRefreshTimer->stop();
            if (MainProgressBar)
                MainProgressBar->setVisible(false);
            if (ProgressBar) {
                ProgressBar->setVisible(false);
                if (auto* refreshable = dynamic_cast<infControl*>(ProgressBar.data()))
                    refreshable->Cmd_Refresh(9);
            }
            if (MainLabel)
                MainLabel->setText(QString());
            if (Label)
                Label->setText(QString());
            if (MainProgressWheel)
                MainProgressWheel->setVisible(false);
            // Restored whether or not this job turned it on.
            if (!MouseCursor())
                MouseCursor(true);
            break;
        default:
            // Idle: a queued enable that arrived after the hide step leaves
            // the timer running; idle means disabled.
            if (eoGUIRefreshTimer->isActive())
                eoGUIRefreshTimer->stop();
            break;
    }
    (void)timer;
}

// Answers true when no wait cursor is set as the override cursor, and always true without a GUI
// application.
bool CProgress::MouseCursor() const {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return true;
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return !cursor || cursor->shape() != Qt::WaitCursor;
}

// The sense is inverted: true restores the normal cursor and false starts the wait cursor.
void CProgress::MouseCursor(bool value) {
    if (value)
        modSystem::WaitCursor_Stop();
    else
        modSystem::WaitCursor_Start();
}

// ---- Stopwatches ----------------------------------------------------------------

void CProgress::Clock_Start() {
    // The time is read before taking the lock, so waiting for the lock is not counted. Stopwatches
    // nest as a stack.
    const double now = MicrosecondsNow();
    QMutexLocker lock(&eoLock);
    eaClocks.append(now);
}

double CProgress::Clock_DoubleValue() {
    QMutexLocker lock(&eoLock);
    if (eaClocks.isEmpty())
        return 0.0;
    // Seconds on the innermost stopwatch; 0 when none is running.
    return (MicrosecondsNow() - eaClocks.last()) / 1000000.0;
}

QString CProgress::Clock_Value() {
    QMutexLocker lock(&eoLock);
    if (eaClocks.isEmpty())
        return QString();
    QString result =
        modFormat::Format_Float((MicrosecondsNow() - eaClocks.last()) / 1000000.0, 3, true) + QStringLiteral("s ");
    // With two or more stopwatches, the time since the outermost one started is appended after ",
    // fortlaufend".
    if (eaClocks.size() >= 2) {
        result += QStringLiteral(", fortlaufend ") +
                  modFormat::Format_Float((MicrosecondsNow() - eaClocks.first()) / 1000000.0, 3, true) +
                  QStringLiteral("s ");
    }
    return result;
}

void CProgress::Clock_Stop(const QString& text, bool remove) {
    QString entry;
    {
        QMutexLocker lock(&eoLock);
        if (eaClocks.isEmpty())
            return;
        // The entry is built under the lock but logged after it is released. With remove false,
        // the text is logged as a split time and the stopwatch keeps running.
        if (Log.load() && !text.isEmpty())
            entry = text + QStringLiteral(": ") + Clock_Value();
        if (remove)
            eaClocks.removeLast();
    }
    if (!entry.isEmpty()) {
        if (infApp* app = AppAccess::App())
            app->Log(entry, false);
    }
}

// ---- Asking ---------------------------------------------------------------------

bool CProgress::CanDo(bool ask, bool offerIgnore) {
    if (Count() == 0)
        return true;
    if (!ask)
        return false;
    const qint64 answer = modMsgBoxes::TaskDialog_TwoOptions(
        QString(), 48,
        QStringLiteral("Da zurzeit eine Verarbeitung läuft, kann die gewählte Aktion nicht ausgeführt werden."),
        QStringLiteral("Bitte abwarten bis der Prozess beendet ist."), QStringLiteral("Abwarten"),
        offerIgnore ? QStringLiteral("Ignorieren") : QString(), false, nullptr);
    // Returns true only when the dialog answers 2. The Ignore option is offered only with
    // offerIgnore. Without ask, a running job simply refuses the action.
    return answer == 2;
}
