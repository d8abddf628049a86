// Opening text tables and OpenDocument spreadsheets as the window does: the guess on the
// file's head, then the import into the cell store. The files are made here once.
#include "core/base/LoadControl.h"
#include "core/data/CellStore.h"
#include "core/data/TextTable.h"
#include "core/data/WorkbookImport.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <charconv>
#include <memory>
#include <vector>
#include <benchmark/benchmark.h>
#include <zip.h>

namespace {

// The width of each made table. It is also written out as 20 in makeOds's table-column element and
// in the benchmarks' names, so a change here has to be made there too.
constexpr int kCols = 20;

QTemporaryDir &tempDir()
{
    // Made at the first call and removed with its files when the program ends, so a path handed
    // out stays good for the whole run.
    static QTemporaryDir dir;
    return dir;
}

// The files are kept where VESPRAL_BENCH_FILES names, when it does, so that other readers can
// be timed on the very same files.
QString benchFile(const QString &name)
{
    const QString kept = qEnvironmentVariable("VESPRAL_BENCH_FILES");
    return kept.isEmpty() ? tempDir().filePath(name) : kept + u'/' + name;
}

void writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Logger output: a header, then numbers of up to ten significant digits.
QString makeCsv(int rows)
{
    const QString path = benchFile(QStringLiteral("bench-%1.csv").arg(rows));
    if (QFile::exists(path))
        return path;
    QByteArray text;
    text.reserve(qsizetype(rows) * kCols * 12);
    for (int c = 0; c < kCols; ++c)
        text += (c ? "," : "") + QByteArray("Quantity ") + QByteArray::number(c + 1);
    text += "\r\n";
    QRandomGenerator random(42);
    for (int r = 1; r < rows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            if (c)
                text += ',';
            text += QByteArray::number(random.generateDouble() * 2000.0 - 1000.0, 'g', 10);
        }
        text += "\r\n";
    }
    writeFile(path, text);
    return path;
}

// As numpy and pandas write doubles: the shortest text that reads back as the same double,
// mostly 16 or 17 significant digits.
QString makeRoundTripCsv(int rows)
{
    const QString path = benchFile(QStringLiteral("bench-roundtrip-%1.csv").arg(rows));
    if (QFile::exists(path))
        return path;
    QByteArray text;
    text.reserve(qsizetype(rows) * kCols * 20);
    for (int c = 0; c < kCols; ++c)
        text += (c ? "," : "") + QByteArray("q") + QByteArray::number(c + 1);
    text += "\n";
    QRandomGenerator random(7);
    char number[32];
    for (int r = 1; r < rows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            if (c)
                text += ',';
            const double value = random.generateDouble() * 2.0 - 1.0;
            text.append(number, std::to_chars(number, number + sizeof number, value).ptr - number);
        }
        text += "\n";
    }
    writeFile(path, text);
    return path;
}

