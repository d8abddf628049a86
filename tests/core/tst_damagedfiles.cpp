// Files that are cut short, hold a NUL, change while they are read or point at the wrong part
// are reported, never read as if whole; what the reports say.
#include "core/Document.h"
#include "core/base/AppError.h"
#include "core/base/TextFileDecoding.h"
#include "core/data/DataBaseText.h"
#include "core/data/OdsReader.h"
#include "core/data/WorkbookFault.h"
#include "core/data/WorkbookImport.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <functional>

namespace {

// Turns a thrown AppError into its message, so that a test can compare texts. Only AppError is
// caught: an exception of an unrelated type leaves this function and must be converted first, as
// budgetNamesTheCell() does with WorkbookFault.
QString errorOf(const std::function<void()> &body)
{
    try {
        body();
    } catch (const AppError &error) {
        return error.message();
    }
    return QStringLiteral("(no error)");
}

// A failed check in here returns from this helper only; the calling test goes on to its own
// checks, with the failure already recorded. Opening with WriteOnly empties an existing file, so
// rows may reuse a name, and the bytes are on disk on return because the QFile closes as it goes
// out of scope.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A data base as the program writes it: counts, 31 reserved lines, the columns one after another.
struct Columns
{
    QList<QStringList> columns; // each: name, then values
    // Kept apart from the lists on purpose: a test can shorten a column and leave the declared
    // count as it was.
    qint64 rows = 0;            // declared, the name row included

    QStringList lines() const
    {
        QStringList all{QString::number(columns.size()), QString::number(rows)};
        for (int i = 0; i < 31; ++i)
            all << QStringLiteral("-1");
        for (const QStringList &column : columns)
            all += column;
        return all;
    }
    // The encoder ends each line with CR LF, the last one too, so chopping 2 bytes takes away just
    // the final break.
    QByteArray bytes() const { return TextFile::encodeLines(lines()); }
};

Columns threeColumns()
{
    return {{{"Time", "0", "0.5", "1", "1.5", "2"},
             {"Flow", "10.25", "-3", "7e-3", "12", "0"},
             {"Level", "1", "2", "3", "4", "5"}},
            6};
}

// The reports group digits the English way, 100048 as 100,048. The locale is named here because
// the default one is set to C by init().
QString grouped(qint64 number) { return QLocale(QLocale::English).toString(number); }

// What a cut file should say, found from its lines alone: the lines that were ended (a line
// whose CR came, its LF lost, counts as ended), the column the last of them lies in and its row.
QString expectedDamage(const Columns &whole, const QByteArray &prefix)
{
    // The last piece is what follows the last LF: "3\r\n6\r\n-" gives "3\r", "6\r" and "-", so two
    // lines were ended and the third was cut.
    const QList<QByteArray> pieces = prefix.split('\n');
    QStringList ended;
    // Stops before the last piece, the one that no LF ended.
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i)
        ended << QString::fromUtf8(pieces[i].endsWith('\r') ? pieces[i].chopped(1) : pieces[i]);
    const QByteArray last = pieces.last();
    if (last.isEmpty())
        return {}; // cut at a line's end: a file with short columns, as the program writes them
    // A cut between CR and LF loses nothing of the line's text, so the line joins the ended ones.
    if (last.endsWith('\r'))
        ended << QString::fromUtf8(last.chopped(1));
    // Counts the cut line as well, unless the step above has already added it to the ended ones.
    const qsizetype allLines = ended.size() + (last.endsWith('\r') ? 0 : 1);
    if (ended.size() < 33) {
        const qsizetype lastLine = std::min<qsizetype>(allLines, 33) - 1;
        return lastLine < 32 ? QStringLiteral("The data base ends on line %1, within its header; the rest is missing.").arg(lastLine)
                             : QStringLiteral("The data base ends after its header; the rest is missing.");
    }
    // The header is whole but the first name was cut, as in "Ti", so there is no row or column to
    // report.
    if (ended.size() == 33)
        return QStringLiteral("The data base ends after its header; the rest is missing.");
    // The names of this data base are its only lines that are no numbers.
    qint64 column = -1;
    // Values ended so far in the current column. The name itself is row 0, which is why the totals
    // below are rows - 1.
    qint64 row = 0;
    // Replays the ended cell lines. After "Time" and its five values column is 0 and row is 5;
    // "Flow" then makes them 1 and 0.
    for (qsizetype i = 33; i < ended.size(); ++i) {
        bool isName = false;
        // Compares with the known names instead of asking the program what a number is, so the
        // expectation does not lean on the reader's own rule.
        for (const QStringList &c : whole.columns)
            isName = isName || c.first() == ended[i];
        if (isName) {
            ++column;
            row = 0;
        } else {
            ++row;
        }
    }
    const qint64 cols = whole.columns.size();
    // The last column has its five values, so nothing is missing; this is the cut between the
    // final CR and LF.
    if (column + 1 == cols && row >= whole.rows - 1)
        return {};
    // A last line without its break that is the one value missing: a file made by hand.
    bool number = false;
    // Covers the cut just after the final "5": four values were ended, row equals 6 - 2, and the
    // unfinished line is the fifth. The same text anywhere earlier is damage, since more lines
    // should follow.
    QString::fromUtf8(last).toDouble(&number);
    if (!last.endsWith('\r') && number && column + 1 == cols && row == whole.rows - 2)
        return {};
    // In the last column the report leaves the column out. A cut after the "4" of Level gives
    // "after row 3 of 5".
    if (column + 1 == cols)
        return QStringLiteral("The data base ends after row %1 of %2; the rest is missing.").arg(grouped(row), grouped(whole.rows - 1));
    // Columns are told from 1. A cut within "Flow" still belongs to the column before it: "after
    // row 5 of 5 in column 1 of 3".
    return QStringLiteral("The data base ends after row %1 of %2 in column %3 of %4; the rest is missing.")
        .arg(grouped(row), grouped(whole.rows - 1), grouped(column + 1), grouped(cols));
}

} // namespace

