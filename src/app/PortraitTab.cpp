#include "app/PortraitTab.h"

#include "core/base/AppError.h"
#include "app/VespralChart.h"
#include "app/SeriesStorage.h"

#include <QComboBox>
#include <QLabel>
#include <QPalette>

namespace PortraitTab {

QString chosenItemText(const QComboBox *combo)
{
    const int index = combo->currentIndex();
    if (index < 0 || index >= combo->count())
        throw AppError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return combo->itemText(index);
}

void drawAll(VespralChart *chart, QCPCurve *curve, const PortraitPoints &points)
{
    // Built in one pass as the curve stores it: point k has the parameter t = k, so the
    // points stay in insertion order.
    const std::size_t n = points.count();
    QVector<QCPCurveData> &data = SeriesStorage<QCPCurveData>::refill(*curve->data(), n);
    for (std::size_t k = 0; k < n; ++k)
        data.append(QCPCurveData(static_cast<double>(k), points.x(k), points.y(k)));
    chart->requestRepaint();
}

void animate(AnimationRun *run, const PortraitPoints &points, bool spline)
{
    QVector<double> xs;
    QVector<double> ys;
    points.appendTo(0, points.count(), xs, ys);
    run->start(std::move(xs), std::move(ys),
               spline ? AnimationRun::Pace::SplineSegments : AnimationRun::Pace::OnePoint,
               static_cast<std::int64_t>(points.count()));
}

AnimationRun::Controls runControls(QTimer *timer, QSlider *speed, QProgressBar *progress,
                                   AnimationRun::Progress progressRule, QAbstractButton *pauseButton,
                                   VespralChart *chart, QCPCurve *curve, QWidget *group, int collapsedHeight,
                                   int expandedHeight)
{
    AnimationRun::Controls controls;
    controls.timer = timer;
    controls.speed = speed;
    controls.progress = progress;
    controls.progressRule = progressRule;
    controls.pauseCaption = AnimationRun::CaptionOf(pauseButton);
    controls.sink = AnimationRun::PointSink::curve(curve);
    controls.chart = chart;
    controls.group = group;
    controls.collapsedHeight = collapsedHeight;
    controls.expandedHeight = expandedHeight;
    return controls;
}

void empty(VespralChart *chart, QCPCurve *curve)
{
    curve->data()->clear();
    curve->setName(QStringLiteral(" "));
    chart->requestRepaint();
}

void showDegreeChoice(bool lsm, QLabel *degreeName, QLabel *degree, QWidget *upDown)
{
    const QColor colour = lsm ? QColor(Qt::black) : QColor(0x80, 0x80, 0x80);
    for (QLabel *label : {degreeName, degree}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colour);
        label->setPalette(palette);
    }
    upDown->setEnabled(lsm);
}

void showAxes(VespralChart *chart, bool shown, QLabel *vertical, QLabel *horizontal)
{
    chart->yAxis->setVisible(shown);
    chart->xAxis->setVisible(shown);
    for (QLabel *label : {vertical, horizontal}) {
        if (label)
            label->setVisible(shown);
    }
    chart->requestRepaint();
}

} // namespace PortraitTab
