// Opening text tables and OpenDocument spreadsheets as the window does: the guess on the
// file's head, then the import into the cell store. The files are made here once.
#include "core/data/CellStore.h"
#include "core/data/TextTable.h"
#include "core/data/WorkbookImport.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <memory>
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

// Logger output: a header, then numbers of up to ten significant digits.
QString makeCsv(int rows)
{
    const QString path = tempDir().filePath(QStringLiteral("bench-%1.csv").arg(rows));
    // The library may call a benchmark function more than once; the row count in the name lets a
    // later call take the file already made.
    if (QFile::exists(path))
        return path;
    QByteArray text;
    // An estimate that spares most regrowth: 100,000 rows give 24,000,000 bytes. It is no limit,
    // as a value such as "-123.4567891," takes 13 bytes and the array still grows when needed.
    text.reserve(qsizetype(rows) * kCols * 12);
    for (int c = 0; c < kCols; ++c)
        text += (c ? "," : "") + QByteArray("Quantity ") + QByteArray::number(c + 1);
    text += "\r\n";
    // The fixed seed gives the same numbers in each run, so timings of different runs are for the
    // same input.
    QRandomGenerator random(42);
    // Starts at 1 because the header is already one of the rows: 100,000 rows are one header line
    // and 99,999 lines of numbers.
    for (int r = 1; r < rows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            if (c)
                text += ',';
            // Stretches [0, 1) to [-1000, 1000): 0.25 becomes -500.
            text += QByteArray::number(random.generateDouble() * 2000.0 - 1000.0, 'g', 10);
        }
        text += "\r\n";
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// LibreOffice's layout of content.xml: every cell with its value and its shown text.
QString makeOds(int rows)
{
    const QString path = tempDir().filePath(QStringLiteral("bench-%1.ods").arg(rows));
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
            // One string serves both the value attribute and the shown text, so the two agree to
            // the last of their 15 digits.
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
    // OpenDocument wants this entry first and uncompressed, so that the type can be read at a
    // fixed place near the start of the file; hence the order of the two additions and index 0
    // below. The size leaves out the literal's closing null. The last 0 of the source means libzip
    // only borrows the buffer, which is static for that reason.
    zip_file_add(archive, "mimetype", zip_source_buffer(archive, mimetype, sizeof mimetype - 1, 0), 0);
    zip_set_file_compression(archive, 0, ZIP_CM_STORE, 0);
    const zip_int64_t index =
        zip_file_add(archive, "content.xml", zip_source_buffer(archive, content.constData(), content.size(), 0), 0);
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6);
    if (zip_close(archive) != 0) // the content is read here, while it still lives
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Times guess and import together, since an opening needs both: the head gives the options that
// the import then uses. The file is made before the loop and stays out of the figures.
void openCsv(benchmark::State &state, int rows)
{
    const QString path = makeCsv(rows);
    for (auto _ : state) {
        // On the heap so that the store can be freed at a chosen moment, inside the pause below,
        // and not at the end of the scope with the clock running.
        auto store = std::make_unique<CellStore>();
        bool cutShort = false;
        const TextTableGuess guess = guessTextTable(readTextTableHead(path, &cutShort), cutShort);
        const TextTableImportResult result = importTextTableFile(*store, path, guess.options);
        // The expected rows include the header line. A wrong guess of the separator would show
        // here as a wrong column count, so a fast but false import does not pass as a result.
        if (result.rows != rows || result.cols != kCols || result.problemCount != 0)
            state.SkipWithError("wrong size");
        // Reads the last cell of the last row, which keeps the filled store in use in the
        // compiler's eyes.
        benchmark::DoNotOptimize(store->cell(kCols - 1, rows - 1));
        // The grid shows once the store is filled; freeing the table is the next opening's business.
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    // Items are cells: 100,000 rows count as 2,000,000 per iteration.
    state.SetItemsProcessed(state.iterations() * rows * kCols);
}

void BM_OpenCsv100kBy20(benchmark::State &state) { openCsv(state, 100000); }
void BM_OpenCsv1MBy20(benchmark::State &state) { openCsv(state, 1000000); }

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

// The fixed counts bound the run time; without them the library would choose its own number of
// passes.
BENCHMARK(BM_OpenCsv100kBy20)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenCsv1MBy20)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenOds100kBy20)->Unit(benchmark::kMillisecond)->Iterations(3);
