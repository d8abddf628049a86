// Opening data bases of 20 columns x 100,000 and x 1,000,000 values (about 17 and 170 MB), the
// way Open data base does once its dialog is accepted, until the grid is painted; the memory
// the table then holds; dropping it when the next file is opened; and how long the window's
// thread is kept from its events while the menu opens one.
#include "TestSupport.h"

#include "app/Main.h"
#include "app/StringGrid.h"
#include "core/data/CellStore.h"
#include "core/data/DataBaseText.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>

namespace {

constexpr int BenchColumns = 20;

QByteArray makeDataBase(int values)
{
    QByteArray bytes;
    bytes.reserve(qsizetype(BenchColumns) * (values + 1) * 11 + 200);
    bytes += QByteArray::number(BenchColumns) + "\r\n" + QByteArray::number(values + 1) + "\r\n";
    for (int i = 0; i < 31; ++i)
        bytes += "-1\r\n";
    char number[32];
    for (int c = 0; c < BenchColumns; ++c) {
        bytes += "Signal " + QByteArray::number(c + 1) + ", mV\r\n";
        for (int r = 1; r <= values; ++r) {
            const double t = r * 0.001;
            const double value = std::exp(-0.3 * t / (values / 100000.0)) * std::sin((c + 1) * t);
            char *end = std::to_chars(number, number + sizeof number, value, std::chars_format::fixed, 6).ptr;
            *end++ = '\r';
            *end++ = '\n';
            bytes.append(number, end - number);
        }
    }
    return bytes;
}

// The same numbers as a CSV table of 20 columns under their names, for other readers to be
// timed on.
QByteArray csvOfDataBase(const QByteArray &dataBase)
{
    const QList<QByteArray> lines = dataBase.split('\n');
    const qsizetype values = lines.at(1).trimmed().toLongLong() - 1;
    QByteArray csv;
    csv.reserve(dataBase.size() + 1024);
    for (qsizetype r = 0; r <= values; ++r) {
        for (int c = 0; c < BenchColumns; ++c) {
            const QByteArray cell = lines.at(33 + c * (values + 1) + r).trimmed();
            if (c)
                csv += ',';
            csv += r == 0 ? '"' + cell + '"' : cell;
        }
        csv += '\n';
    }
    return csv;
}

// Made once per size for all benchmarks of this file: where VESPRAL_BENCH_FILES names, when it
// does (with bench-vdb-N.csv beside, the same numbers as CSV), so that other readers can be
// timed on the very same numbers.
const QString &dataBasePath(int values)
{
    static QTemporaryDir dir;
    static std::map<int, QString> paths;
    auto found = paths.find(values);
    if (found == paths.end()) {
        const QString kept = qEnvironmentVariable("VESPRAL_BENCH_FILES");
        const QString name = kept.isEmpty() ? dir.filePath(QStringLiteral("bench-%1.vdb").arg(values))
                                            : kept + QStringLiteral("/bench-%1.vdb").arg(values);
        if (!QFile::exists(name)) {
            const QByteArray bytes = makeDataBase(values);
            QFile file(name);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0)
                qFatal("cannot write the benchmark data base");
            if (!kept.isEmpty()) {
                QFile csv(kept + QStringLiteral("/bench-vdb-%1.csv").arg(values));
                if (!csv.open(QIODevice::WriteOnly) || csv.write(csvOfDataBase(bytes)) < 0)
                    qFatal("cannot write the benchmark data base as CSV");
            }
        }
        found = paths.emplace(values, name).first;
    }
    return found->second;
}

double statusMegabytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

struct Window
{
    QTemporaryDir config;
    std::unique_ptr<TForm1> w;

    Window()
    {
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        w = std::make_unique<TForm1>();
        w->resize(934, 657);
        w->show();
        w->PageControl1->setCurrentWidget(w->TabSheet1);
        QCoreApplication::processEvents();
    }
};

// The whole opening: emptying the previous table, reading, choosers, and painting the grid.
void BM_OpenDataBase(benchmark::State &state)
{
    const int values = int(state.range(0));
    const QString path = dataBasePath(values);
    Window window;
    TForm1 &w = *window.w;
    for (auto _ : state) {
        w.openDataBaseFile(path, OpenedTable::Kind::DataBase);
        w.StringGrid1->viewport()->repaint();
        state.PauseTiming();
        if (w.StringGrid1->cells().storedRows(BenchColumns - 1) != values + 1)
            state.SkipWithError("cells misplaced");
        state.ResumeTiming();
    }
    state.counters["rss_MB"] = statusMegabytes("VmRSS:");
    state.counters["peak_rss_MB"] = statusMegabytes("VmHWM:");
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}

