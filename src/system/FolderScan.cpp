#include "system/FolderScan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QMetaObject>
#include <QMutex>
#include <algorithm>
#include <ctime>
#include <queue>

#include "core/values/TestSeams.h"

namespace {

QMutex gSeamMutex;
std::function<void(const FolderItem&, const std::atomic<bool>*)> gPassHook;  // guarded by gSeamMutex
std::function<qint64()> gClock;                                              // guarded by gSeamMutex

qint64 Nanoseconds(const timespec& time) {
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

qint64 NowNs() {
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
    if (!folder.IsFolder() || folder.IsSymLink() || Stopped(stop))
        return scan;
    const QByteArray path = QFile::encodeName(folder.NativePath());
    const int folderFd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (folderFd < 0)
        return scan;
    DIR* stream = ::fdopendir(folderFd);
    if (!stream) {
        ::close(folderFd);
        return scan;
    }
    // The largest kept name on top: a name below it replaces it.
    std::priority_queue<QString> first;
    while (const dirent* entry = ::readdir(stream)) {
        if (Stopped(stop)) {
            ::closedir(stream);
            return FolderScan();
        }
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat info;
            if (::fstatat(folderFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;  // gone meanwhile
            type = S_ISDIR(info.st_mode) ? DT_DIR : DT_REG;
        }
        ++scan.Entries;
        if (type != DT_DIR)
            ++scan.Files;
        if (firstNames <= 0)
            continue;
        QString text = QFile::decodeName(name);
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
    if (folder.IsNull() || ::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        ebKept = false;
        return Folder_Scan(folder, firstNames, stop);
    }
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
    const qint64 settled = began - kSettledNs;
    ebKept = eoScan.Read && !Stopped(stop) && stamp.ModifiedNs < settled && stamp.ChangedNs < settled;
    return eoScan;
}

// ---- The worker --------------------------------------------------------------------------

FolderScanner::FolderScanner(QObject* parent) : QObject(parent) {}

FolderScanner::~FolderScanner() {
    Stop();
}

void FolderScanner::Request(int lane, const FolderItem& folder, qsizetype firstNames, Reply reply) {
    Lane& wanted = eaLanes[lane];
    wanted.Path = folder.NativePath();
    wanted.FirstNames = firstNames;
    wanted.Answer = std::move(reply);
    {
        std::lock_guard lock(eoLock);
        DropFromJobs(lane);
        const LaneTicket ticket{lane, wanted.Epoch};
        bool joined = false;
        for (Job& job : eaJobs) {
            if (job.Folder.NativePath() == wanted.Path && job.FirstNames == firstNames) {
                job.Lanes.push_back(ticket);
                joined = true;
                break;
            }
        }
        if (!joined)
            eaJobs.push_back(Job{folder, firstNames, {ticket}, false});
    }
    if (!ebDispatchPosted) {
        ebDispatchPosted = true;
        QMetaObject::invokeMethod(
            this, [this] { Dispatch(); }, Qt::QueuedConnection);
    }
}

void FolderScanner::DropFromJobs(int lane) {
    for (auto job = eaJobs.begin(); job != eaJobs.end();) {
        std::erase_if(job->Lanes, [lane](const LaneTicket& ticket) { return ticket.Lane == lane; });
        job = job->Lanes.empty() ? eaJobs.erase(job) : job + 1;
    }
}

void FolderScanner::Forget(int lane) {
    const auto found = eaLanes.find(lane);
    if (found == eaLanes.end())
        return;
    ++found->second.Epoch;
    found->second.Path.clear();
    found->second.Answer = nullptr;
    std::lock_guard lock(eoLock);
    DropFromJobs(lane);
}

void FolderScanner::Cancel() {
    for (auto& [number, lane] : eaLanes) {
        ++lane.Epoch;
        lane.Path.clear();
        lane.Answer = nullptr;
    }
    std::lock_guard lock(eoLock);
    eaJobs.clear();
    if (ebRunning)
        ebStopPass = true;
}

void FolderScanner::Stop() {
    Cancel();
    {
        std::lock_guard lock(eoLock);
        ebStopping = true;
        ebStopPass = true;
    }
    eoWake.notify_all();
    if (eoWorker.joinable())
        eoWorker.join();
    std::lock_guard lock(eoLock);
    ebStopping = false;
}

void FolderScanner::Dispatch() {
    ebDispatchPosted = false;
    {
        std::lock_guard lock(eoLock);
        if (eaJobs.empty())
            return;
        for (Job& job : eaJobs) job.Ready = true;
        if (!eoWorker.joinable())
            eoWorker = std::thread([this] { Run(); });
    }
    eoWake.notify_all();
}

bool FolderScanner::Idle() const {
    std::lock_guard lock(eoLock);
    return eaJobs.empty() && !ebRunning && eiUndelivered == 0;
}

bool FolderScanner::PassRunning() const {
    std::lock_guard lock(eoLock);
    return ebRunning;
}

FolderScanCache& FolderScanner::CacheFor(const QString& path) {
    for (auto entry = eaCaches.begin(); entry != eaCaches.end(); ++entry) {
        if (entry->first == path) {
            std::rotate(eaCaches.begin(), entry, entry + 1);
            return eaCaches.front().second;
        }
    }
    if (eaCaches.size() >= kCachedFolders)
        eaCaches.pop_back();
    eaCaches.insert(eaCaches.begin(), {path, FolderScanCache()});
    return eaCaches.front().second;
}

void FolderScanner::Run() {
    std::unique_lock lock(eoLock);
    for (;;) {
        const auto ready = [this] {
            for (const Job& job : eaJobs)
                if (job.Ready)
                    return true;
            return false;
        };
        eoWake.wait(lock, [&] { return ebStopping || ready(); });
        if (ebStopping)
            return;
        const auto next = std::find_if(eaJobs.begin(), eaJobs.end(), [](const Job& job) { return job.Ready; });
        const Job job = std::move(*next);
        eaJobs.erase(next);
        ebRunning = true;
        ebStopPass = false;
        lock.unlock();

        const QString path = job.Folder.NativePath();
        const FolderScan scan = CacheFor(path).Scan(job.Folder, job.FirstNames, &ebStopPass);

        lock.lock();
        ebRunning = false;
        if (ebStopPass || ebStopping)
            continue;
        ++eiUndelivered;
        QMetaObject::invokeMethod(
            this,
            [this, path, firstNames = job.FirstNames, lanes = job.Lanes, scan] {
                Deliver(path, firstNames, lanes, scan);
            },
            Qt::QueuedConnection);
    }
}

void FolderScanner::Deliver(const QString& path, qsizetype firstNames, const std::vector<LaneTicket>& lanes,
                            const FolderScan& scan) {
    {
        std::lock_guard lock(eoLock);
        --eiUndelivered;
    }
    for (const LaneTicket& ticket : lanes) {
        const auto found = eaLanes.find(ticket.Lane);
        if (found == eaLanes.end())
            continue;
        const Lane& lane = found->second;
        if (lane.Epoch != ticket.Epoch || lane.Path != path || lane.FirstNames != firstNames || !lane.Answer)
            continue;
        // A copy: the reply may ask again and so replace the lane's reply.
        const Reply answer = lane.Answer;
        answer(scan);
    }
}

namespace Internal {

void SetFolderPassHookForTests(std::function<void(const FolderItem&, const std::atomic<bool>*)> hook) {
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
