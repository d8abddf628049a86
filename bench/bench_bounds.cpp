// Memory and time of work on big and hostile inputs stay bounded. Peak memory: each measured run
// happens in a child process forked with the table loaded, whose peak resident size beyond an
// idle child's is what the run added. Counters: table_MB (what the loaded table holds), added_MB
// (the run's peak beyond it), limit_MB (what the run may add); a run over its limit is reported
// as an error.
#include "ChildMemory.h"
#include "core/Document.h"
#include "core/base/AppError.h"
#include "core/base/TextFileDecoding.h"
#include "core/data/DataBaseText.h"
#include "core/data/OdsReader.h"
#include "core/data/WorkbookFault.h"
#include "core/project/AtomicFile.h"
#include "core/project/ProjectLines.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>
#include <stdexcept>
#include <cstdio>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using ChildMemory::childPeakOf;
using ChildMemory::residentBytes;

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
        state.SkipWithError(QStringLiteral("the run added %1 MB, more than its limit of %2 MB")
                                .arg(added >> 20)
                                .arg(limit >> 20)
                                .toUtf8()
                                .constData());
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

// A flat OpenDocument spreadsheet of one row and one cell whose text is made of the given pieces.
QByteArray flatSpreadsheet(const QByteArray &cellContent, int cells)
{
    QByteArray bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document "
                       "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                       "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                       "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.3\" "
                       "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\"><office:body>"
                       "<office:spreadsheet><table:table table:name=\"S\">";
    for (int c = 0; c < cells; ++c)
        bytes += "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>" + cellContent
                 + "</text:p></table:table-cell></table:table-row>";
    return bytes + "</table:table></office:spreadsheet></office:body></office:document>";
}

QString writtenAside(QTemporaryDir &dir, const char *name, const QByteArray &bytes)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", name);
    return path;
}

// A cell of 300 MB or 1 GB of text (twice that as the grid keeps text), past the worksheet's
// budget of 400 MB: refused while its text is gathered, so that the refusal costs about the
// budget whatever the cell's size.
void BM_RefuseHugeCellPeak(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = writtenAside(dir, "huge-cell.fods", flatSpreadsheet(QByteArray(qsizetype(state.range(0)) << 20, 'x'), 1));
    std::int64_t added = 0;
    QString refusal;
    for (auto _ : state) {
        added = addedPeakOf([&] {
            try {
                readFlatOdsFirstTable(path, QLocale::c(), WorkbookLimits{});
            } catch (const WorkbookFault &) {
                return;
            }
            throw std::runtime_error("the huge cell was not refused");
        });
    }
    // The text gathered, at most half the budget in UTF-8, and the pieces read ahead of it.
    report(state, 0, added, WorkbookLimits{}.maxStoredBytes * 3 / 2);
}

// Reading a flat spreadsheet of the given megabytes: ordinary cells (0), and cells made of runs
// of <text:s/> with no row start for megabytes (1), whose time grows with their size alone.
void BM_FlatOdsSpaceRuns(benchmark::State &state)
{
    QTemporaryDir dir;
    const int Bytes = int(state.range(1)) << 20;
    const bool spaces = state.range(0) == 1;
    const QByteArray content = spaces ? QByteArray("<text:s/>").repeated(Bytes / 9 / 4) : QByteArray("1.25");
    const QString path = writtenAside(dir, "spaces.fods", flatSpreadsheet(content, spaces ? 4 : Bytes / 120));
    for (auto _ : state) {
        const WorkbookSheet sheet = readFlatOdsFirstTable(path, QLocale::c(), WorkbookLimits{});
        benchmark::DoNotOptimize(sheet.cellCount());
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}

// Elements nested the given thousands of levels deep inside a cell: linear in the depth.
void BM_FlatOdsDeepNesting(benchmark::State &state)
{
    QTemporaryDir dir;
    const int depth = int(state.range(0)) * 1000;
    const QString path = writtenAside(dir, "deep.fods", flatSpreadsheet(QByteArray("<text:span>").repeated(depth) + "x"
                                                                            + QByteArray("</text:span>").repeated(depth), 2));
    for (auto _ : state) {
        const WorkbookSheet sheet = readFlatOdsFirstTable(path, QLocale::c(), WorkbookLimits{});
        benchmark::DoNotOptimize(sheet.cellCount());
    }
    state.SetItemsProcessed(state.iterations() * 2 * depth);
}

} // namespace

BENCHMARK(BM_FlatOdsDeepNesting)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RefuseHugeCellPeak)->Arg(300)->Arg(1024)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FlatOdsSpaceRuns)->Args({0, 64})->Args({1, 64})->Args({1, 256})->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveProjectPeak)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
