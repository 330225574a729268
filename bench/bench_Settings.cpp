// Load, typed reads and save of a large settings file: the INI store side by
// side with QSettings in INI format on the same file.
//
// The file holds one section "[daten]" with N keys "schluessel_000001" ...,
// each with a value of about 40 characters that starts with a number, so that
// 20,000 keys make about 1 MB. bench/configparser_bench.py times Python's
// configparser on a file of the same form.
//
// Both sides do the same work: a typed read takes the number that starts the
// value (the store's AsInteger does that itself; QSettings' text is read as a
// view, without a new string). Phases, each for 20,000 and 40,000 keys
// (growth should be linear):
//   Load     - a lazy load on both sides: a fresh store reads the file and
//              its first key; each side parses a section when it is first
//              used, and the one section here is all
//   Read     - N typed reads on a loaded store
//   LoadRead - a fresh load plus all N typed reads (the headline figure)
//   Save     - one value changed, then the whole file written (atomically, with
//              fsync; QSettings::sync writes through QSaveFile as well)
//   All      - LoadRead, one change and the save
// BM_Settings_LoadRead and BM_Settings_All time both sides in one benchmark,
// rounds alternated (the side that goes first changes every round); their
// counters are each side's median (store_ms, qsettings_ms, with _min and
// _max) and the median of the per-round ratios store / QSettings (ratio) with
// the smallest and largest ratio of one round (ratio_min, ratio_max).

#include "settings/CSettingsIni.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

QString KeyName(int i) { return QStringLiteral("schluessel_%1").arg(i, 6, 10, QLatin1Char('0')); }

// The number that starts a value, read as a view of QSettings' own text: the
// same typed read that the store's AsInteger makes, without a new string.
qint64 LeadingNumber(const QVariant& value) {
    const QString text = value.toString();
    const QStringView view(text);
    const qsizetype blank = view.indexOf(u' ');
    return (blank < 0 ? view : view.first(blank)).toLongLong();
}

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

// One counter for every benchmark that saves, so that no save finds the value
// it sets already in the file (a save without a change writes nothing).
qint64 NextRound() {
    static qint64 round = 0;
    return ++round;
}

void SetCounters(benchmark::State& state, const Fixture& fixture) {
    state.counters["keys"] = double(state.range(0));
    state.SetBytesProcessed(state.iterations() * fixture.size);
}

// ---- One round of each side's work ---------------------------------------------------------

// Every key read typed (the store loads on its first read when it has not
// been read yet).
qint64 StoreReadAll(const Fixture& fixture, CSettingsIni& store) {
    qint64 sum = 0;
    for (const QString& address : fixture.addresses)
        sum += store.AsInteger(address);
    return sum;
}

qint64 QtReadAll(const Fixture& fixture, QSettings& settings) {
    qint64 sum = 0;
    for (const QString& key : fixture.qtKeys)
        sum += LeadingNumber(settings.value(key));
    return sum;
}

bool StoreSave(CSettingsIni& store) {
    store.SetAsInteger("daten=schluessel_000001", NextRound());
    return store.Save() >= 0;
}

bool QtSave(QSettings& settings, const Fixture& fixture) {
    settings.setValue(fixture.qtKeys.first(), NextRound());
    settings.sync();
    return settings.status() == QSettings::NoError;
}

// A fresh load and every key read typed, then (with `save`) one change saved.
void StoreRound(benchmark::State& state, const Fixture& fixture, bool save) {
    CSettingsIni store;
    store.Load(FolderItem(fixture.path));
    benchmark::DoNotOptimize(StoreReadAll(fixture, store));
    if (save && !StoreSave(store))
        state.SkipWithError("Save failed");
}

// The same through QSettings; the file must have a new modification time
// (Fixture::Touch) so that no parsed copy of an earlier round is used.
void QtRound(benchmark::State& state, const Fixture& fixture, bool save) {
    QSettings settings(fixture.path, QSettings::IniFormat);
    benchmark::DoNotOptimize(QtReadAll(fixture, settings));
    if (save && !QtSave(settings, fixture))
        state.SkipWithError("sync failed");
}

void StoreRounds(benchmark::State& state, bool save) {
    Fixture& fixture = FixtureFor(int(state.range(0)));
    for (auto _ : state)
        StoreRound(state, fixture, save);
    SetCounters(state, fixture);
}

