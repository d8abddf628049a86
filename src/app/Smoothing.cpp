/*
 * Runs the two smoothing calculations over the samples in State and puts the results back there:
 * coefficients, values, derivatives and their maxima. Each keeps its own value arrays, but both
 * write SplineC1, so that array belongs to whichever ran last. Neither uses more points than
 * State.Samples holds.
 */
#include "app/Main.h"

#include "core/analysis/CubicSpline.h"
#include "core/analysis/LeastSquares.h"

void TForm1::mnk(int m)
{
    // A negative PointCount becomes 0 before the cast; -1 would otherwise turn into a huge size_t.
    const std::size_t n = static_cast<std::size_t>(std::max<std::int64_t>(State.PointCount, 0));
    LeastSquaresFit fit = fitLeastSquares(State.Samples, std::min(n, State.Samples.size()), m);
    State.SplineC1 = std::move(fit.coefficients);
    State.LsmValues = std::move(fit.values);
    State.LsmDerivValues = std::move(fit.derivatives);
    State.LsmMax = fit.valuesMax;
    State.LsmDerivMax = fit.derivativesMax;
}

void TForm1::spline()
{
    const std::size_t n = std::min(static_cast<std::size_t>(std::max<std::int64_t>(State.PointCount, 0)),
                                   State.Samples.size());
    // The previous spline's arrays are refilled rather than allocated afresh.
    SplineResult result;
    result.values = std::move(State.SplineValues);
    result.derivatives = std::move(State.SplineDerivValues);
    ::spline(State.Samples, n, result);
    State.SplineC0 = std::move(result.coefficients.C0);
    State.SplineC1 = std::move(result.coefficients.C1);
    State.SplineC2 = std::move(result.coefficients.C2);
    State.SplineC3 = std::move(result.coefficients.C3);
    State.SplineValues = std::move(result.values);
    State.SplineDerivValues = std::move(result.derivatives);
    State.SplineCount = static_cast<std::int64_t>(result.count);
    State.SplineMax = result.valuesMax;
    State.SplineDerivMax = result.derivativesMax;
    // The resampling loops leave their counters past their last pass.
    if (n >= 2) {
        // With 5 points PointIndex ends at 5, one past the last index 4. Below two points both
        // counters keep their earlier values.
        State.PointIndex = static_cast<std::int64_t>(n);
        State.SegmentIndex = static_cast<std::int64_t>(SplineSubSteps) + 1;
    }
}
