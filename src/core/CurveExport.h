#pragma once
// Every curve that stands in a document, as the curves table writes them: the Graph slots in
// order, then the phase and the pseudo-phase portrait.

#include "core/project/CurvesCsv.h"

#include <QString>
#include <functional>

class Document;

namespace CurveExport {

// Recomputes each standing curve from the document's choices (the portraits' values are
// computed again into the state record) and hands it over, one curve in memory at a time.
void forEachStandingCurve(Document &document, const std::function<void(const ExportedCurve &)> &take);

// Writes the curves table through the atomic save. Throws AppError.
void writeCsv(Document &document, const QString &path);

} // namespace CurveExport
