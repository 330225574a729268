#pragma once

// Holds the folder passes of modFiles (system/FolderScan.h) at their start,
// through the pass hook: counts the passes that began, keeps them waiting
// while the gate is shut until it opens or the pass is asked to stop (or,
// stuck, until it opens whatever is asked), and tells whether every worker
// thread that ran a pass has ended.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "system/FolderScan.h"

class FolderPassGate {
public:
    FolderPassGate() : eoState(std::make_shared<State>()) {
        eoState->Self = eoState;
        modFiles::Internal::SetFolderPassHookForTests(
            [state = eoState](const FolderItem&, const std::atomic<bool>* stop) { state->Pass(stop); });
    }
    ~FolderPassGate() {
        Open();
        modFiles::Internal::SetFolderPassHookForTests({});
    }
    FolderPassGate(const FolderPassGate&) = delete;
    FolderPassGate& operator=(const FolderPassGate&) = delete;

    void Shut() {
        std::lock_guard lock(eoState->Lock);
        eoState->Shut = true;
    }
    // Shut, and a pass asked to stop stays held too: a pass stuck in the
    // kernel on a share that no longer answers. It lets go by itself after
    // kStuckLimit, so that code which waits for it fails a test's bound
    // rather than hanging the test.
    void Stick() {
        std::lock_guard lock(eoState->Lock);
        eoState->Shut = true;
        eoState->Stuck = true;
    }
    void Open() {
        {
            std::lock_guard lock(eoState->Lock);
            eoState->Shut = false;
            eoState->Stuck = false;
        }
        eoState->Changed.notify_all();
    }
    static constexpr std::chrono::seconds kStuckLimit{5};

    // A pass held now has been asked to stop.
    bool StopAsked() const {
        std::lock_guard lock(eoState->Lock);
        return eoState->HeldStop && eoState->HeldStop->load();
    }
    // Passes begun so far, and those waiting at the gate now.
    int Passes() const {
        std::lock_guard lock(eoState->Lock);
        return eoState->Passes;
    }
    int Held() const {
        std::lock_guard lock(eoState->Lock);
        return eoState->Held;
    }
    // Every thread other than the test's own that ran a pass has ended.
    bool WorkersEnded() const { return eoState->WorkersBegun == eoState->WorkersEnded; }

    // Runs the event loop until the condition holds or two seconds passed.
    static bool SpinUntil(const std::function<bool()>& condition) {
        QDeadlineTimer deadline(2000);
        while (!condition() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return condition();
    }
    // Waits without the event loop (so nothing the worker posts is delivered).
    static bool WaitQuietly(const std::function<bool()>& condition) {
        QDeadlineTimer deadline(2000);
        while (!condition() && !deadline.hasExpired()) QThread::usleep(200);
        return condition();
    }

private:
    struct State {
        std::mutex Lock;
        std::condition_variable Changed;
        bool Shut = false;
        bool Stuck = false;
        const std::atomic<bool>* HeldStop = nullptr;
        int Passes = 0;
        int Held = 0;
        std::atomic<int> WorkersBegun{0};
        std::atomic<int> WorkersEnded{0};

        void Pass(const std::atomic<bool>* stop) {
            NoteWorker();
            std::unique_lock lock(Lock);
            ++Passes;
            ++Held;
            HeldStop = stop;
            const auto limit = std::chrono::steady_clock::now() + kStuckLimit;
            // The stop flag is polled: raising it notifies nobody here.
            while (Shut && (Stuck ? std::chrono::steady_clock::now() < limit : !(stop && stop->load())))
                Changed.wait_for(lock, std::chrono::milliseconds(1));
            HeldStop = nullptr;
            --Held;
        }
        void NoteWorker() {
            if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
                return;
            struct Sentinel {
                std::shared_ptr<std::atomic<int>> Ended;
                ~Sentinel() {
                    if (Ended)
                        ++*Ended;
                }
            };
            thread_local Sentinel sentinel;
            if (sentinel.Ended)
                return;
            ++WorkersBegun;
            // Counted into the state's own counter through an aliasing pointer
            // that keeps the state alive for the thread's end.
            sentinel.Ended = std::shared_ptr<std::atomic<int>>(Self.lock(), &WorkersEnded);
        }
        std::weak_ptr<State> Self;
    };
    std::shared_ptr<State> eoState;
};
