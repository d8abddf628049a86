/*
 * Checks that the visible column and row counts of a CellStore do not limit what it holds: cells
 * beyond them can be set, survive emptying the visible ones and are found by anyCellInRow().
 */
#include "core/data/CellStore.h"

#include <QtTest>

class TestCellStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keepsCellsOutsideVisibleCounts()
    {
        CellStore store;
        store.setColCount(2);
        store.setRowCount(3);
        store.setCell(5, 10, QStringLiteral("far"));
        QCOMPARE(store.cell(5, 10), QStringLiteral("far"));
        QCOMPARE(store.cell(4, 10), QString());
        // A negative index reads as empty, just like a cell never set.
        QCOMPARE(store.cell(-1, 0), QString());
        QCOMPARE(store.colCount(), 2);
    }
    void emptyingVisibleCellsKeepsOthers()
    {
        CellStore store;
        store.setColCount(1);
        store.setRowCount(2);
        store.setCell(0, 0, QStringLiteral("a"));
        store.setCell(0, 5, QStringLiteral("b"));
        store.emptyVisibleCells();
        QCOMPARE(store.cell(0, 0), QString());
        QCOMPARE(store.cell(0, 5), QStringLiteral("b"));
        QVERIFY(store.anyCellInRow(5));
        QVERIFY(!store.anyCellInRow(0));
    }
    void hugeVisibleCountsAllocateNothing()
    {
        CellStore store;
        // Above 2,147,483,647, so a signed 32-bit count could not hold it.
        store.setRowCount(4000000000LL);
        store.setColCount(4000000000LL);
        QCOMPARE(store.storedColumns(), 0);
    }
};

QTEST_APPLESS_MAIN(TestCellStore)
#include "tst_cellstore.moc"
