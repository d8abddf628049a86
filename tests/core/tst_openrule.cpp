// The open rule: which reader every route runs for a file's name, the Open dialog's filters, the
// content check for names that say nothing, and a script's document opened by it.
#include "core/Document.h"
#include "core/OpenRule.h"
#include "core/base/AppError.h"

#include <QTemporaryDir>
#include <QFile>
#include <QtTest>
#include <sys/stat.h>

using OpenRule::Route;

// Pins down how a file's path, the route it came by and the chosen filter lead to a reader. Most
// tests fill an OpenRule::Request, pass it to decide() and compare the reader, the kind and
// byContent of the Decision; two pass a small type table of their own, so they don't depend on the
// program's. A request may carry a head callable that supplies the file's first bytes, and
// counting its calls shows when the content is looked at. The last tests go through
// Document::open() with real files, a pipe and a missing path. The metatype declarations let the
// enums travel through QTest's data columns.
Q_DECLARE_METATYPE(OpenRule::Route)
Q_DECLARE_METATYPE(FileKind)
Q_DECLARE_METATYPE(TableReader)

namespace {

// The dialog's filters in the order it shows them.
enum Filter { Excel, DataBaseFilter, TextTables, OpenDocument, Recordings, Matlab, Hdf5, Sound, AllFiles };

// Stands in as a type's content check: it gets the first bytes and answers whether the type takes
// them. One semicolon anywhere is enough, so "a;b\n1;2\n" is taken and "2\n3\n" is not.
bool hasSemicolon(const QByteArray &head) { return head.contains(';'); }

// The directory macro is joined to the literal beside it by the preprocessor, so it must expand to
// a string literal. The name is read as Latin-1, which suits plain ASCII file names.
QString example(const char *name) { return QStringLiteral(VESPRAL_SOURCE_DIR "/examples/") + QLatin1String(name); }
QString fixture(const char *name) { return QStringLiteral(VESPRAL_TEST_DATA "/") + QLatin1String(name); }

} // namespace

