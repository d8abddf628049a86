// The printed pages by what they show: each PDF page is rendered back to pixels and compared
// with the chart's own picture at the size it was printed, inside the chart's print margins.
#include "AppTestMain.h"
#include "OpenedWindow.h"

#include "app/ChartExport.h"
#include "app/ChartPrinting.h"

#include <QComboBox>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include <cmath>
#include <memory>
#include <vector>

namespace {

bool isWhite(QRgb p) { return qRed(p) > 248 && qGreen(p) > 248 && qBlue(p) > 248; }

// The page as pixels at the printer's resolution, rendered by poppler.
QImage renderedPage(const QString &pdf, int dpi)
{
    const QString prefix = pdf + QStringLiteral("-page");
    QProcess render;
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                                              QStringLiteral("-singlefile"), pdf, prefix});
    if (!render.waitForFinished(60000) || render.exitCode() != 0)
        return {};
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// The chart drawn by itself at the given size, as the page should show it.
// The chart as a picture of it shows it (a portrait names its axes in it).
QImage chartAt(VespralChart *chart, QSize size)
{
    const QImage image = ChartExport::image(*chart, size);
    chart->replot();
    return image;
}

int nonWhiteIn(const QImage &image, const QRect &rect)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (!isWhite(image.pixel(x, y)))
                ++count;
    return count;
}

// The share of the dark pixels of `from` (lines, curves, text) that have no dark pixel within
// two pixels in `in`: the pictures' antialiasing and font rendering differ, their ink does not.
double inkMissing(const QImage &from, const QImage &in)
{
    auto dark = [](const QImage &image, int x, int y, int limit) { return qGray(image.pixel(x, y)) < limit; };
    int ink = 0, missing = 0;
    for (int y = 0; y < from.height(); ++y)
        for (int x = 0; x < from.width(); ++x) {
            if (!dark(from, x, y, 128))
                continue;
            ++ink;
            bool found = false;
            for (int dy = -2; dy <= 2 && !found; ++dy)
                for (int dx = -2; dx <= 2 && !found; ++dx)
                    found = in.rect().contains(x + dx, y + dy) && dark(in, x + dx, y + dy, 160);
            missing += !found;
        }
    return ink == 0 ? 1.0 : double(missing) / ink;
}

} // namespace

class TestPrintedPages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { ChartPrinting::resetPrinterSource(); }

    void pageShowsTheChartWithinItsMargins_data()
    {
        QTest::addColumn<int>("chart");
        QTest::addColumn<double>("marginPercent");
        QTest::newRow("Graph, 5 % on each side") << 0 << 5.0;
        QTest::newRow("phase portrait, no margin") << 1 << 0.0;
    }
    void pageShowsTheChartWithinItsMargins()
    {
        QFETCH(int, chart);
        QFETCH(double, marginPercent);
        QStringList wave{QStringLiteral("Wave")};
        for (int k = 0; k < 60; ++k)
            wave << QString::number(std::sin(k / 6.0) * (1 + k / 30.0), 'g', 17);
        MessageRecorder messages;
        OpenedWindow g({wave});
        g.w->show();
        QVERIFY(QTest::qWaitForWindowExposed(g.w.get()));
        g.w->ComboBox1->setCurrentIndex(0);
        g.w->consGraph->click();
        g.w->ComboBox2->setCurrentIndex(0);
        g.w->Button5->click();
        QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.last()));
        QCOMPARE(g.w->Series6->dataCount(), 60);

        QTemporaryDir out;
        std::vector<std::unique_ptr<QPrinter>> printers;
        ChartPrinting::setPrinterSource([&](const QString &title) {
            auto printer = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(out.filePath(title + QStringLiteral(".pdf")));
            printers.push_back(std::move(printer));
            return printers.back().get();
        });
        g.w->PrintAction->trigger();
        QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.last()));
        QCOMPARE(int(printers.size()), 3);

        QPrinter &printer = *printers[chart];
        const int dpi = printer.resolution();
        const QImage page = renderedPage(printer.outputFileName(), dpi);
        QVERIFY2(!page.isNull(), "pdftoppm (poppler-utils) renders the printed page");
        QPageLayout layout = printer.pageLayout();
        layout.setOrientation(QPageLayout::Landscape);
        const QRect printable = layout.paintRectPixels(dpi);
        QVERIFY(std::abs(page.width() - layout.fullRectPixels(dpi).width()) <= 1);
        const int dx = int(std::lround(printable.width() * marginPercent / 100));
        const int dy = int(std::lround(printable.height() * marginPercent / 100));
        const QRect target = printable.adjusted(dx, dy, -dx, -dy);

        // Nothing is drawn in the margins.
        const QRect tolerant = target.adjusted(-2, -2, 2, 2) & page.rect();
        int inMargins = nonWhiteIn(page, page.rect()) - nonWhiteIn(page, tolerant);
        QCOMPARE(inMargins, 0);
        // The chart's background reaches the left, right and lower edges of its rectangle: it
        // fills the page less the margins, and a blank page fails here.
        const QRect inner = target.adjusted(3, 3, -3, -3);
        QVERIFY(nonWhiteIn(page, QRect(inner.left(), inner.top(), 1, inner.height())) > inner.height() / 2);
        QVERIFY(nonWhiteIn(page, QRect(inner.right(), inner.top(), 1, inner.height())) > inner.height() / 2);
        QVERIFY(nonWhiteIn(page, QRect(inner.left(), inner.bottom(), inner.width(), 1)) > inner.width() * 9 / 10);

        // What is inside is the chart, curve, axes and legend, at the printed size.
        VespralChart *const charts[] = {g.w->Chart1, g.w->Chart2, g.w->Chart3};
        const QImage expected = chartAt(charts[chart], target.size());
        const QImage printed = page.copy(target);
        QVERIFY2(inkMissing(expected, printed) < 0.02, "the chart's lines are on the page");
        QVERIFY2(inkMissing(printed, expected) < 0.02, "the page holds nothing but the chart");
        // The same comparison tells another chart's page apart.
        const QImage other = chartAt(charts[chart == 0 ? 1 : 0], target.size());
        QVERIFY(inkMissing(other, printed) > 0.2);
    }
};

VESPRAL_APP_TEST_MAIN(TestPrintedPages)
#include "tst_printedpages.moc"
