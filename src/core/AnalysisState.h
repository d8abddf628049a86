#pragma once
// The document's state record: what the constructions hand to each other. Analysis state only:
// the language and the settings store belong to the window.
// Counts and indices are 64-bit so that any file fits; the file formats do not change.

#include "core/data/ColumnCut.h"
#include "core/numlib/Numlib.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

struct AnalysisState
{
    // Data base and files
    std::int64_t DbColCount = 0;
    std::int64_t DbRowCount = 0;
    bool DbLoaded = false;
    QStringList DbLines;
    QString ProjectFileName;
    QStringList ProjectLines;
    QStringList History;

    // Current column
    TArray Samples;
    std::int64_t PointCount = 0;
    double ColumnMax = 0.0;
    bool ColumnError = false;
    QString CellText;
    // What of the column Samples holds, and the grid row of each sample when empty cells were
    // passed over (empty: sample k is of row k + 1).
    ColumnCut SampleCut;
    std::vector<std::int64_t> SampleRows;

    // Smoothing results
    TArray LsmValues;
    TArray LsmDerivValues;
    double LsmMax = 0.0;
    double LsmDerivMax = 0.0;
    TArray SplineC0;
    TArray SplineC1;
    TArray SplineC2;
    TArray SplineC3;
    // The resampled spline, 50 points per interval, as the portraits read it. A Graph spline
    // curve is drawn straight from the coefficients and leaves these two empty: the chart holds
    // its points, once.
    TArray SplineValues;
    TArray SplineDerivValues;
    std::int64_t SplineCount = 0;
    double SplineMax = 0.0;
    double SplineDerivMax = 0.0;
    TArray PseudoX;
    TArray PseudoY;
    double PseudoMaxX = 0.0;
    double PseudoMaxY = 0.0;

    // Drawing counters
    std::int64_t PointIndex = 0;
    std::int64_t SegmentIndex = 0;
    std::int64_t RowIndex = 0;

    // Graph chart and Redo
    int SeriesCount = 0;
    std::int64_t RedoColumn = 0;
    int RedoDegree = 0;
    int RedoSmoothing = 0;
    bool LastDerivative = false;

    // Portraits
    bool PhaseBuilt = false;
    std::int64_t PhaseColumn = 0;
    int PhaseSmoothing = 0;
    int PhaseDegree = 0;
    bool PseudoPhaseBuilt = false;
    std::int64_t PseudoColumnX = 0;
    std::int64_t PseudoColumnY = 0;
    int PseudoSmoothing = 0;
    int PseudoDegree = 0;
};
