// Peak memory of long work on big tables: each measured run happens in a child process forked
// with the table loaded, whose peak resident size beyond the parent's at the fork is what the run
// added. Counters: table_MB (what the loaded table holds), added_MB (the run's peak beyond it),
// limit_MB (what the run may add); a run over its limit is reported as an error.
#include "core/Document.h"
#include "core/base/AppError.h"
#include "core/base/TextFileDecoding.h"
#include "core/data/DataBaseText.h"
#include "core/project/AtomicFile.h"
#include "core/project/ProjectLines.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The resident size of this process now.
std::int64_t residentBytes()
{
    long pages = 0;
    long resident = 0;
    if (std::FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return std::int64_t(resident) * sysconf(_SC_PAGESIZE);
}

// The peak resident size of a forked child that runs work; -1 when the child failed. A child
// starts with what it shares of this process resident, less the pages of shared mappings it has
// not touched yet.
std::int64_t childPeakOf(const std::function<void()> &work)
{
    const pid_t child = fork();
    if (child == 0) {
        try {
            work();
        } catch (const std::exception &error) {
            std::fprintf(stderr, "%s\n", error.what());
            _exit(2);
        }
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::int64_t(usage.ru_maxrss) * 1024;
}

// What work adds at its peak to what this process holds: a child that runs it against one that
// does nothing.
std::int64_t addedPeakOf(const std::function<void()> &work)
{
    const std::int64_t idle = childPeakOf([] {});
    const std::int64_t busy = childPeakOf(work);
    return idle < 0 || busy < 0 ? -1 : std::max<std::int64_t>(0, busy - idle);
}

constexpr int Columns = 20;
constexpr int Values = 1000000;

QByteArray bigDataBase()
{
    QStringList lines{QString::number(Columns), QString::number(Values + 1)};
    for (int i = 0; i < 31; ++i)
        lines << QStringLiteral("-1");
    QByteArray bytes = TextFile::encodeLines(lines);
    for (int c = 0; c < Columns; ++c) {
        bytes += QStringLiteral("Signal %1, mV\r\n").arg(c + 1).toUtf8();
        for (int r = 1; r <= Values; ++r) {
            bytes += QByteArray::number(std::exp(-0.3e-3 * r) * std::sin((c + 1) * 1e-3 * r), 'f', 6);
            bytes += "\r\n";
        }
    }
    return bytes;
}

struct LoadedTable
{
    LoadedTable()
    {
        Messages::setSink([](Messages::Kind, const QString &message) { qFatal("%s", qPrintable(message)); });
        const QString source = dir.filePath(QStringLiteral("big.vdb"));
        {
            QFile file(source);
            if (!file.open(QIODevice::WriteOnly) || file.write(bigDataBase()) < 0)
                qFatal("cannot write the benchmark data base");
        }
        fileBytes = QFileInfo(source).size();
        const std::int64_t before = residentBytes();
        document.openDataBase(source);
        tableBytes = residentBytes() - before;
        QFile::remove(source);
    }
    QTemporaryDir dir;
    Document document;
    std::int64_t tableBytes = 0;
    std::int64_t fileBytes = 0;
};

LoadedTable &table()
{
    static LoadedTable loaded;
    return loaded;
}

void report(benchmark::State &state, std::int64_t tableBytes, std::int64_t added, std::int64_t limit)
{
    constexpr double MB = 1 << 20;
    state.counters["table_MB"] = double(tableBytes) / MB;
    state.counters["added_MB"] = double(added) / MB;
    state.counters["limit_MB"] = double(limit) / MB;
    if (added < 0)
        state.SkipWithError("the measured run failed");
    else if (added > limit)
        state.SkipWithError("the run added more memory than its limit");
}

// Saving a project of 20 x 1,000,000 values: the program's save (0), and for comparison the save
// that builds every line and then the whole file (1). The program's may add a fifth of the table
// and 64 MB.
void BM_SaveProjectPeak(benchmark::State &state)
{
    LoadedTable &loaded = table();
    const QString path = loaded.dir.filePath(QStringLiteral("saved.vpr"));
    const bool whole = state.range(0) == 1;
    std::int64_t added = 0;
    for (auto _ : state) {
        added = addedPeakOf([&] {
            if (whole)
                AtomicFile::write(path, TextFile::encodeLines(loaded.document.buildProjectLines()));
            else
                loaded.document.saveProject(path);
        });
    }
    const std::int64_t limit = whole ? std::numeric_limits<std::int64_t>::max() : loaded.tableBytes / 5 + (std::int64_t(64) << 20);
    report(state, loaded.tableBytes, added, limit);
    state.counters["file_MB"] = double(QFileInfo(path).size()) / (1 << 20);
}

} // namespace

BENCHMARK(BM_SaveProjectPeak)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
