#include "app/Main.h"

#include "app/ChartPicture.h"
#include "app/ChartPrinting.h"

#include <QFileDialog>

#include <utility>

namespace {

// Print margins in percent of the page on each side: the time graph keeps a border, the
// portraits fill the page.
constexpr double kGraphMarginPercent = 5.0;
constexpr double kPortraitMarginPercent = 0.0;

} // namespace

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
    const std::pair<VespralChart *, double> pages[] = {
        {Chart1, kGraphMarginPercent}, {Chart2, kPortraitMarginPercent}, {Chart3, kPortraitMarginPercent}};
    for (const auto &[chart, margin] : pages) {
        const QString title = chart->objectName();
        ChartPrinting::printLandscape(*chart, ChartPrinting::printerFor(title), title, margin);
    }
}
