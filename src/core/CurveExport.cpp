/*
 * Walks the curves standing in a document, computes them again one at a time and hands each to a
 * callback; the table writer is such a callback, run inside the atomic save. Recomputing goes
 * through the document's single state record, so one curve overwrites the column and smoothing of
 * the one before, and a callback must be done with a curve when it returns.
 */
#include "core/CurveExport.h"

#include "core/Document.h"
#include "core/project/AtomicFile.h"

namespace CurveExport {
namespace {

QString smoothingName(Smoothing smoothing)
{
    switch (smoothing) {
    case Smoothing::LeastSquares: return QStringLiteral("LSM");
    case Smoothing::Spline: return QStringLiteral("spline");
    case Smoothing::None: return QStringLiteral("none");
    }
    return {};
}

QString columnName(const Document &document, std::int64_t column) { return document.cells().cell(column, 0); }

// A portrait that was not built, or whose columns give no number, is left out without a call to
// take. Unlike a Graph curve its points are copied into four arrays, the drawn and the raw value
// of each axis, so the curve does not refer back to the state record.
void takePortrait(Document &document, PortraitKind kind, const std::function<void(const ExportedCurve &)> &take)
{
    const std::optional<PortraitChoice> choice = document.portrait(kind);
    if (!choice || !document.constructPortrait(kind, *choice))
        return;
    ExportedCurve curve;
    curve.chart = kind == PortraitKind::Phase ? QStringLiteral("Chart2") : QStringLiteral("Chart3");
    curve.series = kind == PortraitKind::Phase
                       ? columnName(document, choice->column)
                       : pseudoPhaseSeriesName(columnName(document, choice->column), columnName(document, choice->columnY));
    curve.smoothing = smoothingName(choice->smoothing);
    // The degree has a meaning for least squares alone, so the other smoothings are written with 0
    // even though the choice may still carry a degree.
    curve.degree = choice->smoothing == Smoothing::LeastSquares ? choice->degree : 0;
    curve.derivative = kind == PortraitKind::Phase;
    const PortraitPoints points = document.portraitPoints(kind);
    const std::size_t n = points.count();
    curve.x.reserve(n);
    curve.y.reserve(n);
    curve.xValue.reserve(n);
    curve.yValue.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
        curve.x.push_back(points.x(k));
        curve.y.push_back(points.y(k));
        curve.xValue.push_back(points.rawX(k));
        curve.yValue.push_back(points.rawY(k));
    }
    take(curve);
}

} // namespace

QString pseudoPhaseSeriesName(const QString &xName, const QString &yName)
{
    return yName + QStringLiteral(" (") + xName + QLatin1Char(')');
}

void forEachStandingCurve(Document &document, const std::function<void(const ExportedCurve &)> &take)
{
    for (int slot = 0; slot < document.curveCount(); ++slot) {
        // This pointer stays good across recompute, which rewrites the state record's arrays but
        // leaves the slots alone.
        const GraphCurve *standing = document.curve(slot);
        const std::optional<GraphDrawing> drawing = document.recompute(slot);
        if (!standing || !drawing)
            continue;
        ExportedCurve curve;
        curve.chart = QStringLiteral("Chart1");
        curve.series = standing->choice.name;
        curve.smoothing = smoothingName(standing->choice.smoothing);
        curve.degree = standing->choice.smoothing == Smoothing::LeastSquares ? standing->choice.degree : 0;
        curve.derivative = standing->choice.derivative;
        // The points are computed as they are taken: a spline curve of millions of points is
        // never held as arrays of them.
        const CurveSource &source = drawing->source;
        // The closure refers into drawing, which lives until the end of this pass of the loop; a
        // curve kept longer than the call to take would refer to a destroyed object.
        curve.eachPoint = [&source](const ExportedCurve::PointTake &point) {
            source.eachRawPoint([&](double key, double raw) { point(key, normalised(raw, source.obmax), raw); });
        };
        take(curve);
    }
    takePortrait(document, PortraitKind::Phase, take);
    takePortrait(document, PortraitKind::PseudoPhase, take);
}

void writeCsv(Document &document, const QString &path)
{
    AtomicFile::write(path, [&document](const AtomicFile::PieceWriter &piece) {
        CurvesCsv::writeHeader(piece);
        forEachStandingCurve(document, [&piece](const ExportedCurve &curve) { CurvesCsv::writeCurve(curve, piece); });
    });
}

} // namespace CurveExport
