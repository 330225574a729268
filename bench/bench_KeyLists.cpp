// Pasting a list of keys into the excluded key list of the import dialogs
// (normalising, the caption lookup against the rows, one check-list row per
// key) beside adding the same keys to a plain QStringList guarded by a QSet.
// Both should grow linearly with the keys.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSet>
#include <QWidget>

#include "dialogs/settings/ExcludedKeyList.h"
#include "system/modSystem.h"
#include "ui/lists/lstCheckBox.h"
#include "system/desktop/modSystem_Desktop.h"

namespace {

QStringList MakeKeys(qint64 count) {
    QStringList keys;
    keys.reserve(count);
    for (qint64 i = 0; i < count; ++i) keys.append(QStringLiteral("L%1").arg(i, 6, 10, QLatin1Char('0')));
    return keys;
}

ExcludedKeyList::Texts BenchTexts() {
    return {QStringLiteral("excludeteachers"), QStringLiteral("Schlüssel"), QStringLiteral("Schlüssel:"),
            QStringLiteral("Folgende Lehrpersonen vom Import ausschliessen:")};
}

// selected: a row is selected before the paste, so every added row also
// re-selects the last reported key.
void Paste(benchmark::State& state, bool selected) {
    const QStringList keys = MakeKeys(state.range(0));
    modSystem::Clipboard_WriteText(keys.join(QLatin1Char('\n')));
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<QWidget>();
        ExcludedKeyList block(window.get(), BenchTexts(), true, 15, 400);
        if (selected) {
            block.Key_Add(QStringLiteral("ERSTER"));
            block.lstExclude->SelectIndex(0);
        }
        state.ResumeTiming();
        block.PasteFromClipboard();
        benchmark::DoNotOptimize(block.lstExclude->Data_Count());
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

void KeyList_Paste(benchmark::State& state) { Paste(state, false); }
void KeyList_PasteWithSelection(benchmark::State& state) { Paste(state, true); }

void QStringList_QSet_Add(benchmark::State& state) {
    const QStringList keys = MakeKeys(state.range(0));
    for (auto _ : state) {
        QStringList list;
        QSet<QString> seen;
        for (const QString& key : keys) {
            const QString folded = key.toCaseFolded();
            if (!seen.contains(folded)) {
                seen.insert(folded);
                list.append(key);
            }
        }
        benchmark::DoNotOptimize(list.size());
    }
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(KeyList_Paste)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(KeyList_PasteWithSelection)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(QStringList_QSet_Add)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
