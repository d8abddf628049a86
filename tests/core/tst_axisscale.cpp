// What a chart's axis reads for its coordinates: values before normalisation, and the rows of a
// time-graph curve in sample numbers or in the table's (unevenly spaced) time.

#include "core/analysis/AxisScale.h"

#include <QtTest>

class TestAxisScale : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowsAndValues_data()
    {
        QTest::addColumn<int>("kind"); // 0 linear, 1 sample numbers, 2 times
        QTest::addColumn<double>("coordinate");
        QTest::addColumn<double>("shown");
        // A curve normalised by a maximum of magnitude 250.
        QTest::newRow("value at the top") << 0 << 1.0 << 250.0;
        QTest::newRow("value below the axis") << 0 << -0.5 << -125.0;
        // Four rows along 0..1: row r at r / 3.
        QTest::newRow("first sample") << 1 << 0.0 << 0.0;
        QTest::newRow("last sample") << 1 << 1.0 << 3.0;
        QTest::newRow("between samples") << 1 << 0.5 << 1.5;
        // Times 10, 11, 13, 17: straight between rows, the end steps beyond them.
        QTest::newRow("time of row 1") << 2 << 1.0 / 3 << 11.0;
        QTest::newRow("time halfway from row 1 to 2") << 2 << 0.5 << 12.0;
        QTest::newRow("time of the last row") << 2 << 1.0 << 17.0;
        QTest::newRow("time before the first row") << 2 << -1.0 / 3 << 9.0;
        QTest::newRow("time after the last row") << 2 << 4.0 / 3 << 21.0;
    }
    void rowsAndValues()
    {
        QFETCH(int, kind);
        QFETCH(double, coordinate);
        QFETCH(double, shown);
        const auto times = std::make_shared<const TArray>(TArray{10, 11, 13, 17, 30});
        const AxisScale scale = kind == 0   ? AxisScale::linear(0, 250)
                                : kind == 1 ? AxisScale::rows(4)
                                            : AxisScale::rows(4, times);
        QVERIFY(std::abs(scale.shown(coordinate) - shown) < 1e-12);
        // And back: a tick chosen at a shown value stands at its coordinate.
        QVERIFY(std::abs(scale.coordinate(shown) - coordinate) < 1e-12);
    }

    // Too few times for the curve's rows, or none: the rows are counted instead.
    void shortTimeColumnCountsRows()
    {
        QCOMPARE(AxisScale::rows(4, std::make_shared<const TArray>(TArray{10, 11})).shown(1.0), 3.0);
    }
};

QTEST_APPLESS_MAIN(TestAxisScale)
#include "tst_axisscale.moc"
