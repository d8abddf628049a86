/*
 * Checks what the window gives out of its three charts: the pictures written by SaveToBitmapAction
 * and the pages printed by PrintAction. init() gives each test a new visible window and an empty
 * temporary folder, and cleanup() takes both away again together with any printer source a test
 * has set. Pictures are compared pixel by pixel with a grab of the chart on screen, while printed
 * pages are judged by the page boxes found in the PDF files. PdfPrinters stands in for the printer
 * and stays with the test, which reads its titles and printers after the command. Answers to modal
 * dialogs are arranged before an action is triggered, as the trigger returns only when the dialog
 * has closed.
 */
#include "AppTestMain.h"
#include "ChildProcess.h"
#include "TestSupport.h"

#include "app/Main.h"
#include "app/ChartPicture.h"
#include "app/ChartPrinting.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QPrinter>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// Pixels where two pictures of the same size differ by more than the rounding of antialiased
// edges, which differs by a step between the screen's layer buffers and a direct drawing.
QRegion differingPixels(const QImage &a, const QImage &b)
{
    // One channel is enough to make a difference, and a step of 8 is still equal: 200 against 208
    // passes, 200 against 209 does not.
    auto differ = [](QRgb p, QRgb q) {
        return qAbs(qRed(p) - qRed(q)) > 8 || qAbs(qGreen(p) - qGreen(q)) > 8 || qAbs(qBlue(p) - qBlue(q)) > 8;
    };
    // A region and not a count, so that callers can ask where the differences lie by intersecting
    // it with a plot area or subtracting a label's geometry.
    QRegion region;
    // Both pictures are brought to one format without alpha, so only the colours count. The loops
    // run over the first picture and read the second at the same places, hence the need for equal
    // sizes.
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col)
            if (differ(x.pixel(col, row), y.pixel(col, row)))
                region += QRect(col, row, 1, 1);
    return region;
}

// Pixels of a row of the plot that are dark enough to be an axis line.
int darkPixelsInRow(const QImage &image, int row, int fromCol, int toCol)
{
    // The last column is exclusive. Callers compare the count with half the plot width, so text or
    // a crossing line in that row is not taken for an axis.
    int count = 0;
    for (int col = fromCol; col < toCol; ++col)
        if (qGray(image.pixel(col, row)) < 100)
            ++count;
    return count;
}

// Columns where a red line passes within a pixel of the given row (antialiased over two rows).
int redPixelsInRow(const QImage &image, double row, int fromCol, int toCol)
{
    int count = 0;
    // A row of 120.4 is searched in rows 119 to 121.
    const int centre = int(std::lround(row));
    for (int col = fromCol; col < toCol; ++col)
        for (int r = centre - 1; r <= centre + 1; ++r) {
            const QRgb p = image.pixel(col, r);
            // Red has to stand out from both other channels, so grey and black lines do not count,
            // while a red half blended with white, about (255, 128, 128), still does.
            if (qRed(p) > qGreen(p) + 60 && qRed(p) > qBlue(p) + 60) {
                ++count;
                // A column counts once even if the line covers several of its rows, so the result
                // can be compared with the width of the plot.
                break;
            }
        }
    return count;
}

