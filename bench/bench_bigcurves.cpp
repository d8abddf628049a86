// Long Graph curves drawn from their compact sources: a redraw of a curve of 50 million values
// after a zoom or a pan, and six spline curves of 10 million samples made and drawn, with the
// memory they add (peak resident size of a forked child beyond an idle one's; counters added_MB
// and limit_MB, a run over its limit reported as an error).
#include "ChildMemory.h"
#include "app/VespralChart.h"
#include "core/Document.h"
#include "core/analysis/DrawnCurve.h"
#include "core/base/AppError.h"
#include "core/base/TextFileDecoding.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TArray randomWalk(std::size_t n, unsigned seed)
{
    std::mt19937_64 random(seed);
    std::normal_distribution<double> step(0.0, 1.0);
    TArray values(n);
    double v = 0.0;
    for (double &value : values)
        value = v += step(random);
    return values;
}

std::unique_ptr<VespralChart> makeChart()
{
    auto chart = std::make_unique<VespralChart>();
    chart->resize(723, 554);
    chart->setHomeRange(QCPRange(0, 1), QCPRange(-1.01, 1.01));
    chart->setBackgroundGradient(QColor(0xE0, 0xF2, 0xFE));
    chart->show();
    return chart;
}

std::shared_ptr<DrawnCurve> arrayCurve(TArray values)
{
    auto arrays = std::make_unique<CurveArrays>();
    arrays->values = std::move(values);
    const CurveSource source = CurveSource::ofArray(arrays->values, Maxa(arrays->values, arrays->values.size()),
                                                    std::int64_t(arrays->values.size()));
    return std::make_shared<DrawnCurve>(source, std::move(arrays));
}

// A spline curve as the Graph tab makes one: the pieces and both maxima, then the drawing.
std::shared_ptr<DrawnCurve> splineCurve(const TArray &samples)
{
    SplineResult spline;
    splinePiecesOnly(samples, samples.size(), spline);
    auto arrays = std::make_unique<CurveArrays>();
    arrays->pieces = std::move(spline.coefficients);
    const CurveSource source = CurveSource::ofSpline(SplinePieces::of(arrays->pieces), false, spline.valuesMax,
                                                     std::int64_t(spline.count));
    return std::make_shared<DrawnCurve>(source, std::move(arrays));
}

// Zoom and pan steps: the whole curve, then windows down to 1/20000 of it, here and there.
QCPRange viewOf(int step)
{
    static const double widths[] = {1.0, 0.3, 0.05, 0.01, 1e-3, 2e-4, 5e-5};
    const double width = widths[step % 7];
    const double centre = 0.5 + 0.45 * std::sin(step * 0.7);
    return QCPRange(centre - width / 2, centre + width / 2);
}

void BM_RedrawAfterZoomOf50MillionValues(benchmark::State &state)
{
    static const std::shared_ptr<DrawnCurve> curve = arrayCurve(randomWalk(50000000, 1));
    auto chart = makeChart();
    FastGraph *graph = chart->addFastGraph();
    graph->setPen(QPen(Qt::red, 1));
    graph->setCurve(curve);
    chart->replot(QCustomPlot::rpImmediateRefresh);
    int step = 0;
    for (auto _ : state) {
        chart->xAxis->setRange(viewOf(step++));
        chart->replot(QCustomPlot::rpImmediateRefresh);
    }
    state.counters["curve_MB"] = double(curve->bytes()) / (1 << 20);
}

using ChildMemory::childPeakOf;
using ChildMemory::residentBytes;

