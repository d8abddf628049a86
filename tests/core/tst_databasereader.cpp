/*
 * Checks how a data base text becomes cells: its bytes are decoded into lines, the first two lines
 * give the counts, 31 more are carried along, and each later line either opens a column or adds a
 * value to the current one. The same cases go through a plain list of lines and through the
 * threaded reader with tiny pieces, and both must agree. Other tests cover the layers below, such
 * as encodings, line breaks, whole-file reads and the refusal of what is no regular file, and then
 * progress, cancelling and the writing of lines. The default locale is shared state, set anew
 * before each row.
 */
#include "core/base/AppError.h"
#include "core/data/CellStore.h"
#include "core/data/DataBaseText.h"
#include "core/base/NumberText.h"
#include "core/base/TextFileDecoding.h"
#include "core/data/WorkbookReader.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <sys/stat.h>
#include <cstring>
#include <functional>

namespace {

// Counts, 31 reserved lines that would fail as counts if they were read, then the cells.
QStringList dataBaseLines(qint64 cols, qint64 rows, const QStringList &cellLines)
{
    // The cells begin at index 33: two counts, then 31 lines. The text "reserved 0" is no integer,
    // so a reader that took a third count would fail loudly.
    QStringList lines{QString::number(cols), QString::number(rows)};
    for (int i = 0; i < 31; ++i)
        lines.append(QStringLiteral("reserved %1").arg(i));
    return lines + cellLines;
}

// The ways in: a list of all lines, and the file's bytes cut into pieces of a few bytes that
// several threads parse, so that columns and lines straddle pieces.
using Loader = std::function<DataBaseCounts(const QStringList &, CellStore &)>;

// Both loaders take the same arguments, so a test can loop over them; the name goes into failure
// texts. The first writes into the store it is given. The second builds a table of its own and
// replaces the store, and if the read throws, the store stays untouched.
QList<QPair<const char *, Loader>> loaders()
{
    return {
        {"from list", [](const QStringList &lines, CellStore &cells) { return loadDataBaseText(lines, cells); }},
        {"in pieces",
         [](const QStringList &lines, CellStore &cells) {
             LoadControl control;
             control.threads = 3;
             // With 5 bytes a piece even "Time, s\r\n", 9 bytes long, is spread over at least two
             // pieces.
             control.pieceBytes = 5;
             DataBaseTable table = readDataBase(TextFile::encodeLines(lines), control);
             // Only the cells are moved out, so the counts are still good to return.
             cells = std::move(table.cells);
             return table.counts;
         }},
    };
}

// Everything a reader stored, for comparing two reads.
QList<QStringList> storedCells(const CellStore &cells)
{
    // Takes each column to its own stored length, so columns that differ only in length compare as
    // different. The declared counts are not part of the result.
    QList<QStringList> columns;
    for (std::int64_t c = 0; c < cells.storedColumns(); ++c) {
        QStringList column;
        for (std::int64_t r = 0; r < cells.storedRows(c); ++r)
            column.append(cells.cell(c, r));
        columns.append(column);
    }
    return columns;
}

// Catches AppError alone. The cancel test needs its own catch, since it has to know the
// exception's type and not a message.
QString errorOf(const std::function<void()> &body)
{
    try {
        body();
    } catch (const AppError &error) {
        return error.message();
    }
    return QStringLiteral("(no error)");
}

// Written out by hand so that the decoder is not checked against an encoder of the same library.
// The letter В, U+0412, becomes 12 04 in little endian and 04 12 in big endian. No mark is added;
// the rows put it in front themselves.
QByteArray utf16(const QString &text, bool littleEndian)
{
    QByteArray bytes;
    for (const QChar ch : text) {
        const char high = static_cast<char>(ch.unicode() >> 8);
        const char low = static_cast<char>(ch.unicode() & 0xFF);
        bytes.append(littleEndian ? low : high).append(littleEndian ? high : low);
    }
    return bytes;
}

} // namespace

