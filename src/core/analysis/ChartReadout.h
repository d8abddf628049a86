#pragma once
// The read-out under the pointer: what a chart's curve stands for and the texts shown for one of
// its points. The chart knows only normalised points; how a curve was made and the maximum it was
// normalised by are told to it by the code that draws the curve.

#include "core/analysis/Smoothing.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace ChartReadout {

enum class Language { English, Russian };
// How a curve was made; none when the code that drew it did not say.
using CurveSmoothing = std::optional<Smoothing>;

// The program's sampling assumption: samples are half a second apart.
inline constexpr double kSecondsPerSample = 0.5;
// A spline curve has this many points per sample interval.
inline constexpr int kSplinePointsPerSample = 50;

// A curve of the time graph.
struct GraphCurve
{
    QString name;
    CurveSmoothing smoothing;
    int degree = 0; // of the least-squares polynomial
    bool derivative = false;
    // What the values were divided by (its magnitude); none when not known.
    std::optional<double> maximum;
};

// A portrait curve: point k has the k-th value of one series as x and of another as y.
struct PortraitCurve
{
    QString name;
    CurveSmoothing smoothing;
    int degree = 0;
    QString xName;
    QString yName;
    std::optional<double> xMaximum;
    std::optional<double> yMaximum;
};

// The sample position that point k of a curve stands for: the sample itself, or for a spline
// curve (k + 1) / 50 sample steps.
double samplePosition(CurveSmoothing smoothing, std::int64_t point);

// "LSM 7, derivative", "spline", "no smoothing"; empty when not known.
QString smoothingText(CurveSmoothing smoothing, int degree, bool derivative, Language language);

// What a legend entry adds after the curve's title: "LSM 10 · d/dt", "spline", "raw"; empty
// when not known.
QString legendNote(CurveSmoothing smoothing, int degree, bool derivative, Language language);

// Name and smoothing, the sample and its time (the point's index for a curve not described),
// the normalised value and the value before normalisation, one per line.
QString graphText(const GraphCurve &curve, std::int64_t point, double value, Language language);
// Name and smoothing, the sample and its time, then each coordinate with its value before
// normalisation.
QString portraitText(const PortraitCurve &curve, std::int64_t point, double x, double y, Language language);

} // namespace ChartReadout
