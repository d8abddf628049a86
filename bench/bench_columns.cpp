// Column extraction over a million rows with empty cells, as the Graph reads its column: cut at
// the first empty cell (which also finds the column's last value, for the note), read around
// every empty cell keeping each value's row, and the cut alone, as the grid's column tip asks.
#include "core/data/CellStore.h"
#include "core/data/ColumnExtraction.h"

#include <QRandomGenerator>
#include <benchmark/benchmark.h>

namespace {

constexpr std::int64_t kRows = 1000000;

// One value per row in tenths, as a logger writes them; one row in a hundred empty, the first
// at row 7 (weekly CO2 has 59 empty weeks in 2,284).
const CellStore &gappedColumn()
{
    static const CellStore store = [] {
        CellStore s;
        s.setCell(0, 0, QStringLiteral("co2"));
        QRandomGenerator random(2284);
        for (std::int64_t row = 1; row <= kRows; ++row) {
            if (row == 7 || random.bounded(100) == 0)
                continue;
            s.setCell(0, row, QString::number(300 + random.bounded(1000) / 10.0, 'f', 1));
        }
        return s;
    }();
    return store;
}

// The same values without an empty cell: what a whole column costs, for comparison.
const CellStore &wholeColumn()
{
    static const CellStore store = [] {
        CellStore s;
        s.setCell(0, 0, QStringLiteral("co2"));
        QRandomGenerator random(2284);
        for (std::int64_t row = 1; row <= kRows; ++row)
            s.setCell(0, row, QString::number(300 + random.bounded(1000) / 10.0, 'f', 1));
        return s;
    }();
    return store;
}

void BM_ColumnWhole1M(benchmark::State &state)
{
    for (auto _ : state) {
        const ColumnValues values = readColumnValues(wholeColumn(), 0, EmptyCells::EndColumn);
        benchmark::DoNotOptimize(values.values.data());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_ColumnCutAtEmptyCell1M(benchmark::State &state)
{
    for (auto _ : state) {
        const ColumnValues values = readColumnValues(gappedColumn(), 0, EmptyCells::EndColumn);
        benchmark::DoNotOptimize(values.cut.rows);
    }
}

void BM_ColumnSkippingEmptyCells1M(benchmark::State &state)
{
    for (auto _ : state) {
        const ColumnValues values = readColumnValues(gappedColumn(), 0, EmptyCells::Skip);
        benchmark::DoNotOptimize(values.rows.data());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_ColumnCutOnly1M(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(inspectColumn(gappedColumn(), 0, EmptyCells::Skip));
    state.SetItemsProcessed(state.iterations() * kRows);
}

} // namespace

BENCHMARK(BM_ColumnWhole1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColumnCutAtEmptyCell1M)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ColumnSkippingEmptyCells1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColumnCutOnly1M)->Unit(benchmark::kMillisecond);
