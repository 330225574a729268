// The program's own start-up and main window with a probe: a 2 ms precise
// timer on the event loop that records the time between two of its ticks.
// The window is left to its own ten-second refresh timer.
//
// Settings (environment):
//   PV_STALL_PAGE       "overview" (default) or "files": the page shown. For
//                       "files" the probe switches the page header to
//                       "Ordner" at its first tick; the folder list shows
//                       the input folder there, as after every start.
//   PV_STALL_WATCH_MS   the length of the watch after the first second
//                       (default 30,000 ms, so that it sees three refreshes)
//   PV_STALL_ARRIVE_MS  one new file in the window's input folder every so
//                       many milliseconds, from a thread of the probe, from
//                       the first tick to the end (default 0: none; the
//                       folder stays unchanged). The files are removed when
//                       the watch ends.
//
// The clock starts when the window's first paint begins: the time up to it is
// the start-up's (scripts/bench times that apart); the paint itself, the
// input count and the pages built after it fall into the first second. The
// page switch and the first arriving file come with the first tick after
// that. Two lines are printed, one for the first second and one for the
// watch after it; a gap counts where it began:
//   phase=<first_second|watch> longest_gap_ms=<ms> gaps_over_16=<n> gaps_over_50=<n> ticks=<n>
// then "arrived=<n>", and the program quits. scripts/bench puts the program
// into a copy of the bundle, beside a settings file whose input folder holds
// 100,000 files.
#include <QApplication>
#include <QEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

#include "app/Startup.h"
#include "dialogs/settings/SettingsDialogs.h"
#include "dialogs/tasks/TaskDialogs.h"
#include "ui/look/advPageHeader.h"
#include "windows/main/wndMainWindow.h"

namespace {

constexpr qint64 kFirstSecondNs = 1000000000;

int EnvironmentMs(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value >= 0 ? value : fallback;
}

// Writes one small file into the folder every interval until stopped; the
// stop wakes it at once.
class ArrivingFiles {
public:
    ArrivingFiles(const QString& folder, int intervalMs) : esFolder(folder), eiIntervalMs(intervalMs) {
        eoThread = std::thread([this] { Run(); });
    }
    ~ArrivingFiles() { Stop(); }

    void Stop() {
        {
            std::lock_guard<std::mutex> lock(eoMutex);
            ebStop = true;
        }
        eoWake.notify_all();
        if (eoThread.joinable())
            eoThread.join();
    }

    // The files written; only after Stop.
    const QStringList& Written() const { return eaWritten; }

private:
    void Run() {
        std::unique_lock<std::mutex> lock(eoMutex);
        for (int i = 0;; ++i) {
            if (eoWake.wait_for(lock, std::chrono::milliseconds(eiIntervalMs), [this] { return ebStop; }))
                return;
            const QString path = esFolder + QStringLiteral("/arriving_%1.xml").arg(i, 5, 10, QLatin1Char('0'));
            QFile file(path);
            if (file.open(QIODevice::WriteOnly)) {
                file.write("<?xml version=\"1.0\"?><export/>\n");
                file.close();
                eaWritten.append(path);
            }
        }
    }

    const QString esFolder;
    const int eiIntervalMs;
    std::mutex eoMutex;
    std::condition_variable eoWake;
    bool ebStop = false;
    QStringList eaWritten;  // the thread's until it has ended
    std::thread eoThread;
};

struct Phase {
    qint64 LongestNs = 0;
    qint64 Over16 = 0;
    qint64 Over50 = 0;
    qint64 Ticks = 0;

    void Add(qint64 gapNs) {
        LongestNs = qMax(LongestNs, gapNs);
        Over16 += gapNs > 16000000;
        Over50 += gapNs > 50000000;
        ++Ticks;
    }
    void Print(const char* name) const {
        std::printf("phase=%s longest_gap_ms=%.2f gaps_over_16=%lld gaps_over_50=%lld ticks=%lld\n", name,
                    double(LongestNs) / 1e6, static_cast<long long>(Over16), static_cast<long long>(Over50),
                    static_cast<long long>(Ticks));
    }
};

class StallProbe final : public QObject {
public:
    StallProbe(wndMainWindow* window, const QString& page, int watchMs, int arriveMs)
        : QObject(window), eoWindow(window), esPage(page), eiWatchMs(watchMs), eiArriveMs(arriveMs) {
        eoTick.setTimerType(Qt::PreciseTimer);
        eoTick.setInterval(2);
        connect(&eoTick, &QTimer::timeout, this, [this] { Tick(); });
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == eoWindow) {
            qApp->removeEventFilter(this);
            eoClock.start();
            eoTick.start();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Tick() {
        if (!ebBegun) {
            ebBegun = true;
            Begin();
        }
        const qint64 now = eoClock.nsecsElapsed();
        (eiLast < kFirstSecondNs ? eoFirst : eoWatch).Add(now - eiLast);
        eiLast = now;
        if (now >= kFirstSecondNs + qint64(eiWatchMs) * 1000000)
            End();
    }

    void Begin() {
        if (esPage != QLatin1String("overview"))
            eoWindow->advHeader()->Value(esPage);
        if (eiArriveMs > 0) {
            const QString folder = eoWindow->Folder_Input().NativePath();
            if (folder.isEmpty() || !QDir(folder).exists()) {
                std::fprintf(stderr, "stall probe: the window has no input folder\n");
                QCoreApplication::exit(1);
                return;
            }
            eoArriving = std::make_unique<ArrivingFiles>(folder, eiArriveMs);
        }
    }

    void End() {
        eoTick.stop();
        qint64 arrived = 0;
        if (eoArriving) {
            eoArriving->Stop();
            arrived = eoArriving->Written().size();
            for (const QString& path : eoArriving->Written()) QFile::remove(path);
        }
        eoFirst.Print("first_second");
        eoWatch.Print("watch");
        std::printf("arrived=%lld\n", static_cast<long long>(arrived));
        std::fflush(stdout);
        QCoreApplication::exit(0);
    }

    wndMainWindow* eoWindow;
    const QString esPage;
    const int eiWatchMs;
    const int eiArriveMs;
    QTimer eoTick;
    QElapsedTimer eoClock;
    qint64 eiLast = 0;
    bool ebBegun = false;
    Phase eoFirst;
    Phase eoWatch;
    std::unique_ptr<ArrivingFiles> eoArriving;
};

}  // namespace

int main(int argc, char** argv) {
    RegisterSettingsDialogs();
    RegisterTaskDialogs();
    QString page = qEnvironmentVariable("PV_STALL_PAGE");
    if (page.isEmpty())
        page = QStringLiteral("overview");
    if (page != QLatin1String("overview") && page != QLatin1String("files")) {
        std::fprintf(stderr, "stall probe: PV_STALL_PAGE is \"overview\" or \"files\"\n");
        return 2;
    }
    const int watchMs = EnvironmentMs("PV_STALL_WATCH_MS", 30000);
    const int arriveMs = EnvironmentMs("PV_STALL_ARRIVE_MS", 0);
    return Startup::Run(argc, argv, [page, watchMs, arriveMs] {
        static bool probed = false;
        wndMainWindow* window = wndMainWindow::Shared();
        if (!probed) {
            probed = true;
            new StallProbe(window, page, watchMs, arriveMs);
        }
        return static_cast<QWidget*>(window);
    });
}
