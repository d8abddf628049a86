/*
 * Builds the texts for a point of a chart in English or Russian. graphText() and portraitText()
 * join lines made by the helpers: a title from name and smoothing, the point's place in samples
 * and seconds, then the values. Numbers go through number(), so they are rounded alike, and an
 * unset smoothing or maximum shortens the text instead of failing. No state is kept between calls.
 */
#include "core/analysis/ChartReadout.h"

#include "core/base/NumberText.h"

#include <QLocale>
#include <cmath>

namespace ChartReadout {
namespace {

bool russian(Language language) { return language == Language::Russian; }

// Six significant digits are what a pointer can point at; the user's decimal separator.
QString number(double value)
{
    // Zero and non-finite values have no leading digit to count from: log10(0) is minus infinity.
    if (!std::isfinite(value) || value == 0.0)
        return NumberText::formatGeneral(value);
    const double digits = std::floor(std::log10(std::abs(value)));
    // For 1234.5678 digits is 3 and scale 100, so 123456.78 rounds to 123457 and gives 1234.57.
    const double scale = std::pow(10.0, 5.0 - digits);
    // For the very smallest magnitudes the power of ten overflows to infinity; such a value is
    // passed on unrounded.
    const double rounded = std::isfinite(scale) && std::isfinite(value * scale) ? std::round(value * scale) / scale
                                                                                 : value;
    return NumberText::formatGeneral(rounded);
}

QString titleLine(const QString &name, const QString &smoothing)
{
    if (name.trimmed().isEmpty())
        return smoothing;
    return smoothing.isEmpty() ? name : name + QStringLiteral(" \u2014 ") + smoothing;
}

QString sampleLine(CurveSmoothing smoothing, std::int64_t point, Language language)
{
    // Without knowing how the curve was made, its points cannot be told in samples.
    if (!smoothing)
        return (russian(language) ? QStringLiteral("Точка %1") : QStringLiteral("Point %1")).arg(point);
    // Point 49 of a spline is at sample 50 / 50 = 1, hence t = 0.5 s; point 49 of any other
    // described curve is sample 49, t = 24.5 s.
    const double position = samplePosition(smoothing, point);
    return (russian(language) ? QStringLiteral("Отсчёт %1, t = %2 с") : QStringLiteral("Sample %1, t = %2 s"))
        .arg(number(position), number(position * kSecondsPerSample));
}

// The normalised value and, when the maximum is known, the value before normalisation.
QString valueText(double value, const std::optional<double> &maximum, Language language)
{
    QString text = number(value);
    // The magnitude keeps the value's sign: -0.5 with a maximum of -8 gives -4, not 4.
    if (maximum)
        text += (russian(language) ? QStringLiteral(" (до нормировки %1)") : QStringLiteral(" (before normalisation %1)"))
                    .arg(number(value * std::abs(*maximum)));
    return text;
}

} // namespace

double samplePosition(CurveSmoothing smoothing, std::int64_t point)
{
    // An empty optional compares unequal to Spline, so a curve of unknown making gets its plain
    // index.
    if (smoothing == Smoothing::Spline)
        return static_cast<double>(point + 1) / kSplinePointsPerSample;
    return static_cast<double>(point);
}

QString smoothingText(CurveSmoothing smoothing, int degree, bool derivative, Language language)
{
    const bool ru = russian(language);
    if (!smoothing)
        return {};
    QString text;
    // The switch has no default, so a new kind of smoothing needs its own case here and in
    // legendNote(), or its text stays empty.
    switch (*smoothing) {
    case Smoothing::None: text = ru ? QStringLiteral("без сглаживания") : QStringLiteral("no smoothing"); break;
    case Smoothing::LeastSquares: text = (ru ? QStringLiteral("МНК %1") : QStringLiteral("LSM %1")).arg(degree); break;
    case Smoothing::Spline: text = ru ? QStringLiteral("сплайн") : QStringLiteral("spline"); break;
    }
    if (derivative)
        text += ru ? QStringLiteral(", производная") : QStringLiteral(", derivative");
    return text;
}

QString legendNote(CurveSmoothing smoothing, int degree, bool derivative, Language language)
{
    const bool ru = russian(language);
    if (!smoothing)
        return {};
    QString text;
    switch (*smoothing) {
    case Smoothing::None: text = ru ? QStringLiteral("исходные") : QStringLiteral("raw"); break;
    case Smoothing::LeastSquares: text = (ru ? QStringLiteral("МНК %1") : QStringLiteral("LSM %1")).arg(degree); break;
    case Smoothing::Spline: text = ru ? QStringLiteral("сплайн") : QStringLiteral("spline"); break;
    }
    // The same mark serves both languages, unlike the word in smoothingText().
    if (derivative)
        text += QStringLiteral(" \u00B7 d/dt");
    return text;
}

QString graphText(const GraphCurve &curve, std::int64_t point, double value, Language language)
{
    // The title line is kept even when empty, so the sample stays on the second line and the value
    // on the third.
    return titleLine(curve.name, smoothingText(curve.smoothing, curve.degree, curve.derivative, language))
        + QLatin1Char('\n') + sampleLine(curve.smoothing, point, language) + QLatin1Char('\n')
        + (russian(language) ? QStringLiteral("Значение ") : QStringLiteral("Value "))
        + valueText(value, curve.maximum, language);
}

QString portraitText(const PortraitCurve &curve, std::int64_t point, double x, double y, Language language)
{
    // A blank series name falls back to the axis letter, so each coordinate still has a label.
    auto coordinate = [language](const QString &name, const QString &axis, double value,
                                 const std::optional<double> &maximum) {
        return (name.trimmed().isEmpty() ? axis : name) + QStringLiteral(" = ") + valueText(value, maximum, language);
    };
    // PortraitCurve carries no derivative flag, so false is passed and the title does not mention
    // one.
    return titleLine(curve.name, smoothingText(curve.smoothing, curve.degree, false, language)) + QLatin1Char('\n')
        + sampleLine(curve.smoothing, point, language) + QLatin1Char('\n')
        + coordinate(curve.xName, QStringLiteral("X"), x, curve.xMaximum) + QLatin1Char('\n')
        + coordinate(curve.yName, QStringLiteral("Y"), y, curve.yMaximum);
}

} // namespace ChartReadout
