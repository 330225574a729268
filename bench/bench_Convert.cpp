// Storage texts and date formatting beside Qt's own conversions, 100,000
// values per iteration. Compare the pairs (ours / Qt) in one run.

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <vector>

#include "core/text/modConvert.h"
#include "core/text/modDateFormat.h"
#include "core/text/modFormat.h"
#include "core/values/Environment.h"

namespace {

// Each sample vector holds this many values, and Finish reports the same count per iteration, so
// the items-per-second figures of a pair can be compared directly.
constexpr int kCount = 100000;

// Dates spread over 1990..2040 with times of day, a tenth at midnight.
const std::vector<Date>& SampleDates() {
    // The static local is built once, on first call and outside any timed loop, and every later
    // benchmark shares the same vector.
    static const std::vector<Date> dates = [] {
        std::vector<Date> out;
        out.reserve(kCount);
        for (int i = 0; i < kCount; ++i) {
            const bool midnight = i % 10 == 0;
            // For example i = 13 gives 2003-02-14 13:13:31, and i = 20 falls on a tenth and gives
            // 2010-09-21 00:00:00. Days stop at 28, so every month yields a valid date.
            out.emplace_back(1990 + i % 50, 1 + i % 12, 1 + i % 28, midnight ? 0 : i % 24, midnight ? 0 : i % 60,
                             midnight ? 0 : (i * 7) % 60);
        }
        return out;
    }();
    return dates;
}

const std::vector<QDateTime>& SampleQDateTimes() {
    static const std::vector<QDateTime> dates = [] {
        std::vector<QDateTime> out;
        out.reserve(kCount);
        for (const Date& d : SampleDates())
            out.emplace_back(QDate(d.Year(), d.Month(), d.Day()), QTime(d.Hour(), d.Minute(), d.Second()));
        return out;
    }();
    return dates;
}

const std::vector<QString>& SampleDateTexts() {
    static const std::vector<QString> texts = [] {
        std::vector<QString> out;
        out.reserve(kCount);
        // Both readers parse texts written by our own writer, so each side gets identical input.
        for (const Date& d : SampleDates()) out.push_back(modConvert::DateTimeToAlpha(d));
        return out;
    }();
    return texts;
}

const std::vector<double>& SampleDoubles() {
    static const std::vector<double> values = [] {
        std::vector<double> out;
        out.reserve(kCount);
        // Every fourth value is whole (i = 8 gives 8.0). The rest are fractional, e.g. i = 1 gives
        // about -4999.54, and they stay negative until i passes about 10,949.
        for (int i = 0; i < kCount; ++i) out.push_back(i % 4 == 0 ? double(i) : (i * 1.37) / 3.0 - 5000.0);
        return out;
    }();
    return values;
}

const std::vector<QString>& SampleDoubleTexts() {
    static const std::vector<QString> texts = [] {
        std::vector<QString> out;
        out.reserve(kCount);
        // As with the dates, the texts come from our writer and are fed to both readers.
        for (double v : SampleDoubles()) out.push_back(modConvert::FloatToAlpha(v));
        return out;
    }();
    return texts;
}

void Finish(benchmark::State& state) {
    // One iteration is counted as kCount conversions, so items per second counts single values.
    state.SetItemsProcessed(state.iterations() * kCount);
}

// ---- Writing dates ----

void BM_DateTimeToAlpha(benchmark::State& state) {
    const auto& dates = SampleDates();
    for (auto _ : state) {
        for (const Date& d : dates) benchmark::DoNotOptimize(modConvert::DateTimeToAlpha(d));
    }
    Finish(state);
}
BENCHMARK(BM_DateTimeToAlpha)->Unit(benchmark::kMillisecond);

void BM_Qt_DateTimeToString(benchmark::State& state) {
    const auto& dates = SampleQDateTimes();
    // The C locale keeps Qt's output independent of the system locale. The pattern is the same one
    // the Qt reading benchmark parses.
    const QLocale c = QLocale::c();
    const QString format = QStringLiteral("yyyyMMdd HHmmss");
    for (auto _ : state) {
        for (const QDateTime& d : dates) benchmark::DoNotOptimize(c.toString(d, format));
    }
    Finish(state);
}
BENCHMARK(BM_Qt_DateTimeToString)->Unit(benchmark::kMillisecond);

void BM_FormatDate_DDMMYYYY(benchmark::State& state) {
    // The locale is pinned before the learned state is reset, and both are undone after the loop,
    // so this benchmark neither takes nor leaves state for the others.
    Environment::PinLocale(QLocale(QStringLiteral("de_DE")));
    modFormat::Format_ResetLearned();
    const auto& dates = SampleDates();
    const QString mask = QStringLiteral("DDMMYYYY");
    for (auto _ : state) {
        for (const Date& d : dates) benchmark::DoNotOptimize(modFormat::Format_Date(d, mask, 0));
    }
    // This runs after the loop, outside the timed part.
    Environment::UnpinLocale();
    modFormat::Format_ResetLearned();
    Finish(state);
}
BENCHMARK(BM_FormatDate_DDMMYYYY)->Unit(benchmark::kMillisecond);

void BM_FormatDate_LANG(benchmark::State& state) {
    Environment::PinLocale(QLocale(QStringLiteral("de_DE")));
    modFormat::Format_ResetLearned();
    const auto& dates = SampleDates();
    const QString mask = QStringLiteral("LANG");
    for (auto _ : state) {
        for (const Date& d : dates) benchmark::DoNotOptimize(modFormat::Format_Date(d, mask, 0));
    }
    Environment::UnpinLocale();
    modFormat::Format_ResetLearned();
    Finish(state);
}
BENCHMARK(BM_FormatDate_LANG)->Unit(benchmark::kMillisecond);

void BM_Qt_LocaleDate_German(benchmark::State& state) {
    const auto& dates = SampleQDateTimes();
    const QLocale german(QStringLiteral("de_DE"));
    const QString format = QStringLiteral("dd.MM.yyyy");
    for (auto _ : state) {
        // Only the date part is formatted, matching the DDMMYYYY side that it is compared with.
        for (const QDateTime& d : dates) benchmark::DoNotOptimize(german.toString(d.date(), format));
    }
    Finish(state);
}
BENCHMARK(BM_Qt_LocaleDate_German)->Unit(benchmark::kMillisecond);

void BM_Qt_LocaleDate_GermanLong(benchmark::State& state) {
    const auto& dates = SampleQDateTimes();
    const QLocale german(QStringLiteral("de_DE"));
    const QString format = QStringLiteral("ddd, d. MMMM yyyy");
    for (auto _ : state) {
        for (const QDateTime& d : dates) benchmark::DoNotOptimize(german.toString(d.date(), format));
    }
    Finish(state);
}
BENCHMARK(BM_Qt_LocaleDate_GermanLong)->Unit(benchmark::kMillisecond);

// ---- Reading dates ----

void BM_AlphaToDateTime(benchmark::State& state) {
    const auto& texts = SampleDateTexts();
    for (auto _ : state) {
        for (const QString& t : texts) benchmark::DoNotOptimize(modConvert::AlphaToDateTime(t));
    }
    Finish(state);
}
BENCHMARK(BM_AlphaToDateTime)->Unit(benchmark::kMillisecond);

void BM_Qt_DateTimeFromString(benchmark::State& state) {
    const auto& texts = SampleDateTexts();
    const QString withTime = QStringLiteral("yyyyMMdd HHmmss");
    const QString dateOnly = QStringLiteral("yyyyMMdd");
    for (auto _ : state) {
        for (const QString& t : texts)
            benchmark::DoNotOptimize(QDateTime::fromString(t, t.size() > 8 ? withTime : dateOnly));
    }
    Finish(state);
}
BENCHMARK(BM_Qt_DateTimeFromString)->Unit(benchmark::kMillisecond);

// ---- Numbers ----

void BM_FloatToAlpha(benchmark::State& state) {
    const auto& values = SampleDoubles();
    for (auto _ : state) {
        for (double v : values) benchmark::DoNotOptimize(modConvert::FloatToAlpha(v));
    }
    Finish(state);
}
BENCHMARK(BM_FloatToAlpha)->Unit(benchmark::kMillisecond);

void BM_Qt_QStringNumber(benchmark::State& state) {
    const auto& values = SampleDoubles();
    for (auto _ : state) {
        // FloatingPointShortest asks for the fewest digits that still read back to the same
        // double.
        for (double v : values) benchmark::DoNotOptimize(QString::number(v, 'g', QLocale::FloatingPointShortest));
    }
    Finish(state);
}
BENCHMARK(BM_Qt_QStringNumber)->Unit(benchmark::kMillisecond);

void BM_AlphaToFloat(benchmark::State& state) {
    const auto& texts = SampleDoubleTexts();
    for (auto _ : state) {
        for (const QString& t : texts) benchmark::DoNotOptimize(modConvert::AlphaToFloat(t));
    }
    Finish(state);
}
BENCHMARK(BM_AlphaToFloat)->Unit(benchmark::kMillisecond);

void BM_Qt_QStringToDouble(benchmark::State& state) {
    const auto& texts = SampleDoubleTexts();
    for (auto _ : state) {
        for (const QString& t : texts) benchmark::DoNotOptimize(t.toDouble());
    }
    Finish(state);
}
BENCHMARK(BM_Qt_QStringToDouble)->Unit(benchmark::kMillisecond);

void BM_IntToAlpha(benchmark::State& state) {
    for (auto _ : state) {
        // The values run from -2 to 2997, so a few negatives and one to four digits are included.
        for (int i = 0; i < kCount; ++i) benchmark::DoNotOptimize(modConvert::IntToAlpha(i % 3000 - 2));
    }
    Finish(state);
}
BENCHMARK(BM_IntToAlpha)->Unit(benchmark::kMillisecond);

void BM_Qt_QStringNumberInt(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) benchmark::DoNotOptimize(QString::number(i % 3000 - 2));
    }
    Finish(state);
}
BENCHMARK(BM_Qt_QStringNumberInt)->Unit(benchmark::kMillisecond);

}  // namespace
