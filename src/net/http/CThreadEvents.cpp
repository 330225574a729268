/*
 * Carries events from the worker to the main thread. A push appends to eoEvents under eoLock and
 * posts a queued drain call. The drain takes events one at a time and frees the lock while the
 * handler runs. When the awaited name passes, it signals eoDispatched. The stop flag, the queue,
 * and the awaited name and status are all guarded by eoLock, and every waiter rechecks them after
 * waking.
 */
#include "CThreadEvents.h"

#include <QCoreApplication>
#include <QMetaObject>

CThreadEvents::CThreadEvents() = default;

CThreadEvents::~CThreadEvents() {
    // Never destroy a running thread: stop and join it.
    Stop();
}

void CThreadEvents::PushEvent(const QString& name, const EventData& data) {
    InternalPushEvent(name, data);
}

void CThreadEvents::InternalPushEvent(const QString& name, const EventData& data) {
    {
        QMutexLocker lock(&eoLock);
        // The check sits under the lock, so no event can enter the queue after Stop has cleared
        // it.
        if (ebStop.load())
            return;
        eoEvents.append({name, data});
    }
    // The drain runs on the thread this object lives in (the main thread); a
    // call still due when the object goes is discarded with it.
    QMetaObject::invokeMethod(
        this, [this] { InternalDispatchEvents(); }, Qt::QueuedConnection);
}

bool CThreadEvents::PushEventAndWait(const QString& name, const EventData& data) {
    Q_ASSERT_X(
        QCoreApplication::instance() == nullptr || QThread::currentThread() != QCoreApplication::instance()->thread(),
        "CThreadEvents::PushEventAndWait", "the dispatch it waits for needs the main thread");
    {
        QMutexLocker lock(&eoLock);
        if (ebStop.load())
            return false;
        // The status is set to -1 before pushing, so a quick dispatch's 0 cannot be overwritten
        // afterwards.
        eiPushEventAndWaitStatus.store(-1);
        esPushEventAndWaitName = name;
    }
    InternalPushEvent(name, data);
    // The loop survives spurious wakeups; Stop's wakeAll ends it, and the call then returns false.
    QMutexLocker lock(&eoLock);
    while (eiPushEventAndWaitStatus.load() != 0 && !ebStop.load()) eoDispatched.wait(&eoLock);
    return eiPushEventAndWaitStatus.load() == 0;
}

void CThreadEvents::InternalDispatchEvents() {
    for (;;) {
        std::pair<QString, EventData> event;
        {
            QMutexLocker lock(&eoLock);
            if (eoEvents.isEmpty() || ebStop.load())
                return;
            event = eoEvents.takeFirst();
        }
        if (OnDispatchEvent)
            OnDispatchEvent(this, event.first, event.second);
        // The lock is taken again only after the handler, so the handler can push without
        // deadlocking.
        QMutexLocker lock(&eoLock);
        if (!esPushEventAndWaitName.isEmpty() &&
            esPushEventAndWaitName.compare(event.first, Qt::CaseInsensitive) == 0) {
            eiPushEventAndWaitStatus.store(0);
            eoDispatched.wakeAll();
        }
    }
}

void CThreadEvents::Stop() {
    {
        QMutexLocker lock(&eoLock);
        ebStop.store(true);
        eoEvents.clear();
        eoDispatched.wakeAll();
    }
    if (OnStop)
        OnStop();
    // The thread is joined only from another thread; a Stop called on the worker itself would
    // otherwise wait on itself.
    if (QThread::currentThread() != this)
        wait();
}

void CThreadEvents::run() {
    if (Run && !ebStop.load())
        Run(this);
}
