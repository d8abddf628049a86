/*
 * Carries out the commands that take charts out of the window: bitmaps, printing, export and
 * copying. addMenus() creates the export and copy actions and needs a filled chart list whose
 * first entry is the time graph. Bitmaps and printing use the first three charts, export offers
 * the whole list, and copying takes one. List positions tie charts, titles and file stems
 * together, so their order must stay the same.
 */
#include "app/ChartOutput.h"

#include "app/ChartExport.h"
#include "app/ChartPicture.h"
#include "app/ChartPrinting.h"
#include "app/ExportChartsDialog.h"
#include "app/Localisation.h"
#include "app/VespralChart.h"
#include "core/base/AppError.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QTabWidget>

namespace {

// Print margins in percent of the page on each side: the time graph keeps a border, the
// portraits fill the page.
constexpr double kGraphMarginPercent = 5.0;
constexpr double kPortraitMarginPercent = 0.0;

} // namespace

ChartOutput::ChartOutput(Window window, QObject *parent) : QObject(parent), window_(std::move(window)) {}

void ChartOutput::addMenus(QMenu *fileMenu, QAction *beforePrint, QMenu *graphPopup)
{
    exportCharts_ = new QAction(QStringLiteral("Export charts…"), window_.window);
    exportCharts_->setObjectName(QStringLiteral("ExportChartsAction"));
    fileMenu->insertAction(beforePrint, exportCharts_);
    connect(exportCharts_, &QAction::triggered, this, [this] { runGuarded([this] { exportCharts(); }); });

    VespralChart *graph = window_.charts.constFirst();
    // One action serves both menus, so contextChart_ tells which chart it copies; the time graph
    // stands in when it is null.
    copyPicture_ = new QAction(QStringLiteral("Copy picture"), window_.window);
    copyPicture_->setObjectName(QStringLiteral("CopyPictureAction"));
    connect(copyPicture_, &QAction::triggered, this, [this, graph] {
        runGuarded([this, graph] { copyPicture(contextChart_ ? contextChart_ : graph); });
    });
    graphPopup->addSeparator();
    graphPopup->addAction(copyPicture_);

    // The portraits' charts have a context menu of their own with the one command.
    chartMenu_ = new QMenu(window_.window);
    chartMenu_->setObjectName(QStringLiteral("ChartMenu1"));
    chartMenu_->addAction(copyPicture_);
    for (VespralChart *chart : std::as_const(window_.charts)) {
        if (chart == graph)
            continue;
        // Qt sends this signal only under the CustomContextMenu policy. popup() returns at once,
        // so the chart is kept in a member for the action that follows.
        connect(chart, &QWidget::customContextMenuRequested, this, [this, chart](const QPoint &pos) {
            contextChart_ = chart;
            chartMenu_->popup(chart->mapToGlobal(pos));
        });
    }
}

void ChartOutput::saveToBitmap()
{
    QFileDialog *dialog = window_.pictureDialog;
    if (dialog->exec() != QDialog::Accepted)
        return;
    const QString base = dialog->selectedFiles().value(0);
    if (base.isEmpty())
        return;
    const QStringList names = ChartPicture::fileNames(base);
    for (int i = 0; i < 3; ++i)
        ChartPicture::writeBitmap(ChartPicture::render(*window_.charts[i]), names[i]);
}

void ChartOutput::print()
{
    const QList<ChartPrinting::Page> pages = {{window_.charts[0], kGraphMarginPercent},
                                              {window_.charts[1], kPortraitMarginPercent},
                                              {window_.charts[2], kPortraitMarginPercent}};
    // Cancelling is a normal end and is swallowed here; other exceptions go on to the caller.
    try {
        ChartPrinting::printCharts(pages);
    } catch (const ChartPrinting::PrintCancelled &) {
    }
}

void ChartOutput::exportCharts()
{
    const QList<VespralChart *> &charts = window_.charts;
    QStringList titles;
    for (VespralChart *chart : charts) {
        // indexOf() gives -1 when the chart's parent is not a tab page; an untitled chart then
        // goes by its object name. An ampersand in a tab's text marks its shortcut key, so &Graph
        // is listed as Graph.
        const int tab = window_.pages->indexOf(chart->parentWidget());
        // A chart that shares its tab names itself.
        if (!chart->windowTitle().isEmpty())
            titles.append(chart->windowTitle());
        else
            titles.append(tab >= 0 ? window_.pages->tabText(tab).remove(QLatin1Char('&')) : chart->objectName());
    }
    ExportChartsDialog dialog(titles, Localisation::current() == Localisation::Language::Russian, window_.window);
    dialog.setBase(exportBase_.isEmpty() ? QDir::current().filePath(QStringLiteral("B")) : exportBase_);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const ExportChartsDialog::Choice choice = dialog.choice();
    // Remembered before anything is written, so the next dialog starts from it even when a write
    // fails.
    exportBase_ = choice.base;
    // Names are made for every stem and not just the chosen charts, so index 2 is charts[2] with
    // -ppp even when it is the only choice.
    const QStringList names = ChartExport::fileNames(choice.base, ChartExport::chartStems(), choice.format);
    // A chart that cannot be written is reported; the others are still written.
    for (int index : choice.charts)
        runGuarded([&] { ChartExport::write(*charts[index], choice.format, choice.size, names[index]); });
}

void ChartOutput::copyPicture(VespralChart *chart)
{
    // No size is passed, so the picture has the chart's own size on screen.
    QGuiApplication::clipboard()->setImage(ChartExport::image(*chart));
}
