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
    const bool onMainThread =
        QCoreApplication::instance() != nullptr && QThread::currentThread() == QCoreApplication::instance()->thread();
    Q_ASSERT_X(!onMainThread, "CThreadEvents::PushEventAndWait", "the dispatch it waits for needs the main thread");
    if (onMainThread)
        return false;  // waiting here could never end
    {
        std::lock_guard<std::mutex> lock(eoWaitLock);
        if (ebStop.load())
            return false;
        eiPushEventAndWaitStatus.store(-1);
        esPushEventAndWaitName = name;
    }
    InternalPushEvent(name, data);
    std::unique_lock<std::mutex> lock(eoWaitLock);
    eoDispatched.wait(lock, [this] { return eiPushEventAndWaitStatus.load() == 0 || ebStop.load(); });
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
        // From a copy: the handler may replace or clear it.
        if (auto handler = OnDispatchEvent)
            handler(this, event.first, event.second);
        std::lock_guard<std::mutex> lock(eoWaitLock);
        if (!esPushEventAndWaitName.isEmpty() &&
            esPushEventAndWaitName.compare(event.first, Qt::CaseInsensitive) == 0) {
            eiPushEventAndWaitStatus.store(0);
            eoDispatched.notify_all();
        }
    }
}

void CThreadEvents::Stop() {
    {
        QMutexLocker queueLock(&eoLock);
        std::lock_guard<std::mutex> waitLock(eoWaitLock);
        ebStop.store(true);
        eoEvents.clear();
    }
    eoDispatched.notify_all();
    if (OnStop)
        OnStop();
    if (QThread::currentThread() != this) {
        wait();
        (void)ebRunEnded.load(std::memory_order_acquire);
    }
}

void CThreadEvents::run() {
    if (Run && !ebStop.load())
        Run(this);
    ebRunEnded.store(true, std::memory_order_release);
}