// What the chart shows on screen, drawn from its own buffers.
QImage screenPicture(VespralChart *chart)
{
    // Data or ranges set just before may not be drawn yet, so the buffers are renewed first. The
    // grab also takes in child widgets lying on the chart, which phasePictureLeavesOutTheAxisNames
    // relies on.
    chart->replot();
    return chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The page boxes of a PDF file, from its page dictionaries.
QList<QSizeF> pdfPageSizes(const QString &path)
{
    QFile file(path);
    // A missing file gives no pages, and the comparison of the page count in the test then fails.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Latin-1 turns each byte into one character, so compressed parts of the file cannot upset the
    // search for the plain text of the page dictionaries.
    const QString text = QString::fromLatin1(file.readAll());
    QList<QSizeF> sizes;
    static const QRegularExpression box(
        QStringLiteral(R"(/MediaBox\s*\[\s*([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s*\])"));
    for (auto it = box.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        // The four numbers are two opposite corners. A box of [0 0 842 595] gives 842 by 595, a
        // landscape page.
        sizes << QSizeF(m.captured(3).toDouble() - m.captured(1).toDouble(),
                        m.captured(4).toDouble() - m.captured(2).toDouble());
    }
    return sizes;
}

// Prints into PDF files, one printer per document, each starting in portrait.
struct PdfPrinters
{
    explicit PdfPrinters(QString folderPath, int failing = -1) : folder(std::move(folderPath)), failingDocument(failing) {}

    QString folder;
    // The document whose file cannot be created, or -1.
    int failingDocument;
    QStringList titles;
    std::vector<std::unique_ptr<QPrinter>> printers;

    // Called once for each document. The printers stay owned by this object, so the test can still
    // read their names and layouts after the command.
    QPrinter *operator()(const QString &title)
    {
        titles << title;
        auto printer = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setPageOrientation(QPageLayout::Portrait);
        // An ordinary file takes the place of a folder, so a path below it, such as
        // plain-file/Chart2.pdf, cannot be created whatever the user's rights are.
        const QString inTheWay = QDir(folder).filePath(QStringLiteral("plain-file"));
        writeLinesFile(inTheWay, {QStringLiteral("not a folder")});
        // The size before the new printer is added is the number of the present document.
        printer->setOutputFileName(printers.size() == std::size_t(failingDocument)
                                       ? inTheWay + QStringLiteral("/") + title + QStringLiteral(".pdf")
                                       : pdfPath(title));
        printers.push_back(std::move(printer));
        // The vector holds pointers, so a printer handed out earlier stays where it is when the
        // vector grows.
        return printers.back().get();
    }
    QString pdfPath(const QString &title) const { return QDir(folder).filePath(title + QStringLiteral(".pdf")); }
};

} // namespace

class TestOutput : public QObject
{
    Q_OBJECT

    TForm1 *window_ = nullptr;
    std::unique_ptr<QTemporaryDir> dir_;

    QString path(const QString &name) const { return dir_->filePath(name); }
    // The order matches that of the picture names and of the print titles, so one index serves all
    // three lists.
    QList<VespralChart *> charts() const { return {window_->Chart1, window_->Chart2, window_->Chart3}; }

    // Exports through the save dialog as a user would, typing the given name.
    void exportAs(const QString &base)
    {
        // The answer comes first, because trigger() waits in the save dialog.
        answerNextFileDialog(base);
        window_->SaveToBitmapAction->trigger();
    }

