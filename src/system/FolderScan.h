#pragma once

// One pass over a folder's entries (count and first names), the cache that
// skips the pass while a folder stays unchanged, and the worker thread that
// runs the passes of a window off the thread that paints.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "system/FolderItem.h"

namespace modFiles {

// One unsorted pass over a real folder's directory stream (a link to a folder
// has no entries; "." and ".." left out, hidden and system entries included):
// the number of entries, the number of those that are not folders, and the
// first `firstNames` names in the order of Folder_EntryNames, picked by a
// bounded selection instead of sorting every name. Only entries whose type the
// directory does not give are looked at with lstat. `Read` is false when the
// folder could not be read, or when `stop` was raised during the pass (then
// every figure is 0). Any thread.
struct FolderScan {
    bool Read = false;
    qint64 Entries = 0;
    qint64 Files = 0;
    QStringList FirstNames;
};
FolderScan Folder_Scan(const FolderItem& folder, qsizetype firstNames, const std::atomic<bool>* stop = nullptr);

// The last Folder_Scan of one folder, taken again only when the folder has
// changed: while its device, inode, size, modification and change time stay
// the same, its entries are the same. A scan of a folder changed less than two
// seconds before the scan began is not kept, since a later change within the
// same tick of the file system's clock could leave the times as they were; nor
// is a scan that was stopped. Not thread-safe: one user at a time.
class FolderScanCache {
public:
    FolderScan Scan(const FolderItem& folder, qsizetype firstNames, const std::atomic<bool>* stop = nullptr);

private:
    struct Stamp {
        QString Path;
        qsizetype FirstNames = -1;
        quint64 Device = 0, Inode = 0;
        qint64 Size = -1, ModifiedNs = 0, ChangedNs = 0;
        bool operator==(const Stamp&) const = default;
    };
    Stamp eoStamp;
    FolderScan eoScan;
    bool ebKept = false;
};

// Folder passes on a worker thread of its own, for an owner on the GUI
// thread. Callers ask through lanes (small numbers of their choosing, one per
// thing shown): a lane wants one folder at a time, and its reply runs on the
// GUI thread, from the event loop, with the result of a pass that began after
// the request (a pass over that folder that was running or had ended with its
// result on its way answers too, first). Names are decoded on the worker.
//
// - Requests made in one turn of the event loop are handed to the worker at
//   the end of that turn; requests of several lanes for the same folder and
//   bound share one pass.
// - One pass runs at a time. A request that comes while a pass runs waits for
//   it to end and then gets a pass of its own; further requests for the same
//   folder until then share that one, so a change is never missed and no
//   second pass is piled up. The running pass still answers its lanes.
// - A running pass that no lane wants any more (each of its lanes asked for
//   another folder or bound, or was forgotten) is asked to stop at its next
//   entry, so the pass now wanted does not wait behind it.
// - A result is dropped when its lane now wants another folder or bound, or
//   was forgotten or cancelled since its request. A lane that asked for
//   another folder and then for this one again takes it.
// - The worker keeps the passes of the last two folders (FolderScanCache).
//
// GUI-thread only, except where said. The worker thread starts at the first
// request and ends at Stop or with the scanner; it is never killed. A worker
// whose pass does not come back from the kernel (a share that no longer
// answers) is left to end on its own or with the process: it holds every
// piece of state it still touches.
class FolderScanner final : public QObject {
public:
    using Reply = std::function<void(const FolderScan&)>;

    explicit FolderScanner(QObject* parent = nullptr);
    ~FolderScanner() override;

    // Asks for a pass over the folder for the lane; replaces what the lane
    // asked for before (its reply included).
    void Request(int lane, const FolderItem& folder, qsizetype firstNames, Reply reply);
    // The lane wants nothing: a request not yet begun is dropped, and so is a
    // result not yet delivered.
    void Forget(int lane);
    // Every lane forgets; the running pass is asked to stop at its next entry.
    void Cancel();
    // Cancel, then the worker thread is asked to end and is joined once it
    // has, waiting kStopWaitMs at most. A worker still in a pass after that
    // is let go (detached) with the scanner's passes and caches; nothing it
    // does afterwards reaches the scanner. A later request starts a new one.
    void Stop();
    static constexpr int kStopWaitMs = 200;

    // No request waiting, no pass running, no result on its way.
    bool Idle() const;
    // A pass runs now.
    bool PassRunning() const;

private:
    struct LaneTicket {
        int Lane = 0;
        quint64 Epoch = 0;
    };
    struct Job {
        FolderItem Folder;
        qsizetype FirstNames = 0;
        std::vector<LaneTicket> Lanes;
        bool Ready = false;  // handed over at the end of the requesting turn
    };
    // What a lane asks for now (GUI thread only).
    struct Lane {
        QString Path;
        qsizetype FirstNames = -1;
        quint64 Epoch = 0;
        Reply Answer;
    };
    // What the GUI thread and one worker share. The worker owns a reference,
    // so a worker let go by Stop never touches freed state.
    struct Shared {
        mutable std::mutex Lock;
        std::condition_variable Wake;   // a job is ready, or the worker is to end
        std::condition_variable Ended;  // the worker has ended
        std::deque<Job> Jobs;           // guarded by Lock
        // The running pass, and the lanes it answers (guarded by Lock).
        bool Running = false;
        Job Current;
        bool Stopping = false;     // guarded by Lock
        bool WorkerEnded = false;  // guarded by Lock
        int Undelivered = 0;       // guarded by Lock
        std::atomic<bool> StopPass{false};
        // The worker's caches, the latest used first (worker thread only; a
        // joined worker hands them to the next).
        std::vector<std::pair<QString, FolderScanCache>> Caches;
    };

    void Dispatch();
    // The worker's loop; it reaches the owner only to post a result, under
    // the lock while the worker is not stopping.
    static void Run(const std::shared_ptr<Shared>& shared, FolderScanner* owner);
    void Deliver(const QString& path, qsizetype firstNames, const std::vector<LaneTicket>& lanes,
                 const FolderScan& scan);
    // The lane still wants the result of a pass it was given for this folder
    // and bound (GUI thread).
    bool Wants(const LaneTicket& ticket, const QString& path, qsizetype firstNames) const;
    // Asks the running pass to stop when none of its lanes wants it any more.
    void StopUnwantedPass();
    void DropFromJobs(int lane);  // eoShared->Lock held

    std::map<int, Lane> eaLanes;
    bool ebDispatchPosted = false;
    std::shared_ptr<Shared> eoShared;
    std::thread eoWorker;
};

namespace Internal {
// Called at the start of every Folder_Scan, on the thread that runs it, with
// the folder and the pass's stop flag (nullptr when it has none): tests count
// passes, or hold one until they let it go or it is asked to stop.
void SetFolderPassHookForTests(std::function<void(const FolderItem&, const std::atomic<bool>*)> hook);
// The wall clock the cache judges a folder's age by, in nanoseconds since
// the epoch; the real clock again when empty.
void SetScanClockForTests(std::function<qint64()> clock);
}  // namespace Internal

}  // namespace modFiles
