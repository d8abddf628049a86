/*
 * Checks the reading of delimited text into a CellStore, from guessing the format to reporting
 * lines that do not fit. The usual path is guessTextTable on the bytes, importTextTable with the
 * options it returns, then dump() of the store against a literal table; other tests set the
 * options by hand or read files from disk. A slot ending in _data fills the rows that the slot of
 * the same name fetches, one run per row. Refused input arrives as AppError and a cancelled load
 * as LoadCancelled, and in both cases the store must keep its old contents. Stores are local to a
 * test, so no slot relies on another having run.
 */
#include "core/base/AppError.h"
#include "core/data/CellStore.h"
#include "core/data/ColumnExtraction.h"
#include "core/data/TextTable.h"

#include <QtTest>

namespace {

// The visible table as rows of cells joined by '|', rows joined by line breaks.
QString dump(const CellStore &store)
{
    // Row 0 holds the column names, so a table without a header shows Column 1, Column 2 and so on
    // there. Nothing is escaped: a cell with a line break takes two lines of the dump.
    QStringList rows;
    for (std::int64_t r = 0; r < store.rowCount(); ++r) {
        QStringList cells;
        for (std::int64_t c = 0; c < store.colCount(); ++c)
            cells << store.cell(c, r);
        rows << cells.join(u'|');
    }
    return rows.join(u'\n');
}

// Gives the message of the AppError, or an empty string when the import succeeds, so callers must
// test for a non-empty message to know that it failed. The store is local and its contents are
// lost.
QString failureOf(const QByteArray &bytes, const TextTableOptions &options)
{
    CellStore store;
    try {
        importTextTable(store, bytes, options);
    } catch (const AppError &error) {
        return error.message();
    }
    return {};
}

// Moves a letter by a fixed offset: U+0412 becomes 0x412 - 0x410 + 0xC0 = 0xC2. Other characters
// are cut to their low byte, which is right for ASCII only; a letter outside the range, such as
// U+0401, would come out as the byte 0x01.
QByteArray windows1251(const QString &text)
{
    // The few letters used here: Cyrillic U+0410..U+044F are 0xC0..0xFF in this code page.
    QByteArray bytes;
    for (const QChar ch : text)
        bytes += ch.unicode() >= 0x410 && ch.unicode() <= 0x44F ? char(ch.unicode() - 0x410 + 0xC0) : char(ch.unicode());
    return bytes;
}

} // namespace

