// A project file written as its lines are made holds the same bytes as the file of its lines.
#include "core/base/TextFileDecoding.h"
#include "core/data/CellStore.h"
#include "core/project/ProjectLines.h"

#include <QtTest>

class TestProjectSave : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void piecesMakeTheFileOfTheLines_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("no cells") << 0;
        QTest::newRow("one piece") << 10;
        // Several pieces, lines of two- and three-byte characters across their ends.
        QTest::newRow("many pieces") << 200000;
    }
    void piecesMakeTheFileOfTheLines()
    {
        QFETCH(int, rows);
        CellStore cells;
        ProjectSettings settings;
        settings.colCount = 3;
        settings.rowCount = rows + 1;
        settings.history = {"0", "2", "1", "7"};
        settings.phase = PhaseSettings{1, 2, 7};
        for (int c = 0; c < 3; ++c) {
            cells.setCell(c, 0, QStringLiteral("Напряжение %1, мВ €").arg(c));
            for (int r = 1; r <= rows; ++r)
                if ((r + c) % 7 != 0) // empty cells are left out
                    cells.setCell(c, r, c == 2 ? QStringLiteral("знач %1").arg(r) : QString::number(r * 0.25 - c));
        }
        // Cells beyond the counts are not saved.
        cells.setCell(3, 0, QStringLiteral("outside"));
        cells.setCell(0, rows + 5, QStringLiteral("7"));

        QByteArray written;
        qsizetype largest = 0;
        int pieces = 0;
        writeProjectFile(settings, cells, [&](const QByteArray &piece) {
            QVERIFY(!piece.isEmpty());
            written += piece;
            largest = std::max(largest, piece.size());
            ++pieces;
        });
        QCOMPARE(written, TextFile::encodeLines(buildProjectLines(settings, cells)));
        QVERIFY(largest <= (qsizetype(1) << 20));
        QCOMPARE(pieces > 1, written.size() > (qsizetype(1) << 20));
    }
};

QTEST_APPLESS_MAIN(TestProjectSave)
#include "tst_projectsave.moc"
