// The program's own start-up and main window with a probe: a 2 ms timer on
// the event loop that records, per page, the longest time between two of its
// ticks. The window is left to its own refresh timer; the probe only switches
// the page header from "Übersicht" through "Einstellungen" and "Ordner" to
// "Eigenständige Aufgaben", waiting PV_STALL_DWELL_MS (default 10,500 ms, so
// that every page sees one refresh) on each, from a second after the start,
// then prints one line per page
//   page=<key> longest_gap_ms=<ms> ticks=<n>
// and quits. scripts/bench puts the program into a copy of the bundle, beside
// a settings file whose input folder holds 100,000 files.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

#include "app/Startup.h"
#include "dialogs/settings/SettingsDialogs.h"
#include "dialogs/tasks/TaskDialogs.h"
#include "ui/look/advPageHeader.h"
#include "windows/main/wndMainWindow.h"

namespace {

constexpr const char* kPages[] = {"overview", "settings", "files", "tasks"};
constexpr int kPageCount = 4;

class StallProbe final : public QObject {
public:
    StallProbe(wndMainWindow* window, int dwellMs) : QObject(window), eoWindow(window), eiDwellMs(dwellMs) {
        eoTick.setTimerType(Qt::PreciseTimer);
        eoTick.setInterval(2);
        connect(&eoTick, &QTimer::timeout, this, [this] { Tick(); });
        // Probing starts a second after the window was made, when its start-up
        // (with the count that follows the first paint) is through: the
        // figures are those of the pages, not of the start.
        QTimer::singleShot(1000, this, [this] {
            eoClock.start();
            eoTick.start();
        });
    }

private:
    void Tick() {
        const qint64 now = eoClock.nsecsElapsed();
        if (eiLast >= 0) {
            eaLongestNs[eiPage] = qMax(eaLongestNs[eiPage], now - eiLast);
            ++eaTicks[eiPage];
        }
        eiLast = now;
        if (now - eiPageStart < qint64(eiDwellMs) * 1000000)
            return;
        if (++eiPage == kPageCount) {
            eoTick.stop();
            for (int i = 0; i < kPageCount; ++i)
                std::printf("page=%s longest_gap_ms=%.2f ticks=%lld\n", kPages[i], double(eaLongestNs[i]) / 1e6,
                            static_cast<long long>(eaTicks[i]));
            std::fflush(stdout);
            QCoreApplication::exit(0);
            return;
        }
        eiPageStart = now;
        // The switch and the page's own refresh count towards the new page.
        eoWindow->advHeader()->Value(QString::fromLatin1(kPages[eiPage]));
    }

    wndMainWindow* eoWindow;
    int eiDwellMs;
    QTimer eoTick;
    QElapsedTimer eoClock;
    qint64 eiLast = -1;
    qint64 eiPageStart = 0;
    int eiPage = 0;
    qint64 eaLongestNs[kPageCount] = {};
    qint64 eaTicks[kPageCount] = {};
};

}  // namespace

int main(int argc, char** argv) {
    RegisterSettingsDialogs();
    RegisterTaskDialogs();
    bool ok = false;
    int dwellMs = qEnvironmentVariableIntValue("PV_STALL_DWELL_MS", &ok);
    if (!ok || dwellMs <= 0)
        dwellMs = 10500;
    return Startup::Run(
        argc, argv,
        [dwellMs] {
            static bool probed = false;
            wndMainWindow* window = wndMainWindow::Shared();
            if (!probed) {
                probed = true;
                new StallProbe(window, dwellMs);
            }
            return static_cast<QWidget*>(window);
        });
}