// QTest pairs each slot with the slot of the same name ending in _data and runs it once per row,
// so the two must be renamed together.
class TestOpenRule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readerForRouteAndName_data()
    {
        // The columns are filled by position: the order and the types here must match the values
        // streamed in the row helper below, and the names must match the QFETCH calls.
        QTest::addColumn<Route>("route");
        QTest::addColumn<int>("filter");
        QTest::addColumn<bool>("openedAsProject");
        QTest::addColumn<QString>("path");
        QTest::addColumn<FileKind>("kind");
        QTest::addColumn<TableReader>("reader");
        // The filter parameter is an int, so a Filter enumerator is converted before it reaches
        // the int column. Rows without a known dialog filter pass -1.
        const auto row = [](const char *name, Route route, int filter, bool asProject, const char *path, FileKind kind,
                            TableReader reader) {
            QTest::newRow(name) << route << filter << asProject << QString::fromUtf8(path) << kind << reader;
        };
        using K = FileKind;
        using R = TableReader;
        // A chosen filter decides, never the name.
        row("dialog, Excel filter, .vdb", Route::OpenDialog, Excel, false, "/d/a.vdb", K::Workbook, R::Workbook);
        // Kind and reader both come from the filter here: the .xlsx name would give Workbook for
        // each of them.
        row("dialog, data base filter, workbook", Route::OpenDialog, DataBaseFilter, false, "/d/b.xlsx", K::DataBase,
            R::DataBase);
        // With this filter a project is not replayed; its kind too is reported as DataBase, unlike
        // under "All files" below, where the kind stays Project.
        row("dialog, data base filter, project", Route::OpenDialog, DataBaseFilter, false, "/d/p.vpr", K::DataBase,
            R::DataBase);
        row("dialog, text filter, workbook name", Route::OpenDialog, TextTables, false, "/d/b.xlsx", K::TextTable,
            R::TextTable);
        row("dialog, OpenDocument filter", Route::OpenDialog, OpenDocument, false, "/d/s.ods", K::Workbook,
            R::Workbook);
        // "All files": the name decides, and a project still gives only its data base.
        row("dialog, all files, .VDB", Route::OpenDialog, AllFiles, false, "/d/x.VDB", K::DataBase, R::DataBase);
        row("dialog, all files, .XLSX", Route::OpenDialog, AllFiles, false, "/d/x.XLSX", K::Workbook, R::Workbook);
        row("dialog, all files, .Csv", Route::OpenDialog, AllFiles, false, "/d/x.Csv", K::TextTable, R::TextTable);
        row("dialog, all files, .fods", Route::OpenDialog, AllFiles, false, "/d/x.fods", K::Workbook, R::Workbook);
        // Kind and reader part ways: the kind says what the name is, the reader what this route
        // does with it. Code that looks at the kind alone would replay this project.
        row("dialog, all files, project", Route::OpenDialog, AllFiles, false, "/d/p.vpr", K::Project, R::DataBase);
        // An unknown name falls back to the data base reader in the dialog, while the same name as
        // a start file falls back to the project reader.
        row("dialog, all files, other", Route::OpenDialog, AllFiles, false, "/d/notes.pdf", K::Unknown, R::DataBase);
        row("dialog, all files, .EDF", Route::OpenDialog, AllFiles, false, "/d/sleep.EDF", K::Recording, R::Edf);
        // The HDF5 filter sends a .mat file to the HDF5 reader; by its name alone, as in the start
        // file row below, it goes to the Matlab reader.
        row("dialog, HDF5 filter, .mat", Route::OpenDialog, Hdf5, false, "/d/x.mat", K::Recording, R::Hdf5);
        row("drop, .flac", Route::Drop, -1, false, "/d/take.flac", K::Recording, R::Sound);
        row("start file, .mat", Route::StartFile, -1, false, "/d/run.Mat", K::Recording, R::Matlab);
        row("command line, .h5", Route::CommandLine, -1, false, "/d/run.h5", K::Recording, R::Hdf5);
        row("recent, .bdf", Route::Recent, -1, false, "/d/x.bdf", K::Recording, R::Edf);
        // Without a filter index the dialog behaves as under "All files": the .tsv name picks the
        // reader.
        row("dialog, no filter known", Route::OpenDialog, -1, false, "/d/x.tsv", K::TextTable, R::TextTable);
        // The project dialog replays whatever it is given.
        row("project dialog, project", Route::ProjectDialog, -1, false, "/d/p.vpr", K::Project, R::Project);
        // The name still sets the kind to Workbook, but this route overrides the reader.
        row("project dialog, workbook name", Route::ProjectDialog, -1, false, "/d/b.xlsx", K::Workbook, R::Project);
        // A start file: workbooks and tables by their name in any case, anything else a project.
        row("start, .xls", Route::StartFile, -1, false, "/d/b.xls", K::Workbook, R::Workbook);
        row("start, .XLSX", Route::StartFile, -1, false, "/d/b.XLSX", K::Workbook, R::Workbook);
        row("start, .Xls", Route::StartFile, -1, false, "/d/b.Xls", K::Workbook, R::Workbook);
        row("start, .ODS", Route::StartFile, -1, false, "/d/s.ODS", K::Workbook, R::Workbook);
        row("start, .TSV", Route::StartFile, -1, false, "/d/t.TSV", K::TextTable, R::TextTable);
        row("start, .dat", Route::StartFile, -1, false, "/d/log.dat", K::TextTable, R::TextTable);
        row("start, project", Route::StartFile, -1, false, "/d/p.vpr", K::Project, R::Project);
        // A .vdb file is replayed as a project when it starts the program, but read as a data base
        // when dropped or picked from the recent files. The three rows for it differ in route
        // alone.
        row("start, data base", Route::StartFile, -1, false, "/d/b.vdb", K::DataBase, R::Project);
        row("start, other", Route::StartFile, -1, false, "/d/notes.pdf", K::Unknown, R::Project);
        // The extension is the file name's, not a folder's.
        row("start, dotted folder", Route::StartFile, -1, false, "/d/book.xls/data", K::Unknown, R::Project);
        // Only the last extension counts: this one is "bak", which no type has, so the xlsx before
        // it is ignored.
        row("start, two extensions", Route::StartFile, -1, false, "/d/book.xlsx.bak", K::Unknown, R::Project);
        row("command line, text table", Route::CommandLine, -1, false, "/d/heating-logger.csv", K::TextTable,
            R::TextTable);
        row("command line, .XLS", Route::CommandLine, -1, false, "/d/b.XLS", K::Workbook, R::Workbook);
        row("command line, project", Route::CommandLine, -1, false, "/d/p.vpr", K::Project, R::Project);
        row("command line, data base", Route::CommandLine, -1, false, "/d/b.vdb", K::DataBase, R::Project);
        // A drop: a project replays, a data base or an unknown name is read as a data base.
        row("drop, .VPR", Route::Drop, -1, false, "/d/p.VPR", K::Project, R::Project);
        row("drop, data base", Route::Drop, -1, false, "/d/b.vdb", K::DataBase, R::DataBase);
        row("drop, workbook", Route::Drop, -1, false, "/d/b.xlsx", K::Workbook, R::Workbook);
        row("drop, text", Route::Drop, -1, false, "/d/t.txt", K::TextTable, R::TextTable);
        row("drop, other", Route::Drop, -1, false, "/d/notes", K::Unknown, R::DataBase);
        // A recent file opens as it was opened last.
        row("recent, project by name", Route::Recent, -1, false, "/d/p.vpr", K::Project, R::Project);
        // The remembered flag is what selects the project reader; the name gives no kind, and the
        // kind stays Unknown.
        row("recent, opened as a project", Route::Recent, -1, true, "/d/p.bak", K::Unknown, R::Project);
        row("recent, data base", Route::Recent, -1, false, "/d/b.vdb", K::DataBase, R::DataBase);
        row("recent, workbook", Route::Recent, -1, false, "/d/b.XLS", K::Workbook, R::Workbook);
    }

    void readerForRouteAndName()
    {
        QFETCH(Route, route);
        QFETCH(int, filter);
        QFETCH(bool, openedAsProject);
        QFETCH(QString, path);
        QFETCH(FileKind, kind);
        QFETCH(TableReader, reader);
        // No head callable is set, so the decision can rest on the name, the route and the filter
        // alone. That is why byContent must be false for each row.
        OpenRule::Request request{path, route, filter};
        request.openedAsProject = openedAsProject;
        const OpenRule::Decision decision = OpenRule::decide(request);
        QCOMPARE(decision.reader, reader);
        QCOMPARE(decision.kind, kind);
        // Replaying follows the reader, not the kind: a start file b.vdb has kind DataBase and
        // replays, while p.vpr under "All files" has kind Project and does not.
        QCOMPARE(decision.replays(), reader == TableReader::Project);
        QVERIFY(!decision.byContent);
    }

    void kindIgnoresTheCase_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<FileKind>("kind");
        QTest::newRow("project") << "/d/x.vpr" << FileKind::Project;
        QTest::newRow("data base") << "x.VDB" << FileKind::DataBase;
        QTest::newRow("workbook") << "x.XLSX" << FileKind::Workbook;
        QTest::newRow("workbook, mixed case") << "x.xLsX" << FileKind::Workbook;
        QTest::newRow("OpenDocument") << "x.fods" << FileKind::Workbook;
        QTest::newRow("text table") << "log.dat" << FileKind::TextTable;
        QTest::newRow("other") << "notes.pdf" << FileKind::Unknown;
        QTest::newRow("no extension") << "README" << FileKind::Unknown;
        // The extension is empty here and must not match a type, just as a name without a full
        // stop does not.
        QTest::newRow("a full stop only") << "name." << FileKind::Unknown;
    }
    void kindIgnoresTheCase()
    {
        QFETCH(QString, path);
        QFETCH(FileKind, kind);
        QCOMPARE(OpenRule::kindOf(path), kind);
    }

    void theOpenDialogsFilters()
    {
        // The positions are part of the contract, since a request carries the filter as an index:
        // Excel is 0, "All files" is 8, matching the Filter enum above. "All supported files"
        // comes after it at 9, so it shifts none of them. Projects have no filter, and *.vpr is
        // absent from the joined list too.
        QCOMPARE(OpenRule::openDialogFilters(),
                 QStringList({"Excel files (*.xls *.xlsx)", "VESPRAL system data base (*.vdb)",
                              "Text tables (*.csv *.tsv *.txt *.dat)", "OpenDocument spreadsheets (*.ods *.fods)",
                              "EDF and BDF recordings (*.edf *.bdf)", "MATLAB files (*.mat)",
                              "HDF5 files (*.h5 *.hdf5 *.he5)",
                              "Sound files (*.wav *.flac *.ogg *.oga *.aif *.aiff *.au *.snd *.w64 *.caf)",
                              "All files (*)",
                              "All supported files (*.xls *.xlsx *.vdb *.csv *.tsv *.txt *.dat *.ods *.fods *.edf *.bdf *.mat *.h5 *.hdf5 *.he5 *.wav *.flac *.ogg *.oga *.aif *.aiff *.au *.snd *.w64 *.caf)"}));
    }

    // What a file's first bytes show, whatever its name: the question the window asks when the
    // chosen filter's reader refuses a file rests on it.
    void contentTellsTheKind_data()
    {
        QTest::addColumn<QByteArray>("head");
        // The kind travels as an int so that -1 can stand beside the enum's values.
        QTest::addColumn<int>("kind"); // -1: nothing known
        // The length is given because the bytes contain zeros: built from the bare literal, the
        // array would end after five bytes.
        QTest::newRow("zip archive") << QByteArray("PK\x03\x04\x14\x00\x06\x00", 8) << int(FileKind::Workbook);
        QTest::newRow("compound file") << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\x00\x00", 10)
                                       << int(FileKind::Workbook);
        // Four lines of single numbers are taken for a data base, while the two lines of the "one
        // column" row are a text table. A change to either check has to keep them apart.
        QTest::newRow("data base") << QByteArray("2\r\n3\r\n-1\r\n-1\r\n") << int(FileKind::DataBase);
        QTest::newRow("text table") << QByteArray("t;u\n1;2\n") << int(FileKind::TextTable);
        QTest::newRow("one column of numbers, two lines") << QByteArray("1\n2\n") << int(FileKind::TextTable);
        // The bytes are read while the rows are built. If the file can't be opened, QVERIFY leaves
        // this function and the rows after it are not added.
        QFile sound(QStringLiteral(VESPRAL_TEST_DATA "/signals/stereo.wav"));
        QVERIFY(sound.open(QIODevice::ReadOnly));
        QTest::newRow("sound file") << sound.read(1024) << int(FileKind::Recording);
        // The literal is split because a hex escape takes as many hex digits as follow: joined up,
        // the E of ELF would become part of \x7F.
        QTest::newRow("binary") << QByteArray("\x7F" "ELF\x02\x01\x01\x00", 8) << -1;
        QTest::newRow("empty") << QByteArray() << -1;
    }
    void contentTellsTheKind()
    {
        QFETCH(QByteArray, head);
        QFETCH(int, kind);
        // The .xls name and filter 0 both point to a workbook, so the rows that expect another
        // kind, or none, prove that recognise() goes by the bytes.
        OpenRule::Request request(QStringLiteral("/d/file.xls"), Route::OpenDialog, 0);
        request.head = [head] { return head; };
        const OpenRule::FileType *type = OpenRule::recognise(request);
        // recognise() returns a null pointer when no type takes the bytes, so it is tested before
        // the kind is read and becomes the -1 of the table.
        QCOMPARE(type ? int(type->kind) : -1, kind);
    }

    // A type is one entry: its filter, its extensions and its reader follow from it alone.
    void aNewTypeIsOneEntry()
    {
        // The project entry has a null filter label: its extension belongs to the table, but it
        // gets no line in the dialog.
        const OpenRule::FileType types[] = {
            {FileKind::Workbook, "Workbooks", "xls", TableReader::Workbook},
            {FileKind::TextTable, "Logger output", "log", TableReader::TextTable},
            {FileKind::Project, nullptr, "vpr", TableReader::Project},
        };
        QCOMPARE(OpenRule::openDialogFilters(types), QStringList({"Workbooks (*.xls)", "Logger output (*.log)",
                                                                  "All files (*)", "All supported files (*.xls *.log)"}));
        QCOMPARE(OpenRule::decide({"/d/run.LOG", Route::Drop}, types).reader, TableReader::TextTable);
        // This table has no csv, so the name is unknown and the drop falls back to the data base
        // reader, although no entry here names that reader.
        QCOMPARE(OpenRule::decide({"/d/run.csv", Route::Drop}, types).reader, TableReader::DataBase);
        // Index 1 is the second entry, "Logger output", and it wins over the .xls name.
        QCOMPARE(OpenRule::decide({"/d/run.xls", Route::OpenDialog, 1}, types).reader, TableReader::TextTable);
        // Two entries have a filter, so index 2 is "All files" and the name decides. The index of
        // "All files" moves with the table and can't be a fixed number.
        QCOMPARE(OpenRule::decide({"/d/run.log", Route::OpenDialog, 2}, types).reader, TableReader::TextTable);
        QCOMPARE(OpenRule::decide({"/d/run.dat", Route::OpenDialog, 2}, types).reader, TableReader::DataBase);
    }

    void contentDecidesWhereTheNameSaysNothing()
    {
        // Only the second entry has a content check; the data base entry can be reached by its
        // name, its filter or the fallback, not by content.
        const OpenRule::FileType types[] = {
            {FileKind::DataBase, "Data bases", "vdb", TableReader::DataBase},
            {FileKind::TextTable, "Text tables", "csv", TableReader::TextTable, hasSemicolon},
        };
        int reads = 0;
        QByteArray content = "a;b\n1;2\n";
        OpenRule::Request request{"/d/export", Route::Drop};
        // Both variables are captured by reference, so later assignments to content and resets of
        // reads take effect without a new request.
        request.head = [&reads, &content] {
            ++reads;
            return content;
        };

        OpenRule::Decision decision = OpenRule::decide(request, types);
        QCOMPARE(decision.reader, TableReader::TextTable);
        QCOMPARE(decision.kind, FileKind::TextTable);
        QVERIFY(decision.byContent);
        // One decision asks for the first bytes once, so a caller's hook that opens the file does
        // so a single time.
        QCOMPARE(reads, 1);

        // Content that no check takes: as without the hook.
        content = "2\n3\n";
        // The reader equals the data base entry's, yet it comes from the drop's fallback: the kind
        // is Unknown and byContent is false.
        decision = OpenRule::decide(request, types);
        QCOMPARE(decision.reader, TableReader::DataBase);
        QCOMPARE(decision.kind, FileKind::Unknown);
        QVERIFY(!decision.byContent);

        // A start file that no check takes stays a project; one that is taken is read as one.
        request.route = Route::StartFile;
        QCOMPARE(OpenRule::decide(request, types).reader, TableReader::Project);
        content = "x;y\n";
        QCOMPARE(OpenRule::decide(request, types).reader, TableReader::TextTable);

        // A name that says what it is, or a chosen filter, reads nothing.
        reads = 0;
        // The content still holds a semicolon, so a text table here would show that the bytes had
        // been consulted in spite of the name.
        request.path = QStringLiteral("/d/export.vdb");
        QCOMPARE(OpenRule::decide(request, types).reader, TableReader::Project);
        request.route = Route::OpenDialog;
        request.filterIndex = 0;
        request.path = QStringLiteral("/d/export");
        // Filter 0 is the data base entry, and it holds even for a path without an extension whose
        // content the text check would take.
        QCOMPARE(OpenRule::decide(request, types).reader, TableReader::DataBase);
        QCOMPARE(reads, 0);
        // The program's own table tells recordings by their first bytes when the name says nothing.
        request.route = Route::Drop;
        // The 8 characters and 248 spaces make 256 bytes, the size of the fixed part of an EDF
        // header. The path is still the bare "/d/export", so the name gives no help.
        content = QByteArray("0       ") + QByteArray(248, ' ');
        decision = OpenRule::decide(request);
        QCOMPARE(decision.reader, TableReader::Edf);
        QVERIFY(decision.byContent);
        QCOMPARE(reads, 1);
        // The explicit length of 16 keeps the zero bytes and what follows them; without it the
        // array would stop before WAVE.
        content = QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16);
        QCOMPARE(OpenRule::decide(request).reader, TableReader::Sound);
        // recognise() calls such bytes a text table, but decide() with the program's own table
        // does not act on that: a nameless drop of semicolon text still goes to the data base
        // reader.
        content = "x;y\n1;2\n";
        QCOMPARE(OpenRule::decide(request).reader, TableReader::DataBase);
    }

    // A script's document opens each kind as the window's start file does; the copy gives the
    // file a name whose extension is in upper case.
    void aDocumentOpensEachKind_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("firstColumn");
        QTest::addColumn<qint64>("columns");
        QTest::addColumn<int>("curves");
        // True where the document must remember the opened path as its project file; for the other
        // rows that name must stay empty.
        QTest::addColumn<bool>("project");
        QTest::newRow("project") << example("oscillations.vpr") << "p.VPR" << "Time, s" << qint64(5) << 3 << true;
        // The data base counts as a project here because a start file's .vdb gets the project
        // reader. It brings no curves, unlike the project of the same name above.
        QTest::newRow("data base") << example("oscillations.vdb") << "b.vdb" << "Time, s" << qint64(5) << 0 << true;
        QTest::newRow("text table") << example("heating-logger.csv") << "t.CSV" << "Time, s" << qint64(5) << 0
                                    << false;
        QTest::newRow("workbook") << fixture("workbooks/numeric.xlsx") << "w.XLSX" << "Time" << qint64(3) << 0
                                  << false;
        QTest::newRow("old workbook") << fixture("workbooks/numeric.xls") << "w.Xls" << "Time" << qint64(3) << 0
                                      << false;
        QTest::newRow("OpenDocument") << fixture("opendocument/numeric.ods") << "s.ODS" << "Time" << qint64(3) << 0
                                      << false;
    }
    void aDocumentOpensEachKind()
    {
        QFETCH(QString, source);
        QFETCH(QString, name);
        QFETCH(QString, firstColumn);
        QFETCH(qint64, columns);
        QFETCH(int, curves);
        QFETCH(bool, project);
        // The directory is removed with this object, so it is declared before the document and
        // outlives it.
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QVERIFY(QFile::copy(source, path));
        QStringList warnings;
        Messages::setSink([&warnings](Messages::Kind, const QString &text) { warnings.append(text); });
        Document document;
        const ReplayReport report = document.open(path);
        // The sink refers to the local warnings list, so it is taken off before the checks: a
        // failing QCOMPARE returns at once and would leave it pointing at a dead object.
        Messages::resetSink();
        QCOMPARE(report.failure, QString());
        QCOMPARE(warnings, QStringList());
        QCOMPARE(document.cells().colCount(), columns);
        // Row 0 holds the column headings, so this cell shows that the heading was read as well as
        // the right number of columns.
        QCOMPARE(document.cells().cell(0, 0), firstColumn);
        QCOMPARE(document.curveCount(), curves);
        // A project, or a data base opened as one, is the document's project file.
        QCOMPARE(document.state().ProjectFileName, project ? path : QString());
    }

    void aDocumentRefusesWhatItCannotRead()
    {
        QTemporaryDir dir;
        const QString fifo = dir.filePath(QStringLiteral("pipe.csv"));
        // Nobody writes to this pipe, so a plain blocking open for reading would hang the test.
        // The .csv name makes the rule pick the text table reader, and the refusal has to come
        // from what the path is.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        for (const QString &path : {fifo, dir.filePath(QStringLiteral("missing.vpr"))}) {
            // A new document for each path, so that DbLoaded can't be left over from the one
            // before.
            Document document;
            QVERIFY_THROWS_EXCEPTION(AppError, document.open(path));
            QVERIFY(!document.state().DbLoaded);
        }
    }
};

// These tests need an application object but no GUI. The moc file is included below because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestOpenRule)
#include "tst_openrule.moc"
