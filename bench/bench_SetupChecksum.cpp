// SHA-1 of a 300 MB setup archive as the update check computes it (streamed
// in blocks), beside the system's sha1sum on the same file in the same run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "update/dlgMainUpdateService.h"

namespace {

constexpr qint64 kSize = 300LL * 1024 * 1024;

// Writes the file on the first call only (path is empty until then) and keeps it in a static
// temporary folder, so both benchmarks hash the same bytes until the process ends.
const QString& BenchFile() {
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("setup.bin"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (int i = 0; i < block.size(); ++i) block[i] = char((i * 131) ^ (i >> 8));
        // kSize is exactly 300 blocks of 1 MiB, so the loop makes 300 writes of the same block and
        // the file is exactly kSize bytes.
        for (qint64 written = 0; written < kSize; written += block.size()) file.write(block);
    }
    return path;
}

void BM_FileSHA1(benchmark::State& state) {
    const QString& path = BenchFile();
    for (auto _ : state) benchmark::DoNotOptimize(dlgMainUpdateService::FileSHA1(path));
    state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(BM_FileSHA1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_sha1sum(benchmark::State& state) {
    const QString& path = BenchFile();
    for (auto _ : state) {
        QProcess process;
        process.start(QStringLiteral("sha1sum"), {path});
        // -1 waits without a time limit, since hashing 300 MB may outlast the default wait.
        process.waitForFinished(-1);
        benchmark::DoNotOptimize(process.readAllStandardOutput());
    }
    state.SetBytesProcessed(state.iterations() * kSize);
}
// Real time is needed here because sha1sum runs in a child process, whose CPU time this process
// does not count.
BENCHMARK(BM_sha1sum)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
