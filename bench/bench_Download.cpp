// A 300 MB download from the loopback server (tests/support/http_server.py)
// into a file: the asynchronous download of the HTTP client beside the curl
// command line tool ("curl -s -o <file> <url>") on the same URL in one run.
// Both read from the same Python server, which sets the upper limit; the
// figure to compare is bytes_per_second of the two benchmarks.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include "app/interfaces/AppAccess.h"
#include "app/interfaces/AppObjectBase.h"
#include "net/http/CPVWebClientSSL.h"
#include "settings/CSettings.h"

namespace {

// The size is 300,000,000 bytes, decimal. It is sent to the server in routes.json and checked
// against every downloaded file.
constexpr qint64 kSize = 300LL * 1000 * 1000;

class BenchApp : public AppObjectBase {
public:
    // Whatever reaches the application through AppAccess gets this default CSettings object.
    std::shared_ptr<CSettings> Settings_App() override { return eoSettings; }

private:
    std::shared_ptr<CSettings> eoSettings = std::make_shared<CSettings>();
};

// The process-wide world: an application object, an event loop and the server.
struct World {
    World() {
        // An application object is created only if none exists yet. argc and argv are static
        // because QCoreApplication keeps referring to them for its whole lifetime.
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "bench_Download";
            static char* argv[] = {name, nullptr};
            application = std::make_unique<QCoreApplication>(argc, argv);
        }
        // This registration is undone in the destructor.
        AppAccess::Register(&app);
        QFile routes(dir.filePath("routes.json"));
        routes.open(QIODevice::WriteOnly);
        // The route "/big" is given the size to serve.
        routes.write(QJsonDocument(QJsonObject{{"/big", QJsonObject{{"size", double(kSize)}}}}).toJson());
        routes.close();
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.start("/usr/bin/python3",
                     {QStringLiteral(PV_SOURCE_DIR "/tests/support/http_server.py"), "--routes", routes.fileName()});
        // The server has up to 20 s to print its first line. Unless that line is "READY <port>",
        // url stays empty and both benchmarks skip.
        server.waitForReadyRead(20000);
        const QByteArray line = server.readLine();
        if (line.startsWith("READY "))
            url = "http://127.0.0.1:" + QString::fromLatin1(line.mid(6).trimmed()) + "/big";
    }
    ~World() {
        // The server's standard input is closed first, then the destructor waits up to 5 s for the
        // process to end.
        server.closeWriteChannel();
        server.waitForFinished(5000);
        AppAccess::Register(nullptr);
    }

    // This member is declared first, so it is built first and destroyed last, after the server,
    // the temporary folder and the app object.
    std::unique_ptr<QCoreApplication> application;
    BenchApp app;
    QTemporaryDir dir;
    QProcess server;
    QString url;
};

World& world() {
    // The World is built on first use and shared by both benchmarks, so one server serves both
    // sides.
    static World w;
    return w;
}

void BM_ClientDownload(benchmark::State& state) {
    World& w = world();
    if (w.url.isEmpty()) {
        state.SkipWithError("server did not start");
        return;
    }
    const QString file = w.dir.filePath("client.bin");
    CPVWebClientSSL client;
    for (auto _ : state) {
        QEventLoop loop;
        bool ok = false;
        // The callback is set again in every iteration because it captures this iteration's loop
        // and ok. loop.exec below blocks until it calls quit.
        client.DownloadComplete = [&](const FolderItem& done) {
            ok = !done.IsNull();
            loop.quit();
        };
        if (!client.DownloadURToFile_Asynchronous(w.url, FolderItem(file))) {
            state.SkipWithError("download did not start");
            return;
        }
        loop.exec();
        // A file of the wrong size counts as a failure even when the callback reported a non-null
        // item.
        if (!ok || QFileInfo(file).size() != kSize) {
            state.SkipWithError("download incomplete");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * kSize);
}

void BM_CurlTool(benchmark::State& state) {
    World& w = world();
    if (w.url.isEmpty()) {
        state.SkipWithError("server did not start");
        return;
    }
    const QString file = w.dir.filePath("curl.bin");
    for (auto _ : state) {
        QProcess curl;
        curl.start("curl", {"-s", "-o", file, w.url});
        // curl gets up to ten minutes. A nonzero exit code or a wrong file size ends the benchmark
        // with an error.
        if (!curl.waitForFinished(600000) || curl.exitCode() != 0 || QFileInfo(file).size() != kSize) {
            state.SkipWithError("curl failed");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * kSize);
}

}  // namespace

// Real time is used because the work runs in the event loop, the server and curl, which the CPU
// time of the benchmark thread would not show.
BENCHMARK(BM_ClientDownload)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurlTool)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
