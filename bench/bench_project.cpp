// Saving and reopening a project of 20 columns x 100,000 values with six Graph curves and both
// portraits. Reopening reads the file and replays every construction, drawn at once.
#include "core/base/AppError.h"
#include "app/Main.h"
#include "app/RunLock.h"
#include "core/base/TextFileDecoding.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

namespace {

constexpr int ProjectColumns = 20;
constexpr int ProjectValues = 100000;

// The constructions a project asks for.
enum class Mix {
    RawAndLeastSquares, // curves raw and least squares (values, derivatives), portraits least squares
    WithSplines,        // two of the curves and the pseudo-phase portrait by spline: 5,000,000 points each
};

QStringList projectLines(Mix mix)
{
    QStringList lines{QString::number(ProjectColumns), QString::number(ProjectValues + 1)};
    const QString spline = mix == Mix::WithSplines ? QStringLiteral("3") : QStringLiteral("2");
    lines << QStringList{"0", "1", "0", "7"} << QStringList{"1", "2", "0", "5"} << QStringList{"2", "2", "1", "10"}
          << QStringList{"3", spline, "0", "7"} << QStringList{"4", spline, "1", "7"} << QStringList{"5", "1", "0", "7"};
    lines << QStringList{"6", "1", "6"}; // phase portrait, least squares
    lines << QStringList{"7", "8", mix == Mix::WithSplines ? QStringLiteral("2") : QStringLiteral("1"), "7"};
    lines.reserve(lines.size() + ProjectColumns * (ProjectValues + 1));
    for (int c = 0; c < ProjectColumns; ++c) {
        lines << QStringLiteral("Signal %1, mV").arg(c + 1);
        for (int r = 1; r <= ProjectValues; ++r) {
            const double t = r * 0.001;
            lines << QString::number(std::exp(-0.3 * t) * std::sin((c + 1) * t), 'f', 6);
        }
    }
    return lines;
}

struct ProjectBench
{
    explicit ProjectBench(Mix mix)
    {
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        Messages::setSink([](Messages::Kind, const QString &message) { qFatal("%s", qPrintable(message)); });
        path = dir.filePath(QStringLiteral("bench.vpr"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(TextFile::encodeLines(projectLines(mix))) < 0)
            qFatal("cannot write the benchmark project");
        file.close();
        window = std::make_unique<TForm1>();
        open();
        if (window->State.SeriesCount != 6 || !window->State.PhaseBuilt || !window->State.PseudoPhaseBuilt)
            qFatal("the benchmark project did not replay");
        window->State.ProjectFileName = path;
    }

    // The opening without its dialog, as Open project does it.
    void open()
    {
        window->openProjectFile(path);
    }

    void save()
    {
        window->runLock().offerSave(true);
        window->executeAction(window->SaveProjectAction);
    }

    QTemporaryDir config;
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<TForm1> window;
};

// Made once per mix; the windows go before the application does.
ProjectBench &bench(Mix mix)
{
    static std::unique_ptr<ProjectBench> benches[2];
    auto &instance = benches[int(mix)];
    if (!instance) {
        instance = std::make_unique<ProjectBench>(mix);
        static const bool cleanUp = [] {
            qAddPostRoutine([] {
                for (auto &b : benches)
                    b.reset();
            });
            return true;
        }();
        (void)cleanUp;
    }
    return *instance;
}

void BM_SaveProject(benchmark::State &state)
{
    ProjectBench &b = bench(Mix(state.range(0)));
    for (auto _ : state)
        b.save();
    state.SetBytesProcessed(state.iterations() * QFileInfo(b.path).size());
}

void BM_OpenProject(benchmark::State &state)
{
    ProjectBench &b = bench(Mix(state.range(0)));
    for (auto _ : state)
        b.open();
    state.SetBytesProcessed(state.iterations() * QFileInfo(b.path).size());
}

} // namespace

// Argument: 0 raw and least squares, 1 with splines.
BENCHMARK(BM_SaveProject)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenProject)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
