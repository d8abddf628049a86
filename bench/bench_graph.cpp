// Graph tab: constructing and painting long curves, and the pace of a fast animation.
#include "app/Main.h"
#include "app/RunLock.h"
#include "app/StringGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cmath>
#include <ctime>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <random>
#include <string>

namespace {

struct Window
{
    QTemporaryDir config;
    std::unique_ptr<TForm1> w;

    // Columns of the given lengths, measured-looking: a few waves and a little noise.
    explicit Window(const std::vector<int> &lengths)
    {
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        w = std::make_unique<TForm1>();
        CellStore &cells = w->StringGrid1->cells();
        int rows = 1;
        for (int c = 0; c < int(lengths.size()); ++c) {
            std::mt19937 random(c);
            std::normal_distribution<double> noise(0.0, 0.03);
            cells.setCell(c, 0, QStringLiteral("col%1").arg(c));
            for (int r = 0; r < lengths[c]; ++r) {
                const double x = double(r) / lengths[c];
                const double y = 0.6 * std::sin(2 * M_PI * (c + 1) * x) + 0.3 * std::sin(37 * x) + noise(random);
                cells.setCell(c, r + 1, QString::number(y, 'g', 12));
            }
            rows = std::max(rows, lengths[c] + 1);
        }
        w->State.DbColCount = int(lengths.size());
        w->State.DbRowCount = rows;
        w->StringGrid1->setColCount(int(lengths.size()));
        w->StringGrid1->setRowCount(rows);
        w->StringGrid1->cellsChanged();
        w->ZapolnenieComboboxov();
        w->State.DbLoaded = true;
        w->runLock().refresh();
        w->show();
        w->PageControl1->setCurrentWidget(w->TabSheet2);
        QCoreApplication::processEvents();
    }

    void construct(int column)
    {
        w->ComboBox1->setCurrentIndex(column);
        w->consGraphClick();
    }
};

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void BM_ConstructAndPaintMillionRawValues(benchmark::State &state)
{
    Window g({1, 1000000});
    for (auto _ : state) {
        g.construct(1);
        g.w->Chart1->replot(QCustomPlot::rpImmediateRefresh);
        state.PauseTiming();
        g.w->ClearActionExecute();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ConstructAndPaintMillionRawValues)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ReplotSixMillionPointCurvesWidth2(benchmark::State &state)
{
    Window g({1, 1000000, 1000000});
    for (int slot = 0; slot < 6; ++slot) {
        QPen pen = g.w->graphSeries(slot)->pen();
        pen.setWidth(2);
        g.w->graphSeries(slot)->setPen(pen);
        g.construct(1 + slot % 2);
    }
    for (auto _ : state)
        g.w->Chart1->replot(QCustomPlot::rpImmediateRefresh);
}
BENCHMARK(BM_ReplotSixMillionPointCurvesWidth2)->Unit(benchmark::kMillisecond)->Iterations(20);

// 20,000 ticks at 1 ms/p beside five finished 65,535-point curves: nominally 20 s.
void BM_AnimationPace(benchmark::State &state)
{
    Window g({65535, 20000});
    for (int i = 0; i < 5; ++i)
        g.construct(0);
    g.w->TrackBar1->setValue(1);
    g.w->CheckBox1->setChecked(true);

    for (auto _ : state) {
        // Timer ticks, and the CPU time when the curve first reached 1, 1001 and 19,001 points
        // and when it ended; late ticks are made up, so points count the animation's steps.
        int ticks = 0;
        double cpuAt[4] = {};
        std::int64_t pointsAt[4] = {};
        const int marks[3] = {1, 1001, 19001};
        int nextMark = 0;
        QEventLoop loop;
        auto counter = QObject::connect(g.w->Timer1, &QTimer::timeout, g.w.get(), [&] {
            ++ticks;
            const std::int64_t points = g.w->graphSeries(5)->dataCount();
            if (nextMark < 3 && points >= marks[nextMark]) {
                cpuAt[nextMark] = cpuSeconds();
                pointsAt[nextMark++] = points;
            }
            if (!g.w->graphAnimationActive()) {
                cpuAt[3] = cpuSeconds();
                pointsAt[3] = points;
                loop.quit();
            }
        });
        QElapsedTimer wall;
        wall.start();
        g.construct(1);
        loop.exec();
        const double seconds = wall.nsecsElapsed() * 1e-9;
        QObject::disconnect(counter);
        state.SetIterationTime(seconds);
        state.counters["wall_s"] = seconds;
        state.counters["timer_ticks"] = ticks;
        state.counters["points"] = double(pointsAt[3]);
        state.counters["cpu_us_per_step_first1000"] =
            (cpuAt[1] - cpuAt[0]) * 1e6 / double(std::max<std::int64_t>(1, pointsAt[1] - pointsAt[0]));
        state.counters["cpu_us_per_step_last1000"] =
            (cpuAt[3] - cpuAt[2]) * 1e6 / double(std::max<std::int64_t>(1, pointsAt[3] - pointsAt[2]));
    }
}
BENCHMARK(BM_AnimationPace)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();

} // namespace

// Resident memory of the process, and its peak since the last reset, in bytes.
std::int64_t statusBytes(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ':';
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::stoll(line.substr(prefix.size())) * 1024;
    }
    return -1;
}

// The peak resident size restarts from the current one.
void resetPeakResident()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

// One spline curve of a million-sample column (50 million points), constructed and painted as
// the window does it: what it adds to the process, at its peak and once drawn. A short spline
// curve drawn and cleared first pages in the code that draws, which is no cost of the curve.
void BM_SplineCurveOfMillionSamplesMemory(benchmark::State &state)
{
    Window g({1000, 1000000});
    g.w->RadioButton2->setChecked(true);
    g.w->RadioButton2Click();
    g.construct(0);
    g.w->Chart1->replot(QCustomPlot::rpImmediateRefresh);
    g.w->ClearActionExecute();
    for (auto _ : state) {
        malloc_trim(0);
        const std::int64_t before = statusBytes("VmRSS");
        resetPeakResident();
        g.construct(1);
        g.w->Chart1->replot(QCustomPlot::rpImmediateRefresh);
        const std::int64_t after = statusBytes("VmRSS");
        const std::int64_t peak = statusBytes("VmHWM");
        state.counters["points"] = double(g.w->graphSeries(0)->dataCount());
        state.counters["added_MB"] = double(after - before) / 1e6;
        state.counters["peak_added_MB"] = double(peak - before) / 1e6;
        state.counters["bytes_per_point"] = double(peak - before) / double(g.w->graphSeries(0)->dataCount());
    }
}
// One run: a cleared series keeps its storage, so a second curve would add nothing.
BENCHMARK(BM_SplineCurveOfMillionSamplesMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
