#pragma once
// What the two portrait tabs do alike to their chart and controls.

#include "core/analysis/PortraitPoints.h"
#include "app/AnimationRun.h"

#include <QString>

class QAbstractButton;
class QComboBox;
class QProgressBar;
class QSlider;
class QTimer;
class QCPCurve;
class QLabel;
class QPushButton;
class QWidget;
class VespralChart;

namespace PortraitTab {

// The chosen item's text; with no item chosen the platform's index error.
QString chosenItemText(const QComboBox *combo);

// Replaces the curve's points by all points at once.
void drawAll(VespralChart *chart, QCPCurve *curve, const PortraitPoints &points);
// Starts an animated drawing of the points into the run's (empty) curve.
void animate(AnimationRun *run, const PortraitPoints &points, bool spline);
// The controls that a portrait run works with.
AnimationRun::Controls runControls(QTimer *timer, QSlider *speed, QProgressBar *progress,
                                   AnimationRun::Progress progressRule, QAbstractButton *pauseButton,
                                   VespralChart *chart, QCPCurve *curve, QWidget *group, int collapsedHeight,
                                   int expandedHeight);
// Removes every point and titles the curve " ".
void empty(VespralChart *chart, QCPCurve *curve);

// Smoothing choice: the degree's labels black and its up-down enabled for LSM, grey and disabled
// for the spline.
void showDegreeChoice(bool lsm, QLabel *degreeName, QLabel *degree, QWidget *upDown);

// Zoom: a zoomed view hides the centred axes (and any axis names), which no longer fit it.
void showAxes(VespralChart *chart, bool shown, QLabel *vertical = nullptr, QLabel *horizontal = nullptr);

} // namespace PortraitTab
