// The time window's rows: bands merged, the points a band stands for on a curve, and the rows a
// rectangle selects against a plain scan written here.
#include "core/TimeWindow.h"
#include "core/base/Parallel.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>

using timewindow::Band;
using timewindow::RowMapping;

class TestTimeWindowRows : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { setWorkerLimit(0); }

    void bandsMerge_data()
    {
        QTest::addColumn<std::vector<Band>>("given");
        QTest::addColumn<std::vector<Band>>("expected");
        QTest::addRow("sorted") << std::vector<Band>{{5, 9}, {1, 3}} << std::vector<Band>{{1, 3}, {5, 9}};
        QTest::addRow("touching") << std::vector<Band>{{1, 3}, {3, 6}} << std::vector<Band>{{1, 6}};
        QTest::addRow("overlapping") << std::vector<Band>{{4, 10}, {1, 5}, {6, 7}} << std::vector<Band>{{1, 10}};
        QTest::addRow("empty ones go") << std::vector<Band>{{4, 4}, {7, 2}} << std::vector<Band>{};
    }
    void bandsMerge()
    {
        QFETCH(std::vector<Band>, given);
        QFETCH(std::vector<Band>, expected);
        QCOMPARE(timewindow::normalised(given), expected);
    }

    // Rows 2..4 of a curve of one point a row, and of a spline's (50 points a row, point k at
    // sample (k + 1) / 50): points 99 .. 248, clipped to the curve's end.
    void pointsOfRows()
    {
        using Ranges = std::vector<std::pair<std::int64_t, std::int64_t>>;
        QCOMPARE(timewindow::pointRanges({{2, 5}, {8, 20}}, RowMapping{1, 0}, 10), (Ranges{{2, 5}, {8, 10}}));
        QCOMPARE(timewindow::pointRanges({{2, 5}}, RowMapping{50, 1}, 1000), (Ranges{{99, 249}}));
        QCOMPARE(timewindow::pointRanges({{0, 1}}, RowMapping{50, 1}, 1000), (Ranges{{0, 49}}));
        QCOMPARE(timewindow::pointRanges({{30, 40}}, RowMapping{50, 1}, 1000), Ranges{});
        for (std::int64_t k : {0, 48, 49, 98, 99, 248, 249})
            QCOMPARE(RowMapping({50, 1}).rowOf(k), (k + 1) / 50);
    }

    // A spiral passing a rectangle many times: the rows with a point inside, on one thread and on
    // all, against a scan point by point.
    void rectangleSelectsTheRowsOfItsPoints_data()
    {
        QTest::addColumn<int>("pointsPerRow");
        QTest::addRow("a point a row") << 1;
        QTest::addRow("spline") << 50;
    }
    void rectangleSelectsTheRowsOfItsPoints()
    {
        QFETCH(int, pointsPerRow);
        const std::int64_t count = 300000;
        std::vector<QPointF> points(count);
        for (std::int64_t k = 0; k < count; ++k) {
            const double t = 0.0003 * k, r = 1 - 0.5 * k / double(count);
            points[k] = QPointF(r * std::cos(t), r * std::sin(t));
        }
        const QRectF rect(QPointF(0.2, -0.1), QPointF(0.9, 0.35));
        const RowMapping mapping{pointsPerRow, pointsPerRow > 1 ? 1 : 0};
        std::vector<Band> expected;
        for (std::int64_t k = 0; k < count; ++k) {
            const QPointF p = points[k];
            if (p.x() < 0.2 || p.x() > 0.9 || p.y() < -0.1 || p.y() > 0.35)
                continue;
            const std::int64_t row = mapping.rowOf(k);
            if (!expected.empty() && expected.back().end >= row)
                expected.back().end = row + 1;
            else
                expected.push_back({row, row + 1});
        }
        QVERIFY(expected.size() > 10);
        auto at = [&points](std::int64_t k) { return points[k]; };
        setWorkerLimit(1);
        QCOMPARE(timewindow::rowsWithPointsIn(count, at, rect, mapping), expected);
        setWorkerLimit(0);
        QCOMPARE(timewindow::rowsWithPointsIn(count, at, rect, mapping), expected);
    }

    void windowHoldsRows()
    {
        TimeWindow window;
        QSignalSpy changed(&window, &TimeWindow::changed);
        window.setRows(9, 3);
        QCOMPARE(window.bands(), (std::vector<Band>{{3, 9}}));
        window.setRows(3, 9);
        QCOMPARE(changed.count(), 1);
        window.setBands({{20, 30}, {3, 9}});
        QVERIFY(window.contains(3) && window.contains(8) && window.contains(25));
        QVERIFY(!window.contains(2) && !window.contains(9) && !window.contains(30));
        QCOMPARE(window.rowCount(), 16);
        QCOMPARE(window.describe(false), QStringLiteral("Window: rows 4–9, 21–30 (2 bands, 16 rows)"));
        window.clear();
        QVERIFY(window.empty());
        QCOMPARE(changed.count(), 3);
    }
};

QTEST_GUILESS_MAIN(TestTimeWindowRows)
#include "tst_timewindowrows.moc"
