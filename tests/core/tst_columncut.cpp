// What a column's values are when it has empty cells: cut at the first one (values below are
// not read) or read around them as one series, with the grid row of every value, and the count
// and row a chart tells the user.
#include "core/base/AppError.h"
#include "core/data/CellStore.h"
#include "core/data/ColumnExtraction.h"

#include <QtTest>

using Rows = QList<qint64>;
// Test data travels in QVariants, so the enum has to be known to Qt's meta-type system before
// addColumn and QFETCH use it.
Q_DECLARE_METATYPE(EmptyCells)

namespace {

// Builds a store with a single column 0; the first text lands in row 0 and serves as the column's
// name.
CellStore columnOf(const QStringList &cells)
{
    CellStore store;
    for (qsizetype r = 0; r < cells.size(); ++r)
        store.setCell(0, r, cells[r]);
    return store;
}

// As a QList, the values can be given to QCOMPARE, which reports the index of the first
// difference.
QList<double> listOf(const TArray &values) { return QList<double>(values.begin(), values.end()); }

// An empty rows list means that the values stand without gaps from row 1, so value k is in row k +
// 1. Spelled out here, both forms compare against the same expected list.
Rows rowsOf(const ColumnValues &column)
{
    Rows rows;
    for (std::size_t k = 0; k < column.values.size(); ++k)
        rows << (column.rows.empty() ? qint64(k) + 1 : column.rows[k]);
    return rows;
}

} // namespace

