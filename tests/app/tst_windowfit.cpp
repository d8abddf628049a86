// Windows and texts that fit: the main window and the splash on a small or highly scaled screen,
// and texts that were cut (Graph info, the choosers, the grid's column names, the portraits' axis
// names with the tool bar hidden).

#include "AppTestMain.h"
#include "GraphWindowFixture.h"
#include "app/ChartSetup.h"
#include "app/Unit2.h"
#include "app/WindowPlacement.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTabWidget>
#include <QToolBar>
#include <QtTest>

class TestWindowFit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fitCentresAndClamps_data()
    {
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("expected");
        // The main window at scale 2 on a 1600 x 1000 screen: 934 x 675 device-independent pixels
        // and a frame, on 800 x 500.
        QTest::newRow("larger than the screen") << QSize(942, 707) << QRect(0, 0, 800, 480) << QRect(0, 0, 800, 480);
        QTest::newRow("fits: centred") << QSize(942, 707) << QRect(0, 0, 1600, 1000) << QRect(329, 146, 942, 707);
        QTest::newRow("panel at the top") << QSize(400, 300) << QRect(0, 40, 1000, 700) << QRect(300, 240, 400, 300);
        QTest::newRow("too wide only") << QSize(831, 313) << QRect(0, 0, 800, 500) << QRect(0, 93, 800, 313);
    }
    void fitCentresAndClamps()
    {
        QFETCH(QSize, frame);
        QFETCH(QRect, available);
        QFETCH(QRect, expected);
        QCOMPARE(WindowPlacement::fit(frame, available), expected);
    }

    // The offscreen screen is 800 x 600: smaller than the main window and the splash are made.
    void mainWindowAndSplashStayOnTheScreen()
    {
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(available.width() < 934);
        GraphWindow graph({});
        graph.w->show();
        QVERIFY(QTest::qWaitForWindowExposed(graph.w.get()));
        QVERIFY2(available.contains(graph.w->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                               .arg(graph.w->frameGeometry().x())
                                                                               .arg(graph.w->frameGeometry().y())
                                                                               .arg(graph.w->frameGeometry().width())
                                                                               .arg(graph.w->frameGeometry().height())));
        // The layout rule follows the smaller window.
        QCOMPARE(graph.w->Chart1->width(), graph.w->width() - 150);

        TForm2 splash;
        QVERIFY(available.contains(splash.frameGeometry()));
        QCOMPARE(splash.width(), std::min(831, available.width()));
    }

    // "Graph info" grows downward with a long name and maximum instead of cutting them.
    void graphInfoShowsItsTextsWhole()
    {
        GraphWindow graph({});
        TForm1 *w = graph.w.get();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QRect designedBox = w->GroupBox3->geometry();
        QCOMPARE(w->Label4->height(), 14);

        w->Label4->setText(QStringLiteral("Temperature, °C max= 22.0123456789012"));
        w->Label5->setText(QStringLiteral("T= 49 s."));
        QTRY_VERIFY(w->Label4->height() > 14);
        QVERIFY(w->Label4->height() >= w->Label4->heightForWidth(w->Label4->width()));
        QVERIFY(w->Label4->geometry().right() < w->GroupBox3->width());
        QVERIFY(w->Label5->y() > w->Label4->geometry().bottom());
        QVERIFY(w->GroupBox3->rect().contains(w->Label5->geometry()));
        QCOMPARE(w->GroupBox3->width(), designedBox.width());

        // Short texts again: the designed size again.
        w->Label4->setText(QStringLiteral("A max= 1"));
        QTRY_COMPARE(w->GroupBox3->geometry(), designedBox);
    }

    void choosersShowTheStartOfALongName()
    {
        GraphWindow graph({{QStringLiteral("Displacement, mm"), {QStringLiteral("1")}},
                           {QStringLiteral("Temperature, °C"), {QStringLiteral("2")}}});
        for (QComboBox *combo : {graph.w->ComboBox1, graph.w->ComboBox2, graph.w->ComboBox3, graph.w->ComboBox4}) {
            QVERIFY(!combo->currentText().isEmpty());
            QCOMPARE(combo->lineEdit()->cursorPosition(), 0);
        }
        graph.w->ComboBox3->setCurrentIndex(1);
        QCOMPARE(graph.w->ComboBox3->lineEdit()->cursorPosition(), 0);
    }

    void gridColumnsWidenAndTellTheirWholeName()
    {
        const QString name = QStringLiteral("Displacement of the left support, mm");
        GraphWindow graph({{name, {QStringLiteral("1")}}, {QStringLiteral("T"), {QStringLiteral("2")}}});
        TForm1 *w = graph.w.get();
        w->PageControl1->setCurrentWidget(w->TabSheet1);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QHeaderView *header = w->StringGrid1->horizontalHeader();
        QVERIFY(header->isVisible());
        QCOMPARE(w->StringGrid1->model()->headerData(0, Qt::Horizontal, Qt::ToolTipRole).toString(), name);
        QCOMPARE(w->StringGrid1->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toInt(), 1);

        // Dragging the column's right edge widens it.
        const int before = header->sectionSize(0);
        const QPoint edge(header->sectionViewportPosition(0) + before - 1, header->height() / 2);
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, edge);
        QTest::mouseMove(header->viewport(), edge + QPoint(60, 0));
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, edge + QPoint(60, 0));
        QCOMPARE(header->sectionSize(0), before + 60);
    }

    // The layout rule puts the horizontal axis's name onto the axis line when the tool bar is
    // hidden; the names stay clear of both lines whatever the tool bar does.
    void portraitAxisNamesKeepClearOfTheAxes()
    {
        GraphWindow graph({});
        TForm1 *w = graph.w.get();
        w->PageControl1->setCurrentWidget(w->TabSheet3);
        w->Label1->setText(QStringLiteral("d(Displacement, mm)"));
        w->Label2->setText(QStringLiteral("Displacement, mm"));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        for (bool hidden : {false, true, false}) {
            w->ToolBar1->setVisible(!hidden);
            w->FormResize();
            w->Chart2->replot();
            const QRect r = w->Chart2->axisRect()->rect();
            const int lineY = r.bottom() - r.height() / 2;
            const int lineX = r.left() + r.width() / 2;
            const QRect horizontal = w->Label2->geometry();
            const QRect vertical = w->Label1->geometry();
            QVERIFY2(lineY < horizontal.top() - 2 || lineY > horizontal.bottom() + 2,
                     qPrintable(QStringLiteral("hidden %1: line %2, name %3..%4")
                                    .arg(hidden)
                                    .arg(lineY)
                                    .arg(horizontal.top())
                                    .arg(horizontal.bottom())));
            QVERIFY(lineX < vertical.left() - 2 || lineX > vertical.right() + 2);
        }
    }
};

VESPRAL_APP_TEST_MAIN(TestWindowFit)
#include "tst_windowfit.moc"