    // A straight red line at the given height across the time graph.
    void drawLevelCurve(double level)
    {
        // Five points at one height make a horizontal line, which redPixelsInRow can find in a
        // single row. The replot makes the curve part of the chart before it is rendered.
        window_->Series1->setData(QVector<double>{0, 0.25, 0.5, 0.75, 1}, QVector<double>(5, level));
        window_->Chart1->replot();
    }

private Q_SLOTS:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        window_ = new TForm1;
        window_->show();
        // Until the window is exposed its charts may not have their final sizes, and those sizes
        // are compared with the pictures.
        QVERIFY(QTest::qWaitForWindowExposed(window_));
    }
    void cleanup()
    {
        // Tests set sources that refer to their own local variables, which are gone by now, so the
        // source is dropped before anything else happens.
        ChartPrinting::resetPrinterSource();
        delete window_;
        window_ = nullptr;
        dir_.reset();
    }

    void exportWritesThreePicturesOfTheEmptyCharts_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QStringList>("files");
        // The typed name is kept whole, even with an extension: "result.bmp" becomes
        // "result.bmp.bmp". The graph has no suffix, the other two charts get -pp and -ppp.
        QTest::newRow("plain name") << "result" << QStringList{"result.bmp", "result-pp.bmp", "result-ppp.bmp"};
        QTest::newRow("name with extension")
            << "result.bmp" << QStringList{"result.bmp.bmp", "result.bmp-pp.bmp", "result.bmp-ppp.bmp"};
    }
    void exportWritesThreePicturesOfTheEmptyCharts()
    {
        QFETCH(QString, base);
        QFETCH(QStringList, files);
        // An older file of that name is replaced without a question.
        writeLinesFile(path(files[0]), {QStringLiteral("old picture")});
        MessageRecorder messages;
        exportAs(path(base));
        QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.last()));
        QStringList expected = files;
        expected.sort();
        // The whole folder is listed, so a picture under an unexpected name or a leftover
        // temporary file fails the test too.
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files, QDir::Name), expected);
        for (int i = 0; i < 3; ++i) {
            QImage picture;
            QVERIFY2(picture.load(path(files[i]), "BMP"), qPrintable(files[i]));
            QCOMPARE(picture.size(), charts()[i]->size());
        }
        // The graph's picture is what its chart shows, gradient, grid and legend included. Tick
        // labels are left out of the comparison: the screen draws them from cached pixmaps.
        QImage graph(path(files[0]), "BMP");
        // The comparison is limited to the area inside the axes, which leaves the tick labels
        // outside it.
        QVERIFY(!differingPixels(graph, screenPicture(window_->Chart1)).intersects(window_->Chart1->axisRect()->rect()));
    }

    void cancellingTheDialogWritesNothing()
    {
        // A cancelled dialog leaves an empty name or the folder it shows: pictures written anyway
        // would land in the current folder (".bmp", "-pp.bmp", "-ppp.bmp") or beside that folder.
        QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("current")));
        const QString current = path(QStringLiteral("current"));
        const QString previous = QDir::currentPath();
        // Pictures written under a bare suffix would land in the current folder, so that is moved
        // inside the temporary folder, where the listing below finds them.
        QVERIFY(QDir::setCurrent(current));
        window_->SaveDialog1->setDirectory(current);
        MessageRecorder messages;
        cancelNextFileDialog();
        window_->SaveToBitmapAction->trigger();
        // Restored before the comparisons, since a failed one returns at once and later tests
        // would run in a folder that is about to be deleted.
        QDir::setCurrent(previous);
        QStringList written;
        // Hidden files are included because a name like ".bmp" starts with a dot.
        for (QDirIterator it(dir_->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
            written << it.next();
        QCOMPARE(written, QStringList());
        QVERIFY(messages.shown.isEmpty());
    }

    void zoomedChartIsWrittenAsZoomed()
    {
        VespralChart *chart = window_->Chart1;
        drawLevelCurve(0.6);
        const QImage unzoomed = ChartPicture::render(*chart);
        const QRect plot = chart->axisRect()->rect();
        const int middleRow = plot.center().y();
        const double unzoomedCurveRow = chart->yAxis->coordToPixel(0.6);
        // The axis line and the curve are first found where they belong. Without this the counts
        // of 0 further down would prove nothing.
        QVERIFY(darkPixelsInRow(unzoomed, middleRow, plot.left(), plot.right()) > plot.width() / 2);
        QVERIFY(redPixelsInRow(unzoomed, unzoomedCurveRow, plot.left(), plot.right()) > plot.width() / 2);

        chart->xAxis->setRange(0.2, 0.6);
        chart->yAxis->setRange(0.5, 0.9);
        // Setting the ranges from code does not announce a zoom, so the signal is sent by hand.
        Q_EMIT chart->zoomed();
        chart->xAxis->setVisible(false); // what the zoom event of the time graph does
        const QImage zoomed = ChartPicture::render(*chart);
        const double zoomedCurveRow = chart->yAxis->coordToPixel(0.6);
        // The value 0.6 now lies a quarter of the way up, (0.6 - 0.5) / 0.4. The two rows have to
        // be clearly apart, or the curve in its new place could be counted in the old row.
        QVERIFY(qAbs(zoomedCurveRow - unzoomedCurveRow) > 20);
        QVERIFY(redPixelsInRow(zoomed, zoomedCurveRow, plot.left(), plot.right()) > plot.width() / 2);
        QCOMPARE(redPixelsInRow(zoomed, unzoomedCurveRow, plot.left(), plot.right()), 0);
        // The axis line in the middle must be gone from the picture too. Two columns at each side
        // are left out, so a dark pixel at the edge of the plot does not count.
        QCOMPARE(darkPixelsInRow(zoomed, middleRow, plot.left() + 2, plot.right() - 2), 0);
        QVERIFY(!differingPixels(zoomed, screenPicture(chart)).intersects(plot));
    }

    void enlargingTheWindowEnlargesTheNextPictures()
    {
        exportAs(path(QStringLiteral("small")));
        const QSize before = QImage(path(QStringLiteral("small-pp.bmp"))).size();
        window_->resize(window_->size() + QSize(120, 90));
        // The new size reaches the charts through pending layout events, which have to be handled
        // before the next export.
        QCoreApplication::processEvents();
        exportAs(path(QStringLiteral("large")));
        const QStringList names = ChartPicture::fileNames(path(QStringLiteral("large")));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(QImage(names[i]).size(), charts()[i]->size());
        // The phase chart grows by exactly what the window gained, so the picture follows the
        // window and has no fixed size.
        QCOMPARE(QImage(names[1]).size(), before + QSize(120, 90));
    }

    void phasePictureLeavesOutTheAxisNames()
    {
        // The page has to be the current one for its chart and labels to be laid out and shown as
        // a user sees them.
        window_->PageControl1->setCurrentWidget(window_->TabSheet3);
        window_->Series6->setData(QVector<double>{-0.8, 0, 0.8, 0}, QVector<double>{0, 0.8, 0, -0.8});
        window_->Label1->setText(QStringLiteral("dx/dt"));
        window_->Label2->setText(QStringLiteral("x"));
        QCoreApplication::processEvents();
        const QImage onScreen = screenPicture(window_->Chart2);
        exportAs(path(QStringLiteral("result")));
        const QImage picture(path(QStringLiteral("result-pp.bmp")), "BMP");
        QCOMPARE(picture.size(), onScreen.size());

        // The label geometries are used as chart coordinates, which holds as long as the labels
        // are placed directly on the chart.
        const QRegion names = QRegion(window_->Label1->geometry()) + QRegion(window_->Label2->geometry());
        const QRegion differences = differingPixels(onScreen, picture);
        QVERIFY(!differences.isEmpty());
        // Nothing outside the two names may differ. The checks around this one make sure that both
        // names really are on screen and missing from the picture.
        QVERIFY((differences - names).isEmpty());
        QVERIFY(differences.intersects(window_->Label1->geometry()));
        QVERIFY(differences.intersects(window_->Label2->geometry()));
    }

    void failingWriteKeepsTheEarlierPictures_data()
    {
        QTest::addColumn<QString>("obstacle");
        // The number is the position of the picture that cannot be written: 0 the graph, 1 the
        // phase picture.
        QTest::addColumn<int>("failing");
        QTest::newRow("folder in the way of the phase picture") << "folder" << 1;
        QTest::newRow("parent is a plain file") << "file" << 0;
        QTest::newRow("read-only folder") << "read-only" << 0;
    }
    void failingWriteKeepsTheEarlierPictures()
    {
        QFETCH(QString, obstacle);
        QFETCH(int, failing);
        QString base = path(QStringLiteral("result"));
        if (obstacle == QLatin1String("folder")) {
            QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("result-pp.bmp")));
        } else if (obstacle == QLatin1String("file")) {
            writeLinesFile(path(QStringLiteral("plain")), {QStringLiteral("x")});
            base = path(QStringLiteral("plain/result"));
        } else {
            // File permissions do not hold back a process running as root, so this row means
            // something only without that privilege.
            RUN_WITHOUT_PERMISSION_OVERRIDE();
            QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("locked")));
            QFile::setPermissions(path(QStringLiteral("locked")), QFile::ReadOwner | QFile::ExeOwner);
            base = path(QStringLiteral("locked/result"));
        }
        const QStringList names = ChartPicture::fileNames(base);
        MessageRecorder messages;
        exportAs(base);
        // Write permission comes back so that the temporary folder can be removed, and before the
        // checks, since a failed one returns. In the other rows there is no such folder and the
        // call changes nothing.
        QFile::setPermissions(path(QStringLiteral("locked")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QCOMPARE(messages.shown.size(), 1);
        const QString expectedStart = QStringLiteral("Cannot create file \"%1\". ").arg(names[failing]);
        QVERIFY2(messages.last().startsWith(expectedStart), qPrintable(messages.last()));
        // Something has to follow the fixed beginning, so the message also carries a reason.
        QVERIFY(messages.last().size() > expectedStart.size());
        for (int i = 0; i < 3; ++i)
            if (i != failing)
                QCOMPARE(QFileInfo(names[i]).isFile(), i < failing);
    }

    void printingGivesThreeLandscapePagesGraphFirst()
    {
        PdfPrinters pdf(dir_->path());
        // std::ref is needed because the source would otherwise be a copy: the printers cannot be
        // copied, and the test wants to read this very object afterwards.
        ChartPrinting::setPrinterSource(std::ref(pdf));
        drawLevelCurve(0.3);
        MessageRecorder messages;
        window_->PrintAction->trigger();
        QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.last()));

        const QStringList titles{"Chart1", "Chart2", "Chart3"};
        QCOMPARE(pdf.titles, titles);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(pdf.printers[i]->docName(), titles[i]);
            // The printer is in portrait again although its page is landscape, so the command has
            // to put back the orientation it changed.
            QCOMPARE(pdf.printers[i]->pageLayout().orientation(), QPageLayout::Portrait);
            const QList<QSizeF> pages = pdfPageSizes(pdf.pdfPath(titles[i]));
            QCOMPARE(pages.size(), 1);
            QVERIFY2(pages[0].width() > pages[0].height(), qPrintable(titles[i]));
        }
        // The charts are laid out for the screen again afterwards.
        QCoreApplication::processEvents();
        // Printing lays the charts out for paper. If that layout stayed, the axes could reach
        // beyond the widget.
        for (VespralChart *chart : charts())
            QVERIFY(chart->rect().contains(chart->axisRect()->outerRect()));
    }

    void printingFailuresEndTheCommand_data()
    {
        QTest::addColumn<int>("failing");
        QTest::addColumn<bool>("noPrinter");
        QTest::newRow("no printer") << 0 << true;
        QTest::newRow("phase portrait cannot be printed") << 1 << false;
    }
    void printingFailuresEndTheCommand()
    {
        QFETCH(int, failing);
        QFETCH(bool, noPrinter);
        PdfPrinters pdf(dir_->path(), failing);
        QStringList asked;
        if (noPrinter)
            ChartPrinting::setPrinterSource([&asked](const QString &title) -> QPrinter * {
                asked << title;
                // A null pointer means that there is no printer. The command has to stop at the
                // first chart with one message and not ask again for the other two.
                return nullptr;
            });
        else
            ChartPrinting::setPrinterSource(std::ref(pdf));
        MessageRecorder messages;
        window_->PrintAction->trigger();

        QCOMPARE(messages.shown.size(), 1);
        QVERIFY(!messages.last().isEmpty());
        if (noPrinter) {
            QCOMPARE(asked, QStringList{"Chart1"});
            return;
        }
        // The third chart is not asked for after the second has failed, but the page already
        // printed for the first remains.
        QCOMPARE(pdf.titles, (QStringList{"Chart1", "Chart2"}));
        QVERIFY2(messages.last().contains(QLatin1String("Chart2")), qPrintable(messages.last()));
        QCOMPARE(pdfPageSizes(pdf.pdfPath(QStringLiteral("Chart1"))).size(), 1);
        // The orientation is put back on the failing printer as well, not only after success.
        for (const auto &printer : pdf.printers)
            QCOMPARE(printer->pageLayout().orientation(), QPageLayout::Portrait);
    }

    // Without a printer the print dialog is shown; printing into its PDF file puts the three charts
    // into that one file, a landscape page each; cancelling prints nothing and says nothing.
    void systemWithoutPrintersAsksInThePrintDialog_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("print into a file") << true;
        QTest::newRow("cancel") << false;
    }
    void systemWithoutPrintersAsksInThePrintDialog()
    {
        // With a printer installed the dialog is not expected, so there would be nothing to
        // answer.
        if (!QPrinterInfo::availablePrinters().isEmpty())
            QSKIP("this system has a printer");
        QFETCH(bool, accept);
        const QString file = path(QStringLiteral("charts.pdf"));
        bool asked = false;
        // The zero timer fires inside the event loop of the dialog that the trigger opens. If no
        // such dialog is active, the flag stays false and the test fails below.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            asked = true;
            if (!accept) {
                dialog->reject();
                return;
            }
            for (QLineEdit *edit : dialog->findChildren<QLineEdit *>())
                if (edit->objectName() == QLatin1String("filename"))
                    edit->setText(file);
            dialog->accept();
        });
        MessageRecorder messages;
        window_->PrintAction->trigger();
        QVERIFY(asked);
        QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.last()));
        QCOMPARE(QFileInfo::exists(file), accept);
        if (accept) {
            const QList<QSizeF> pages = pdfPageSizes(file);
            // One file with three pages, unlike PdfPrinters, which gives each chart its own file:
            // the dialog is answered once for all of them.
            QCOMPARE(pages.size(), 3);
            for (const QSizeF &page : pages)
                QVERIFY(page.width() > page.height());
        }
        ChartPrinting::resetPrinterSource();
    }

    void printRectLeavesTheMargins_data()
    {
        QTest::addColumn<double>("percent");
        QTest::addColumn<QRect>("expected");
        // The margin is a share of each side's own length: 5 % of 1000 is 50 and of 700 is 35.
        // Taken off both ends, that leaves 900 by 630.
        QTest::newRow("graph, 5 %") << 5.0 << QRect(50, 35, 900, 630);
        QTest::newRow("portraits, none") << 0.0 << QRect(0, 0, 1000, 700);
    }
    void printRectLeavesTheMargins()
    {
        QFETCH(double, percent);
        QFETCH(QRect, expected);
        QCOMPARE(ChartPrinting::printRect(QRect(0, 0, 1000, 700), percent), expected);
    }
};

VESPRAL_APP_TEST_MAIN(TestOutput)
#include "tst_output.moc"
