/*
 * Checks a table's cell storage from the outside: texts go in through setCell, by column and then
 * row, and must come back unchanged through cell, whatever form they are held in. Cells held as
 * numbers are also read through plainNumber and plainNumbers and compared with the conversion of
 * their texts. Further tests cover sparse far rows, visible counts, overlaying, texts cut for
 * display and the extraction of a column's values. Some tests change the default locale, which the
 * whole process shares, so it has to be put back between them.
 */
#include "core/base/NumberText.h"
#include "core/base/AppError.h"
#include "core/data/CellStore.h"
#include "core/data/ColumnExtraction.h"
#include "core/data/ShownText.h"
#include "core/numlib/Numlib.h"

#include <QtTest>
#include <charconv>
#include <cmath>
#include <cstring>

class TestCellStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this slot by its name after each test function and data row, failed ones
    // included. Without it a row that set "de" would leave the decimal comma in force for the
    // tests after it.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    // Every text comes back as written, the ones that look like numbers included.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("text");
        // The text doubles as the row's name, so a failure shows which spelling was lost. Pairs
        // such as "7" and "007", or "0" and "0.000", have equal values and differ only in their
        // text.
        for (const char *text : {"1.50", "+3", "1e5", " 7 ", "7", "-0", "0", "-0.0", "0.000", "007", "5.", ".5",
                                 "-.5", "0,25", "-12,750", "1.5E-7", "9007199254740991", "9007199254740992",
                                 "123456789012345678901234567890", "0.123456789012345", "0.1234567890123456",
                                 "1..2", "--1", "-", ",", "12 345", "Time, s", "\t"})
            QTest::newRow(text) << QString::fromLatin1(text);
        QTest::newRow("Cyrillic") << QStringLiteral("Температура, °C");
        QTest::newRow("beyond the BMP") << QStringLiteral("\U0001F600 x");
        QTest::newRow("long") << QString(100000, QLatin1Char('z'));
    }
    void roundTrip()
    {
        QFETCH(QString, text);
        CellStore store;
        store.setCell(0, 0, QStringLiteral("name"));
        store.setCell(0, 1, text);
        store.setCell(0, 2, QStringLiteral("after"));
        QCOMPARE(store.cell(0, 1), text);
        QCOMPARE(store.cell(0, 0), QStringLiteral("name"));
        QCOMPARE(store.cell(0, 2), QStringLiteral("after"));
        // Rewritten in the middle: the neighbours stay.
        store.setCell(0, 1, QStringLiteral("x") + text);
        // The cell first grows by one character and then shrinks back, so both a longer and a
        // shorter replacement have to leave the cell below it untouched.
        store.setCell(0, 1, text);
        QCOMPARE(store.cell(0, 1), text);
        QCOMPARE(store.cell(0, 2), QStringLiteral("after"));
    }

    // A plain decimal's value is read without its text: it must be bit for bit what the text
    // conversion gives after the separator is made the user's, under both kinds of locale.
    void plainNumbersConvertAsTheirTexts_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("point") << "C";
        QTest::newRow("comma") << "de";
    }
    void plainNumbersConvertAsTheirTexts()
    {
        QFETCH(QString, locale);
        QLocale::setDefault(QLocale(locale));
        QStringList texts{"0.1", "-0", "-0.0", "0.3", "2.675", "1,005", "9007199254740991", "0.000000000000001",
                          "123456.789012345", "-8.999999999999999", "4.35", "0.1000000000000000"};
        // A fixed seed gives the same 20000 texts in every run, so a failure can be repeated.
        std::uint64_t seed = 12345;
        for (int i = 0; i < 20000; ++i) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            // The top four bits give 0 to 15 decimals.
            const int decimals = int(seed >> 60);
            // The remainder keeps the mantissa to 15 digits at most, and the shift by 0 to 39 bits
            // varies its length, so short numbers occur as well as long ones.
            const qint64 mantissa = qint64((seed >> 8) % 900719925474099ULL) >> (seed % 40);
            // Zeros on the left ensure a digit before the separator. Mantissa 42 with 3 decimals
            // becomes "0042" and then "0.042"; unpadded, the insert position would be 2 - 3, which
            // is negative.
            QString digits = QString::number(mantissa).rightJustified(decimals + 1, QLatin1Char('0'));
            if (decimals > 0)
                digits.insert(digits.size() - decimals, (seed & 2) ? QLatin1Char(',') : QLatin1Char('.'));
            // Multiplier and increment are both odd, so the lowest bit flips at each step and
            // every second text is negative.
            texts.append((seed & 1) ? QLatin1Char('-') + digits : digits);
        }
        CellStore store;
        for (qsizetype i = 0; i < texts.size(); ++i)
            store.setCell(0, i, texts[i]);
        int plain = 0;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            // The text has to come back for every cell, also for those that plainNumber declines
            // below.
            QCOMPARE(store.cell(0, i), texts[i]);
            const auto expected = NumberText::parse(TchkVZpt(texts[i]));
            QVERIFY(expected);
            if (const auto value = store.plainNumber(0, i)) {
                ++plain;
                // The bytes are compared because == takes -0.0 and 0.0 as equal, and the list
                // holds "-0" and "-0.0" to tell them apart.
                QVERIFY2(std::memcmp(&*value, &*expected, sizeof(double)) == 0, qPrintable(texts[i]));
            }
        }
        // Nearly all of them are held as numbers, not texts.
        QVERIFY(plain > texts.size() * 9 / 10);
        // The row just past the last stored one has no number.
        QVERIFY(!store.plainNumber(0, texts.size()));

        // Taken in runs, the same values bit for bit, each run ending at a cell that is no plain number.
        std::vector<double> run(static_cast<std::size_t>(texts.size()));
        for (qsizetype row = 0; row < texts.size();) {
            // The count passed is what remains of the column, so a run starting at any row still
            // fits into the buffer, which has one place per text.
            const std::int64_t n = store.plainNumbers(0, row, texts.size() - row, run.data());
            for (std::int64_t k = 0; k < n; ++k) {
                const auto expected = NumberText::parse(TchkVZpt(texts[row + k]));
                QVERIFY2(std::memcmp(&run[std::size_t(k)], &*expected, sizeof(double)) == 0, qPrintable(texts[row + k]));
            }
            row += n;
            if (row < texts.size()) {
                // A run may stop before the end only at a cell that plainNumber declines too.
                // Stepping over that cell also keeps the loop moving when a run has length 0.
                QVERIFY(!store.plainNumber(0, row));
                ++row;
            }
        }
    }

    void textsThatAreNotPlainDecimalsHaveNoPlainNumber()
    {
        CellStore store;
        // Several of these have the value of a plainer text: "007" is 7, and "0.10000000000000001"
        // is the same double as "0.1". Held as the number alone, they could not be given back as
        // written.
        const QStringList texts{"+3", "1e5", " 7 ", "007", "5.", ".5", "1.5E-7", "0.10000000000000001", "1e-300",
                                "inf", "nan", "abc"};
        for (qsizetype i = 0; i < texts.size(); ++i)
            store.setCell(0, i, texts[i]);
        for (qsizetype i = 0; i < texts.size(); ++i) {
            QVERIFY2(!store.plainNumber(0, i), qPrintable(texts[i]));
            QCOMPARE(store.cell(0, i), texts[i]);
        }
    }

    // Doubles written as their shortest round trip (numpy, pandas): held as the double itself,
    // read back as the same text, and as the value the text converts to.
    void roundTripTextsAreHeldAsTheirDoubles()
    {
        CellStore store;
        QStringList texts{"9007199254740992", "0.30000000000000004", "1.2345678901234568e-05", "-2.5e+70", "1e+16"};
        std::uint64_t seed = 4242;
        for (int i = 0; i < 20000; ++i) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            // The upper 53 bits fit a double exactly, and divided by 2^53 they give a fraction
            // from 0 up to but not including 1. Scaling by 2^-100 to 2^99 then spreads the values
            // over magnitudes that to_chars writes both with and without an exponent.
            const double value = std::ldexp(double(seed >> 11) / double(1ULL << 53), int(seed % 200) - 100) * ((seed & 1) ? -1 : 1);
            char text[40];
            // Without a precision, to_chars writes the shortest text that reads back as the same
            // double, and it ignores the locale. It adds no terminating zero, so the length comes
            // from the returned pointer. Such a text has at most 24 characters, well within the
            // 40.
            texts << QString::fromLatin1(text, std::to_chars(text, text + sizeof text, value).ptr - text);
        }
        for (qsizetype i = 0; i < texts.size(); ++i)
            store.setCell(0, i, texts[i]);
        for (qsizetype i = 0; i < texts.size(); ++i) {
            QCOMPARE(store.cell(0, i), texts[i]);
            const auto value = store.plainNumber(0, i);
            QVERIFY2(value, qPrintable(texts[i]));
            // These texts are written with a point, so the separator is given outright.
            const auto expected = NumberText::parse(texts[i], QLatin1Char('.'));
            QVERIFY(expected);
            QVERIFY2(std::memcmp(&*value, &*expected, sizeof(double)) == 0, qPrintable(texts[i]));
        }
        std::vector<double> values(std::size_t(texts.size()));
        // A single call has to return the whole column: one cell held as text would end the run
        // early and make the count smaller.
        QCOMPARE(store.plainNumbers(0, 0, texts.size(), values.data()), texts.size());
        QCOMPARE(values[1], 0.30000000000000004);
    }

    // The visible counts limit neither writing nor reading: column 5, row 10 is kept in a table of
    // 2 by 3, and the column count stays 2. A cell not stored, or a negative column, reads as
    // empty text.
    void keepsCellsOutsideVisibleCounts()
    {
        CellStore store;
        store.setColCount(2);
        store.setRowCount(3);
        store.setCell(5, 10, QStringLiteral("far"));
        QCOMPARE(store.cell(5, 10), QStringLiteral("far"));
        QCOMPARE(store.cell(4, 10), QString());
        QCOMPARE(store.cell(-1, 0), QString());
        QCOMPARE(store.colCount(), 2);
    }

    // A cell far below the others is a run of its own: it costs itself, not the rows above it.
    void farCellsAreSparse()
    {
        CellStore store;
        store.setCell(0, 0, QStringLiteral("A"));
        store.setCell(0, 1, QStringLiteral("1"));
        // Above 2147483647, so the row number does not fit a signed 32-bit integer.
        const std::int64_t far = 3'000'000'000LL;
        store.setCell(0, far, QStringLiteral("far"));
        store.setCell(0, far + 1, QStringLiteral("2"));
        // Written after its two neighbours below, so the run is also extended upwards.
        store.setCell(0, far - 1, QStringLiteral("before"));
        // storedRows is the last stored row plus one, here 3000000001 + 1. It is no count of
        // filled cells: the rows in between are included though they read as empty.
        QCOMPARE(store.storedRows(0), far + 2);
        QCOMPARE(store.cell(0, far - 1), QStringLiteral("before"));
        QCOMPARE(store.cell(0, far), QStringLiteral("far"));
        QCOMPARE(store.cell(0, far + 1), QStringLiteral("2"));
        QCOMPARE(store.cell(0, far / 2), QString());
        QCOMPARE(store.cell(0, 1), QStringLiteral("1"));
        QVERIFY(store.anyCellInRow(far));
        QVERIFY(!store.anyCellInRow(2));
        // Writing the empty text where nothing is stored stores nothing.
        store.setCell(0, far + 100, QString());
        store.setCell(7, 0, QString());
        QCOMPARE(store.storedRows(0), far + 2);
        QCOMPARE(store.storedColumns(), 1);
    }

    // With 1 column and 2 rows visible, rows 0 and 1 are emptied, one holding a text and the other
    // a number, while row 5 lies outside and stays.
    void emptyingVisibleCellsKeepsOthers()
    {
        CellStore store;
        store.setColCount(1);
        store.setRowCount(2);
        store.setCell(0, 0, QStringLiteral("a"));
        store.setCell(0, 1, QStringLiteral("1.5"));
        store.setCell(0, 5, QStringLiteral("b"));
        store.emptyVisibleCells();
        QCOMPARE(store.cell(0, 0), QString());
        QCOMPARE(store.cell(0, 1), QString());
        QCOMPARE(store.cell(0, 5), QStringLiteral("b"));
        QVERIFY(store.anyCellInRow(5));
        QVERIFY(!store.anyCellInRow(0));
        QVERIFY(!store.anyCellInRow(1));
    }

    // Rewriting cells over and over does not make the column grow without end.
    void rewritingKeepsTheTextsCompact()
    {
        CellStore store;
        for (int r = 0; r < 1000; ++r)
            store.setCell(0, r, QStringLiteral("text %1").arg(r));
        const QString big(4096, QLatin1Char('q'));
        // Each row is rewritten twice, in passes r and 1000 + r, so the text left in row r ends in
        // 1000 + r.
        for (int pass = 0; pass < 2000; ++pass)
            store.setCell(0, pass % 1000, big + QString::number(pass));
        for (int r = 0; r < 1000; ++r)
            QCOMPARE(store.cell(0, r), big + QString::number(1000 + r));
    }

    void overlayReplacesOnlyWhatTheOtherHolds()
    {
        CellStore old;
        old.setCell(0, 0, QStringLiteral("old name"));
        old.setCell(0, 5, QStringLiteral("old far"));
        old.setCell(3, 0, QStringLiteral("old column"));
        CellStore fresh;
        fresh.setCell(0, 0, QStringLiteral("A"));
        fresh.setCell(0, 1, QStringLiteral("1"));
        fresh.setColCount(4);
        fresh.setRowCount(2);
        // The cells of the fresh store win, the old ones remain wherever it holds nothing, and the
        // visible counts become the fresh store's 4 and 2.
        old.overlay(std::move(fresh));
        QCOMPARE(old.cell(0, 0), QStringLiteral("A"));
        QCOMPARE(old.cell(0, 1), QStringLiteral("1"));
        QCOMPARE(old.cell(0, 5), QStringLiteral("old far"));
        QCOMPARE(old.cell(3, 0), QStringLiteral("old column"));
        QCOMPARE(old.colCount(), 4);
        QCOMPARE(old.rowCount(), 2);
    }

    void shownTextIsCutWithAnEllipsis_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // The limit counts UTF-16 units and leaves out the ellipsis, so a cut text is up to n + 1
        // units long.
        const qsizetype n = ShownText::MaxChars;
        QTest::newRow("short") << QStringLiteral("Time, s") << QStringLiteral("Time, s");
        QTest::newRow("exactly the limit") << QString(n, u'a') << QString(n, u'a');
        QTest::newRow("one more") << QString(n + 1, u'a') << QString(n, u'a') + QChar(0x2026);
        QTest::newRow("Cyrillic") << QString(3 * n, u'ж') << QString(n, u'ж') + QChar(0x2026);
        QString pairs;
        for (qsizetype i = 0; i < n; ++i)
            pairs += QStringLiteral("\U0001F600");
        // A pair is never split.
        QTest::newRow("surrogate pairs") << pairs << pairs.left(n % 2 ? n - 1 : n) + QChar(0x2026);
        QTest::newRow("number") << QStringLiteral("-12.50") << QStringLiteral("-12.50");
    }
    void shownTextIsCutWithAnEllipsis()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        CellStore store;
        store.setCell(2, 3, text);
        QCOMPARE(ShownText::cell(store, 2, 3), shown);
        // Cutting concerns only what is shown; the stored text keeps its full length.
        QCOMPARE(store.cell(2, 3), text);
        QCOMPARE(ShownText::cell(store, 9, 9), QString());
    }

    // Column extraction reads plain decimals from their codes and every other cell from its
    // text; both give what the conversion of the cleaned text gives.
    void columnExtractionReadsEveryKindOfCell_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QList<double>>("values");
        // The cleaned text of the last cell looked at: the last value's, or the empty one of the
        // cell that ended the column.
        QTest::addColumn<QString>("lastText");
        QTest::newRow("point locale, both separators") << "C" << QStringList{"A", "1,5", "-2.25", " 3 ", "1e2", "+4"}
                                                       << QList<double>{1.5, -2.25, 3, 100, 4} << "+4";
        QTest::newRow("comma locale") << "de" << QStringList{"A", "0.5", "-0,25"} << QList<double>{0.5, -0.25}
                                      << "-0,25";
        QTest::newRow("plain decimal last, cleaned") << "C" << QStringList{"A", "7", "0,125"}
                                                     << QList<double>{7, 0.125} << "0.125";
        QTest::newRow("first empty cell ends the column") << "C" << QStringList{"A", "1", "", "3"}
                                                          << QList<double>{1} << "";
    }
    void columnExtractionReadsEveryKindOfCell()
    {
        QFETCH(QString, locale);
        QFETCH(QStringList, cells);
        QFETCH(QList<double>, values);
        QFETCH(QString, lastText);
        QLocale::setDefault(QLocale(locale));
        CellStore store;
        for (qsizetype r = 0; r < cells.size(); ++r)
            store.setCell(1, r, cells[r]);
        // Row 0 is the column's name, so the values start at row 1.
        const ColumnValues column = readColumnValues(store, 1);
        QCOMPARE(QList<double>(column.values.begin(), column.values.end()), values);
        QCOMPARE(column.lastText, lastText);
    }

    void columnExtractionStopsAtATextThatIsNoNumber()
    {
        CellStore store;
        for (const QString &text : {QStringLiteral("A"), QStringLiteral("1.5"), QStringLiteral("x1")})
            store.setCell(0, store.storedRows(0), text);
        try {
            readColumnValues(store, 0);
            QFAIL("no failure");
        } catch (const AppError &error) {
            // The message counts rows as the grid does, with the name in row 0: "1.5" is row 1 and
            // "x1" is row 2.
            QCOMPARE(error.message(), QStringLiteral("Row 2 of column 'A': 'x1' is not a valid floating point value"));
        }
    }

    // The visible counts are mere numbers: four billion rows and columns create no column storage.
    void hugeVisibleCountsAllocateNothing()
    {
        CellStore store;
        store.setRowCount(4000000000LL);
        store.setColCount(4000000000LL);
        QCOMPARE(store.storedColumns(), 0);
    }
};

QTEST_APPLESS_MAIN(TestCellStore)
#include "tst_cellstore.moc"
