// Display formatting of numbers: modFormat::Format_Float against Qt's own
// QLocale::toString on the same 100,000 values, German locale.

#include <benchmark/benchmark.h>

#include <QLocale>
#include <QString>
#include <vector>

#include "core/text/modFormat.h"
#include "core/values/Environment.h"

namespace {

constexpr int kCount = 100000;

const std::vector<double>& Values() {
    static const std::vector<double> values = [] {
        std::vector<double> v;
        v.reserve(kCount);
        for (int i = 0; i < kCount; ++i) {
            // Spread over small, medium and grouped magnitudes, signs mixed.
            const double magnitude = (i % 7) * 1000.0 + (i % 1000) / 8.0;
            v.push_back((i % 3 == 0) ? -magnitude : magnitude);
        }
        return v;
    }();
    return values;
}

void PinGerman() {
    // This runs once per process and is never undone, so all three benchmarks format in German.
    static const bool pinned = [] {
        Environment::PinLocale(QLocale(QStringLiteral("de_DE")));
        modFormat::Format_ResetLearned();
        return true;
    }();
    (void)pinned;
}

void BM_FormatFloat(benchmark::State& state) {
    PinGerman();
    const auto& values = Values();
    for (auto _ : state) {
        for (double value : values) {
            benchmark::DoNotOptimize(modFormat::Format_Float(value, 2, true));
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_FormatFloat)->Unit(benchmark::kMillisecond);

void BM_FormatFloatTrimmed(benchmark::State& state) {
    PinGerman();
    const auto& values = Values();
    for (auto _ : state) {
        for (double value : values) {
            // The values match BM_FormatFloat exactly; only the second argument differs.
            benchmark::DoNotOptimize(modFormat::Format_Float(value, -2, true));
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_FormatFloatTrimmed)->Unit(benchmark::kMillisecond);

void BM_QLocaleToString(benchmark::State& state) {
    PinGerman();
    // The locale is taken from Environment after pinning, so both sides format with the same
    // locale.
    const QLocale locale = Environment::Locale();
    const auto& values = Values();
    for (auto _ : state) {
        for (double value : values) {
            benchmark::DoNotOptimize(locale.toString(value, 'f', 2));
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_QLocaleToString)->Unit(benchmark::kMillisecond);

}  // namespace
