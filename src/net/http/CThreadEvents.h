#pragma once

#include <QMutex>
#include <QString>
#include <QThread>
#include <QVariantHash>
#include <QWaitCondition>
#include <atomic>
#include <functional>
#include <utility>

// A worker thread that hands named events, each with a dictionary of data, to
// the main thread. Code on the worker pushes; the main thread's event loop
// takes the queued events off in push order and raises OnDispatchEvent for
// each there, so the handler may touch windows. One drain delivers every
// event queued at that moment and every event pushed while it runs (also by
// the handler itself). Event names compare without regard to letter case.
//
// Stopping is cooperative: Stop (and the destructor) sets the stop token,
// calls OnStop (the owner cancels its transfer there), releases a waiting
// PushEventAndWait, drops the queue and joins the thread. Events pushed after
// the stop are dropped. The thread is never killed.
//
// Create, start, stop and destroy the object on the main thread.
class CThreadEvents : public QThread {
public:
    using EventData = QVariantHash;

    CThreadEvents();
    ~CThreadEvents() override;

    // The work, run on the worker after start(); gets this object.
    std::function<void(CThreadEvents*)> Run;
    // Raised on the main thread for every event, in push order.
    std::function<void(CThreadEvents*, const QString& name, const EventData& data)> OnDispatchEvent;
    // Called by Stop before it waits for the worker (on the stopping thread).
    std::function<void()> OnStop;

    // Queues the event; the caller goes on at once.
    void PushEvent(const QString& name, const EventData& data = {});
    // Queues the event and waits until the main thread has dispatched an
    // event of that name: true then; false when the object is stopped first
    // (or was stopped already). Only on this object's worker, never on the
    // main thread; one wait at a time.
    bool PushEventAndWait(const QString& name, const EventData& data = {});

    // Stops as described above; returns when the worker has ended.
    void Stop();
    // True once Stop has been called (the run handler ends when it sees it).
    bool StopRequested() const { return ebStop.load(); }
    // Not running / running, for owners that show a state.
    bool IsRunning() const { return isRunning(); }

protected:
    virtual void InternalPushEvent(const QString& name, const EventData& data);
    void run() override;

private:
    void InternalDispatchEvents();

    mutable QMutex eoLock;
    QWaitCondition eoDispatched;
    QList<std::pair<QString, EventData>> eoEvents;
    std::atomic<qint64> eiPushEventAndWaitStatus{0};
    QString esPushEventAndWaitName;
    std::atomic<bool> ebStop{false};
};
