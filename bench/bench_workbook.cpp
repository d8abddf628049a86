// Importing large workbooks: a 100,000 x 20 .xlsx made here with libzip, a 65,535 x 20 .xls
// made once by the fixture script (its xlwt writer) into a temporary folder; and how fast the
// committed entity bomb (shared strings that would expand to 1 GB) is refused.
#include "core/base/AppError.h"
#include "core/data/CellStore.h"
#include "core/data/WorkbookImport.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <zip.h>

namespace {

// The sheet text below spells this width out as "1:20" and as column T, the twentieth letter; they
// must change together.
constexpr int kCols = 20;

QTemporaryDir &tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

// Adds one deflated entry to an open archive. libzip reads the bytes only in zip_close, when the
// temporary arrays most callers pass are long gone, so the data is copied first.
void addPart(zip_t *archive, const char *name, const QByteArray &data)
{
    // libzip frees the copy once the archive is written.
    void *copy = std::malloc(static_cast<std::size_t>(data.size()));
    std::memcpy(copy, data.constData(), static_cast<std::size_t>(data.size()));
    // The last argument hands the copy to libzip, which releases it with free; the memory must
    // therefore come from malloc.
    zip_source_t *source = zip_source_buffer(archive, copy, static_cast<zip_uint64_t>(data.size()), 1);
    const zip_int64_t index = zip_file_add(archive, name, source, ZIP_FL_OVERWRITE);
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6);
}

// Holds for 0 to 25 only, one letter per column: 0 gives A and 19 gives T.
QString columnName(int c) { return QString(QChar(u'A' + c)); }

// Excel's layout: shared strings for the header, plain numbers with full precision below.
QString makeXlsx(int rows)
{
    const QString path = tempDir().filePath(QStringLiteral("bench-%1.xlsx").arg(rows));
    if (QFile::exists(path))
        return path;
    QByteArray shared = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    QByteArray sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                       "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                       "<dimension ref=\"A1:T" + QByteArray::number(rows) + "\"/><sheetData>";
    sheet += "<row r=\"1\" spans=\"1:20\">";
    for (int c = 0; c < kCols; ++c) {
        shared += "<si><t>Quantity " + QByteArray::number(c + 1) + "</t></si>";
        // A cell of type "s" holds an index into the shared strings, not text. Both lists grow in
        // the same loop, so index 0 is "Quantity 1"; a string added elsewhere would shift the
        // headers.
        sheet += "<c r=\"" + columnName(c).toLatin1() + "1\" t=\"s\"><v>" + QByteArray::number(c) + "</v></c>";
    }
    shared += "</sst>";
    sheet += "</row>";
    QRandomGenerator random(42);
    // Sheet rows count from 1 and the header is row 1, so this runs from 2 up to and including the
    // count.
    for (int r = 2; r <= rows; ++r) {
        const QByteArray rowText = QByteArray::number(r);
        sheet += "<row r=\"" + rowText + "\" spans=\"1:20\">";
        // Each cell names its own place: c = 2 in row 5 is written as C5.
        for (int c = 0; c < kCols; ++c)
            sheet += "<c r=\"" + columnName(c).toLatin1() + rowText + "\"><v>"
                     + QByteArray::number(random.generateDouble() * 2000.0 - 1000.0, 'g', 17) + "</v></c>";
        sheet += "</row>";
    }
    sheet += "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
             "footer=\"0.3\"/></worksheet>";

    // The common start of the relationship types; the parts below append officeDocument, worksheet
    // or sharedStrings.
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    addPart(archive, "[Content_Types].xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
            "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
            "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
            "ContentType=\"application/xml\"/></Types>");
    // A reader finds the sheet by following links: this part names xl/workbook.xml, whose sheet
    // carries rId1, and the workbook's own relationships turn rId1 into the sheet's path. A
    // renamed part or id has to change at both ends.
    addPart(archive, "_rels/.rels",
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
            "Id=\"rId1\" Type=\"" + rel + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    addPart(archive, "xl/workbook.xml",
            "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets><sheet "
            "name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    // The targets are relative to the xl folder, where the workbook lies.
    addPart(archive, "xl/_rels/workbook.xml.rels",
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\"" + rel + "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
            "<Relationship Id=\"rId2\" Type=\"" + rel + "sharedStrings\" Target=\"sharedStrings.xml\"/>"
            "</Relationships>");
    addPart(archive, "xl/sharedStrings.xml", shared);
    addPart(archive, "xl/worksheets/sheet1.xml", sheet);
    // The archive is written only here, so a full disk or an unwritable folder shows up at this
    // call.
    if (zip_close(archive) != 0)
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Leaves the writing to the script, which gets the target path, the rows and the columns as
// arguments. The call blocks until the script ends; a script that cannot start, crashes or returns
// another code than 0 stops the whole run.
QString makeXls(int rows)
{
    const QString path = tempDir().filePath(QStringLiteral("bench-%1.xls").arg(rows));
    if (QFile::exists(path))
        return path;
    const QString script = QStringLiteral(VESPRAL_SOURCE_DIR "/scripts/make-workbook-fixtures");
    if (QProcess::execute(script, {QStringLiteral("--bench-xls"), path, QString::number(rows), QString::number(kCols)}) != 0)
        qFatal("cannot run %s", qPrintable(script));
    return path;
}

// Shared loop of both workbook formats. The store is built and freed inside the timed span, so the
// figures include its release. The row count includes the header.
void importInto(benchmark::State &state, const QString &path, std::int64_t rows)
{
    for (auto _ : state) {
        CellStore store;
        const auto result = importWorkbookInto(store, path, QLocale::c());
        if (result.rows != rows || result.cols != kCols)
            state.SkipWithError("wrong size");
        // Columns and rows of the store count from 0, so this is the last cell of the sheet.
        benchmark::DoNotOptimize(store.cell(kCols - 1, rows - 1));
    }
    state.SetItemsProcessed(state.iterations() * rows * kCols);
}

void BM_ImportXlsx100kBy20(benchmark::State &state)
{
    const QString path = makeXlsx(100000);
    importInto(state, path, 100000);
}

void BM_ImportXls65535By20(benchmark::State &state)
{
    // One row short of the 65,536 an .xls sheet can hold.
    const QString path = makeXls(65535);
    importInto(state, path, 65535);
}

// Here the exception is the expected outcome: an AppError ends the iteration quietly, and an
// import that returns marks the benchmark as failed. Another type of exception is not caught and
// would end the program.
void BM_RefuseEntityBomb(benchmark::State &state)
{
    const QString path = QStringLiteral(VESPRAL_SOURCE_DIR "/tests/data/workbooks/entity-bomb.xlsx");
    for (auto _ : state) {
        // A new store for each pass, so that nothing a refused import left behind reaches the next
        // one.
        CellStore store;
        try {
            importWorkbookInto(store, path, QLocale::c());
            state.SkipWithError("the bomb was read");
        } catch (const AppError &) {
        }
    }
}

} // namespace

// No fixed number of passes here: the library repeats the refusal until its timing is steady
// enough, while the long imports below get three passes each.
BENCHMARK(BM_RefuseEntityBomb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportXlsx100kBy20)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportXls65535By20)->Unit(benchmark::kMillisecond)->Iterations(3);
