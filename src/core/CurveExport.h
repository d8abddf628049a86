#pragma once
// Every curve that stands in a document, as the curves table writes them: the Graph slots in
// order, then the phase and the pseudo-phase portrait.

#include "core/project/CurvesCsv.h"

#include <QString>
#include <functional>

class Document;

namespace CurveExport {

// Recomputes each standing curve from the document's choices (the portraits' values are
// computed again into the state record) and hands it over, one curve in memory at a time; a
// Graph curve hands over its points through eachPoint, valid during the call only.
void forEachStandingCurve(Document &document, const std::function<void(const ExportedCurve &)> &take);

// The pseudo-phase portrait's series name from its columns' names: "y (x)". The phase
// portrait's is its column's name.
QString pseudoPhaseSeriesName(const QString &xName, const QString &yName);

// Writes the curves table through the atomic save. Throws AppError.
void writeCsv(Document &document, const QString &path);

} // namespace CurveExport