// The private slots are the tests. Qt Test finds them by name through the meta-object, so a _data
// slot must keep the exact name of its partner plus the suffix.
class TestTextTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rows pair a text with the guess it must lead to and the table that guess must load. Cells
    // are expected as written, so 1,5 stays 1,5 and is not turned into 1.5.
    void guessesAndImports_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("delimiter"); // name
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<bool>("header");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("table");

        QTest::newRow("comma") << QByteArray("Time,Voltage\n0,1.5\n0.5,2.25\n") << "comma" << "." << true << "UTF-8"
                               << "Time|Voltage\n0|1.5\n0.5|2.25";
        // Counting fields in the data rows cannot settle this one: a comma also cuts both of them
        // into three, as in 0;1 and 5;-2 and 5. The header, which has semicolons and no comma,
        // tells them apart.
        QTest::newRow("semicolon with decimal comma")
            << QByteArray("Time;Voltage;Current\r\n0;1,5;-2,5\r\n0,5;2,25;3\r\n") << "semicolon" << "," << true << "UTF-8"
            << "Time|Voltage|Current\n0|1,5|-2,5\n0,5|2,25|3";
        // Both candidates split evenly here, the comma into four fields per row and the semicolon
        // into three, but the comma leaves pieces such as 5;2 that are no numbers. With numbers in
        // the first row there is no header, and names are made up.
        QTest::newRow("decimal comma without header, semicolon")
            << QByteArray("1,5;2,5;3,5\n4,5;5,5;6,5\n") << "semicolon" << "," << false << "UTF-8"
            << "Column 1|Column 2|Column 3\n1,5|2,5|3,5\n4,5|5,5|6,5";
        QTest::newRow("tab") << QByteArray("a\tb\n1\t2\n3\t\n") << "tab" << "." << true << "UTF-8" << "a|b\n1|2\n3|";
        QTest::newRow("tab with decimal comma") << QByteArray("x\ty\n1,5\t2,5\n") << "tab" << "," << true << "UTF-8"
                                                << "x|y\n1,5|2,5";
        // A run of blanks counts as one delimiter and the blanks that indent a line open no empty
        // field, so each line gives three cells.
        QTest::newRow("blank runs, aligned logger output")
            << QByteArray("   t      u1     u2\n   0.0    1.25   -3.5\n   0.1   11.5     4\n") << "blanks" << "." << true
            << "UTF-8" << "t|u1|u2\n0.0|1.25|-3.5\n0.1|11.5|4";
        QTest::newRow("pipe") << QByteArray("p|q\n1|2\n3|4\n") << "pipe" << "." << true << "UTF-8" << "p|q\n1|2\n3|4";
        QTest::newRow("colon") << QByteArray("p:q:r\n1:2:3\n4:5:6\n") << "colon" << "." << true << "UTF-8"
                               << "p|q|r\n1|2|3\n4|5|6";
        // The break inside the quotes belongs to the third name, so the dump has four lines for
        // three rows.
        QTest::newRow("quoted delimiter and line break in the header")
            << QByteArray("\"Time\",\"Torque, Request\",\"Speed\nrpm\"\n1,2,3\n4,5,6\n") << "comma" << "." << true << "UTF-8"
            << "Time|Torque, Request|Speed\nrpm\n1|2|3\n4|5|6";
        // A doubled quote inside quotes stands for one quote, and the blank after a comma stays in
        // the cell, as in " 12".
        QTest::newRow("doubled quotes, blank before a quote")
            << QByteArray("name, size\n\"5\"\" pipe\", 12\n") << "comma" << "." << true << "UTF-8"
            << "name| size\n5\" pipe| 12";
        // The three mark bytes must be dropped; left in, they would become part of the first name
        // and the comparison would fail.
        QTest::newRow("UTF-8 mark, Cyrillic names")
            << QByteArray("\xEF\xBB\xBF") + QStringLiteral("Время;Ток\n1;2\n").toUtf8() << "semicolon" << "." << true
            << "UTF-8" << QStringLiteral("Время|Ток\n1|2");
        // There is no mark to go by, but the bytes cannot be UTF-8: the first letter is 0xC2,
        // which needs a continuation byte, and 0xF0 follows.
        QTest::newRow("Windows-1251") << windows1251(QStringLiteral("Время;Ток\n1,5;2\n")) << "semicolon" << ","
                                      << true << "Windows-1251" << QStringLiteral("Время|Ток\n1,5|2");
        // The lengths are given because the literals hold NUL bytes, at which a plain conversion
        // would stop. An octal escape takes at most three digits, so \0001 is a NUL followed by
        // the character 1.
        QTest::newRow("UTF-16LE mark") << QByteArray("\xFF\xFE", 2) + QByteArray("a\0,\0b\0\n\0001\0,\0002\0", 14)
                                       << "comma" << "." << true << "UTF-16LE" << "a|b\n1|2";
        // A line of blanks alone is skipped as a blank line, while a lone comma is a row of two
        // empty cells.
        QTest::newRow("comments and blank lines skipped, a row of empty fields kept")
            << QByteArray("# logger 7\n\nt,u\n# pause\n1,2\n\n   \n3,4\n,\n") << "comma" << "." << true << "UTF-8"
            << "t|u\n1|2\n3|4\n|";
        // The blanks, hyphens and colons inside the times must not win as delimiters, and a first
        // row that starts with a time is data, not names.
        QTest::newRow("dates in the first column, no header")
            << QByteArray("2024-03-05 10:00:00,1.5\n2024-03-05 10:00:01,1.75\n") << "comma" << "." << false << "UTF-8"
            << "Column 1|Column 2\n2024-03-05 10:00:00|1.5\n2024-03-05 10:00:01|1.75";
        // The header's last comma opens a fourth, nameless column, which gets the name Column 4.
        // The row 4,5 lacks two fields and is filled up with empty cells, without being counted as
        // a problem.
        QTest::newRow("ragged rows padded, a trailing delimiter ends an empty field")
            << QByteArray("a,b,c,\n1,2,3,\n4,5\n6,7,8\n") << "comma" << "." << true << "UTF-8"
            << "a|b|c|Column 4\n1|2|3|\n4|5||\n6|7|8|";
        QTest::newRow("a spreadsheet's header with an empty name at the end")
            << QByteArray("Kind,Value,\nfloat,1.5,\nrepeated,2,2\n") << "comma" << "." << true << "UTF-8"
            << "Kind|Value|Column 3\nfloat|1.5|\nrepeated|2|2";
        // CR LF, a lone CR and LF each end a row, and the last row needs no break after it.
        QTest::newRow("mixed line ends") << QByteArray("a,b\r\n1,2\r3,4\n5,6") << "comma" << "." << true << "UTF-8"
                                         << "a|b\n1|2\n3|4\n5|6";
        // No delimiter occurs in the text, and the guess then settles on tab, which leaves each
        // line whole.
        QTest::newRow("one column") << QByteArray("Value\n1.5\n2.5\n") << "tab" << "." << true << "UTF-8"
                                    << "Value\n1.5\n2.5";
        // As a delimiter the comma would give rows of one, two, two and one fields; as a decimal
        // separator it explains them all in a single column.
        QTest::newRow("one column with decimal commas") << QByteArray("Wert\n1,5\n2,5\n-3\n") << "tab" << "," << true
                                                        << "UTF-8" << "Wert\n1,5\n2,5\n-3";
        // Blanks would cut the second line into three pieces and the first into two, the comma
        // cuts both into two. Here text over text still counts as a header, unlike the row with
        // a,b over c,d in the file test.
        QTest::newRow("names with blanks, comma") << QByteArray("Name,Home town\nJOHN SMITH,NEW YORK\n")
                                                  << "comma" << "." << true << "UTF-8"
                                                  << "Name|Home town\nJOHN SMITH|NEW YORK";
    }

    // The import gets the guessed options unchanged, so a wrong guess shows both in the
    // comparisons of its parts and in the table.
    void guessesAndImports()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, delimiter);
        QFETCH(QString, decimal);
        QFETCH(bool, header);
        QFETCH(QString, encoding);
        QFETCH(QString, table);

        // The bytes are the complete text, hence false: the last line counts even where no break
        // ends it.
        const TextTableGuess guess = guessTextTable(bytes, false);
        QCOMPARE(delimiterName(guess.options.delimiter), delimiter);
        QCOMPARE(QString(guess.decimalSeparator), decimal);
        QCOMPARE(guess.options.header, header);
        QCOMPARE(encodingName(guess.options.encoding), encoding);

        CellStore store;
        const TextTableImportResult result = importTextTable(store, bytes, guess.options);
        QCOMPARE(dump(store), table);
        // The row count includes the row of names, as the store's own does.
        QCOMPARE(result.rows, store.rowCount());
        QCOMPARE(result.cols, store.colCount());
        QCOMPARE(result.problemCount, 0);
    }

    // Files shaped as real ones are: each reads as the established readers read it.
    void readsFilesAsEstablishedReadersDo_data()
    {
        // The file column names a file in the texttables folder of the test data. The table shows
        // what is left once skipLines title lines have been passed over.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<bool>("header");
        QTest::addColumn<int>("skipLines");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("table");

        // Two of the three rows end in a delimiter; the empty cell after it must keep its place,
        // or those rows would be one short.
        QTest::newRow("a trailing empty field is a field")
            << "trailing-empty-fields.csv" << "comma" << false << 0 << "UTF-8"
            << "Column 1|Column 2|Column 3|Column 4|Column 5\n-2012|-1|0|1|2012\n-3.14|-0.99|0.01|3.14|\n"
               "1.5|2.5|3.5|4.5|";
        QTest::newRow("a header over rows with empty last fields")
            << "header-over-empty-ends.csv" << "comma" << true << 0 << "UTF-8"
            << "id|a|b|c|note\n1|0.5|0.7||\n2|0.1|0.2||\n3|0.3|0.4|0.9|";
        // The rows have three fields under two names. The missing name belongs in front, so a and
        // b move right over their own values; padding at the end would put them over the wrong
        // columns.
        QTest::newRow("names one short: the first column holds row names")
            << "r-row-names.csv" << "comma" << true << 0 << "UTF-8" << "Column 1|a|b\n1|0.5|0.7\n2|0.1|0.2";
        QTest::newRow("times with fractions of seconds, comma")
            << "times-comma.csv" << "comma" << true << 0 << "UTF-8"
            << "time|price|ticker\n2016-05-25 13:30:00.023|720.50|AAPL\n2016-05-25 13:30:00.038|51.95|MSFT\n"
               "2016-05-25 13:30:00.048|98.00|GOOG";
        QTest::newRow("times with a zone, comma")
            << "times-zone.csv" << "comma" << true << 0 << "UTF-8"
            << "time|NO2\n2019-06-21 00:00:00+00:00|23.0\n2019-06-21 01:00:00+00:00|19.5\n"
               "2019-06-21 02:00:00+00:00|17.25";
        QTest::newRow("blank-aligned columns")
            << "blank-aligned.dat" << "blanks" << true << 0 << "UTF-8" << "t|u1|u2\n0.0|1.25|-3.5\n0.1|11.5|4";
        // The gaps in the first row must not make it look like a header or cost it its first and
        // last cells.
        QTest::newRow("missing values in the first row of numbers")
            << "missing-first-row.csv" << "comma" << false << 0 << "UTF-8"
            << "Column 1|Column 2|Column 3\n|1.5|\n2|2.5|3\n3||4\n|5|";
        QTest::newRow("title lines before the header")
            << "title-lines.csv" << "comma" << true << 2 << "UTF-8" << "t|u|v\n0|1.5|2\n1|2.5|3\n2|3.5|4";
        // Some title lines have as many fields as the rows do, so the field count alone does not
        // show where the table starts.
        QTest::newRow("title lines, some of them split as the rows do")
            << "title-lines-split-like-rows.dat" << "blanks" << true << 5 << "UTF-8"
            << "invest|income|cons\n180|451|415\n179|465|421\n185|485|434";
        // These rows start with the character that opens a comment elsewhere, so a leading # is
        // not enough to drop a line.
        QTest::newRow("spreadsheet error values are cells, not comments")
            << "error-values.csv" << "comma" << true << 0 << "UTF-8" << "a|b\n#N/A|1\n#DIV/0!|2\n#VALUE!|3";
        // Quotes within a value, a break inside a cell, an empty first cell and a last row without
        // a line end must all come through in one file.
        QTest::newRow("quoting corner cases, no break at the end")
            << "rfc4180.csv" << "comma" << true << 0 << "UTF-8"
            << "name|n\n?abc|1\nx\"y|2\nab\"c|3\nmulti\nline|4\n|5\nend|6";
        // Latin-1 text is reported as Windows-1252, which has the same characters except in the
        // range 0x80 to 0x9F.
        QTest::newRow("Latin-1") << "latin1.csv" << "semicolon" << true << 0 << "Windows-1252"
                                 << QStringLiteral("name|town|value\nÕakman|Cérémonie|1.5\nJürgen|Genève|2.5\n"
                                                   "François|Besançon|3.5\nSørensen|Århus|4.5");
        // Windows-1251 and Windows-1252 use the same high bytes for different letters, so decoding
        // does not fail with the wrong one; the guess has to judge by the letters that come out.
        QTest::newRow("Russian in Windows-1251") << "russian1251.csv" << "semicolon" << true << 0 << "Windows-1251"
                                                 << QStringLiteral("Время|Ток|Примечание\n0|1,5|начало\n1|2,5|конец");
        // Nothing sets the first row apart from the second, so it is kept as data under made-up
        // names. A wrong guess the other way would turn a row of values into names.
        QTest::newRow("all text, first row alike: data")
            << "all-text.csv" << "comma" << false << 0 << "UTF-8" << "Column 1|Column 2\na|b\nc|d";
        // The widest line is the header, and it sets the width: rows that end early have empty
        // cells under the last names. The blank after each comma stays in its cell.
        QTest::newRow("a header wider than most rows")
            << "header-wider-than-rows.csv" << "comma" << true << 0 << "UTF-8"
            << "dates| cpi| predict| stderr\n1950:1| 28.980||\n1950:2| 29.150| 29.848|\n1950:3| 29.350| 29.751|\n"
               "1950:4| 29.370| 29.885|\n1951:1| 30.540| 29.901|";
        QTest::newRow("all text, names without the digits below: a header")
            << "text-header-over-addresses.csv" << "semicolon" << true << 0 << "UTF-8"
            << QStringLiteral("Ort|Straße|Bezeichnung\nVienna|Testgasse 1|Ministerium\nGraz|Teststraße 3|HS");
        // The last row consists of empty fields and still counts, so trimming the end of the text
        // must stop at blank lines.
        QTest::newRow("rows of empty fields kept, blank lines at the end not")
            << "empty-rows.csv" << "comma" << true << 0 << "UTF-8" << "x|y\n1|2\n|\n3|4\n|";
    }

    void readsFilesAsEstablishedReadersDo()
    {
        QFETCH(QString, file);
        QFETCH(QString, delimiter);
        QFETCH(bool, header);
        QFETCH(int, skipLines);
        QFETCH(QString, encoding);
        QFETCH(QString, table);

        // The macro has to be a string literal, as it is joined to the folder name at compile
        // time.
        const QString path = QStringLiteral(VESPRAL_TEST_DATA "/texttables/") + file;
        bool cutShort = true;
        const TextTableGuess guess = guessTextTable(readTextTableHead(path, &cutShort), cutShort);
        QCOMPARE(delimiterName(guess.options.delimiter), delimiter);
        QCOMPARE(guess.options.header, header);
        QCOMPARE(guess.options.skipLines, skipLines);
        QCOMPARE(encodingName(guess.options.encoding), encoding);
        CellStore store;
        // The file is read again from its path; only the options are carried over from the guess.
        const TextTableImportResult result = importTextTableFile(store, path, guess.options);
        QCOMPARE(dump(store), table);
        QCOMPARE(result.problemCount, 0);
    }

    // The steps build on one another: options keeps each change for the imports that follow, so
    // their order matters. One store serves them all, and each import must replace what the last
    // one left.
    void everyGuessCanBeOverridden()
    {
        const QByteArray bytes("1;2\n3;4\n");
        TextTableOptions options = guessTextTable(bytes, false).options;
        QVERIFY(!options.header);
        // The same two lines now supply names and one row; without a header the dump would start
        // with Column 1|Column 2.
        options.header = true;
        CellStore store;
        importTextTable(store, bytes, options);
        QCOMPARE(dump(store), QStringLiteral("1|2\n3|4"));
        // The text holds no comma, so each line becomes a single cell.
        options.delimiter = ',';
        importTextTable(store, bytes, options);
        QCOMPARE(dump(store), QStringLiteral("1;2\n3;4"));
        // Quotes are now ordinary characters, so the comma between them splits too and the line
        // gives three cells with the quotes left in.
        options.quoted = false;
        importTextTable(store, "\"a,b\",c\n", options);
        QCOMPARE(dump(store), QStringLiteral("\"a|b\"|c"));
        // With comments kept, the # in front is the first column's name and the line is not
        // dropped.
        options.skipComments = false;
        importTextTable(store, "#,x\n1,2\n", options);
        QCOMPARE(dump(store), QStringLiteral("#|x\n1|2"));
        // The letter is the two bytes C3 A4 in UTF-8, and Windows-1251 reads each as a character
        // of its own.
        options.encoding = TextEncoding::Windows1251;
        importTextTable(store, QStringLiteral("ä,b\n").toUtf8(), options);
        QCOMPARE(store.cell(0, 0), QStringLiteral("Г¤")); // the two UTF-8 bytes as Windows-1251 characters
        QCOMPARE(store.cell(0, 0).size(), 2);
    }

    // The blocks column lists the rows of data in each block, separated by blanks, with the header
    // left out of the count.
    void blocksPartedByBlankLines_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("blocks");
        QTest::addColumn<QString>("firstBlock");
        QTest::addColumn<QString>("allBlocks");
        // The header is followed by 1,2 and 3,4 across a comment, which makes 2, then one row in
        // each of two more blocks. Several blank lines in a row part only once, and a line of
        // blank and tab counts as blank.
        QTest::newRow("comment lines join, blank lines part")
            << QByteArray("a,b\n1,2\n# note\n3,4\n\n5,6\n \t\n\n7,8\n") << "2 1 1" << "a|b\n1|2\n3|4"
            << "a|b\n1|2\n3|4\n5|6\n7|8";
        // The gap between header and data opens no block of its own, so the names still belong to
        // the first rows.
        QTest::newRow("blank lines before the rows and at the end part nothing")
            << QByteArray("a,b\n\n1,2\r\n3,4\r\n\r\n\r\n") << "2" << "a|b\n1|2\n3|4" << "a|b\n1|2\n3|4";
        QTest::newRow("a blank line inside quotes is a field's text")
            << QByteArray("a,b\n\"x\n\ny\",2\n\n5,6\n") << "1 1" << "a|b\nx\n\ny|2" << "a|b\nx\n\ny|2\n5|6";
        // The lone comma is a row of two empty cells, so the three rows stay one block.
        QTest::newRow("a row of empty fields is a row")
            << QByteArray("a,b\n1,2\n,\n3,4\n") << "3" << "a|b\n1|2\n|\n3|4" << "a|b\n1|2\n|\n3|4";
    }

    void blocksPartedByBlankLines()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, blocks);
        QFETCH(QString, firstBlock);
        QFETCH(QString, allBlocks);
        const TextTableGuess guess = guessTextTable(text, false);
        QStringList counts;
        for (const std::int64_t rows : guess.blockRows)
            counts << QString::number(rows);
        QCOMPARE(counts.join(u' '), blocks);
        // The guess reports the blocks but does not drop data by itself: loading them all is what
        // happens unless the caller chooses otherwise.
        QCOMPARE(guess.options.blocks, TextBlocks::AllAsOne);
        TextTableOptions options = guess.options;
        CellStore store;
        importTextTable(store, text, options);
        QCOMPARE(dump(store), allBlocks);
        options.blocks = TextBlocks::FirstOnly;
        importTextTable(store, text, options);
        QCOMPARE(dump(store), firstBlock);
        // Options must survive being written as text and read back. FirstOnly differs from the
        // guessed value, so a lost field would show here.
        QCOMPARE(optionsFromText(optionsText(options)), options);
    }

    void gnuplotBlocksAreReportedAndAsked()
    {
        const QString path = QStringLiteral(VESPRAL_TEST_DATA "/texttables/blocks-gnuplot.dat");
        bool cutShort = true;
        const TextTableGuess guess = guessTextTable(readTextTableHead(path, &cutShort), cutShort);
        // The blocks add up to 3 + 2 + 4 = 9 rows of data, and with the row of made-up names the
        // store has 10, the last at index 9.
        QCOMPARE(guess.blockRows, (std::vector<std::int64_t>{3, 2, 4}));
        // The flag tells the caller that the options should be confirmed, even though they load as
        // they are.
        QVERIFY(guess.ambiguous);
        QCOMPARE(delimiterName(guess.options.delimiter), QStringLiteral("blanks"));
        QVERIFY(!guess.options.header);
        CellStore store;
        importTextTableFile(store, path, guess.options);
        QCOMPARE(store.rowCount(), 10);
        QCOMPARE(store.cell(1, 9), QStringLiteral("1500.9"));
        TextTableOptions first = guess.options;
        first.blocks = TextBlocks::FirstOnly;
        importTextTableFile(store, path, first);
        QCOMPARE(dump(store), QStringLiteral("Column 1|Column 2\n0.0|1500.2\n10.0|1499.8\n20.0|1498.1"));
    }

    void guessOnTheFirstBytesOnly()
    {
        // A long file: the head is cut inside a line and inside a UTF-8 sequence; neither counts.
        QByteArray bytes = QStringLiteral("Zeit;Spannung;Ort\n").toUtf8();
        // Goes past the head size by a margin, so that the search below is certain to find a match
        // near the limit.
        while (bytes.size() < kTextTableHeadBytes + 1000)
            bytes += QStringLiteral("1,25;2,5;Köln\n").toUtf8();
        // 0xC3 is the first of the two bytes of ö. Adding 1 keeps that byte and leaves off the
        // second, so the head ends in half a character. Rows are 15 bytes long, so a match lies
        // within one row of where the search starts.
        const qsizetype cut = bytes.indexOf(char(0xC3), kTextTableHeadBytes - 12) + 1;
        // Passing true says that more text follows. Without it, the lone 0xC3 at the end would
        // count against UTF-8.
        const TextTableGuess guess = guessTextTable(QByteArrayView(bytes).first(cut), true);
        QCOMPARE(guess.options.encoding, TextEncoding::Utf8);
        QCOMPARE(guess.options.delimiter, ';');
        QCOMPARE(guess.decimalSeparator, QLatin1Char(','));
        QVERIFY(guess.options.header);
        QVERIFY(!guess.ambiguous);
    }

    void linesThatDoNotSplitAreReportedAndTheRestLoads_data()
    {
        // The enum travels as an int, a type the test columns know already, and is cast back in
        // the test.
        QTest::addColumn<int>("ragged");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("lines"); // line numbers the message names
        QTest::addColumn<int>("count");
        QTest::newRow("padded") << int(RaggedRows::Pad) << "a|b|c\n1|2|3\n4||\n10|11|12" << QStringList{"Line 4:"} << 1;
        QTest::newRow("reported") << int(RaggedRows::Report) << "a|b|c\n1|2|3\n10|11|12"
                                  << QStringList{"Line 3:", "Line 4:"} << 2;
    }

    void linesThatDoNotSplitAreReportedAndTheRestLoads()
    {
        QFETCH(int, ragged);
        QFETCH(QString, table);
        QFETCH(QStringList, lines);
        QFETCH(int, count);
        TextTableOptions options;
        options.ragged = static_cast<RaggedRows>(ragged);
        CellStore store;
        const auto result = importTextTable(store, "a,b,c\n1,2,3\n4\n7,8,9,99\n10,11,12\n", options);
        QCOMPARE(dump(store), table);
        QCOMPARE(result.problemCount, count);
        const QString message = result.problemMessage();
        for (const QString &line : lines)
            QVERIFY2(message.contains(line), qPrintable(message));
        // The line with too many fields is reported in the same words under either setting, with
        // its text and both counts.
        QVERIFY2(message.contains(QStringLiteral("\"7,8,9,99\": 4 fields where the table has 3")), qPrintable(message));
    }

    void largeTextSplitsInPiecesAsOne()
    {
        // Several megabytes: split in pieces on all cores. Bad lines far in are named by their
        // own line numbers, only the first five, and every good row lands in order.
        QByteArray bytes("# export\nn,square\n");
        // Large enough for the work to be shared out; rows are numbered by i, so a cell shows at
        // once whether its row landed in the right place.
        const int rows = 300000;
        QList<int> bad;
        for (int i = 0; i < rows; ++i) {
            // Puts a line of three fields before the rows 49999, 99999 and so on up to 299999, six
            // in all: one more than the messages list.
            if (i % 50000 == 49999) {
                bytes += "7,8,9\n";
                bad << i + 3;
            }
            // Every third row is short and padded; line ends vary.
            bytes += QByteArray::number(i) + (i % 3 == 0 ? "\r\n" : "," + QByteArray::number(qint64(i) * i) + "\n");
        }
        CellStore store;
        // Only the head goes to the guess, so the text must be at least kTextTableHeadBytes long
        // for first() to be valid.
        const auto result = importTextTable(store, bytes, guessTextTable(QByteArrayView(bytes).first(kTextTableHeadBytes), true).options);
        QCOMPARE(result.cols, 2);
        // The names and the good rows; the comment and the six bad lines take no row, so row r of
        // the store holds i = r - 1.
        QCOMPARE(result.rows, rows + 1);
        QCOMPARE(store.cell(0, 1), QStringLiteral("0"));
        // i = 0 is divisible by 3 and was written without its second field, so the cell is padded
        // and empty.
        QCOMPARE(store.cell(1, 1), QString());
        QCOMPARE(store.cell(0, 3), QStringLiteral("2"));
        QCOMPARE(store.cell(1, 3), QStringLiteral("4"));
        QCOMPARE(store.cell(0, rows), QString::number(rows - 1));
        // 299998 leaves the remainder 1 when divided by 3, so this row has its square. The product
        // is about 9 * 10^10, too large for a 32-bit int.
        QCOMPARE(store.cell(1, 299999), QString::number(qint64(299998) * 299998));
        QCOMPARE(result.problemCount, bad.size());
        QCOMPARE(result.problems.size(), 5);
        // Lines before a bad one: the comment, the header, and one or two per row.
        int line = 2;
        QStringList expected;
        for (int i = 0; i < rows && expected.size() < 5; ++i) {
            if (i % 50000 == 49999)
                expected << QStringLiteral("Line %1: \"7,8,9\": 3 fields").arg(++line);
            line += 1;
        }
        for (int i = 0; i < 5; ++i)
            QVERIFY2(result.problems[i].startsWith(expected[i]), qPrintable(result.problems[i] + " / " + expected[i]));
        // Six problems were counted and five kept with their text, so the message closes with the
        // one left over.
        QVERIFY(result.problemMessage().endsWith(QStringLiteral("and 1 more.")));
    }

    // Rows of numbers are split and encoded in one pass; every cell must come out as the cell
    // store encodes its text one by one, numbers and the forms that are not plain decimals alike.
    void oneLineAtATimeAgreesWithTheCellStore()
    {
        // Beside plain numbers there are forms that are easy to misread: a minus zero, leading
        // zeros, a point at either end, decimal commas, 2^53 - 1 and 2^53, an exponent, a leading
        // blank. No token has a semicolon, a line break or a quote in front, so they can be joined
        // without quoting.
        const QStringList tokens{"0",   "-0",  "007", "5.",  ".5",  "1,5",   "-2,25", "9007199254740991", "9007199254740992",
                                 "0.000000000000001", "0.0000000000000001", "12345678901234567890", "-",  "NA", "a\"b",
                                 "",    "1e5", " 7",  "3.14159", "-1000000", "x y", "Köln"};
        QByteArray bytes("a;b;c;d\n");
        QStringList cells;
        // A fixed seed makes the text the same on every run, so a failure can be repeated.
        std::uint64_t seed = 99;
        const int rows = 30000;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < 4; ++c) {
                seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
                // Takes the upper bits of the generator, as the low bits of a product modulo 2^64
                // repeat after short periods.
                const QString token = tokens[qsizetype((seed >> 33) % std::uint64_t(tokens.size()))];
                cells << token;
                bytes += (c ? ";" : "") + token.toUtf8();
            }
            bytes += (r % 3 == 0) ? "\r\n" : "\n";
        }
        TextTableOptions options;
        options.delimiter = ';';
        CellStore store;
        const auto result = importTextTable(store, bytes, options);
        QCOMPARE(result.rows, rows + 1);
        // The reference: each token is set by itself, one row lower than its index because row 0
        // of the import holds the names. cells is a flat list, four entries to a row.
        CellStore expected;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < 4; ++c)
                expected.setCell(c, r + 1, cells[r * 4 + c]);
        for (int r = 1; r <= rows; ++r)
            for (int c = 0; c < 4; ++c) {
                QCOMPARE(store.cell(c, r), expected.cell(c, r));
                // Text that looks right is not enough: both stores must also agree on whether the
                // cell is held as a number, and on its value.
                const auto value = store.plainNumber(c, r);
                QCOMPARE(value.has_value(), expected.plainNumber(c, r).has_value());
                if (value)
                    QCOMPARE(*value, *expected.plainNumber(c, r));
            }
    }

    // Digits are read eight at a time where the text goes on, one by one near its end: every
    // length and every place of the point must give the number its text writes, held as a
    // number exactly when the text is a plain decimal within the limits (at most 19 digits, 15
    // decimals, a mantissa below 2^53), else as that text.
    void plainDecimalsOfEveryLengthAndPlace()
    {
        QStringList tokens;
        // The digits start with 98, so a run of 16 of them is already above 2^53 - 1; the values
        // right at that limit are added by hand further down.
        const QByteArray digits = "98765432109876543210987";
        for (int length = 1; length <= 22; ++length)
            for (int point = 0; point <= length; ++point) {
                QByteArray token = digits.left(length);
                // For length 4 and point 2 this gives 98.76. point == length leaves a whole
                // number, and point 0 is moved to 1 since a number may not start with the point. A
                // single digit then becomes 9., which must stay text.
                if (point < length)
                    token.insert(point == 0 ? 1 : point, '.');
                tokens << QString::fromLatin1(token) << QStringLiteral("-") + QString::fromLatin1(token)
                       << QStringLiteral("0.") + QString::fromLatin1(digits.left(length));
            }
        // Values on both sides of the limits: 2^53 - 1 just fits and 2^53 does not, while
        // 0.9007199254740991 has a mantissa that fits but 16 decimals. The last three start like
        // numbers and must be seen not to be.
        tokens << QStringLiteral("4503599627370495.5") << QStringLiteral("9007199254740991")
               << QStringLiteral("9007199254740992") << QStringLiteral("0.9007199254740991")
               << QStringLiteral("12:30") << QStringLiteral("1.2.3") << QStringLiteral("7a");
        // The independent rule: the digits without the point as a number, and the decimals.
        const auto plain = [](const QString &text) {
            // Refuses leading zeros, a point without digits on both sides, exponents and a plus
            // sign. Static, so the pattern is built once for the whole list.
            static const QRegularExpression grammar(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?$"));
            if (!grammar.match(text).hasMatch())
                return false;
            const qsizetype point = text.indexOf(u'.');
            const qsizetype decimals = point < 0 ? 0 : text.size() - point - 1;
            // Without sign and point the text is the mantissa: 0.98 becomes 098 and then 98. One
            // zero is left standing so that the text does not become empty.
            QString mantissa = text;
            mantissa.remove(u'-').remove(u'.');
            while (mantissa.size() > 1 && mantissa.startsWith(u'0'))
                mantissa.remove(0, 1);
            // Two texts of 16 digits compare as their numbers do, so no conversion that could
            // round is needed. The limit of 19 digits needs no test of its own, as a mantissa of
            // 17 digits fails already.
            return decimals <= 15 && (mantissa.size() < 16 || (mantissa.size() == 16 && mantissa < QStringLiteral("9007199254740992")));
        };
        // The second column puts text behind each number, which is the case where digits can be
        // read eight at a time.
        QByteArray bytes("value,after\n");
        for (const QString &token : tokens)
            bytes += token.toLatin1() + ",x\n";
        bytes += tokens.last().toLatin1(); // the last one ends the text
        CellStore store;
        TextTableOptions options;
        // The names, the tokens and the closing line, which repeats the last token without a
        // second field or a line break.
        QCOMPARE(importTextTable(store, bytes, options).rows, tokens.size() + 2);
        CellStore one;
        for (qsizetype i = 0; i < tokens.size(); ++i) {
            one.setCell(0, i, tokens[i]);
            // Runs the same checks on the imported store, where the names shift rows by one, and
            // on the one filled by setCell. The pair holds a reference so that no store is copied
            // for a token.
            for (const auto &[cells, row] : {std::pair<const CellStore &, qsizetype>{store, i + 1}, {one, i}}) {
                QCOMPARE(cells.cell(0, row), tokens[i]);
                const auto value = cells.plainNumber(0, row);
                const QByteArray latin = tokens[i].toLatin1();
                // Round-trip texts of 16 and 17 digits are held as their doubles too.
                if (plain(tokens[i])) {
                    // A text within the limits must be held as a number. Outside them the cell may
                    // be either, but a number that is held must equal what strtod reads.
                    QVERIFY2(value, latin.constData());
                    QCOMPARE(*value, std::strtod(latin.constData(), nullptr));
                } else if (value) {
                    QCOMPARE(*value, std::strtod(latin.constData(), nullptr));
                }
            }
        }
        QCOMPARE(store.cell(0, tokens.size() + 1), tokens.last());
    }

    void quotedLineBreaksAcrossPieces()
    {
        // Quoted fields with line breaks all through a text of several pieces: the cuts fall
        // between records, and line numbers count the breaks inside quotes.
        QByteArray bytes("n,note\n");
        // Each row takes two lines of the text, so cutting at any line break would split records
        // in half.
        const int rows = 120000;
        for (int i = 0; i < rows; ++i) {
            // The second line reads second ""line""" in the text: two doubled quotes give the
            // quoted word, and the last quote closes the field.
            bytes += QByteArray::number(i) + ",\"note, " + QByteArray::number(i) + "\nsecond \"\"line\"\"\"\n";
            if (i == 100000)
                bytes += "x,y,z\n";
        }
        // The opening quote finds no partner up to the end of the text. Just that line may be
        // lost; last,2 after it must still load.
        bytes += "\"never closed,1\nlast,2\n";
        // Guards the test itself: a shorter text might not be cut into several pieces.
        QVERIFY(bytes.size() > 4 * (1 << 20));
        CellStore store;
        TextTableOptions options;
        const auto result = importTextTable(store, bytes, options);
        // The names, the 120000 rows and last,2; the line of three fields and the one with the
        // open quote are left out.
        QCOMPARE(result.rows, rows + 2);
        QCOMPARE(store.cell(1, 1), QStringLiteral("note, 0\nsecond \"line\""));
        QCOMPARE(store.cell(1, 100001), QStringLiteral("note, 100000\nsecond \"line\""));
        QCOMPARE(store.cell(0, rows), QString::number(rows - 1));
        QCOMPARE(store.cell(1, rows + 1), QStringLiteral("2"));
        QCOMPARE(result.problemCount, 2);
        QVERIFY2(result.problems[0].startsWith(QStringLiteral("Line %1: \"x,y,z\"").arg(2 + 2 * 100001)), qPrintable(result.problems[0]));
        QVERIFY2(result.problems[1].startsWith(QStringLiteral("Line %1: \"\"never closed,1\": a quote").arg(3 + 2 * rows)),
                 qPrintable(result.problems[1]));
    }

    void hostileInputsEndCleanly_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("failure"); // empty: loads
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("problem");

        // 251 is prime and does not divide 7919, so the bytes run through the values 0 to 250
        // again and again, NUL and other control bytes included. The data is the same on every
        // run.
        QByteArray binary;
        for (int i = 0; i < 4096; ++i)
            binary += char((i * 7919) % 251);
        QTest::newRow("binary file") << binary << "binary data" << "" << "";
        QTest::newRow("PNG head") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << "binary data" << "" << "";
        // NUL bytes after the last line are dropped, while in the next row one NUL within a line
        // is enough for a refusal. The length is given so that the literal is not cut at the first
        // NUL.
        QTest::newRow("NUL padding after the text") << QByteArray("a,b\n1,2\n\0\0\0\0", 12) << "" << "a|b\n1|2" << "";
        QTest::newRow("NUL bytes inside") << QByteArray("a,b\n1\0,2\n", 9) << "binary data" << "" << "";
        QTest::newRow("quote that never closes")
            << QByteArray("a,b\n\"1,2\n3,4\n5,6\n") << "" << "a|b\n3|4\n5|6" << "Line 2: \"\"1,2\": a quote opens";
        // Broken bytes do not stop the load: each becomes U+FFFD, and no problem is reported for
        // the line.
        QTest::newRow("invalid UTF-8 after a UTF-8 mark")
            << QByteArray("\xEF\xBB\xBFname,x\n\xFF\xFE,1\n") << "" << QStringLiteral("name|x\n\uFFFD\uFFFD|1") << "";
        QTest::newRow("old Mac line ends: many rows, no line feed")
            << QByteArray("a,b\r1,2\r3,4\r5,6\r7,8\r9,10\r11,12\r13,14\r15,16\r17,18\r19,20\r21,22\r23,24\r25,26\r27,28\r29,30\r31,32\r33,34\r")
            << "" << "a|b\n1|2\n3|4\n5|6\n7|8\n9|10\n11|12\n13|14\n15|16\n17|18\n19|20\n21|22\n23|24\n25|26\n27|28\n29|30\n31|32\n33|34" << "";
        QTest::newRow("mixed line ends") << QByteArray("a,b\r\n1,2\n3,4\r5,6\r\n") << "" << "a|b\n1|2\n3|4\n5|6" << "";
        QTest::newRow("empty") << QByteArray() << "no table" << "" << "";
        QTest::newRow("only comments") << QByteArray("# a\n# b\n") << "no table" << "" << "";
        // One line of 1000001 fields, far above the column limit, which must end in a message and
        // not in a huge table.
        QByteArray wide = "1";
        for (int i = 0; i < 1000000; ++i)
            wide += ",1";
        QTest::newRow("10^6 columns") << wide << "more than 16384 columns" << "" << "";
        // 200 << 20 is 209715200 bytes in a single field. The line is reported as number 2, and
        // the rows around it still load.
        QByteArray longLine(200 << 20, 'x');
        longLine.prepend("a\n");
        longLine.append("\n7\n");
        QTest::newRow("200 MB single line") << longLine << "" << "a\n7" << "Line 2: \"xxx";
    }

    // Options are set by hand, not guessed, so the import has to stand up to the bytes on its own.
    void hostileInputsEndCleanly()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, failure);
        QFETCH(QString, table);
        QFETCH(QString, problem);
        TextTableOptions options;
        options.header = true;
        if (!failure.isEmpty()) {
            // The guess refuses it, or the import with options set by hand does.
            QString guessFailure;
            try {
                guessTextTable(QByteArrayView(bytes).first(std::min(bytes.size(), kTextTableHeadBytes)), bytes.size() > kTextTableHeadBytes);
            } catch (const AppError &error) {
                guessFailure = error.message();
            }
            // The import must refuse the bytes for the expected reason. The guess sees the head
            // alone and may let them pass, but if it refuses, its reason must be the same.
            const QString message = failureOf(bytes, options);
            QVERIFY2(message.contains(failure), qPrintable(message));
            QVERIFY(guessFailure.isEmpty() || guessFailure.contains(failure));
            return;
        }
        CellStore store;
        const auto result = importTextTable(store, bytes, options);
        QCOMPARE(dump(store), table);
        if (problem.isEmpty())
            QCOMPARE(result.problemCount, 0);
        else
            QVERIFY2(result.problemMessage().contains(problem), qPrintable(result.problemMessage()));
    }

    // Both ways of ending early, refused data and a cancelled load, are tried on a store that
    // already holds a table.
    void failedImportLeavesTheStore()
    {
        CellStore store;
        importTextTable(store, "a\n1\n", TextTableOptions{});
        QVERIFY(!failureOf(QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08\x0e\x0f", 10), {}).isEmpty());
        try {
            // failureOf above works on a store of its own; this call hits the filled one, whose
            // contents are then compared.
            importTextTable(store, QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08\x0e\x0f", 10), {});
        } catch (const AppError &) {
        }
        QCOMPARE(dump(store), QStringLiteral("a\n1"));

        // Cancelled part-way through a table of many pieces: told so, and nothing changed.
        QByteArray big = "x,y\n";
        for (int i = 0; i < 400000; ++i)
            big += QByteArray::number(i) + ",1\n";
        // Atomic because the flag is set in the progress callback while worker threads may be
        // reading it.
        std::atomic<bool> cancel{false};
        LoadControl control;
        control.cancel = &cancel;
        std::int64_t reported = 0;
        // The first report asks for the stop, so the load is certain to be under way by then.
        // Asking later could let it finish first.
        control.progress = [&](std::int64_t done, std::int64_t total) {
            QVERIFY(done <= total);
            reported = done;
            cancel = true;
        };
        control.threads = 2;
        QVERIFY_THROWS_EXCEPTION(LoadCancelled, importTextTable(store, big, TextTableOptions{}, control));
        // The last amount reported lies short of the whole text, which shows that the load was
        // broken off and not merely discarded at the end.
        QVERIFY(reported < big.size());
        QCOMPARE(dump(store), QStringLiteral("a\n1"));
    }

    // Reading the file counts as the first half of the progress; Cancel stops the read itself.
    void fileImportReportsTheReadAndCancels()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("log.csv"));
        QByteArray text = "t,u\n";
        for (int i = 0; i < 200000; ++i)
            text += QByteArray::number(i) + ",1\n";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();

        LoadControl control;
        // The text is about 1.7 MB, some 26 times this size, so there are enough reports to check
        // their order.
        control.pieceBytes = 64 * 1024;
        std::vector<std::pair<std::int64_t, std::int64_t>> reports;
        control.progress = [&](std::int64_t done, std::int64_t total) { reports.emplace_back(done, total); };
        CellStore store;
        QCOMPARE(importTextTableFile(store, path, TextTableOptions{}, control).rows, 200001);
        QVERIFY(reports.size() > 2);
        // The first report comes when the file has been read: size of 2 * size, the halfway mark.
        // Splitting the text makes up the other half, up to done == total.
        QCOMPARE(reports.front(), std::make_pair(std::int64_t(text.size()), 2 * std::int64_t(text.size())));
        for (std::size_t i = 1; i < reports.size(); ++i) {
            QVERIFY(reports[i].first >= reports[i - 1].first);
            QCOMPARE(reports[i].second, 2 * std::int64_t(text.size()));
        }
        QCOMPARE(reports.back().first, reports.back().second);

        CellStore kept;
        kept.setCell(0, 0, QStringLiteral("old"));
        // Set before the call, so the load has to stop before it makes a report.
        std::atomic<bool> cancel{true};
        control.cancel = &cancel;
        // The callback from the first import is still in place and adds to this list; without
        // clearing it, the check for no reports would fail.
        reports.clear();
        QVERIFY_THROWS_EXCEPTION(LoadCancelled, importTextTableFile(kept, path, TextTableOptions{}, control));
        QVERIFY(reports.empty());
        QCOMPARE(kept.cell(0, 0), QStringLiteral("old"));
    }

    void fileImportNamesTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("log.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("t;u\n0;1,5\n1;2,5\n");
        file.close();
        bool cutShort = true;
        const TextTableGuess guess = guessTextTable(readTextTableHead(path, &cutShort), cutShort);
        // The file is far shorter than the head, so it was read whole.
        QVERIFY(!cutShort);
        CellStore store;
        importTextTableFile(store, path, guess.options);
        // Column extraction reads the decimal comma texts as they stand.
        const ColumnValues values = readColumnValues(store, 1);
        // The values start below the row of names, and the comma in 1,5 is taken as the decimal
        // separator although the cell is text.
        QCOMPARE(values.values, (TArray{1.5, 2.5}));

        const QString missing = dir.filePath(QStringLiteral("missing.csv"));
        try {
            importTextTableFile(store, missing, guess.options);
            QFAIL("a missing file loaded");
        } catch (const AppError &error) {
            QVERIFY(error.message().startsWith(QStringLiteral("Cannot open file \"")));
        }
        // This file can be opened but holds a NUL, so the message must give the path and the
        // reason, not the path alone.
        QFile binary(dir.filePath(QStringLiteral("b.dat")));
        QVERIFY(binary.open(QIODevice::WriteOnly));
        binary.write(QByteArray("x\0y", 3));
        binary.close();
        try {
            importTextTableFile(store, binary.fileName(), guess.options);
            QFAIL("binary data loaded");
        } catch (const AppError &error) {
            QVERIFY(error.message().startsWith(QStringLiteral("Cannot open file \"%1\". The file holds binary data").arg(binary.fileName())));
        }
        // Two failed imports into the same store later, the first table is still there.
        QCOMPARE(store.cell(1, 2), QStringLiteral("2,5"));
    }

    // Pasting takes no options: the import works out the header by itself. The first text gets its
    // names from its top row; the second is numbers alone, gets made-up names and replaces the
    // first table.
    void pastedCellsFromASpreadsheet()
    {
        CellStore store;
        // What a spreadsheet puts on the clipboard: tabs, CR LF, a quoted cell with a line break.
        importPastedTable(store, QStringLiteral("Time\tNote, with comma\tU\r\n0,5\t\"two\nlines\"\t1\r\n1\t\t2\r\n"));
        QCOMPARE(dump(store), QStringLiteral("Time|Note, with comma|U\n0,5|two\nlines|1\n1||2"));
        importPastedTable(store, QStringLiteral("1.5\t2\n"));
        QCOMPARE(dump(store), QStringLiteral("Column 1|Column 2\n1.5|2"));
    }
};

// Runs the tests without creating an application object. The moc output is included after it
// because the class with Q_OBJECT is declared in a source file, not in a header.
QTEST_APPLESS_MAIN(TestTextTable)
#include "tst_texttable.moc"