class TestDataBaseReader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // placesCells() changes the default locale for some rows, so each row starts again from C.
    void init() { QLocale::setDefault(QLocale::c()); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::system()); }

    void placesCells_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<qint64>("cols");
        QTest::addColumn<qint64>("rows");
        QTest::addColumn<QStringList>("cellLines");
        QTest::addColumn<QList<QStringList>>("expected");

        const QString c = QStringLiteral("C");
        const QString de = QStringLiteral("de");
        // A line that is no number opens a column, and the numbers after it fill the rows below.
        // "Time, s" shows that a comma in a name does not split it.
        QTest::newRow("names open columns, values follow") << c << 2LL << 3LL
            << QStringList{"Time, s", "0", "0.5", "Voltage, V", "1.5", "-2"}
            << QList<QStringList>{{"Time, s", "0", "0.5"}, {"Voltage, V", "1.5", "-2"}};
        // The first cell line opens column 0 whatever it holds, so here the number 1.5 lands in
        // row 0, where a name usually stands.
        QTest::newRow("value on line 33 is the name of column 0") << c << 2LL << 3LL
            << QStringList{"1.5", "2.5", "Name", "3"}
            << QList<QStringList>{{"1.5", "2.5"}, {"Name", "3"}};
        // 2020 was meant as a name, but the text cannot tell: it becomes row 2 of A, and two
        // columns are stored instead of three.
        QTest::newRow("numeric name is one more value of the previous column") << c << 2LL << 3LL
            << QStringList{"A", "1", "2020", "B", "2"}
            << QList<QStringList>{{"A", "1", "2020"}, {"B", "2"}};
        // An empty line is no number, so it opens a column just as a name does, with an empty row
        // 0.
        QTest::newRow("empty line opens a column without name") << c << 2LL << 2LL
            << QStringList{"A", "1", "", "2"}
            << QList<QStringList>{{"A", "1"}, {"", "2"}};
        QTest::newRow("empty line 33") << c << 1LL << 2LL
            << QStringList{"", "1"} << QList<QStringList>{{"", "1"}};
        // Surrounding blanks do not stop "  1.5 " from being a value, and they are kept in the
        // cell.
        QTest::newRow("text stored as the file has it") << c << 1LL << 4LL
            << QStringList{" A ", "  1.5 ", "1e3", "+7"}
            << QList<QStringList>{{" A ", "  1.5 ", "1e3", "+7"}};
        // None of these count as numbers, so each opens its own column: six are stored although
        // one is declared. 1e400 is past the largest double, about 1.8e308.
        QTest::newRow("nan, inf, hex, thousands and overflow are names") << c << 1LL << 1LL
            << QStringList{"A", "nan", "inf", "0x10", "1,000.5", "1e400"}
            << QList<QStringList>{{"A"}, {"nan"}, {"inf"}, {"0x10"}, {"1,000.5"}, {"1e400"}};
        // The default locale does not decide what a value is: this row and the next accept comma
        // and point alike.
        QTest::newRow("comma locale: both decimal separators are values") << de << 1LL << 5LL
            << QStringList{"A", "1,5", "2.5", "-0,25", "3e-2"}
            << QList<QStringList>{{"A", "1,5", "2.5", "-0,25", "3e-2"}};
        QTest::newRow("point locale: both decimal separators are values") << c << 1LL << 3LL
            << QStringList{"A", "1,5", "2.5"} << QList<QStringList>{{"A", "1,5", "2.5"}};
        QTest::newRow("no cells: declared size, nothing stored") << c << 3LL << 4LL
            << QStringList{} << QList<QStringList>{};
        QTest::newRow("extra cells are stored beyond the counts") << c << 1LL << 2LL
            << QStringList{"A", "1", "2", "B", "3"}
            << QList<QStringList>{{"A", "1", "2"}, {"B", "3"}};
        QTest::newRow("fewer cells than declared") << c << 3LL << 5LL
            << QStringList{"A", "1"} << QList<QStringList>{{"A", "1"}};
        // 100,000 columns of 2,147,483,647 rows can be declared while just two cells are stored,
        // so memory must follow the cells and not the counts.
        QTest::newRow("largest counts allocate nothing") << c << 100000LL << 2147483647LL
            << QStringList{"A", "1"} << QList<QStringList>{{"A", "1"}};
    }
    void placesCells()
    {
        QFETCH(QString, locale);
        QFETCH(qint64, cols);
        QFETCH(qint64, rows);
        QFETCH(QStringList, cellLines);
        QFETCH(QList<QStringList>, expected);
        // Has to come before the readers run, in case they ask for the default locale.
        QLocale::setDefault(QLocale(locale));

        for (const auto &[name, load] : loaders()) {
            CellStore cells;
            const DataBaseCounts counts = load(dataBaseLines(cols, rows, cellLines), cells);
            QCOMPARE(counts.cols, cols);
            QCOMPARE(counts.rows, rows);
            // The store reports the declared size even where more or fewer cells were stored; the
            // stored sizes are checked separately below.
            QCOMPARE(cells.colCount(), cols);
            QCOMPARE(cells.rowCount(), rows);
            // Compared before the loop, so that a missing column fails here and is not looked up.
            QVERIFY2(cells.storedColumns() == expected.size(), name);
            for (qsizetype col = 0; col < expected.size(); ++col) {
                QVERIFY2(cells.storedRows(col) == expected[col].size(), name);
                for (qsizetype row = 0; row < expected[col].size(); ++row)
                    QCOMPARE(cells.cell(col, row), expected[col][row]);
            }
        }
    }

    // Loading from a list writes over a store that is already filled: cells the file has are
    // replaced, the rest stay. The loader in pieces cannot show this, as it swaps the whole store.
    void keepsEarlierCellsWhereTheFileHasNone()
    {
        CellStore cells;
        cells.setCell(0, 0, QStringLiteral("old name"));
        // Row 5 and column 4 lie outside the declared 1 by 2, and even there the old text survives
        // the load.
        cells.setCell(0, 5, QStringLiteral("old far"));
        cells.setCell(4, 0, QStringLiteral("old column"));
        loadDataBaseText(dataBaseLines(1, 2, {"A", "1"}), cells);
        QCOMPARE(cells.cell(0, 0), QStringLiteral("A"));
        QCOMPARE(cells.cell(0, 1), QStringLiteral("1"));
        QCOMPARE(cells.cell(0, 5), QStringLiteral("old far"));
        QCOMPARE(cells.cell(4, 0), QStringLiteral("old column"));
    }

    void handsOutLeadingLinesOfAProject()
    {
        QStringList lines = dataBaseLines(1, 2, {"A", "1"});
        // Alters the first reserved line, so the test sees that these lines come back as the file
        // has them and not as a fixed filler.
        lines[2] = QStringLiteral("0");
        const DataBaseTable table = readDataBase(TextFile::encodeLines(lines));
        QCOMPARE(table.leadingLines, lines.mid(0, FirstCellLine));
        QCOMPARE(table.cells.cell(0, 1), QStringLiteral("1"));
    }

    void rejectsBadCounts_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("message");
        QTest::newRow("no lines") << QStringList{} << "The data base has no header line.";
        QTest::newRow("one line") << QStringList{"5"}
                                  << "The data base ends after its column count on line 0; the row count is missing.";
        QTest::newRow("line 0 converts before line 1 is missed") << QStringList{"abc"}
                                                              << "'abc' is not a valid integer value";
        QTest::newRow("column count not integer") << QStringList{"x", "5"} << "'x' is not a valid integer value";
        QTest::newRow("row count not integer") << QStringList{"5", "1.5"} << "'1.5' is not a valid integer value";
        // 20 digits are more than a 64-bit integer holds (its largest has 19), so this fails as a
        // number and not as a range.
        QTest::newRow("beyond 64 bits") << QStringList{"99999999999999999999", "1"}
                                        << "'99999999999999999999' is not a valid integer value";
        QTest::newRow("negative columns") << QStringList{"-1", "5"}
                                          << "The column count '-1' on line 0 is out of range.";
        // One past the limit: 100,000 columns are accepted in placesCells_data().
        QTest::newRow("more columns than choosers can list") << QStringList{"100001", "5"}
                                                             << "The column count '100001' on line 0 is out of range.";
        QTest::newRow("absurd rows") << QStringList{"5", "4000000000"}
                                     << "The row count '4000000000' on line 1 is out of range.";
        // 2^31 would turn negative in a signed 32-bit integer. The message must quote it whole and
        // call it out of range, so it has to be read in a wider type first.
        QTest::newRow("just beyond 32 bits") << QStringList{"2147483648", "1"}
                                             << "The column count '2147483648' on line 0 is out of range.";
    }
    void rejectsBadCounts()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, message);
        for (const auto &[name, load] : loaders()) {
            CellStore cells;
            QCOMPARE(errorOf([&] { load(lines, cells); }), message);
            // A refused file leaves the store empty, with either loader.
            QVERIFY2(cells.storedColumns() == 0, name);
        }
    }

    void decodesLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        const QString time = QStringLiteral("Время, с");
        // 100 plain bytes in front place the telling byte well into the text, so a decision from
        // the first bytes alone would be wrong.
        const QByteArray xs(100, 'x');

        QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBF") + time.toUtf8() + "\r\n1.5\r\n"
                                    << QStringList{time, "1.5"};
        // The mark settles the encoding: the bad byte turns into U+FFFD instead of sending the
        // text to Windows-1251. The literal is split because "a" would be read as one more hex
        // digit of the escape before it.
        QTest::newRow("UTF-8 mark: faulty bytes stay UTF-8") << QByteArray("\xEF\xBB\xBF" "a\xFF")
                                                             << QStringList{QStringLiteral(u"a\uFFFD")};
        QTest::newRow("UTF-16LE mark") << QByteArray("\xFF\xFE") + utf16(time + "\r\n1.5", true)
                                       << QStringList{time, "1.5"};
        QTest::newRow("UTF-16BE mark") << QByteArray("\xFE\xFF") + utf16(time + "\n1.5\n", false)
                                       << QStringList{time, "1.5"};
        QTest::newRow("UTF-8 without mark") << time.toUtf8() + "\r\n" << QStringList{time};
        QTest::newRow("UTF-8 after a long ASCII run") << xs + "\xD0\x96" << QStringList{xs + "Ж"};
        QTest::newRow("Windows-1251") << QByteArray("\xC2\xF0\xE5\xEC\xFF\r\n1") << QStringList{"Время", "1"};
        QTest::newRow("Windows-1251 after a long ASCII run") << xs + "\xFF" << QStringList{xs + "я"};
        // D0 96 alone is a valid UTF-8 "Ж". The FF on the next line cannot be UTF-8, so the first
        // line is read as Windows-1251 too and gives two characters.
        QTest::newRow("one faulty byte makes the whole file Windows-1251")
            << QByteArray("\xD0\x96\r\n\xFF") << QStringList{"Р–", "я"};
        // D0 starts a two-byte sequence that does not come, which is enough to make the text
        // Windows-1251.
        QTest::newRow("cut UTF-8 sequence at the end") << QByteArray("abc\xD0") << QStringList{"abcР"};
        // C0 AF would spell "/" in two bytes where one is enough; strict UTF-8 forbids that, so
        // the bytes are two Windows-1251 letters.
        QTest::newRow("overlong form is not UTF-8") << QByteArray("\xC0\xAF") << QStringList{"АЇ"};
        // ED A0 80 would be U+D800, half of a surrogate pair, which UTF-8 does not allow on its
        // own.
        QTest::newRow("encoded surrogate is not UTF-8") << QByteArray("\xED\xA0\x80")
                                                        << QStringList{QStringLiteral(u"н\u00A0Ђ")};
        QTest::newRow("CR") << QByteArray("a\rb\r") << QStringList{"a", "b"};
        QTest::newRow("LF") << QByteArray("a\nb") << QStringList{"a", "b"};
        QTest::newRow("CR LF, CR and LF mixed") << QByteArray("a\r\nb\rc\nd") << QStringList{"a", "b", "c", "d"};
        // Only CR followed by LF is one break. The other way round there is an empty line between
        // them, which in a data base would open a column.
        QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
        // A break ends a line instead of starting a new one, so two breaks give two lines, the
        // second empty.
        QTest::newRow("one break at the end adds no line") << QByteArray("a\r\n\r\n") << QStringList{"a", ""};
        QTest::newRow("a single break is one empty line") << QByteArray("\r\n") << QStringList{""};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
        QTest::newRow("only a mark") << QByteArray("\xEF\xBB\xBF") << QStringList{};
        // Decoding simply stops at the NUL and reports nothing. The explicit length keeps the
        // bytes after it in the array.
        QTest::newRow("NUL ends the text") << QByteArray("a\r\nb\0c\r\nd", 10) << QStringList{"a", "b"};
        // In UTF-16 a NUL is a whole zero unit. The "a" is stored as 61 00, so a search for single
        // zero bytes would stop too early.
        QTest::newRow("NUL ends UTF-16 text") << QByteArray("\xFF\xFE") + utf16(QStringLiteral("a\nb"), true)
                                                     + QByteArray(2, '\0') + utf16(QStringLiteral("c"), true)
                                              << QStringList{"a", "b"};
        // The FF would make the text Windows-1251 if it counted; it lies after the NUL, so the
        // choice of encoding must ignore it.
        QTest::newRow("NUL hides a faulty byte") << QByteArray("\xD0\x96\0\xFF", 4) << QStringList{"Ж"};
    }
    void decodesLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QCOMPARE(TextFile::decodeLines(bytes), lines);
    }

    // Pieces and threads only share the work: every way of cutting the text gives the cells that
    // the rule of the file gives line by line.
    void resultDoesNotDependOnPiecesOrThreads()
    {
        QByteArray bytes = "4\r\n9\n";
        // Mixes lone CR with CR LF in the header too, so the 33 leading lines have to be counted
        // right when a piece ends between CR and LF.
        for (int i = 0; i < 31; ++i)
            bytes += (i % 3 == 0) ? "-1\r" : "-1\r\n";
        const char *breaks[] = {"\r\n", "\n", "\r"};
        const char *cells[] = {"Time, s", "0", "1.50", "+3", "1e5", " 7 ", "", "-0,25", "Время", "12345678901234567890",
                               "1e400", "nan", "007", "2", "Температура, °C", "5.", "3"};
        // Steps of 7 through 17 cells and of 5 through 3 breaks meet in each of the 51
        // combinations, and 300 rounds go through them more than five times.
        for (int i = 0; i < 300; ++i) {
            bytes += cells[(i * 7) % std::size(cells)];
            // Cell and break can merge with their neighbours: at i = 47 an empty cell ended by LF
            // follows a CR, and the two read as one break. That is why the expectation starts from
            // the decoded lines and not from the array.
            bytes += breaks[(i * 5) % 3];
        }
        bytes += "last without break";

        // The rule, line by line.
        const QStringList lines = TextFile::decodeLines(bytes);
        QList<QStringList> expected;
        for (qsizetype i = FirstCellLine; i < lines.size(); ++i) {
            // The first cell line opens a column even if it is a number; later ones do so when
            // they are no value.
            if (expected.isEmpty() || !NumberText::isValue(lines[i]))
                expected.append(QStringList());
            expected.last().append(lines[i]);
        }

        // Pieces of one byte split each CR LF and each Cyrillic letter between pieces; 100000 is
        // more than the whole text, so that run has no inner border at all.
        for (const std::int64_t piece : {1, 2, 3, 7, 64, 100000})
            for (const int threads : {1, 2, 5}) {
                LoadControl control;
                control.pieceBytes = piece;
                control.threads = threads;
                const DataBaseTable table = readDataBase(bytes, control);
                QCOMPARE(table.counts.cols, 4);
                QCOMPARE(table.counts.rows, 9);
                QCOMPARE(table.leadingLines, lines.mid(0, FirstCellLine));
                QCOMPARE(storedCells(table.cells), expected);
            }
    }

    // Big files are read in pieces by several threads: every byte lands where it belongs.
    void readsBigFilesWhole_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::newRow("two pieces exactly") << qint64(8) * 1024 * 1024;
        // 13,631,491 bytes, an odd number, so equal pieces of an even size cannot cover it and the
        // last one is shorter.
        QTest::newRow("a short last piece") << qint64(13) * 1024 * 1024 + 3;
    }

    void readsBigFilesWhole()
    {
        QFETCH(qint64, size);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.txt"));
        QByteArray bytes(size, Qt::Uninitialized);
        // A plain cycle of 26 letters would look the same after a shift by a multiple of 26. The i
        // / 4099 term moves the cycle on by a letter every 4099 bytes, so that blocks swapped or
        // misplaced can be noticed.
        for (qint64 i = 0; i < size; ++i)
            bytes[i] = char('a' + (i * 31 + i / 4099) % 26);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), size);
        // Closing writes out what QFile still buffers; without it the read by path could find a
        // shorter file.
        file.close();
        QVERIFY(TextFile::readBytes(path) == bytes);
    }

    void reportsProgressAndCancels()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("base.vdb"));
        QStringList column{"A"};
        for (int i = 0; i < 20000; ++i)
            column.append(QString::number(i));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(TextFile::encodeLines(dataBaseLines(1, 20001, column)));
        file.close();

        LoadControl control;
        // The cells take about 129,000 bytes, so there are more than 30 pieces and room for
        // several reports.
        control.pieceBytes = 4096;
        // Starts below zero, so a first report of 0 counts as in order.
        std::int64_t last = -1;
        std::int64_t lastTotal = 0;
        bool ordered = true;
        control.progress = [&](std::int64_t done, std::int64_t total) {
            // Reports may repeat a value but not go back, nor pass the total; one lapse keeps the
            // flag false for the rest of the read.
            ordered = ordered && done >= last && done <= total;
            last = done;
            lastTotal = total;
        };
        const DataBaseTable table = readDataBase(path, control);
        QVERIFY(ordered);
        QVERIFY(lastTotal > 0);
        // The last report has to reach the total, or a progress bar would stop short of its end.
        QCOMPARE(last, lastTotal);
        QCOMPARE(table.cells.cell(0, 20000), QStringLiteral("19999"));

        std::atomic<bool> cancel{false};
        // The control holds just a pointer, so the flag has to outlive the read.
        control.cancel = &cancel;
        int reports = 0;
        control.progress = [&](std::int64_t done, std::int64_t total) {
            // Cancels from within the second report, after the read has surely begun. The control
            // is reused, so the pieces are still small.
            if (++reports == 2)
                cancel = true;
            // A report of done == total would mean that the read ran to its end in spite of the
            // cancel. Here the check returns from the lambda only, but the failure still counts
            // for the test.
            QVERIFY(done < total);
        };
        bool cancelled = false;
        try {
            readDataBase(path, control);
        } catch (const LoadCancelled &) {
            // A cancelled read ends with its own exception, so a caller can tell it from an error.
            cancelled = true;
        }
        QVERIFY(cancelled);
    }

    // A FIFO or device would block in open() or read without end: refused at once.
    void refusesWhatIsNotARegularFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("device") << "/dev/zero";
        QTest::newRow("folder") << "folder";
    }
    void refusesWhatIsNotARegularFile()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        // The device row uses its kind as the path itself; the other two replace it below.
        QString path = kind;
        if (kind == QLatin1String("fifo")) {
            path = dir.filePath(QStringLiteral("x.vdb"));
            // Nobody writes to this FIFO, so a plain open for reading would wait without end and
            // the test would hang instead of failing.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("folder")) {
            path = dir.path();
        }
        const QString expected = QStringLiteral("Cannot open file \"%1\". It is not a regular file.").arg(path);
        // Three ways in, by data base, by lines and by worksheet, and each has to refuse with the
        // same words.
        QCOMPARE(errorOf([&] { readDataBase(path); }), expected);
        QCOMPARE(errorOf([&] { TextFile::readLines(path); }), expected);
        QCOMPARE(errorOf([&] { readFirstWorksheet(path, QLocale::c()); }), expected);
    }

    void readsWindows1251DataBase()
    {
        CellStore cells;
        // The file is stored in Windows-1251 without a mark, so this goes through the guess of the
        // encoding on a real file.
        const DataBaseCounts counts = readDataBaseFile(QStringLiteral(VESPRAL_TEST_DATA "/windows1251.vdb"), cells);
        QCOMPARE(counts.cols, 2);
        QCOMPARE(counts.rows, 3);
        QCOMPARE(cells.cell(0, 0), QStringLiteral("Время, с"));
        // The comma stays: cells keep the text of the file and are not rewritten as numbers.
        QCOMPARE(cells.cell(0, 2), QStringLiteral("0,5"));
        QCOMPARE(cells.cell(1, 0), QStringLiteral("Температура, °C"));
        QCOMPARE(cells.cell(1, 2), QStringLiteral("21"));
    }

    void reportsFileThatCannotBeOpened()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("missing.vdb"));
        // The reason is the system's own text for ENOENT, asked for here too, so the test holds in
        // whatever language it comes.
        const QString expected = QStringLiteral("Cannot open file \"%1\". %2")
                                     .arg(path, QString::fromLocal8Bit(std::strerror(ENOENT)));
        CellStore cells;
        QCOMPARE(errorOf([&] { readDataBaseFile(path, cells); }), expected);
    }

    void encodesForProjects_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QByteArray>("bytes");
        // No lines give no bytes, while a single empty line would give one break; the two must
        // stay distinct for the way back.
        QTest::newRow("no lines") << QStringList{} << QByteArray();
        QTest::newRow("CR LF after every line") << QStringList{"2", "3"} << QByteArray("2\r\n3\r\n");
        QTest::newRow("empty lines") << QStringList{"", "a", ""} << QByteArray("\r\na\r\n\r\n");
        // The literal is split before "C", which would otherwise be taken as a further hex digit
        // of the escape.
        QTest::newRow("UTF-8 without mark") << QStringList{"Время", "°C"}
                                            << QByteArray("\xD0\x92\xD1\x80\xD0\xB5\xD0\xBC\xD1\x8F\r\n\xC2\xB0"
                                                          "C\r\n");
    }
    void encodesForProjects()
    {
        QFETCH(QStringList, lines);
        QFETCH(QByteArray, bytes);
        QCOMPARE(TextFile::encodeLines(lines), bytes);

        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("project.vpr")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Compares the count of bytes written with the size of the expected bytes, so a short
        // write shows up before the file is read back.
        QCOMPARE(file.write(TextFile::encodeLines(lines)), bytes.size());
        file.close();
        QCOMPARE(TextFile::readBytes(file.fileName()), bytes);
        // The way back: what was encoded must be read as the same lines, the empty ones at the
        // start and the end included.
        QCOMPARE(TextFile::readLines(file.fileName()), lines);
    }

    // The examples are what a user tries first: whole columns within the declared counts,
    // and written exactly as the program writes a data base.
    void examplesAreWholeDataBases_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("oscillations") << "oscillations.vdb";
        QTest::newRow("sensors") << "sensors.vdb";
        QTest::newRow("convection") << "convection.vdb";
    }
    void examplesAreWholeDataBases()
    {
        QFETCH(QString, name);
        const QString path = QStringLiteral(VESPRAL_SOURCE_DIR "/examples/") + name;
        CellStore cells;
        const DataBaseCounts counts = readDataBaseFile(path, cells);
        // Low limits that only prove there is something to look at; with zero counts the
        // comparisons below would pass on an empty file.
        QVERIFY(counts.cols >= 4);
        QVERIFY(counts.rows > 200);
        // Stricter than the reader, which accepts short and extra columns: the examples must fill
        // exactly what they declare.
        QCOMPARE(cells.storedColumns(), counts.cols);
        for (qint64 col = 0; col < counts.cols; ++col)
            QCOMPARE(cells.storedRows(col), counts.rows);
        // Holds only if the file is UTF-8 without a mark and has CR LF after each line, the last
        // one too. An editor or a checkout that changes line breaks makes this fail.
        QCOMPARE(TextFile::encodeLines(TextFile::readLines(path)), TextFile::readBytes(path));
    }
};

// Runs the tests without any application object, so code that needs a QCoreApplication cannot be
// tested here as it stands.
QTEST_APPLESS_MAIN(TestDataBaseReader)
#include "tst_databasereader.moc"
