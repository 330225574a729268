#pragma once

#include <QLabel>
#include <QList>
#include <QPointer>
#include <QProgressBar>
#include <QRecursiveMutex>
#include <QString>
#include <QWidget>
#include <QtGlobal>
#include <atomic>
#include <memory>

class QTimer;

// The progress controller of a long-running job.
//
// A job opens nested progress levels with Start and closes them with Stop;
// every feeding operation (Maximum, Position, PositionInc, ProgressText) acts
// on the innermost open level, and the display shows only the innermost
// level: its text on both labels, its fraction on both bars over 20 steps
// (maximum 0 or below: indeterminate bars), and the wheel while any level is
// open. Feeding operations with no level open do nothing.
//
// Threads. The level operations, Clear and the stopwatch operations may be
// called from a job's worker thread. Controls and the mouse cursor are
// touched only on the application's thread: there the display changes at
// once (except that a nested Start shows at the next tick), from any other
// thread only the levels and the refresh state change and a 200 ms timer on
// the application's thread brings the display up to date (at most once per
// tick, however often the job reports). One recursive lock guards the
// levels, the stopwatches and the refresh state for the whole of each
// operation and of each refresh. CanDo and the control fields belong to the
// application's thread.
//
// Create the instance on the application's thread and destroy it there
// (its timer lives on that thread).
class CProgress {
public:
    // A new, constructed instance.
    static std::shared_ptr<CProgress> Create();

    // Refresh state 0 and the refresh timer set up: disabled, 200 ms,
    // repeating, with GUIRefreshTimerAction attached, living on the
    // application's thread.
    CProgress();
    // Detaches and stops the refresh timer. Neither hides the controls nor
    // restores the cursor.
    virtual ~CProgress();
    CProgress(const CProgress&) = delete;
    CProgress& operator=(const CProgress&) = delete;

    // Whether a new action may start now: true with no level open; false
    // during a job when ask is false; otherwise asks the user ("Abwarten",
    // and "Ignorieren" when offerIgnore) and answers true only for
    // "Ignorieren". Application's thread; the lock is held only while the
    // level count is read, never while the dialog is open.
    virtual bool CanDo(bool ask, bool offerIgnore);
    // Closes all levels (and cuts the stopwatches to the oldest one, when
    // any runs), then requests the hide step like the last Stop.
    virtual void Clear();
    // Elapsed seconds of the newest stopwatch; 0 when none runs.
    virtual double Clock_DoubleValue();
    // Starts a stopwatch (newest last).
    virtual void Clock_Start();
    // With a stopwatch running: logs text + ": " + Clock_Value() (when Log is
    // on and text is not empty), then, when remove, ends the newest
    // stopwatch; with remove false it keeps running (an intermediate time).
    virtual void Clock_Stop(const QString& text, bool remove);
    // "" with no stopwatch; else the newest stopwatch's seconds with 3
    // decimals, grouped, + "s ", and with two or more stopwatches
    // ", fortlaufend " + the oldest stopwatch's seconds the same way + "s ".
    virtual QString Clock_Value();
    // Number of open levels.
    virtual qint64 Count();
    // Opens a new innermost level (position 0). Logs text (logging rule).
    // The outermost level requests the show step, which turns the wait
    // cursor on when waitCursor, and on the application's thread shows it at
    // once; a nested level shows at the next tick.
    virtual void Start(const QString& text, qint64 maximum, bool waitCursor);
    // Closes the innermost level; the last one requests the hide step (at
    // once on the application's thread, else at the next tick), which hides
    // bars and wheel, empties the labels and restores the normal cursor.
    virtual void Stop();
    // Assigning operations on the innermost level; on the application's
    // thread they refresh the display at once.
    virtual void Maximum(qint64 value);
    virtual void Position(qint64 value);
    virtual void PositionInc();
    // Also logs the text (logging rule).
    virtual void ProgressText(const QString& text);

    // True while the application does not show the wait cursor. Writing true
    // stops the wait cursor, false starts it. Application's thread.
    bool MouseCursor() const;
    void MouseCursor(bool value);

    // The bar value for a position of a maximum: trunc(position / maximum *
    // 20) for a maximum of 1 or more (nothing clamped: 1500 of 1000 gives 30,
    // a negative position a negative value), 0 otherwise.
    static qint64 BarValue(qint64 position, qint64 maximum);
    // The steps of a determinate bar.
    static constexpr qint64 kBarSteps = 20;
    // The refresh timer's period.
    static constexpr int kRefreshPeriodMs = 200;

    // Whether level texts and stopwatch results go to the application log.
    std::atomic<bool> Log{true};

    // The controls, set by the window that owns the display; each may be
    // none (a deleted control counts as none). Application's thread only.
    QPointer<QLabel> MainLabel;
    QPointer<QLabel> Label;
    QPointer<QProgressBar> MainProgressBar;
    // When it also implements infControl it gets Cmd_Refresh(1) on the show
    // step and Cmd_Refresh(9) on the hide step.
    QPointer<QProgressBar> ProgressBar;
    QPointer<QWidget> MainProgressWheel;

protected:
    // Index of the innermost level (Count() - 1; -1 with none open).
    virtual qint64 CurrentIndex();
    // Shows the innermost level on the controls, writing only what differs
    // from what they show (label texts compared ignoring case); a changed
    // control is repainted at once. Application's thread.
    virtual void RefreshCurrentValues();
    // Makes the bar visible with value 0 and maximum 0 (indeterminate until
    // the next refresh).
    virtual void Progressbar_Init(QProgressBar* bar);
    // Repaints the bar at once.
    virtual void Progressbar_Refresh(QProgressBar* bar);

    // Guards the lists below and the refresh state.
    mutable QRecursiveMutex eoLock;
    // Per open level, outermost first; always of the same length. The texts
    // are the list behind the ProgressText operation.
    QList<QString> ProgressTexts;
    QList<qint64> ProgressMax;
    QList<qint64> ProgressPosition;
    // Start readings of the running stopwatches in microseconds, oldest first.
    QList<double> eaClocks;

private:
    friend class CProgressTesting;

    // The refresh state machine (1 show, 2 refresh, 3 hide, 0 nothing).
    // Does nothing without a refresh timer. Application's thread.
    void GUIRefreshTimerAction(QTimer* timer);

    bool OnMainThread() const;
    // Enables the refresh timer; off its thread through a queued call.
    void EnableRefreshTimer();
    void LogText(const QString& text) const;

    // 0 idle, 1 show requested, 2 showing, 3 hide requested.
    qint64 eiGUITimerAction = 0;
    QTimer* eoGUIRefreshTimer = nullptr;
    bool ebSetWaitCursor = false;
};
