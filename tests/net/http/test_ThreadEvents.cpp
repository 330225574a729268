#include <QElapsedTimer>
#include <QSemaphore>

#include "HttpWorld.h"
#include "net/http/CThreadEvents.h"

namespace {

struct Delivered {
    QString name;
    CThreadEvents::EventData data;
};

}  // namespace

TEST(ThreadEvents, PushesArriveInOrderWithTheirData) {
    QList<Delivered> delivered;
    CThreadEvents worker;
    worker.OnDispatchEvent = [&](CThreadEvents* sender, const QString& name, const CThreadEvents::EventData& data) {
        EXPECT_EQ(sender, &worker);
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        delivered.append({name, data});
        if (data.value("n").toInt() == 1)
            sender->PushEvent("aus dem Handler", {{"n", 9}});
    };
    worker.Run = [](CThreadEvents* self) {
        self->PushEvent("eins", {{"n", 1}});
        self->PushEvent("zwei");
        self->PushEvent("eins", {{"n", 3}});
    };
    worker.start();
    ASSERT_TRUE(worker.wait(20000));
    // Pushed just before the run handler ended: delivered after it finished.
    ASSERT_TRUE(WaitUntil([&] { return delivered.size() == 4; }));
    QStringList names;
    for (const Delivered& d : delivered) names << d.name;
    EXPECT_EQ(names, (QStringList{"eins", "zwei", "eins", "aus dem Handler"}));
    EXPECT_EQ(delivered[0].data.value("n").toInt(), 1);
    EXPECT_TRUE(delivered[1].data.isEmpty());
    EXPECT_EQ(delivered[2].data.value("n").toInt(), 3);
    EXPECT_EQ(delivered[3].data.value("n").toInt(), 9);
}

TEST(ThreadEvents, PushAndWaitReturnsAfterItsHandlerWithNamesInAnyCase) {
    // Declared before the worker: after a failed wait it runs on, writing
    // them, until its destructor joins it.
    std::atomic<bool> handlerDone{false};
    std::atomic<bool> seenDone{false};
    std::atomic<bool> answer{false};
    CThreadEvents worker;
    worker.OnDispatchEvent = [&](CThreadEvents*, const QString& name, const CThreadEvents::EventData&) {
        if (name == "download_COMPLETE") {
            QThread::msleep(50);  // the worker must still be waiting meanwhile
            handlerDone = true;
        }
    };
    worker.Run = [&](CThreadEvents* self) {
        self->PushEvent("vorher");
        answer = self->PushEventAndWait("download_COMPLETE", {{"x", 1}});
        seenDone = handlerDone.load();
    };
    worker.start();
    ASSERT_TRUE(WaitUntil([&] { return worker.isFinished(); }));
    EXPECT_TRUE(answer);
    EXPECT_TRUE(seenDone);
}

TEST(ThreadEvents, StopReleasesAWaitingPushAndJoins) {
    // Declared before the worker: its destructor stops it once more and calls
    // OnStop, which still writes them.
    QSemaphore waiting;
    std::atomic<int> answer{-1};
    int handled = 0;
    bool stopCalled = false;
    CThreadEvents worker;
    worker.OnDispatchEvent = [&](CThreadEvents*, const QString&, const CThreadEvents::EventData&) { ++handled; };
    worker.OnStop = [&] { stopCalled = true; };
    worker.Run = [&](CThreadEvents* self) {
        waiting.release();
        answer = self->PushEventAndWait("fertig") ? 1 : 0;
        self->PushEvent("nach dem Stopp");
    };
    worker.start();
    ASSERT_TRUE(waiting.tryAcquire(1, 20000));
    // The main thread does not drain: the worker stays in its wait until Stop.
    QElapsedTimer clock;
    clock.start();
    worker.Stop();
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_TRUE(worker.isFinished());
    EXPECT_TRUE(stopCalled);
    EXPECT_EQ(answer, 0);
    EXPECT_FALSE(worker.IsRunning());
    // Queued and later events are dropped.
    QCoreApplication::processEvents();
    EXPECT_EQ(handled, 0);
    // Stopped: a later wait returns at once.
    bool late = true;
    std::unique_ptr<QThread> other(QThread::create([&] { late = worker.PushEventAndWait("zu spät"); }));
    other->start();
    ASSERT_TRUE(other->wait(20000));
    EXPECT_FALSE(late);
}

TEST(ThreadEvents, DestroyingARunningWorkerStopsAndJoinsIt) {
    int handled = 0;
    std::atomic<bool> ended{false};
    {
        QSemaphore started;
        auto worker = std::make_unique<CThreadEvents>();
        worker->OnDispatchEvent = [&](CThreadEvents*, const QString&, const CThreadEvents::EventData&) { ++handled; };
        worker->Run = [&](CThreadEvents* self) {
            self->PushEvent("läuft");
            started.release();
            while (!self->StopRequested()) QThread::msleep(5);
            ended = true;
        };
        worker->start();
        ASSERT_TRUE(started.tryAcquire(1, 20000));
        EXPECT_TRUE(worker->IsRunning());
    }  // destroyed while running, with an event still queued
    EXPECT_TRUE(ended);
    QCoreApplication::processEvents();
    EXPECT_EQ(handled, 0);
}
