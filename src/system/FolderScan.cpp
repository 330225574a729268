/*
 * Counts a folder's entries and keeps its smallest names in one pass over the directory stream.
 * Each pass's result is cached per folder behind a stamp of its stat data, and passes run on a
 * single worker thread for callers on the GUI thread. Requests go into a job list in Shared under
 * its lock. Dispatch, posted once per event-loop turn, marks the waiting jobs ready and starts the
 * worker if needed. The worker takes one ready job at a time, scans through a small
 * most-recently-used list of caches and posts the result back. Deliver gives each result only to
 * lanes whose ticket (lane number and epoch) still matches what the lane now wants, and the atomic
 * StopPass flag lets the GUI thread end a pass no lane wants.
 */
#include "system/FolderScan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QMetaObject>
#include <QMutex>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <queue>

#include "core/values/TestSeams.h"

namespace {

QMutex gSeamMutex;
std::function<void(const FolderItem&, const std::atomic<bool>*)> gPassHook;  // guarded by gSeamMutex
std::function<qint64()> gClock;                                              // guarded by gSeamMutex

qint64 Nanoseconds(const timespec& time) {
    // Whole seconds scaled up plus the remainder: 2 s and 5 ns give 2000000005.
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

qint64 NowNs() {
    // A clock set by a test answers instead of CLOCK_REALTIME.
    if (const auto clock = TestSeams::Current(gSeamMutex, gClock))
        return clock();
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return Nanoseconds(now);
}

bool Stopped(const std::atomic<bool>* stop) {
    return stop && stop->load(std::memory_order_relaxed);
}

// The worker keeps the passes of this many folders: the overview's input
// folder and the folder shown on the folder page.
constexpr size_t kCachedFolders = 2;

}  // namespace

namespace modFiles {

// ---- One pass ----------------------------------------------------------------------------

FolderScan Folder_Scan(const FolderItem& folder, qsizetype firstNames, const std::atomic<bool>* stop) {
    if (const auto hook = TestSeams::Current(gSeamMutex, gPassHook))
        hook(folder, stop);
    FolderScan scan;
    // A link to a folder, a non-folder or a stop raised before the start all give an unread, empty
    // scan.
    if (!folder.IsFolder() || folder.IsSymLink() || Stopped(stop))
        return scan;
    const QByteArray path = QFile::encodeName(folder.NativePath());
    // O_NOFOLLOW refuses a folder that was replaced by a link after the checks above.
    const int folderFd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (folderFd < 0)
        return scan;
    // On success the stream takes over folderFd, and closedir later closes it. On failure the
    // descriptor is still open and must be closed here.
    DIR* stream = ::fdopendir(folderFd);
    if (!stream) {
        ::close(folderFd);
        return scan;
    }
    // The largest kept name on top: a name below it replaces it.
    std::priority_queue<QString> first;
    while (const dirent* entry = ::readdir(stream)) {
        // A stopped pass returns a fresh FolderScan, so the caller sees Read false and zero counts
        // rather than partial figures.
        if (Stopped(stop)) {
            ::closedir(stream);
            return FolderScan();
        }
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        unsigned char type = entry->d_type;
        // When the directory gives no type, the entry is looked at without following a link.
        // Anything that is not a folder counts as a file, so a link to a folder adds to Files.
        if (type == DT_UNKNOWN) {
            struct stat info;
            if (::fstatat(folderFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;  // gone meanwhile
            type = S_ISDIR(info.st_mode) ? DT_DIR : DT_REG;
        }
        ++scan.Entries;
        if (type != DT_DIR)
            ++scan.Files;
        // With no names wanted, nothing is decoded.
        if (firstNames <= 0)
            continue;
        QString text = QFile::decodeName(name);
        // Bounded selection with firstNames = 2 over "c", "a", "b": "c" and "a" fill the heap, and
        // "b" < top "c" replaces it, keeping "a" and "b". The heap never holds more than
        // firstNames names.
        if (qsizetype(first.size()) < firstNames) {
            first.push(std::move(text));
        } else if (text < first.top()) {
            first.pop();
            first.push(std::move(text));
        }
    }
    ::closedir(stream);
    scan.Read = true;
    scan.FirstNames.resize(qsizetype(first.size()));
    // The heap yields the largest name first, so filling the list from the back leaves it in
    // ascending QString order.
    for (qsizetype i = scan.FirstNames.size() - 1; i >= 0; --i) {
        scan.FirstNames[i] = first.top();
        first.pop();
    }
    return scan;
}

// ---- The cache ---------------------------------------------------------------------------

FolderScan FolderScanCache::Scan(const FolderItem& folder, qsizetype firstNames, const std::atomic<bool>* stop) {
    struct stat info;
    const QByteArray path = QFile::encodeName(folder.NativePath());
    // A missing item, a non-folder or a link (lstat) is scanned without caching. ebKept is cleared
    // so that the next call passes again.
    if (folder.IsNull() || ::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        ebKept = false;
        return Folder_Scan(folder, firstNames, stop);
    }
    // Path and bound are part of the stamp, so a kept scan is never reused for another folder or
    // another number of names.
    const Stamp stamp{folder.NativePath(),      firstNames,           quint64(info.st_dev),
                      quint64(info.st_ino),     qint64(info.st_size), Nanoseconds(info.st_mtim),
                      Nanoseconds(info.st_ctim)};
    if (ebKept && stamp == eoStamp)
        return eoScan;
    const qint64 began = NowNs();
    // The stamp is taken before the pass: a change during the pass gives the
    // folder other times than those kept.
    eoScan = Folder_Scan(folder, firstNames, stop);
    eoStamp = stamp;
    constexpr qint64 kSettledNs = 2000000000;
    // With began = 10 s, settled = 8 s: a folder modified at 9 s is scanned again next time, while
    // one last modified at 7 s keeps its scan.
    const qint64 settled = began - kSettledNs;
    ebKept = eoScan.Read && !Stopped(stop) && stamp.ModifiedNs < settled && stamp.ChangedNs < settled;
    return eoScan;
}

// ---- The worker --------------------------------------------------------------------------

namespace {

// The cache of the folder, made the latest used; the oldest goes when a new
// folder would make one too many.
FolderScanCache& CacheFor(std::vector<std::pair<QString, FolderScanCache>>& caches, const QString& path) {
    for (auto entry = caches.begin(); entry != caches.end(); ++entry) {
        if (entry->first == path) {
            // Rotating moves the found cache to the front and keeps the order of the rest, so the
            // back stays the least recently used.
            std::rotate(caches.begin(), entry, entry + 1);
            return caches.front().second;
        }
    }
    if (caches.size() >= kCachedFolders)
        caches.pop_back();
    // A new cache keeps nothing yet, so its first Scan always passes over the folder.
    caches.insert(caches.begin(), {path, FolderScanCache()});
    return caches.front().second;
}

}  // namespace

FolderScanner::FolderScanner(QObject* parent) : QObject(parent), eoShared(std::make_shared<Shared>()) {}

FolderScanner::~FolderScanner() {
    Stop();
}

void FolderScanner::Request(int lane, const FolderItem& folder, qsizetype firstNames, Reply reply) {
    // operator[] creates a lane at epoch 0 on its first request.
    Lane& wanted = eaLanes[lane];
    wanted.Path = folder.NativePath();
    wanted.FirstNames = firstNames;
    wanted.Answer = std::move(reply);
    {
        std::lock_guard lock(eoShared->Lock);
        // Removing the lane from every waiting job first keeps each lane in at most one waiting
        // job, and drops jobs that are left with no lane.
        DropFromJobs(lane);
        // Request does not raise the epoch, so a running pass or a posted result for the same
        // folder and bound still answers the new reply.
        const LaneTicket ticket{lane, wanted.Epoch};
        bool joined = false;
        for (Job& job : eoShared->Jobs) {
            // Only waiting jobs can be joined; the running job sits in Current, so a request
            // arriving during a pass gets a pass of its own.
            if (job.Folder.NativePath() == wanted.Path && job.FirstNames == firstNames) {
                job.Lanes.push_back(ticket);
                joined = true;
                break;
            }
        }
        if (!joined)
            eoShared->Jobs.push_back(Job{folder, firstNames, {ticket}, false});
    }
    StopUnwantedPass();
    // Only one Dispatch is posted per turn; jobs added before it runs become ready together.
    if (!ebDispatchPosted) {
        ebDispatchPosted = true;
        QMetaObject::invokeMethod(
            this, [this] { Dispatch(); }, Qt::QueuedConnection);
    }
}

void FolderScanner::DropFromJobs(int lane) {
    std::deque<Job>& jobs = eoShared->Jobs;
    for (auto job = jobs.begin(); job != jobs.end();) {
        std::erase_if(job->Lanes, [lane](const LaneTicket& ticket) { return ticket.Lane == lane; });
        job = job->Lanes.empty() ? jobs.erase(job) : job + 1;
    }
}

void FolderScanner::Forget(int lane) {
    const auto found = eaLanes.find(lane);
    if (found == eaLanes.end())
        return;
    // Raising the epoch makes every earlier ticket of this lane fail Wants, so results already on
    // their way are dropped.
    ++found->second.Epoch;
    found->second.Path.clear();
    found->second.Answer = nullptr;
    {
        std::lock_guard lock(eoShared->Lock);
        DropFromJobs(lane);
    }
    StopUnwantedPass();
}

void FolderScanner::Cancel() {
    for (auto& [number, lane] : eaLanes) {
        ++lane.Epoch;
        lane.Path.clear();
        lane.Answer = nullptr;
    }
    std::lock_guard lock(eoShared->Lock);
    eoShared->Jobs.clear();
    if (eoShared->Running)
        eoShared->StopPass = true;
}

bool FolderScanner::Wants(const LaneTicket& ticket, const QString& path, qsizetype firstNames) const {
    const auto found = eaLanes.find(ticket.Lane);
    if (found == eaLanes.end())
        return false;
    const Lane& lane = found->second;
    // A forgotten or cancelled lane has no Answer, so it never wants anything.
    return lane.Epoch == ticket.Epoch && lane.Path == path && lane.FirstNames == firstNames && lane.Answer;
}

void FolderScanner::StopUnwantedPass() {
    std::lock_guard lock(eoShared->Lock);
    if (!eoShared->Running)
        return;
    const Job& current = eoShared->Current;
    const QString path = current.Folder.NativePath();
    for (const LaneTicket& ticket : current.Lanes)
        if (Wants(ticket, path, current.FirstNames))
            return;
    // The worker sees StopPass after the pass and posts nothing for it.
    eoShared->StopPass = true;
}

void FolderScanner::Stop() {
    Cancel();
    std::unique_lock lock(eoShared->Lock);
    eoShared->Stopping = true;
    eoShared->StopPass = true;
    eoShared->Wake.notify_all();
    if (eoWorker.joinable()) {
        // Waits at most kStopWaitMs for Run to set WorkerEnded.
        const bool ended = eoShared->Ended.wait_for(lock, std::chrono::milliseconds(kStopWaitMs),
                                                    [this] { return eoShared->WorkerEnded; });
        if (!ended) {
            // A pass that does not come back (a share that no longer
            // answers): the worker keeps what it shares and ends on its own,
            // or with the process. The next worker starts afresh.
            lock.unlock();
            eoWorker.detach();
            // The detached worker keeps the old Shared through its own pointer, with Stopping and
            // StopPass raised, so it posts nothing. The fresh Shared starts with no caches.
            eoShared = std::make_shared<Shared>();
            return;
        }
        lock.unlock();
        eoWorker.join();
        lock.lock();
    }
    // After a join the same Shared, caches included, serves the worker that the next Dispatch
    // starts.
    eoShared->Stopping = false;
    eoShared->WorkerEnded = false;
}

void FolderScanner::Dispatch() {
    ebDispatchPosted = false;
    {
        std::lock_guard lock(eoShared->Lock);
        if (eoShared->Jobs.empty())
            return;
        for (Job& job : eoShared->Jobs) job.Ready = true;
        // The thread holds its own copy of the shared pointer, which is what Stop relies on when
        // it detaches.
        if (!eoWorker.joinable())
            eoWorker = std::thread([shared = eoShared, this] { Run(shared, this); });
    }
    eoShared->Wake.notify_all();
}

bool FolderScanner::Idle() const {
    std::lock_guard lock(eoShared->Lock);
    return eoShared->Jobs.empty() && !eoShared->Running && eoShared->Undelivered == 0;
}

bool FolderScanner::PassRunning() const {
    std::lock_guard lock(eoShared->Lock);
    return eoShared->Running;
}

void FolderScanner::Run(const std::shared_ptr<Shared>& shared, FolderScanner* owner) {
    Shared& state = *shared;
    std::unique_lock lock(state.Lock);
    const auto ready = [&state] {
        return std::any_of(state.Jobs.begin(), state.Jobs.end(), [](const Job& job) { return job.Ready; });
    };
    for (;;) {
        // The predicate covers spurious wakeups and a ready job that came before the wait.
        state.Wake.wait(lock, [&] { return state.Stopping || ready(); });
        if (state.Stopping)
            break;
        const auto next = std::find_if(state.Jobs.begin(), state.Jobs.end(), [](const Job& job) { return job.Ready; });
        // The first ready job in arrival order is taken; jobs added after the last Dispatch stay
        // until the next one.
        state.Current = std::move(*next);
        state.Jobs.erase(next);
        state.Running = true;
        // A stop raised for an earlier pass must not end this one.
        state.StopPass = false;
        const FolderItem folder = state.Current.Folder;
        const qsizetype firstNames = state.Current.FirstNames;
        // The lock is released during the pass, so the GUI thread can add jobs and raise StopPass
        // meanwhile.
        lock.unlock();

        const QString path = folder.NativePath();
        // Caches are touched only by the worker, so they are used without the lock.
        const FolderScan scan = CacheFor(state.Caches, path).Scan(folder, firstNames, &state.StopPass);

        lock.lock();
        state.Running = false;
        const std::vector<LaneTicket> lanes = std::exchange(state.Current, Job()).Lanes;
        // A stopped pass answers nobody; its lanes were dropped or moved on, or the worker is
        // ending.
        if (state.StopPass || state.Stopping)
            continue;
        // Counting the posted result keeps Idle false until the queued call has run.
        ++state.Undelivered;
        // Posted under the lock while not stopping: Stop raises the mark
        // under it before the owner may go.
        QMetaObject::invokeMethod(
            owner,
            [owner, shared, path, firstNames, lanes, scan] {
                {
                    std::lock_guard delivered(shared->Lock);
                    // Decremented before Deliver, so a reply that checks Idle does not count its
                    // own result.
                    --shared->Undelivered;
                }
                owner->Deliver(path, firstNames, lanes, scan);
            },
            Qt::QueuedConnection);
    }
    state.WorkerEnded = true;
    state.Ended.notify_all();
}

void FolderScanner::Deliver(const QString& path, qsizetype firstNames, const std::vector<LaneTicket>& lanes,
                            const FolderScan& scan) {
    for (const LaneTicket& ticket : lanes) {
        if (!Wants(ticket, path, firstNames))
            continue;
        // A copy: the reply may ask again and so replace the lane's reply.
        const Reply answer = eaLanes.at(ticket.Lane).Answer;
        answer(scan);
    }
}

namespace Internal {

void SetFolderPassHookForTests(std::function<void(const FolderItem&, const std::atomic<bool>*)> hook) {
    // Only setting a hook registers its clearing with TestSeams; clearing registers nothing.
    if (hook)
        TestSeams::Remember("modFiles.FolderPassHook", [] { SetFolderPassHookForTests({}); });
    QMutexLocker lock(&gSeamMutex);
    gPassHook = std::move(hook);
}

void SetScanClockForTests(std::function<qint64()> clock) {
    if (clock)
        TestSeams::Remember("modFiles.ScanClock", [] { SetScanClockForTests({}); });
    QMutexLocker lock(&gSeamMutex);
    gClock = std::move(clock);
}

}  // namespace Internal

}  // namespace modFiles