// LibreOffice's layout of content.xml: every cell with its value and its shown text.
QString makeOds(int rows)
{
    const QString path = benchFile(QStringLiteral("bench-%1.ods").arg(rows));
    if (QFile::exists(path))
        return path;
    QByteArray content = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content "
                         "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                         "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                         "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                         "xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\" "
                         "office:version=\"1.3\"><office:body><office:spreadsheet><table:table table:name=\"Data\">"
                         "<table:table-column table:number-columns-repeated=\"20\"/><table:table-row>";
    for (int c = 0; c < kCols; ++c)
        content += "<table:table-cell office:value-type=\"string\" calcext:value-type=\"string\"><text:p>Quantity "
                   + QByteArray::number(c + 1) + "</text:p></table:table-cell>";
    content += "</table:table-row>";
    QRandomGenerator random(42);
    for (int r = 1; r < rows; ++r) {
        content += "<table:table-row table:style-name=\"ro1\">";
        for (int c = 0; c < kCols; ++c) {
            const QByteArray value = QByteArray::number(random.generateDouble() * 2000.0 - 1000.0, 'g', 15);
            content += "<table:table-cell office:value-type=\"float\" office:value=\"" + value
                       + "\" calcext:value-type=\"float\"><text:p>" + value + "</text:p></table:table-cell>";
        }
        content += "</table:table-row>";
    }
    content += "</table:table></office:spreadsheet></office:body></office:document-content>";

    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    static const char mimetype[] = "application/vnd.oasis.opendocument.spreadsheet";
    zip_file_add(archive, "mimetype", zip_source_buffer(archive, mimetype, sizeof mimetype - 1, 0), 0);
    zip_set_file_compression(archive, 0, ZIP_CM_STORE, 0);
    const zip_int64_t index =
        zip_file_add(archive, "content.xml", zip_source_buffer(archive, content.constData(), content.size(), 0), 0);
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6);
    if (zip_close(archive) != 0) // the content is read here, while it still lives
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The window's open: guess, then import with range(0) threads (0: one per core).
void openCsv(benchmark::State &state, const QString &path, int rows)
{
    LoadControl control;
    control.threads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto store = std::make_unique<CellStore>();
        bool cutShort = false;
        const TextTableGuess guess = guessTextTable(readTextTableHead(path, &cutShort), cutShort);
        const TextTableImportResult result = importTextTableFile(*store, path, guess.options, control);
        if (result.rows != rows || result.cols != kCols || result.problemCount != 0)
            state.SkipWithError("wrong size");
        benchmark::DoNotOptimize(store->cell(kCols - 1, rows - 1));
        // The grid shows once the store is filled; freeing the table is the next opening's business.
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rows * kCols);
}

void BM_OpenCsv100kBy20(benchmark::State &state) { openCsv(state, makeCsv(100000), 100000); }
void BM_OpenCsv1MBy20(benchmark::State &state) { openCsv(state, makeCsv(1000000), 1000000); }
void BM_OpenRoundTripCsv1MBy20(benchmark::State &state)
{
    openCsv(state, makeRoundTripCsv(1000000), 1000000);
}

// Peak resident memory of the process after one opening of the 17-digit table on every core, for
// comparing with another reader's process (run it alone: other benchmarks raise the peak).
void BM_PeakRoundTripCsv1MBy20(benchmark::State &state)
{
    const QString path = makeRoundTripCsv(1000000);
    for (auto _ : state) {
        CellStore store;
        bool cutShort = false;
        const TextTableGuess guess = guessTextTable(readTextTableHead(path, &cutShort), cutShort);
        importTextTableFile(store, path, guess.options);
        benchmark::DoNotOptimize(store.cell(kCols - 1, 999999));
    }
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                state.counters["peak_rss_MB"] = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
}

// The doubles of a column held as codes, as column extraction takes them; bytes are those of
// the doubles.
void BM_ColumnDoubles(benchmark::State &state)
{
    static CellStore store;
    if (store.storedColumns() == 0) {
        TextTableOptions options;
        importTextTableFile(store, makeCsv(1000000), options);
    }
    std::vector<double> values(1000000);
    for (auto _ : state) {
        std::int64_t done = 1;
        while (done < 1000000)
            done += store.plainNumbers(3, done, 1000000 - done, values.data() + done - 1);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetBytesProcessed(state.iterations() * 999999 * std::int64_t(sizeof(double)));
}

void BM_OpenOds100kBy20(benchmark::State &state)
{
    const QString path = makeOds(100000);
    for (auto _ : state) {
        auto store = std::make_unique<CellStore>();
        const auto result = importWorkbookInto(*store, path, QLocale::c());
        if (result.rows != 100000 || result.cols != kCols)
            state.SkipWithError("wrong size");
        benchmark::DoNotOptimize(store->cell(kCols - 1, 99999));
        state.PauseTiming();
        // Freed while the clock stands still, as in openCsv, so that the two formats' figures
        // cover the same span.
        store.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 100000 * kCols);
}

} // namespace

BENCHMARK(BM_OpenCsv100kBy20)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_OpenCsv1MBy20)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_OpenRoundTripCsv1MBy20)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PeakRoundTripCsv1MBy20)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ColumnDoubles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenOds100kBy20)->Unit(benchmark::kMillisecond)->Iterations(3);
