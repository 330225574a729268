// Load, typed reads and save of a large settings file: the INI store side by
// side with QSettings in INI format on the same file.
//
// The file holds one section "[daten]" with N keys "schluessel_000001" ...,
// each with a value of about 40 characters that starts with a number, so that
// 20,000 keys make about 1 MB. bench/configparser_bench.py times Python's
// configparser on a file of the same form.
//
// Phases, each for 20,000 and 40,000 keys (growth should be linear):
//   Load  - a fresh store reads the file and its first key (both parse a
//           section when it is first used; the one section here is all)
//   Read  - N typed reads (AsInteger by address) on a loaded store
//   Save  - one value changed, then the whole file written (atomically, with
//           fsync; QSettings::sync writes through QSaveFile as well)

#include "settings/CSettingsIni.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

QString KeyName(int i) { return QStringLiteral("schluessel_%1").arg(i, 6, 10, QLatin1Char('0')); }

QByteArray GenerateFile(int keys) {
    QByteArray bytes = "[daten]\n";
    bytes.reserve(keys * 56 + 16);
    for (int i = 1; i <= keys; ++i) {
        bytes += KeyName(i).toLatin1();
        bytes += '=';
        bytes += QByteArray::number(i * 7);
        bytes += " Wert der Einstellung mit etwas Text ";
        bytes += QByteArray::number(i % 97);
        bytes += '\n';
    }
    return bytes;
}

// A temporary folder with the generated file, one per key count.
struct Fixture {
    QTemporaryDir dir;
    QString path;
    QStringList addresses;  // "daten=schluessel_000001=0"
    QStringList qtKeys;     // "daten/schluessel_000001"
    qint64 size = 0;

    explicit Fixture(int keys) {
        path = dir.path() + "/settings.ini";
        const QByteArray bytes = GenerateFile(keys);
        size = bytes.size();
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        for (int i = 1; i <= keys; ++i) {
            addresses << QStringLiteral("daten=") + KeyName(i) + QStringLiteral("=0");
            qtKeys << QStringLiteral("daten/") + KeyName(i);
        }
    }

    // A new modification time, so that no cache of a previous reader is trusted.
    void Touch() {
        static qint64 seconds = 0;
        QFile file(path);
        if (file.open(QIODevice::ReadWrite))
            file.setFileTime(QDateTime::fromSecsSinceEpoch(1700000000 + ++seconds), QFileDevice::FileModificationTime);
    }
};

Fixture& FixtureFor(int keys) {
    static std::unique_ptr<Fixture> small, large;
    auto& slot = keys <= 20000 ? small : large;
    if (!slot)
        slot = std::make_unique<Fixture>(keys);
    return *slot;
}

// One counter for every store benchmark that saves, so that no save finds the
// value it sets already in the file (a save without a change writes nothing).
qint64 NextRound() {
    static qint64 round = 0;
    return ++round;
}

void SetCounters(benchmark::State& state, const Fixture& fixture) {
    state.counters["keys"] = double(state.range(0));
    state.SetBytesProcessed(state.iterations() * fixture.size);
}

// ---- CSettingsIni ----------------------------------------------------------------------------

void BM_CSettingsIni_Load(benchmark::State& state) {
    Fixture& fixture = FixtureFor(int(state.range(0)));
    for (auto _ : state) {
        CSettingsIni store;
        store.Load(FolderItem(fixture.path));
        benchmark::DoNotOptimize(store.AsInteger(fixture.addresses.first()));
    }
    SetCounters(state, fixture);
}

void BM_CSettingsIni_Read(benchmark::State& state) {
    Fixture& fixture = FixtureFor(int(state.range(0)));
    CSettingsIni store;
    store.Load(FolderItem(fixture.path));
    for (auto _ : state) {
        qint64 sum = 0;
        for (const QString& address : fixture.addresses)
            sum += store.AsInteger(address);
        benchmark::DoNotOptimize(sum);
    }
    SetCounters(state, fixture);
}

void BM_CSettingsIni_Save(benchmark::State& state) {
    Fixture& fixture = FixtureFor(int(state.range(0)));
    CSettingsIni store;
    store.Load(FolderItem(fixture.path));
    for (auto _ : state) {
        store.SetAsInteger("daten=schluessel_000001", NextRound());
        if (const qint64 result = store.Save(); result < 0)
            state.SkipWithError(("Save failed: " + std::to_string(result)).c_str());
    }
    SetCounters(state, fixture);
}

void BM_CSettingsIni_All(benchmark::State& state) {
    Fixture& fixture = FixtureFor(int(state.range(0)));
    for (auto _ : state) {
        CSettingsIni store;
        store.Load(FolderItem(fixture.path));
        qint64 sum = 0;
        for (const QString& address : fixture.addresses)
            sum += store.AsInteger(address);
        benchmark::DoNotOptimize(sum);
        store.SetAsInteger("daten=schluessel_000001", NextRound());
        if (const qint64 result = store.Save(); result < 0)
            state.SkipWithError(("Save failed: " + std::to_string(result)).c_str());
    }
    SetCounters(state, fixture);
}

// ---- QSettings (INI format) ---------------------------------------------------------------

void BM_QSettings_Load(benchmark::State& state) {
    Fixture& fixture = FixtureFor(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        fixture.Touch();
        state.ResumeTiming();
        QSettings settings(fixture.path, QSettings::IniFormat);
        benchmark::DoNotOptimize(settings.value(fixture.qtKeys.first()));
    }
    SetCounters(state, fixture);
}

void BM_QSettings_Read(benchmark::State& state) {
    Fixture& fixture = FixtureFor(int(state.range(0)));
    fixture.Touch();
    QSettings settings(fixture.path, QSettings::IniFormat);
    for (auto _ : state) {
        qint64 sum = 0;
        for (const QString& key : fixture.qtKeys)
            sum += settings.value(key, 0).toString().section(u' ', 0, 0).toLongLong();
        benchmark::DoNotOptimize(sum);
    }
    SetCounters(state, fixture);
}

void BM_QSettings_Save(benchmark::State& state) {
    Fixture& fixture = FixtureFor(int(state.range(0)));
    fixture.Touch();
    QSettings settings(fixture.path, QSettings::IniFormat);
    settings.value(fixture.qtKeys.first());
    static qint64 round = 0;  // across runs, so that every save has a change
    for (auto _ : state) {
        settings.setValue(fixture.qtKeys.first(), ++round);
        settings.sync();
        if (settings.status() != QSettings::NoError)
            state.SkipWithError("sync failed");
    }
    SetCounters(state, fixture);
}

void BM_QSettings_All(benchmark::State& state) {
    Fixture& fixture = FixtureFor(int(state.range(0)));
    static qint64 round = 0;  // across runs, so that every save has a change
    for (auto _ : state) {
        state.PauseTiming();
        fixture.Touch();
        state.ResumeTiming();
        QSettings settings(fixture.path, QSettings::IniFormat);
        qint64 sum = 0;
        for (const QString& key : fixture.qtKeys)
            sum += settings.value(key, 0).toString().section(u' ', 0, 0).toLongLong();
        benchmark::DoNotOptimize(sum);
        settings.setValue(fixture.qtKeys.first(), ++round);
        settings.sync();
    }
    SetCounters(state, fixture);
}

}  // namespace

BENCHMARK(BM_CSettingsIni_Load)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QSettings_Load)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CSettingsIni_Read)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QSettings_Read)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CSettingsIni_Save)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QSettings_Save)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CSettingsIni_All)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QSettings_All)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
