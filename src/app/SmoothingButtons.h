#pragma once
// A tab's smoothing radio buttons read as a Smoothing and set from one. The portrait tabs have no
// "No" button.

#include "core/analysis/Smoothing.h"

class QRadioButton;

struct SmoothingButtons
{
    QRadioButton *none = nullptr;
    QRadioButton *leastSquares = nullptr;
    QRadioButton *spline = nullptr;

    Smoothing chosen() const;
    // Selects the button of smoothing (its click handler runs); a smoothing without a button
    // leaves the selection.
    void show(Smoothing smoothing) const;
};
