#pragma once
// The invariants of one column as a CSV file: the settings, the curves S(k), C_m(eps) and the
// local slopes, and the estimates over their fit ranges.

#include "core/analysis/Invariants.h"

#include <QString>

struct InvariantsReport
{
    QString column;            // its name
    delay::InvariantSettings settings;
    delay::InvariantCurves curves;
    delay::LyapunovEstimate lyapunov;
    delay::DimensionEstimate dimension;
};

// The fit ranges' words for the verdicts, as the file writes them.
QString verdictName(delay::LyapunovEstimate::Verdict verdict);
QString verdictName(delay::DimensionEstimate::Verdict verdict);

// Rows of record,m,x,y,n: "setting" rows (name in x, value in y), "S" rows (k, S(k), the terms
// averaged), "C" rows (m, eps, C_m(eps), the pairs), "slope" rows (m, the radii's geometric
// mean, d ln C / d ln eps) and "result" rows (m where it belongs, name, value). Numbers with 17
// significant digits, "." as the decimal point. Throws AppError "Cannot create file ..." when
// it cannot be written.
void writeInvariantsCsv(const InvariantsReport &report, const QString &path);