class TestColumnCut : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void valuesRowsAndCut_data()
    {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<EmptyCells>("mode");
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<Rows>("rows");
        // The last row with a non-blank cell, whether its value was read or not.
        QTest::addColumn<qint64>("lastRow");
        // The first empty row above that last one, or 0 if there is none. Row 0 holds the name, so
        // 0 cannot be mistaken for a gap.
        QTest::addColumn<qint64>("firstEmptyRow");
        QTest::addColumn<qint64>("skipped");

        // The weekly CO2 record's start: six values, an empty week, then more.
        const QStringList co2{"co2", "316.1", "317.3", "317.6", "317.5", "316.4", "316.9", "", "317.5", "317.9"};
        // The name is row 0 and the six values are rows 1 to 6, so the gap is row 7. The last row
        // is still 9, though nothing below the gap is read.
        QTest::newRow("co2, cut at the gap")
            << co2 << EmptyCells::EndColumn << QList<double>{316.1, 317.3, 317.6, 317.5, 316.4, 316.9}
            << Rows{1, 2, 3, 4, 5, 6} << qint64(9) << qint64(7) << qint64(0);
        QTest::newRow("co2, read around the gap")
            << co2 << EmptyCells::Skip
            << QList<double>{316.1, 317.3, 317.6, 317.5, 316.4, 316.9, 317.5, 317.9} << Rows{1, 2, 3, 4, 5, 6, 8, 9}
            << qint64(9) << qint64(7) << qint64(1);
        // Cells that need cleaning (blanks, the other separator) take the text path.
        const QStringList texts{"A", " 1,5", "2", "  ", "", "4,25 ", "x"};
        // The cell of two blanks in row 3 counts as empty. The "x" in row 6 raises no error here
        // because cells below the cut are not converted, yet it makes 6 the last row.
        QTest::newRow("blank cells end it, a text below is still counted")
            << texts << EmptyCells::EndColumn << QList<double>{1.5, 2} << Rows{1, 2} << qint64(6) << qint64(3)
            << qint64(0);
        const QStringList gaps{"A", "", "1", "", "", "2,5", "3", "", "4"};
        QTest::newRow("first row empty: no value before the gap")
            << gaps << EmptyCells::EndColumn << QList<double>{} << Rows{} << qint64(8) << qint64(1) << qint64(0);
        // Rows 1, 3, 4 and 7 are empty: 8 rows up to the last text less 4 values leaves 4 skipped.
        QTest::newRow("several gaps passed over")
            << gaps << EmptyCells::Skip << QList<double>{1, 2.5, 3, 4} << Rows{2, 5, 6, 8} << qint64(8) << qint64(1)
            << qint64(4);
        // Empty cells below the last text are no gap, so both modes give the same values and
        // neither reports a cut or a join.
        const QStringList whole{"A", "1", "2", "3", "", " "};
        for (const EmptyCells mode : {EmptyCells::EndColumn, EmptyCells::Skip})
            QTest::newRow(mode == EmptyCells::Skip ? "empty cells at the end only, passing over"
                                                   : "empty cells at the end only")
                << whole << mode << QList<double>{1, 2, 3} << Rows{1, 2, 3} << qint64(3) << qint64(0) << qint64(0);
    }
    void valuesRowsAndCut()
    {
        QFETCH(QStringList, cells);
        QFETCH(EmptyCells, mode);
        QFETCH(QList<double>, values);
        QFETCH(Rows, rows);
        QFETCH(qint64, lastRow);
        QFETCH(qint64, firstEmptyRow);
        QFETCH(qint64, skipped);
        const CellStore store = columnOf(cells);
        const ColumnValues column = readColumnValues(store, 0, mode);
        QCOMPARE(listOf(column.values), values);
        QCOMPARE(rowsOf(column), rows);
        QCOMPARE(column.cut.values, qint64(values.size()));
        QCOMPARE(column.cut.rows, lastRow);
        QCOMPARE(column.cut.firstEmptyRow, firstEmptyRow);
        QCOMPARE(column.cut.skippedCells(), skipped);
        // A gap makes the column either cut or joined, depending on the mode; without a gap both
        // are false.
        QCOMPARE(column.cut.cut(), mode == EmptyCells::EndColumn && firstEmptyRow > 0);
        QCOMPARE(column.cut.joined(), mode == EmptyCells::Skip && firstEmptyRow > 0);
        // The grid's tool tip asks only for the cut, without converting a value.
        QCOMPARE(inspectColumn(store, 0, mode), column.cut);
    }

    // A long column crosses the blocks that plain decimals are read in: each value keeps its row.
    void longColumnKeepsEveryRow()
    {
        CellStore store;
        store.setCell(0, 0, QStringLiteral("v"));
        QList<double> expected;
        Rows expectedRows;
        for (int row = 1; row <= 20000; ++row) {
            // Leaves rows 7, 4999, 9998, 14997 and 19996 empty, the five skipped cells expected
            // below.
            if (row % 4999 == 0 || row == 7)
                continue; // left empty
            // QString::number writes six significant digits by default. The largest half here,
            // 9999.5, needs five, so each text is exact; far more rows would round some of them.
            store.setCell(0, row, QString::number(row * 0.5));
            expected << row * 0.5;
            expectedRows << row;
        }
        const ColumnValues skipped = readColumnValues(store, 0, EmptyCells::Skip);
        QCOMPARE(listOf(skipped.values), expected);
        QCOMPARE(rowsOf(skipped), expectedRows);
        QCOMPARE(skipped.cut.firstEmptyRow, 7);
        QCOMPARE(skipped.cut.skippedCells(), 5);
        // The default mode ends at row 7 and keeps rows 1 to 6, while the cut still reports the
        // last filled row, 20000.
        const ColumnValues cut = readColumnValues(store, 0);
        QCOMPARE(cut.values.size(), std::size_t(6));
        QCOMPARE(cut.cut.rows, 20000);
    }

    // The text "x" in row 3 lies below the gap in row 2. Ending the column there leaves it
    // unconverted; passing over the gap reaches it and throws.
    void aTextBelowAGapStopsOnlyWhenPassedOver()
    {
        const CellStore store = columnOf({"A", "1", "", "x"});
        QCOMPARE(readColumnValues(store, 0).values.size(), std::size_t(1));
        try {
            readColumnValues(store, 0, EmptyCells::Skip);
            QFAIL("no failure");
        } catch (const AppError &error) {
            QCOMPARE(error.message(), QStringLiteral("Row 3 of column 'A': 'x' is not a valid floating point value"));
        }
    }

    // The time of a row stays with its value.
    void anotherColumnIsReadAtTheSameRows()
    {
        CellStore store;
        const QStringList time{"t", "0", "0.5", "1", "1.5", "2", "2.5"};
        const QStringList value{"v", "10", "", "30", "", "50", "60"};
        for (qsizetype r = 0; r < time.size(); ++r) {
            store.setCell(0, r, time[r]);
            store.setCell(1, r, value[r]);
        }
        const ColumnValues values = readColumnValues(store, 1, EmptyCells::Skip);
        // The values 10, 30, 50 and 60 stand in rows 1, 3, 5 and 6, whose times are 0, 1, 2 and
        // 2.5. The count is passed separately because the rows list is empty for a column without
        // skipped cells.
        QCOMPARE(listOf(readColumnAtRows(store, 0, values.rows, qint64(values.values.size()))),
                 (QList<double>{0, 1, 2, 2.5}));
        // Without rows: rows 1..count.
        QCOMPARE(listOf(readColumnAtRows(store, 0, {}, 3)), (QList<double>{0, 0.5, 1}));
        // A value without its time is named by its row.
        try {
            // Row 2 of the value column is empty. Here that is an error and not a cell to pass
            // over, since leaving it out would shift the later values against their rows.
            readColumnAtRows(store, 1, {1, 2}, 2);
            QFAIL("no failure");
        } catch (const AppError &error) {
            QCOMPARE(error.message(), QStringLiteral("Row 2 of column 'v' is empty."));
        }
    }

    void portraitPairsTheValuesOfOneRow()
    {
        CellStore store;
        const QStringList x{"x", "1", "2", "", "4", "5", "6"};
        const QStringList y{"y", "10", "20", "30", "40", "", "60", "70"};
        for (qsizetype r = 0; r < y.size(); ++r) {
            // The x column is one row shorter, so row 7 exists only in y.
            if (r < x.size())
                store.setCell(0, r, x[r]);
            store.setCell(1, r, y[r]);
        }
        ColumnValues a = readColumnValues(store, 0, EmptyCells::Skip);
        ColumnValues b = readColumnValues(store, 1, EmptyCells::Skip);
        // x has values in rows 1, 2, 4, 5, 6 and y in rows 1, 2, 3, 4, 6, 7. Both are reduced in
        // place to the shared rows 1, 2, 4 and 6, so equal indices mean the same row again.
        keepCommonRows(a, b);
        QCOMPARE(listOf(a.values), (QList<double>{1, 2, 4, 6}));
        QCOMPARE(listOf(b.values), (QList<double>{10, 20, 40, 60}));
        QCOMPARE(rowsOf(b), (Rows{1, 2, 4, 6}));

        // Neither passed over a cell: both stay whole, as a cut column's portrait always was.
        ColumnValues c = readColumnValues(store, 0);
        // Ended at their first gaps, x keeps 2 values and y keeps 4. keepCommonRows leaves these
        // lengths different, so the caller cannot count on equal sizes in this case.
        ColumnValues d = readColumnValues(store, 1);
        keepCommonRows(c, d);
        QCOMPARE(c.values.size(), std::size_t(2));
        QCOMPARE(d.values.size(), std::size_t(4));
    }
};

QTEST_APPLESS_MAIN(TestColumnCut)
#include "tst_columncut.moc"
