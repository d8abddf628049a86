#pragma once
// Standing curves as one CSV table (RFC 4180, '.' as decimal point, 17 significant digits): a row
// per point with what the curve is, its drawn (normalised) coordinates and its values before
// normalisation.

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

struct ExportedCurve
{
    QString chart;     // the chart's name: Chart1, Chart2, ...
    QString series;    // the series' legend title
    QString smoothing; // "none", "LSM", "spline"
    int degree = 0;    // the least-squares degree; 0 for the others
    bool derivative = false;
    std::vector<double> x;      // as drawn
    std::vector<double> y;      // as drawn, normalised
    std::vector<double> xValue; // before normalisation; empty where x is not normalised (the time graph)
    std::vector<double> yValue; // before normalisation
    // A curve of millions of points computed as it is written instead: when set, it calls
    // take(x, y, yValue) for every point in order, and the arrays above are not read.
    using PointTake = std::function<void(double x, double y, double yValue)>;
    std::function<void(const PointTake &take)> eachPoint;
};

namespace CurvesCsv {

// The header line's fields, in order.
const std::vector<QString> &columns();

// Writes the header and every point of every curve; a field holding the separator, a quote or a
// line break is quoted with its quotes doubled.
QByteArray write(const std::vector<ExportedCurve> &curves);
// The same in pieces of about a megabyte, for curves of millions of points: the header line,
// then each curve's rows.
using Piece = std::function<void(const QByteArray &)>;
void writeHeader(const Piece &piece);
void writeCurve(const ExportedCurve &curve, const Piece &piece);

// Full precision, '.' as decimal point, whatever the user's locale.
QByteArray number(double value);

} // namespace CurvesCsv