void QtRounds(benchmark::State& state, bool save) {
    Fixture& fixture = FixtureFor(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        fixture.Touch();
        state.ResumeTiming();
        QtRound(state, fixture, save);
    }
    SetCounters(state, fixture);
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
    state.SetLabel("lazy load (sections parsed on first use)");
}

void BM_CSettingsIni_Read(benchmark::State& state) {
    Fixture& fixture = FixtureFor(int(state.range(0)));
    CSettingsIni store;
    store.Load(FolderItem(fixture.path));
    for (auto _ : state)
        benchmark::DoNotOptimize(StoreReadAll(fixture, store));
    SetCounters(state, fixture);
}

void BM_CSettingsIni_Save(benchmark::State& state) {
    Fixture& fixture = FixtureFor(int(state.range(0)));
    CSettingsIni store;
    store.Load(FolderItem(fixture.path));
    for (auto _ : state) {
        if (!StoreSave(store))
            state.SkipWithError("Save failed");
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
    state.SetLabel("lazy load (sections parsed on first use)");
}

void BM_QSettings_Read(benchmark::State& state) {
    Fixture& fixture = FixtureFor(int(state.range(0)));
    fixture.Touch();
    QSettings settings(fixture.path, QSettings::IniFormat);
    for (auto _ : state)
        benchmark::DoNotOptimize(QtReadAll(fixture, settings));
    SetCounters(state, fixture);
}

void BM_QSettings_Save(benchmark::State& state) {
    Fixture& fixture = FixtureFor(int(state.range(0)));
    fixture.Touch();
    QSettings settings(fixture.path, QSettings::IniFormat);
    settings.value(fixture.qtKeys.first());
    for (auto _ : state) {
        if (!QtSave(settings, fixture))
            state.SkipWithError("sync failed");
    }
    SetCounters(state, fixture);
}

void BM_CSettingsIni_LoadRead(benchmark::State& state) { StoreRounds(state, false); }
void BM_QSettings_LoadRead(benchmark::State& state) { QtRounds(state, false); }
void BM_CSettingsIni_All(benchmark::State& state) { StoreRounds(state, true); }
void BM_QSettings_All(benchmark::State& state) { QtRounds(state, true); }

// ---- Both sides in one benchmark, rounds alternated ------------------------------------------

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0.0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Runs one round of each side per iteration, the side that goes first
// alternating, and sets the counters described at the top. The file's new
// modification time for QSettings is given outside its time.
void AlternateSides(benchmark::State& state, bool save) {
    using Clock = std::chrono::steady_clock;
    Fixture& fixture = FixtureFor(int(state.range(0)));
    std::vector<double> store, qt;
    auto storeRound = [&] {
        const auto start = Clock::now();
        StoreRound(state, fixture, save);
        store.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    };
    auto qtRound = [&] {
        fixture.Touch();
        const auto start = Clock::now();
        QtRound(state, fixture, save);
        qt.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    };
    for (auto _ : state) {
        if (store.size() % 2 == 0) {
            storeRound();
            qtRound();
        } else {
            qtRound();
            storeRound();
        }
    }
    std::vector<double> ratios;
    for (size_t i = 0; i < store.size(); ++i)
        if (qt[i] > 0)
            ratios.push_back(store[i] / qt[i]);
    if (ratios.empty())
        ratios.push_back(0.0);
    const double storeMedian = Median(store), qtMedian = Median(qt);
    state.counters["store_ms"] = storeMedian;
    state.counters["store_ms_min"] = *std::min_element(store.begin(), store.end());
    state.counters["store_ms_max"] = *std::max_element(store.begin(), store.end());
    state.counters["qsettings_ms"] = qtMedian;
    state.counters["qsettings_ms_min"] = *std::min_element(qt.begin(), qt.end());
    state.counters["qsettings_ms_max"] = *std::max_element(qt.begin(), qt.end());
    state.counters["ratio"] = Median(ratios);
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters["keys"] = double(state.range(0));
}

void BM_Settings_LoadRead(benchmark::State& state) { AlternateSides(state, false); }
void BM_Settings_All(benchmark::State& state) { AlternateSides(state, true); }

}  // namespace

BENCHMARK(BM_CSettingsIni_LoadRead)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QSettings_LoadRead)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Settings_LoadRead)->Arg(20000)->Arg(40000)->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Settings_All)->Arg(20000)->Arg(40000)->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CSettingsIni_Load)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QSettings_Load)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CSettingsIni_Read)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QSettings_Read)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CSettingsIni_Save)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QSettings_Save)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CSettingsIni_All)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QSettings_All)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
