// Filling the keyed lists beside the platform's plain list, like with like:
// row by row (Data_Add, with the re-selection of the last reported key after
// every row) against QListWidget::addItem per row, and one batch
// (Data_AddStrings) against QListWidget::addItems.
//
// Rows whose key is not their caption (a file's path behind its name, the
// program's usual case) against the platform's own way of carrying a key:
// for the list box QListWidget items with the key as item data, for the
// pop-up QComboBox::addItem(caption, key), both a row at a time (the
// platform has no batch with keys); ours row by row (Data_Add) and as one
// batch (Data_AddNamedValues from names and values made beforehand, as the
// platform's side gets its captions and keys made beforehand).
//
// Each benchmark measures both sides in the same run: rounds alternate the
// order of the sides (ours first, then the platform's first, ...), and the
// counters give the medians of both sides in milliseconds and the median,
// minimum and maximum of the per-round ratio ours / platform.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QComboBox>
#include <QListWidget>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <type_traits>
#include <vector>

#include "core/values/CNamedValues.h"
#include "ui/lists/lstListBox.h"
#include "ui/lists/lstPopup.h"

namespace {

constexpr int kRounds = 21;

QStringList MakeCaptions(qint64 count) {
    QStringList captions;
    captions.reserve(count);
    for (qint64 i = 0; i < count; ++i) captions.append(QStringLiteral("Eintrag %1 der Liste").arg(i));
    return captions;
}

// The path of a file in the input folder behind each caption.
QStringList MakeKeys(qint64 count) {
    QStringList keys;
    keys.reserve(count);
    for (qint64 i = 0; i < count; ++i)
        keys.append(QStringLiteral("/srv/pedavo/Pedavo_Service/Eingang/export_%1.xml").arg(i, 6, 10, QLatin1Char('0')));
    return keys;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double TimeMs(const std::function<void()>& work) {
    QElapsedTimer clock;
    clock.start();
    work();
    return clock.nsecsElapsed() / 1e6;
}

// glibc hands the free top of its heap back to the system once it exceeds
// the trim threshold, and raises that threshold only when a large mapped
// block is freed. In a fresh process that has freed no large block, a list of
// 10,000 rows is handed back after nearly every round and its pages fault in
// again in the next one; which side pays for that then depends on the sizes
// of the first blocks either side happened to free, not on the fill. A
// program that has run a while has freed large blocks (a file read, an image):
// one freed here puts the process in that state before either side runs.
void SettleAllocator() {
    static const bool settled = [] {
        void* block = std::malloc(size_t(8) << 20);
        benchmark::DoNotOptimize(block);
        std::free(block);
        return true;
    }();
    Q_UNUSED(settled)
}

// Runs both sides kRounds times, alternating which goes first, and reports
// the figures as counters.
void Compare(benchmark::State& state, const std::function<void()>& ours, const std::function<void()>& platform) {
    SettleAllocator();
    for (auto _ : state) {
        std::vector<double> oursMs, platformMs, ratios;
        for (int round = 0; round < kRounds; ++round) {
            double a = 0, b = 0;
            if (round % 2 == 0) {
                a = TimeMs(ours);
                b = TimeMs(platform);
            } else {
                b = TimeMs(platform);
                a = TimeMs(ours);
            }
            oursMs.push_back(a);
            platformMs.push_back(b);
            ratios.push_back(a / b);
        }
        state.counters["ours_ms"] = Median(oursMs);
        state.counters["qt_ms"] = Median(platformMs);
        state.counters["ratio"] = Median(ratios);
        state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
        state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
    }
}

void QListWidget_RowByRow(const QStringList& captions) {
    QListWidget list;
    for (const QString& caption : captions) list.addItem(caption);
    benchmark::DoNotOptimize(list.count());
}

void QListWidget_Batch(const QStringList& captions) {
    QListWidget list;
    list.addItems(captions);
    benchmark::DoNotOptimize(list.count());
}

// A fresh list of the kind filled with the captions as keys, the key last
// reported missing so that every re-selection looks it up.
template <class List>
void Fill(const QStringList& captions, bool batch) {
    List list;
    list.Last_Key = QStringLiteral("fehlt");
    if (batch)
        list.Data_AddStrings(captions, true);
    else
        for (const QString& caption : captions) list.Data_Add(caption, caption, -1, false);
    benchmark::DoNotOptimize(list.Data_Count());
}

template <class List>
void RowByRow_vs_addItem(benchmark::State& state) {
    const QStringList captions = MakeCaptions(state.range(0));
    Compare(
        state, [&] { Fill<List>(captions, false); }, [&] { QListWidget_RowByRow(captions); });
}

template <class List>
void Batch_vs_addItems(benchmark::State& state) {
    const QStringList captions = MakeCaptions(state.range(0));
    Compare(
        state, [&] { Fill<List>(captions, true); }, [&] { QListWidget_Batch(captions); });
}

// ---- Keys other than the captions ----------------------------------------------------------

void QListWidget_KeyedRows(const QStringList& captions, const QStringList& keys) {
    QListWidget list;
    for (qsizetype i = 0; i < captions.size(); ++i) {
        auto* item = new QListWidgetItem(captions.at(i));
        item->setData(Qt::UserRole, keys.at(i));
        list.addItem(item);
    }
    benchmark::DoNotOptimize(list.count());
}

void QComboBox_KeyedRows(const QStringList& captions, const QStringList& keys) {
    QComboBox box;
    for (qsizetype i = 0; i < captions.size(); ++i) box.addItem(captions.at(i), keys.at(i));
    benchmark::DoNotOptimize(box.count());
}

// The platform's side for a list of the kind.
template <class List>
void Platform_KeyedRows(const QStringList& captions, const QStringList& keys) {
    if constexpr (std::is_same_v<List, lstPopup>)
        QComboBox_KeyedRows(captions, keys);
    else
        QListWidget_KeyedRows(captions, keys);
}

void AddNamedValues(lstListBox& list, const CNamedValues& values) {
    list.Data_AddNamedValues(&values, true);
}
void AddNamedValues(lstPopup& list, const CNamedValues& values) {
    list.Data_AddNamedValues(&values, true, true, false);
}

// A fresh list of the kind filled with the captions and their keys, the key
// last reported missing so that every re-selection looks it up.
template <class List>
void FillKeyed(const QStringList& captions, const QStringList& keys, const CNamedValues* batch) {
    List list;
    list.Last_Key = QStringLiteral("fehlt");
    if (batch)
        AddNamedValues(list, *batch);
    else
        for (qsizetype i = 0; i < captions.size(); ++i) list.Data_Add(captions.at(i), keys.at(i), -1, false);
    benchmark::DoNotOptimize(list.Data_Count());
}

template <class List>
void KeyedRowByRow_vs_Qt(benchmark::State& state) {
    const QStringList captions = MakeCaptions(state.range(0));
    const QStringList keys = MakeKeys(state.range(0));
    Compare(
        state, [&] { FillKeyed<List>(captions, keys, nullptr); },
        [&] { Platform_KeyedRows<List>(captions, keys); });
}

template <class List>
void KeyedBatch_vs_Qt(benchmark::State& state) {
    const QStringList captions = MakeCaptions(state.range(0));
    const QStringList keys = MakeKeys(state.range(0));
    CNamedValues values;
    for (qsizetype i = 0; i < captions.size(); ++i) values.Append(captions.at(i), keys.at(i), false);
    Compare(
        state, [&] { FillKeyed<List>(captions, keys, &values); }, [&] { Platform_KeyedRows<List>(captions, keys); });
}

}  // namespace

BENCHMARK_TEMPLATE(RowByRow_vs_addItem, lstPopup)->Arg(5000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(RowByRow_vs_addItem, lstListBox)
    ->Arg(5000)
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Batch_vs_addItems, lstPopup)->Arg(5000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Batch_vs_addItems, lstListBox)->Arg(5000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(KeyedRowByRow_vs_Qt, lstPopup)->Arg(5000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(KeyedRowByRow_vs_Qt, lstListBox)
    ->Arg(5000)
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(KeyedBatch_vs_Qt, lstPopup)->Arg(5000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(KeyedBatch_vs_Qt, lstListBox)->Arg(5000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