// The reader alone, on one thread and on all: the cells are the same, the time is not.
void BM_ReadDataBase(benchmark::State &state)
{
    const QString path = dataBasePath(int(state.range(0)));
    LoadControl control;
    control.threads = int(state.range(1));
    for (auto _ : state) {
        DataBaseTable table = readDataBase(path, control);
        benchmark::DoNotOptimize(table.cells.storedColumns());
        state.PauseTiming();
        table = DataBaseTable();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}

// Opening the next file first drops the loaded table: 20 million cells.
void BM_DropTable(benchmark::State &state)
{
    const QString path = dataBasePath(1000000);
    for (auto _ : state) {
        state.PauseTiming();
        CellStore cells = readDataBase(path).cells;
        state.ResumeTiming();
        cells.clearCells();
        benchmark::DoNotOptimize(cells.storedColumns());
    }
}

// A workbook import writes its cells one by one, in ascending rows: 1,000,000 of them.
void BM_AppendCells(benchmark::State &state)
{
    QStringList texts;
    for (int r = 0; r < 1000; ++r)
        texts.append(QString::number(std::sin(r) * 1000.0, 'f', 3));
    for (auto _ : state) {
        CellStore cells;
        for (int r = 0; r < 1000000; ++r)
            cells.setCell(0, r, texts[r % 1000]);
        benchmark::DoNotOptimize(cells.storedRows(0));
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}

// The longest time the window's thread went without serving a 1 ms timer: what a user sees as
// the window not repainting or not answering.
class StallMeter
{
public:
    StallMeter()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    }
    void start()
    {
        longestNs_ = 0;
        clock_.start();
        lastNs_ = 0;
        timer_.start();
    }
    // Milliseconds since start(); the stretch up to now counts as a stall too.
    double stop()
    {
        tick();
        timer_.stop();
        return double(lastNs_) * 1e-6;
    }
    double longestMs() const { return double(longestNs_) * 1e-6; }

private:
    void tick()
    {
        const qint64 now = clock_.nsecsElapsed();
        longestNs_ = std::max(longestNs_, now - lastNs_);
        lastNs_ = now;
    }

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 lastNs_ = 0;
    qint64 longestNs_ = 0;
};

// Open data base from the menu, as a user runs it: the file dialog answered, then the read in
// the background, the progress window, the adopt, and back in the event loop the window
// painted. The meter runs from the dialog's accept until the window shows the table; returns
// the whole time in seconds.
double openFromMenu(TForm1 &w, const QString &path, StallMeter *meter)
{
    answerNextFileDialog(path, 1, [meter] {
        if (meter)
            meter->start();
    });
    w.OpenAction->trigger();
    // The layouts the new table asks for, then the paint they lead to.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return meter ? meter->stop() * 1e-3 : 0.0;
}

// What the window holds when the next file is opened.
enum class Before { Nothing, Table, Curves };

// The window's thread during an open of 20 x 1,000,000 values from the menu.
void BM_OpenDataBaseStall(benchmark::State &state)
{
    const auto before = Before(state.range(0));
    const QString path = dataBasePath(1000000);
    double longest = 0;
    for (auto _ : state) {
        Window window;
        TForm1 &w = *window.w;
        if (before != Before::Nothing)
            openFromMenu(w, path, nullptr);
        if (before == Before::Curves) {
            // The raw column, its least-squares fit and its spline (50 million points), in view
            // while the next table opens: the emptied chart is painted again.
            w.PageControl1->setCurrentWidget(w.TabSheet2);
            for (QRadioButton *smoothing : {w.RadioButton3, w.RadioButton1, w.RadioButton2}) {
                smoothing->click();
                w.ComboBox1->setCurrentIndex(1);
                w.consGraphClick();
            }
            w.Chart1->replot(QCustomPlot::rpImmediateRefresh);
            QCoreApplication::processEvents();
            if (w.State.SeriesCount != 3)
                state.SkipWithError("curves not drawn");
        }
        StallMeter meter;
        state.SetIterationTime(openFromMenu(w, path, &meter));
        longest = std::max(longest, meter.longestMs());
        if (w.StringGrid1->cells().storedRows(BenchColumns - 1) != 1000001 || w.ComboBox1->count() != BenchColumns
            || w.StringGrid1->visualRect(w.StringGrid1->model()->index(1, 0)).isEmpty())
            state.SkipWithError("table not shown");
    }
    state.counters["max_stall_ms"] = longest;
}

} // namespace

BENCHMARK(BM_OpenDataBaseStall)
    ->ArgName("before")
    ->Arg(int(Before::Nothing))
    ->Arg(int(Before::Table))
    ->Arg(int(Before::Curves))
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_AppendCells)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDataBase)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadDataBase)->Args({100000, 0})->Args({100000, 1})->Args({1000000, 1})->Args({1000000, 0})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DropTable)->Unit(benchmark::kMillisecond)->Iterations(5);
