// Counting the files of the input folder, which the main window does every
// ten seconds, on a folder of 100,000 files (and a few sub-folders):
//  - BM_CountFiles_SortedStat: the former way (all names read and sorted,
//    then every entry looked at on its own), kept here as the reference;
//  - BM_CountFiles: modFiles::CountFilesInFolder;
//  - BM_CountFiles_Find: `find DIR -mindepth 1 -maxdepth 1 ! -type d | wc -l`;
// and the listing of the page "Ordner" (the first 100 names in name order
// and the number of entries) on the same folder:
//  - BM_FirstNames_SortedStat: the former way (QDir's sorted listing of all
//    names, which looks at every entry, then the first 100 taken);
//  - BM_FirstNames_Scan: modFiles::Folder_Scan, one pass with a bounded pick.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "system/FileHelpers.h"
#include "system/FolderScan.h"

namespace {

constexpr int kFiles = 100000;
constexpr int kFolders = 20;

const QString& Folder() {
    static QTemporaryDir root;
    static const QString path = [] {
        const QString folder = root.path() + QStringLiteral("/Eingang");
        QDir().mkpath(folder);
        for (int i = 0; i < kFiles; ++i) {
            const QByteArray name =
                QFile::encodeName(folder + QStringLiteral("/export_%1.xml").arg(i, 6, 10, QLatin1Char('0')));
            const int fd = ::open(name.constData(), O_CREAT | O_WRONLY, 0644);
            if (fd >= 0)
                ::close(fd);
        }
        for (int i = 0; i < kFolders; ++i) QDir().mkpath(folder + QStringLiteral("/sub_%1").arg(i));
        return folder;
    }();
    return path;
}

qint64 CountSortedStat(const FolderItem& folder) {
    qint64 count = 0;
    const QStringList names =
        QDir(folder.NativePath())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        const FolderItem entry = folder.Child(name);
        if (entry.IsNull() || !entry.Exists())
            continue;
        if (entry.IsSymLink() || !entry.IsFolder())
            ++count;
    }
    return count;
}

void BM_CountFiles_SortedStat(benchmark::State& state) {
    const FolderItem folder(Folder());
    for (auto _ : state) benchmark::DoNotOptimize(CountSortedStat(folder));
    state.counters["files"] = double(CountSortedStat(folder));
}

void BM_CountFiles(benchmark::State& state) {
    const FolderItem folder(Folder());
    for (auto _ : state) benchmark::DoNotOptimize(modFiles::CountFilesInFolder(folder));
    state.counters["files"] = double(modFiles::CountFilesInFolder(folder));
}

void BM_CountFiles_Find(benchmark::State& state) {
    // A fixed script; the folder is its only argument.
    const QStringList arguments{QStringLiteral("-c"),
                                QStringLiteral("find \"$1\" -mindepth 1 -maxdepth 1 ! -type d | wc -l"),
                                QStringLiteral("sh"), Folder()};
    double files = 0;
    for (auto _ : state) {
        QProcess process;
        process.start(QStringLiteral("/bin/sh"), arguments);
        process.waitForFinished(-1);
        files = process.readAllStandardOutput().trimmed().toDouble();
    }
    state.counters["files"] = files;
}

void BM_FirstNames_SortedStat(benchmark::State& state) {
    const FolderItem folder(Folder());
    for (auto _ : state) {
        const QStringList names = modFiles::Folder_EntryNames(folder);
        qint64 visible = 0;
        for (qsizetype i = 0; i < qMin<qsizetype>(names.size(), 100); ++i)
            visible += folder.Child(names.at(i)).Visible();
        benchmark::DoNotOptimize(visible + names.size());
    }
}

void BM_FirstNames_Scan(benchmark::State& state) {
    const FolderItem folder(Folder());
    for (auto _ : state) {
        const modFiles::FolderScan scan = modFiles::Folder_Scan(folder, 100);
        qint64 visible = 0;
        for (const QString& name : scan.FirstNames) visible += folder.Child(name).Visible();
        benchmark::DoNotOptimize(visible + scan.Entries);
    }
}

}  // namespace

BENCHMARK(BM_FirstNames_SortedStat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstNames_Scan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountFiles_SortedStat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountFiles_Find)->Unit(benchmark::kMillisecond);