void BM_SixSplineCurvesOf10MillionSamples(benchmark::State &state)
{
    constexpr std::size_t kSamples = 10000000;
    constexpr std::int64_t kLimit = std::int64_t(2) << 30;
    std::vector<TArray> columns;
    for (unsigned c = 0; c < 6; ++c)
        columns.push_back(randomWalk(kSamples, c + 10));
    auto chart = makeChart();
    std::array<FastGraph *, 6> graphs{};
    for (FastGraph *&graph : graphs)
        graph = chart->addFastGraph();
    chart->replot(QCustomPlot::rpImmediateRefresh);
    std::int64_t added = 0;
    double seconds = 0.0;
    double childCpuSeconds = 0.0;
    for (auto _ : state) {
        const std::int64_t idle = childPeakOf([] {});
        QElapsedTimer clock;
        clock.start();
        const ChildMemory::ChildRun run = ChildMemory::runInChild([&] {
            for (std::size_t c = 0; c < graphs.size(); ++c)
                graphs[c]->setCurve(splineCurve(columns[c]));
            chart->replot(QCustomPlot::rpImmediateRefresh);
        });
        const std::int64_t busy = run.peakBytes;
        childCpuSeconds = run.cpuSeconds;
        seconds = double(clock.nsecsElapsed()) * 1e-9;
        added = idle < 0 || busy < 0 ? -1 : busy - idle;
    }
    std::fprintf(stderr, "six spline curves: %.2f s (%.2f s of processor time), %.0f MB added\n", seconds,
                 childCpuSeconds, double(added) / (1 << 20));
    state.counters["seconds"] = seconds;
    state.counters["added_MB"] = double(added) / (1 << 20);
    state.counters["limit_MB"] = double(kLimit) / (1 << 20);
    if (added < 0)
        state.SkipWithError("the measured run failed");
    else if (added > kLimit)
        state.SkipWithError("the curves added more than their limit");
}

// A data base of six columns of the given rows, measured-looking values of 6 to 9 characters,
// opened in a forked child: what its cells hold beside the values as doubles plus their texts
// (counter ratio; the aim is at most 1.2), and the time the open takes.
void BM_OpenSixColumnTable(benchmark::State &state)
{
    const std::int64_t rows = state.range(0);
    constexpr int kColumns = 6;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.vdb"));
    std::int64_t textBytes = 0;
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write the benchmark data base");
        QStringList head{QString::number(kColumns), QString::number(rows + 1)};
        for (int i = 0; i < 31; ++i)
            head << QStringLiteral("-1");
        file.write(TextFile::encodeLines(head));
        std::mt19937_64 random(5);
        std::uniform_int_distribution<int> digits(0, 999999);
        QByteArray block;
        for (int c = 0; c < kColumns; ++c) {
            block = QStringLiteral("Signal %1, mV\r\n").arg(c + 1).toUtf8();
            for (std::int64_t r = 0; r < rows; ++r) {
                const QByteArray cell = QByteArray::number(double(digits(random)) / 1000.0 - 500.0, 'f', 3);
                textBytes += cell.size();
                block += cell;
                block += "\r\n";
                if (block.size() > (1 << 24)) {
                    file.write(block);
                    block.clear();
                }
            }
            file.write(block);
        }
    }
    const std::int64_t valueBytes = rows * kColumns * std::int64_t(sizeof(double));
    std::int64_t added = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const pid_t child = fork();
        if (child == 0) {
            Messages::setSink([](Messages::Kind, const QString &message) { qFatal("%s", qPrintable(message)); });
            Document document;
            const std::int64_t before = residentBytes();
            document.openDataBase(path);
            const std::int64_t after = residentBytes();
            std::FILE *out = std::fopen(qPrintable(dir.filePath(QStringLiteral("added"))), "w");
            std::fprintf(out, "%lld\n", static_cast<long long>(after - before));
            std::fclose(out);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        seconds = double(clock.nsecsElapsed()) * 1e-9;
        QFile result(dir.filePath(QStringLiteral("added")));
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !result.open(QIODevice::ReadOnly)) {
            state.SkipWithError("the open failed");
            return;
        }
        added = result.readAll().trimmed().toLongLong();
    }
    state.counters["cells_MB"] = double(added) / (1 << 20);
    state.counters["values_and_texts_MB"] = double(valueBytes + textBytes) / (1 << 20);
    state.counters["ratio"] = double(added) / double(valueBytes + textBytes);
    state.counters["ns_per_value"] = seconds * 1e9 / double(rows * kColumns);
}

} // namespace

BENCHMARK(BM_OpenSixColumnTable)->Arg(1000000)->Arg(5000000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
// The layout of big-table import comparisons: 50 M rows of six columns (a 3 GB file, written
// first; run it on its own with --benchmark_filter=BM_OpenFiftyMillionRows).
void BM_OpenFiftyMillionRows(benchmark::State &state) { BM_OpenSixColumnTable(state); }
BENCHMARK(BM_OpenFiftyMillionRows)->Arg(50000000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RedrawAfterZoomOf50MillionValues)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SixSplineCurvesOf10MillionSamples)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
