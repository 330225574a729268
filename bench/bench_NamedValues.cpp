// Name lookups in large lists: a settings section of tens of thousands of keys
// is filled with unique appends and then read key by key.

#include <benchmark/benchmark.h>

#include <memory>

#include "core/values/CListedValues.h"
#include "core/values/CNamedValues.h"

namespace {

QStringList MakeKeys(qint64 count) {
    QStringList keys;
    keys.reserve(count);
    for (qint64 i = 0; i < count; ++i) keys.append(QStringLiteral("Setting_Key_%1").arg(i));
    return keys;
}

// count unique appends followed by count lookups by name (other letter case,
// so no lookup is answered by the one-entry cache of the previous one).
template <class List>
void UniqueAppendsThenLookups(benchmark::State& state) {
    const qint64 count = state.range(0);
    const QStringList keys = MakeKeys(count);
    QStringList upper;
    upper.reserve(count);
    for (const QString& key : keys) upper.append(key.toUpper());
    for (auto _ : state) {
        List list;
        for (qint64 i = 0; i < count; ++i) list.Append(keys[i], Variant(i), true);
        qint64 sum = 0;
        for (qint64 i = count - 1; i >= 0; --i) sum += list.PosOfName(upper[i]);
        benchmark::DoNotOptimize(sum);
        if (sum != count * (count - 1) / 2)
            state.SkipWithError("wrong lookup result");
    }
    state.SetItemsProcessed(state.iterations() * count * 2);
}

void BM_NamedValues_UniqueAppendsThenLookups(benchmark::State& state) {
    UniqueAppendsThenLookups<CNamedValues>(state);
}
void BM_ListedValues_UniqueAppendsThenLookups(benchmark::State& state) {
    UniqueAppendsThenLookups<CListedValues>(state);
}

// Lookups alone in a filled list.
void BM_NamedValues_Lookups(benchmark::State& state) {
    const qint64 count = state.range(0);
    const QStringList keys = MakeKeys(count);
    CNamedValues list;
    for (qint64 i = 0; i < count; ++i) list.Append(keys[i], Variant(i), false);
    for (auto _ : state) {
        qint64 sum = 0;
        for (qint64 i = 0; i < count; ++i) sum += list.PosOfName(keys[i]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// 2,000 deletes from the middle of a section, each followed by a lookup by
// name (of a name from the end, in other letter case, so the cache of the
// previous lookup cannot answer). Should grow linearly with the list size.
template <class List>
void MiddleDeletesWithLookups(benchmark::State& state) {
    constexpr qint64 kDeletes = 2000;
    const qint64 count = state.range(0);
    const QStringList keys = MakeKeys(count);
    QStringList upper;
    upper.reserve(count);
    for (const QString& key : keys) upper.append(key.toUpper());
    for (auto _ : state) {
        state.PauseTiming();
        auto list = std::make_unique<List>();
        for (qint64 i = 0; i < count; ++i) list->Append(keys[i], Variant(i), false);
        list->PosOfName(upper[0]);  // the index exists before the first delete
        state.ResumeTiming();
        qint64 sum = 0;
        for (qint64 i = 0; i < kDeletes; ++i) {
            list->Delete(list->Count() / 2);
            sum += list->PosOfName(upper[count - 1 - i]);
        }
        benchmark::DoNotOptimize(sum);
        state.PauseTiming();
        if (list->Count() != count - kDeletes || list->PosOfName(upper[count - 1]) != count - kDeletes - 1)
            state.SkipWithError("wrong list after the deletes");
        list.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kDeletes);
}

void BM_NamedValues_MiddleDeletesWithLookups(benchmark::State& state) {
    MiddleDeletesWithLookups<CNamedValues>(state);
}
void BM_ListedValues_MiddleDeletesWithLookups(benchmark::State& state) {
    MiddleDeletesWithLookups<CListedValues>(state);
}

}  // namespace

BENCHMARK(BM_NamedValues_UniqueAppendsThenLookups)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListedValues_UniqueAppendsThenLookups)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NamedValues_Lookups)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NamedValues_MiddleDeletesWithLookups)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListedValues_MiddleDeletesWithLookups)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
