// Filling the keyed lists row by row (Data_Add, with the re-selection of the
// last reported key after every row) beside the platform list's own bulk
// add of the same captions. The figures should grow linearly with the rows.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListWidget>

#include "ui/lists/lstListBox.h"
#include "ui/lists/lstPopup.h"

namespace {

QStringList MakeCaptions(qint64 count) {
    QStringList captions;
    captions.reserve(count);
    for (qint64 i = 0; i < count; ++i) captions.append(QStringLiteral("Eintrag %1 der Liste").arg(i));
    return captions;
}

void Popup_DataAdd(benchmark::State& state) {
    const QStringList captions = MakeCaptions(state.range(0));
    for (auto _ : state) {
        lstPopup popup;
        popup.Last_Key = QStringLiteral("fehlt");  // every add looks the key up
        for (const QString& caption : captions) popup.Data_Add(caption, caption, -1, false);
        benchmark::DoNotOptimize(popup.Data_Count());
    }
    state.SetComplexityN(state.range(0));
}

void ListBox_DataAdd(benchmark::State& state) {
    const QStringList captions = MakeCaptions(state.range(0));
    for (auto _ : state) {
        lstListBox list;
        list.Last_Key = QStringLiteral("fehlt");
        for (const QString& caption : captions) list.Data_Add(caption, caption, -1, false);
        benchmark::DoNotOptimize(list.Data_Count());
    }
    state.SetComplexityN(state.range(0));
}

void QListWidget_addItems(benchmark::State& state) {
    const QStringList captions = MakeCaptions(state.range(0));
    for (auto _ : state) {
        QListWidget list;
        list.addItems(captions);
        benchmark::DoNotOptimize(list.count());
    }
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(Popup_DataAdd)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(ListBox_DataAdd)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(QListWidget_addItems)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