// The rows share one temporary folder that lives as long as the test object, so a file written by
// an earlier row may still be there. Tests must overwrite or remove what they use.
class TestDamagedFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;

    QString file(const char *name) const { return dir_.filePath(QString::fromLatin1(name)); }

private Q_SLOTS:
    // Qt Test runs this before each row, so number texts do not depend on the machine's locale.
    void init() { QLocale::setDefault(QLocale::c()); }
    // Runs after each row, also when a check ended it early. The asker set in damageIsAskedAbout()
    // holds a reference to a local list, so it must not stay installed once that row is over.
    void cleanup() { Messages::setKeepAsker({}); }

    // Every cut after the counts: a cut within a line is damage, named by the last whole line, and
    // what was read is the whole file's cells up to that line; a cut at a line's end reads as a
    // file with shorter columns, which the program writes itself.
    void cutAtEveryByte()
    {
        const Columns whole = threeColumns();
        const QByteArray bytes = whole.bytes();
        // The reference for the kept cells; it is checked to be free of damage first, or the
        // comparison below would mean nothing.
        const DataBaseTable full = readDataBase(bytes);
        QVERIFY(full.damage.isEmpty());
        // The offset just past the second LF, 6 for "3\r\n6\r\n". Shorter files are left out
        // because missing counts raise an error instead of filling table.damage.
        const qsizetype countsEnd = bytes.indexOf('\n', bytes.indexOf('\n') + 1) + 1;
        // Guards against a reader that calls hardly any cut damage. Of the 201 cuts, 49 fall at a
        // line's end and 2 lose just part of the final break, which leaves 150; the limit is 201 *
        // 2 / 3 = 134.
        int damaged = 0;
        for (qsizetype cut = countsEnd; cut < bytes.size(); ++cut) {
            const QByteArray prefix = bytes.left(cut);
            LoadControl control;
            // Two threads and pieces of 7 bytes make lines and columns straddle pieces, so the
            // place in the report has to be right across piece borders too.
            control.threads = 2;
            control.pieceBytes = 7;
            const DataBaseTable table = readDataBase(prefix, control);
            const QString expected = expectedDamage(whole, prefix);
            QVERIFY2(table.damage == expected, qPrintable(QStringLiteral("cut at %1: %2").arg(cut).arg(table.damage)));
            // The declared counts stay as the file gives them, however few cells follow.
            QCOMPARE(table.counts.cols, 3);
            QCOMPARE(table.counts.rows, 6);
            damaged += !table.damage.isEmpty();
            // Kept cells are the whole file's; the cut line is not among them.
            for (std::int64_t c = 0; c < table.cells.storedColumns(); ++c)
                for (std::int64_t r = 0; r < table.cells.storedRows(c); ++r)
                    QVERIFY2(table.cells.cell(c, r) == full.cells.cell(c, r),
                             qPrintable(QStringLiteral("cut at %1, cell %2,%3").arg(cut).arg(c).arg(r)));
        }
        // Most cuts fall within a line.
        QVERIFY(damaged > (bytes.size() - countsEnd) * 2 / 3);
    }

    void wholeFilesAreNoDamage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("lastCell");
        const QByteArray whole = threeColumns().bytes();
        QTest::newRow("as written") << whole << "5";
        // Made by hand: the last line without its break, the counts reached.
        QTest::newRow("no break after the last line") << whole.chopped(2) << "5";
        // The replacement changes its array in place, so it works on a copy; one byte is chopped
        // here because the break is now a lone LF.
        QTest::newRow("LF only, none after the last line") << QByteArray(whole).replace("\r\n", "\n").chopped(1) << "5";
        // Columns of different lengths are written without their empty cells.
        Columns ragged = threeColumns();
        // The declared row count stays 6 while this column has two values. Each line has its
        // break, so the reader takes it for a short column and not for a cut.
        ragged.columns[2] = QStringList{"Level", "1", "2"};
        QTest::newRow("short last column") << ragged.bytes() << "2";
        // The three declared columns are complete, so an unfinished line in a fourth one does not
        // count as missing data. The empty lastCell skips the cell check.
        QTest::newRow("cut in a column past the counts") << whole + "Extra\r\n1" << "";
        // The file stops before the reserved lines, yet its last line is ended, and so it is no
        // damage.
        QTest::newRow("counts without cells") << QByteArray("0\r\n0\r\n") << "";
    }
    void wholeFilesAreNoDamage()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, lastCell);
        const DataBaseTable table = readDataBase(bytes);
        QCOMPARE(table.damage, QString());
        // Looks at the last stored cell of Level: row 5 in a full column, row 2 in the short one.
        if (!lastCell.isEmpty())
            QCOMPARE(table.cells.cell(2, table.cells.storedRows(2) - 1), lastCell);
    }

    void messagesNameTheFileAndThePlace_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const QByteArray whole = threeColumns().bytes();
        QTest::newRow("empty") << QByteArray() << "The data base has no header line.";
        // Unlike a cut among the cells, a missing count cannot be kept as a partial table: it is
        // thrown as an error.
        QTest::newRow("column count only") << QByteArray("3\r\n") << "The data base ends after its column count on line 0; the row count is missing.";
        // The NUL goes in front of "Flow", so this offset, 155, is also the NUL's own offset in
        // the changed file.
        const qsizetype at = whole.indexOf("Flow");
        QTest::newRow("NUL in the cells") << QByteArray(whole).insert(at, '\0') << QStringLiteral("The data base holds a NUL byte at offset %1; no text of a data base has one.").arg(grouped(at));
        // The length is given because a literal taken as a C string would end at its NUL.
        QTest::newRow("NUL in the counts") << QByteArray("3\0\r\n6\r\n", 7) << "The data base holds a NUL byte at offset 1; no text of a data base has one.";
        // UTF-16: two bytes a character after the mark.
        const QString text = QString::fromUtf8(whole);
        QStringEncoder encoder(QStringEncoder::Utf16LE);
        // The offset is told in bytes of the file, mark included: 2 for the mark and 10 characters
        // of 2 bytes make 22. The mark is put in by hand since the encoder does not write one by
        // default.
        const QByteArray wide = QByteArray("\xFF\xFE") + QByteArray(encoder.encode(text.left(10) + QChar(0) + text.mid(10)));
        QTest::newRow("NUL in UTF-16") << wide << "The data base holds a NUL byte at offset 22; no text of a data base has one.";
    }
    void messagesNameTheFileAndThePlace()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const QString path = file("damaged.vdb");
        writeFile(path, bytes);
        // Read by path, the message is wrapped with the file's name; read from bytes, below, the
        // same message stands alone.
        QCOMPARE(errorOf([&] { readDataBase(path); }),
                 QStringLiteral("Damaged file \"%1\". %2").arg(QDir::toNativeSeparators(path), message));
        QCOMPARE(errorOf([&] { readDataBase(bytes); }), message);
    }

    void cutFileNamesItself()
    {
        const QString path = file("cut.vpr");
        // The file ends in "3\r\n4\r\n5\r\n"; without its last 5 bytes it ends in "3\r\n4". The 4
        // has no break and more should follow, so row 3 is the last whole one.
        writeFile(path, threeColumns().bytes().chopped(5));
        // No exception here: a cut among the cells comes back in table.damage, next to what was
        // read, and the file's name is already in it.
        const DataBaseTable table = readDataBase(path);
        QCOMPARE(table.damage, QStringLiteral("Damaged file \"%1\". The data base ends after row 3 of 5; the rest is missing.")
                                   .arg(QDir::toNativeSeparators(path)));
    }

    void columnsPastTheLargestCountAreNoted()
    {
        QByteArray bytes = threeColumns().bytes();
        // Every empty line opens a column of its own.
        bytes += QByteArray("\r\n").repeated(100001);
        // Column 3 opens on line 51, the one past the largest count 99,997 lines later.
        const DataBaseTable table = readDataBase(bytes);
        // Too many columns is a note and not damage: nothing of the file is missing, the reader
        // left part of it out.
        QCOMPARE(table.damage, QString());
        QCOMPARE(table.notes, QStringLiteral("The data base has more than 100,000 columns; the columns from line 100,048 on were left out."));
        QCOMPARE(table.cells.storedColumns(), 100000);
    }

    // Opening a file cut short: the user keeps what was read or not; nobody to ask, it fails.
    void damageIsAskedAbout_data()
    {
        QTest::addColumn<int>("asker"); // 0: none, 1: keeps, 2: declines
        QTest::newRow("nobody to ask") << 0;
        QTest::newRow("kept") << 1;
        QTest::newRow("declined") << 2;
    }
    void damageIsAskedAbout()
    {
        QFETCH(int, asker);
        const QString path = file("cut.vdb");
        writeFile(path, threeColumns().bytes().chopped(5));
        // "...3\r\n4" : the 4 is cut off, whatever followed it.
        const QString damage = QStringLiteral("Damaged file \"%1\". The data base ends after row 3 of 5; the rest is missing.")
                                   .arg(QDir::toNativeSeparators(path));
        // Collects each question, so the test can tell one question from none or several.
        QStringList asked;
        if (asker != 0)
            Messages::setKeepAsker([&asked, asker](const QString &text) {
                asked << text;
                return asker == 1;
            });
        Document document;
        const QString error = errorOf([&] { document.openDataBase(path); });
        // Declining and having nobody to ask end alike: the open fails with the damage report as
        // its message.
        QCOMPARE(error, asker == 1 ? QStringLiteral("(no error)") : damage);
        QCOMPARE(asked, asker == 0 ? QStringList() : QStringList{damage});
        // After a failed open the document must not claim to have a data base.
        QCOMPARE(document.state().DbLoaded, asker == 1);
        if (asker == 1) {
            // Row 3 of Level is the last whole line. Row 4 stays empty although its digit was in
            // the file, because a cut line might have gone on.
            QCOMPARE(document.cells().cell(2, 3), QStringLiteral("3"));
            QCOMPARE(document.cells().cell(2, 4), QString());
        }
    }

    // The file is changed by the read's first report of progress, as another program would.
    void fileChangedWhileRead_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("change");
        // Adds three rows per file, one for each kind of change. Names beginning with "table" are
        // written by the test, the others are copied from the test data.
        const auto add = [](const char *name, OpenedTable::Kind kind) {
            for (const char *change : {"appended", "cut", "replaced"})
                QTest::addRow("%s %s", name, change) << QString::fromLatin1(name) << static_cast<int>(kind) << QString::fromLatin1(change);
        };
        add("table.vdb", OpenedTable::Kind::DataBase);
        add("table.vpr", OpenedTable::Kind::Project);
        add("table.csv", OpenedTable::Kind::TextTable);
        add("numeric.xlsx", OpenedTable::Kind::Workbook);
        add("numeric.xls", OpenedTable::Kind::Workbook);
    }
    void fileChangedWhileRead()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(QString, change);
        const QString path = dir_.filePath(name);
        // QFile::copy() refuses to overwrite, and an earlier row has left a file of this name.
        QFile::remove(path);
        if (name.endsWith(QLatin1String(".csv")))
            writeFile(path, "Time;Flow\n0;1,5\n1;2,5\n");
        else if (name.startsWith(QLatin1String("table")))
            writeFile(path, threeColumns().bytes());
        else
            QVERIFY(QFile::copy(QStringLiteral(VESPRAL_TEST_DATA "/workbooks/") + name, path));
        // Appending and cutting need a writable file, whatever permissions the copied workbook
        // came with.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);

        // Unchanged, it opens.
        QCOMPARE(errorOf([&] { Document::readTable(path, static_cast<OpenedTable::Kind>(kind)); }), QStringLiteral("(no error)"));

        std::atomic<bool> changed{false};
        LoadControl control;
        control.threads = 1;
        // Runs inside the read, which puts the change after its start without any timing.
        control.progress = [&](std::int64_t, std::int64_t) {
            // exchange() returns the old value: false on the first report, which goes on to change
            // the file, and true on later ones, which leave it alone.
            if (changed.exchange(true))
                return;
            if (change == QLatin1String("appended")) {
                QFile file(path);
                if (file.open(QIODevice::Append))
                    file.write("1\r\n");
            } else if (change == QLatin1String("cut")) {
                QFile::resize(path, QFileInfo(path).size() - 1);
            } else {
                // The new file has the same bytes and length as the old one, so neither size nor
                // content gives the change away. rename() puts it in place of the existing file,
                // which QFile::rename() would refuse.
                const QString other = path + QStringLiteral(".new");
                QFile::copy(path, other);
                ::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData());
            }
        };
        const QString error = errorOf([&] { Document::readTable(path, static_cast<OpenedTable::Kind>(kind), control); });
        // Without a progress report the change would not have happened, and the error checked next
        // would have no cause.
        QVERIFY(changed);
        QCOMPARE(error, QStringLiteral("Cannot open file \"%1\". The file changed while it was read.").arg(QDir::toNativeSeparators(path)));
    }

    void workbookFaultsSayWhatWasTried_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QFile kinds(QStringLiteral(VESPRAL_TEST_DATA "/opendocument/kinds.fods"));
        QVERIFY(kinds.open(QIODevice::ReadOnly));
        const QByteArray flat = kinds.readAll();
        QStringEncoder encoder(QStringEncoder::Utf16LE);
        // The encoder gives no mark by default, so the two bytes are put in front; the document
        // behind them is otherwise the readable one.
        QTest::newRow("UTF-16 flat OpenDocument") << "wide.fods" << QByteArray("\xFF\xFE") + QByteArray(encoder.encode(QString::fromUtf8(flat)))
                                                  << "The file is a flat OpenDocument spreadsheet written in UTF-16; only UTF-8 ones are read.";
        // The reason quotes the size, so the 10 here and the 10 in the message belong together.
        QTest::newRow("flat OpenDocument cut to a few bytes") << "cut.fods" << flat.left(10)
                                                              << "The file is not an OpenDocument spreadsheet: it holds only 10 bytes.";
        // 400 bytes of plain text, so the refusal is about the content and not about an almost
        // empty file.
        QTest::newRow("text as an Excel 97-2003 workbook") << "text.xls" << QByteArray("a;b\n").repeated(100)
                                                           << "The file is not an Excel 97-2003 workbook.";
        QFile self(QStringLiteral(VESPRAL_TEST_DATA "/workbooks/self-sheet.xlsx"));
        QVERIFY(self.open(QIODevice::ReadOnly));
        QTest::newRow("worksheet relationship at the workbook") << "self.xlsx" << self.readAll()
            << "The workbook is damaged (its first worksheet is xl/workbook.xml, which is no worksheet).";
    }
    void workbookFaultsSayWhatWasTried()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString path = dir_.filePath(name);
        writeFile(path, bytes);
        CellStore cells;
        // The reader's reason arrives wrapped in the "Cannot open file" sentence with the path.
        QCOMPARE(errorOf([&] { importWorkbookInto(cells, path, QLocale::c()); }),
                 QStringLiteral("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(path), reason));
    }

    // The budget names the cell that spends it; a cell's text is refused as it is gathered.
    void budgetNamesTheCell_data()
    {
        QTest::addColumn<qint64>("maxCells");
        QTest::addColumn<QByteArray>("longText");
        QTest::addColumn<QString>("reason");
        // The table has two rows of two cells. With three allowed, A1, B1 and A2 fit and the
        // fourth, B2, goes over.
        QTest::newRow("cells") << 3LL << QByteArray("b") << "The worksheet holds more than 3 cells at cell B2; it is refused.";
        // 3,145,728 letters would fit in 4 MB at one byte each and still have to be refused, so
        // the budget is not a count of the file's bytes. At most 100 cells are allowed here, which
        // keeps the cell limit out of play.
        QTest::newRow("bytes of the cells") << 100LL << QByteArray(3 << 20, 'x')
                                            << "The text of cell B2 takes more than the 4 MB the worksheet's cells may take; it is refused.";
        // About 69,000 bytes of markup stand for 3,000 * 1,000 = 3,000,000 spaces, so the check
        // has to follow the text as it grows and not the size of the file.
        QTest::newRow("bytes in runs of spaces") << 100LL << QByteArray("<text:s text:c=\"1000\"/>").repeated(3000)
                                                 << "The text of cell B2 takes more than the 4 MB the worksheet's cells may take; it is refused.";
    }
    void budgetNamesTheCell()
    {
        QFETCH(qint64, maxCells);
        QFETCH(QByteArray, longText);
        QFETCH(QString, reason);
        const auto cell = [](const QByteArray &text) {
            return "<table:table-cell office:value-type=\"string\"><text:p>" + text + "</text:p></table:table-cell>";
        };
        // The long text comes last, in B2; the cells before it are one letter each and hardly
        // touch the budget.
        const QByteArray bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document "
                                 "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                                 "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                                 "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                                 "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\"><office:body>"
                                 "<office:spreadsheet><table:table table:name=\"S\"><table:table-row>"
                                 + cell("a") + cell("b") + "</table:table-row><table:table-row>" + cell("c") + cell(longText)
                                 + "</table:table-row></table:table></office:spreadsheet></office:body></office:document>";
        const QString path = file("budget.fods");
        writeFile(path, bytes);
        WorkbookLimits limits;
        limits.maxCells = maxCells;
        // 4 * 2^20 = 4,194,304 bytes, the "4 MB" of the messages.
        limits.maxStoredBytes = std::int64_t(4) << 20;
        QCOMPARE(errorOf([&] {
                     try {
                         // This function throws a WorkbookFault, which errorOf() does not catch,
                         // so its reason is carried over into an AppError. No file name is added
                         // on the way.
                         readFlatOdsFirstTable(path, QLocale::c(), limits);
                     } catch (const WorkbookFault &fault) {
                         throw AppError(fault.reason);
                     }
                 }),
                 reason);
    }

    // A first line longer than the head the guess reads first: every line is still read.
    void textTableOfLongLines_data()
    {
        QTest::addColumn<bool>("header");
        QTest::newRow("named columns") << true;
        QTest::newRow("numbers only") << false;
    }
    void textTableOfLongLines()
    {
        QFETCH(bool, header);
        // Within this function the constant hides the struct of the same name.
        constexpr int Columns = 16000;
        QByteArray bytes;
        if (header) {
            for (int c = 0; c < Columns; ++c)
                bytes += (c ? ";" : "") + QByteArray("column ") + QByteArray::number(c);
            bytes += '\n';
        }
        for (int r = 0; r < 12; ++r) {
            // r * 100000 + c differs for each cell, so a shifted row or column shows in the value.
            // The decimal comma is also why the separator is a semicolon.
            for (int c = 0; c < Columns; ++c)
                bytes += (c ? ";" : "") + QByteArray::number(r * 100000 + c) + ",5";
            bytes += '\n';
        }
        // Keeps the test honest: the first line must be longer than 65,536 bytes. Here it has
        // 196,889 with names and 116,889 without, so fewer columns could silently lose the case.
        QVERIFY(bytes.indexOf('\n') > 64 * 1024);
        const QString path = file("wide.csv");
        writeFile(path, bytes);
        const OpenedTable table = Document::readTable(path, OpenedTable::Kind::TextTable);
        QCOMPARE(table.notes, QString());
        QCOMPARE(table.cols, Columns);
        // 12 lines of numbers and the name row; without a header line the name row is there all
        // the same, so both cases expect 13.
        QCOMPARE(table.rows, 13);
        // The last value of the last line: r = 11 and c = 15999 give 1115999, stored with its
        // comma.
        QCOMPARE(table.cells.cell(Columns - 1, 12), QStringLiteral("1115999,5"));
    }
};

// Starts the tests with a QCoreApplication but no GUI, so they need no display.
QTEST_GUILESS_MAIN(TestDamagedFiles)
#include "tst_damagedfiles.moc"
