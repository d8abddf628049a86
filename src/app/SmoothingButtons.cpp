/*
 * Maps between a smoothing and the three buttons; chosen() falls back to LeastSquares when neither
 * of the others is present and checked.
 */
#include "app/SmoothingButtons.h"

#include <QRadioButton>

Smoothing SmoothingButtons::chosen() const
{
    if (none && none->isChecked())
        return Smoothing::None;
    if (spline && spline->isChecked())
        return Smoothing::Spline;
    return Smoothing::LeastSquares;
}

void SmoothingButtons::show(Smoothing smoothing) const
{
    QRadioButton *button = smoothing == Smoothing::None ? none : smoothing == Smoothing::Spline ? spline : leastSquares;
    if (button)
        button->setChecked(true);
}
