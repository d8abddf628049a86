#pragma once
// The words the recurrence tab and its export print beside the numbers, in either language.

#include "core/analysis/RecurrenceAnalysis.h"

#include <QString>

namespace RecurrenceTexts {

// The statistic's name: "DET", "LAM", "RR", "time-reversal asymmetry".
QString statisticName(const QString &name, bool russian);

// "rejected at α = 0.05: the data's DET lies above all 39 surrogates"
QString verdict(const surrogate::TestResult &result, bool russian);

// Every convention in one line: "m = 3, τ = 15, maximum norm, ε = 0.25 (RR fixed at 3 %),
// Theiler window 1, lmin = 2, vmin = 2, border lines counted".
QString conventions(const rqa::Settings &settings, double epsilon, bool russian);

// A measure's value as the tab shows it: up to 6 significant digits, "undefined" for none.
QString value(double v, bool russian);

} // namespace RecurrenceTexts
