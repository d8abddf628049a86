// Reading a data base of 20 columns x 100,000 rows (2,000,033 lines, about 20 MB).
#include "core/data/CellStore.h"
#include "core/data/DataBaseText.h"
#include "core/base/TextFileDecoding.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>

namespace {

constexpr int BenchColumns = 20;
constexpr int BenchRows = 100000; // the name row included

QByteArray makeDataBase()
{
    QByteArray bytes;
    bytes.reserve(22 * 1024 * 1024);
    bytes += QByteArray::number(BenchColumns) + "\r\n" + QByteArray::number(BenchRows) + "\r\n";
    for (int i = 0; i < 31; ++i)
        bytes += "-1\r\n";
    for (int c = 0; c < BenchColumns; ++c) {
        bytes += "Signal " + QByteArray::number(c + 1) + ", mV\r\n";
        for (int r = 1; r < BenchRows; ++r) {
            const double t = r * 0.001;
            bytes += QByteArray::number(std::exp(-0.3 * t) * std::sin((c + 1) * t), 'f', 6);
            bytes += "\r\n";
        }
    }
    return bytes;
}

// Made once for all benchmarks of this file.
const QString &dataBasePath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString name = dir.filePath(QStringLiteral("bench.vdb"));
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly) || file.write(makeDataBase()) < 0)
            qFatal("cannot write the benchmark data base");
        return name;
    }();
    return path;
}

void BM_ReadDataBaseBytes(benchmark::State &state)
{
    const QString path = dataBasePath();
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray bytes = TextFile::readBytes(path);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.constData());
    }
    state.SetBytesProcessed(state.iterations() * size);
}

void BM_DecodeDataBaseLines(benchmark::State &state)
{
    const QByteArray bytes = TextFile::readBytes(dataBasePath());
    for (auto _ : state) {
        const QStringList lines = TextFile::decodeLines(bytes);
        benchmark::DoNotOptimize(lines.constData());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// File bytes -> lines -> cells; the store is emptied outside the timing, as the previous
// data base is emptied before a read.
void BM_ReadDataBaseFile(benchmark::State &state)
{
    const QString path = dataBasePath();
    DataBaseCounts counts;
    for (auto _ : state) {
        CellStore cells;
        counts = readDataBaseFile(path, cells);
        state.PauseTiming();
        if (cells.storedRows(BenchColumns - 1) != BenchRows)
            state.SkipWithError("cells misplaced");
        cells.clearCells();
        state.ResumeTiming();
    }
    state.counters["lines"] = double(33 + counts.cols * counts.rows);
}

} // namespace

BENCHMARK(BM_ReadDataBaseBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeDataBaseLines)->Unit(benchmark::kMillisecond);
// The same through a list of all lines, as a caller holding them in a QStringList does.
void BM_LoadDataBaseFromLineList(benchmark::State &state)
{
    const QString path = dataBasePath();
    for (auto _ : state) {
        CellStore cells;
        {
            const QStringList lines = TextFile::readLines(path);
            loadDataBaseText(lines, cells);
        }
        state.PauseTiming();
        cells.clearCells();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_ReadDataBaseFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDataBaseFromLineList)->Unit(benchmark::kMillisecond);
