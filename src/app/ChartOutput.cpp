#include "app/Main.h"
#include "app/SpectrumTab.h"

#include "app/ChartExport.h"
#include "app/ChartPicture.h"
#include "app/ExportChartsDialog.h"
#include "app/SettingsStore.h"
#include "core/base/AppError.h"
#include "app/ChartPrinting.h"
#include "app/FitRangeChart.h"
#include "app/InvariantsTab.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QTabWidget>

#include <utility>

namespace {

// Print margins in percent of the page on each side: the time graph keeps a border, the
// portraits fill the page.
constexpr double kGraphMarginPercent = 5.0;
constexpr double kPortraitMarginPercent = 0.0;

} // namespace

QList<VespralChart *> TForm1::exportedCharts() const
{
    return {Chart1, Chart2, Chart3, Chart4, invariantsTab_->divergenceChart(), invariantsTab_->dimensionChart(),
            spectrumTab_->chart()};
}

QStringList TForm1::chartStems() const { return ChartExport::chartStems(); }

void TForm1::SaveToBitmapActionExecute()
{
    if (SaveDialog1->exec() != QDialog::Accepted)
        return;
    const QString base = SaveDialog1->selectedFiles().value(0);
    if (base.isEmpty())
        return;
    const QStringList names = ChartPicture::fileNames(base);
    VespralChart *const charts[] = {Chart1, Chart2, Chart3};
    for (int i = 0; i < 3; ++i)
        ChartPicture::writeBitmap(ChartPicture::render(*charts[i]), names[i]);
}

void TForm1::PrintActionExecute()
{
    const QList<ChartPrinting::Page> pages = {
        {Chart1, kGraphMarginPercent}, {Chart2, kPortraitMarginPercent}, {Chart3, kPortraitMarginPercent}};
    try {
        ChartPrinting::printCharts(pages);
    } catch (const ChartPrinting::PrintCancelled &) {
    }
}

void TForm1::createChartExport()
{
    ExportChartsAction = new QAction(QStringLiteral("Export charts…"), this);
    ExportChartsAction->setObjectName(QStringLiteral("ExportChartsAction"));
    File1->insertAction(Print1, ExportChartsAction);
    connect(ExportChartsAction, &QAction::triggered, this, [this] { runGuarded([this] { ExportChartsActionExecute(); }); });

    CopyPictureAction = new QAction(QStringLiteral("Copy picture"), this);
    CopyPictureAction->setObjectName(QStringLiteral("CopyPictureAction"));
    connect(CopyPictureAction, &QAction::triggered, this, [this] {
        runGuarded([this] { copyChartPicture(contextChart_ ? contextChart_ : Chart1); });
    });
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(CopyPictureAction);

    // The portraits' charts have a context menu of their own with the one command.
    ChartMenu1 = new QMenu(this);
    ChartMenu1->setObjectName(QStringLiteral("ChartMenu1"));
    ChartMenu1->addAction(CopyPictureAction);
    const QList<VespralChart *> charts = exportedCharts();
    for (VespralChart *chart : charts) {
        if (chart == Chart1)
            continue;
        connect(chart, &QWidget::customContextMenuRequested, this, [this, chart](const QPoint &pos) {
            contextChart_ = chart;
            ChartMenu1->popup(chart->mapToGlobal(pos));
        });
    }
}

void TForm1::ExportChartsActionExecute()
{
    const QList<VespralChart *> charts = exportedCharts();
    QStringList titles;
    for (VespralChart *chart : charts) {
        const int tab = PageControl1->indexOf(chart->parentWidget());
        // A chart that shares its tab names itself.
        if (!chart->windowTitle().isEmpty())
            titles.append(chart->windowTitle());
        else
            titles.append(tab >= 0 ? PageControl1->tabText(tab).remove(QLatin1Char('&')) : chart->objectName());
    }
    ExportChartsDialog dialog(titles, LanguageCode == QLatin1String(SettingsStore::russian), this);
    dialog.setBase(exportBase_.isEmpty() ? QDir::current().filePath(QStringLiteral("B")) : exportBase_);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const ExportChartsDialog::Choice choice = dialog.choice();
    exportBase_ = choice.base;
    const QStringList names = ChartExport::fileNames(choice.base, chartStems(), choice.format);
    // A chart that cannot be written is reported; the others are still written.
    for (int index : choice.charts)
        runGuarded([&] { ChartExport::write(*charts[index], choice.format, choice.size, names[index]); });
}

void TForm1::copyChartPicture(VespralChart *chart)
{
    QGuiApplication::clipboard()->setImage(ChartExport::image(*chart));
}
