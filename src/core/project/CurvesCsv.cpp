/*
 * Turns curves into CSV text, either whole in one byte array or as pieces handed to a callback.
 * The whole form runs the same header and curve writers with a callback that appends, so both give
 * the same bytes. A caller working in pieces writes the header once, then the curves one after
 * another.
 */
#include "core/project/CurvesCsv.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace CurvesCsv {
namespace {

QByteArray field(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.contains(',') || bytes.contains('"') || bytes.contains('\n') || bytes.contains('\r')) {
        // Inner quotes are doubled before the outer ones go on, or the outer ones would be doubled
        // too: a"b,c becomes "a""b,c".
        bytes.replace('"', "\"\"");
        bytes.prepend('"');
        bytes.append('"');
    }
    return bytes;
}

} // namespace

const std::vector<QString> &columns()
{
    // The order must match the fields writeCurve puts in a row: five from its prefix, then point
    // to y_value.
    static const std::vector<QString> names = {
        QStringLiteral("chart"),  QStringLiteral("series"), QStringLiteral("smoothing"), QStringLiteral("degree"),
        QStringLiteral("derivative"), QStringLiteral("point"), QStringLiteral("x"), QStringLiteral("y"),
        QStringLiteral("x_value"), QStringLiteral("y_value")};
    return names;
}

QByteArray number(double value)
{
    // NaN and infinities give an empty field. A finite value takes at most 24 characters, so the
    // conversion cannot run out of buffer.
    if (!std::isfinite(value))
        return {};
    char buffer[64];
    // 17 significant digits bring every double back exactly.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
    return QByteArray(buffer, static_cast<qsizetype>(result.ptr - buffer));
}

QByteArray write(const std::vector<ExportedCurve> &curves)
{
    QByteArray all;
    const Piece append = [&all](const QByteArray &piece) { all.append(piece); };
    writeHeader(append);
    for (const ExportedCurve &curve : curves)
        writeCurve(curve, append);
    return all;
}

void writeHeader(const Piece &piece)
{
    QByteArray out;
    for (std::size_t i = 0; i < columns().size(); ++i) {
        if (i)
            out.append(',');
        out.append(field(columns()[i]));
    }
    out.append("\r\n");
    piece(out);
}

void writeCurve(const ExportedCurve &curve, const Piece &piece)
{
    constexpr qsizetype PieceSize = 1 << 20;
    QByteArray out;
    out.reserve(PieceSize + 4096);
    const QByteArray prefix = field(curve.chart) + ',' + field(curve.series) + ',' + field(curve.smoothing) + ','
                              + QByteArray::number(curve.degree) + ',' + (curve.derivative ? "1" : "0") + ',';
    std::size_t k = 0;
    // Numbers the rows from 0 within each curve. A null pointer leaves its field empty but keeps
    // the comma, so a row still has ten fields.
    const auto row = [&](double x, double y, const double *xValue, const double *yValue) {
        out.append(prefix);
        out.append(QByteArray::number(static_cast<qulonglong>(k++)));
        out.append(',');
        out.append(number(x));
        out.append(',');
        out.append(number(y));
        out.append(',');
        if (xValue)
            out.append(number(*xValue));
        out.append(',');
        if (yValue)
            out.append(number(*yValue));
        out.append("\r\n");
        // Checked only after a full row, so a piece never ends inside one and may run slightly
        // past PieceSize.
        if (out.size() >= PieceSize) {
            piece(out);
            out.clear();
        }
    };
    if (curve.eachPoint) {
        curve.eachPoint([&row](double x, double y, double yValue) { row(x, y, nullptr, &yValue); });
    } else {
        // Unequal x and y are cut to the shorter one.
        const std::size_t n = std::min(curve.x.size(), curve.y.size());
        for (std::size_t i = 0; i < n; ++i)
            row(curve.x[i], curve.y[i], i < curve.xValue.size() ? &curve.xValue[i] : nullptr,
                i < curve.yValue.size() ? &curve.yValue[i] : nullptr);
    }
    if (!out.isEmpty())
        piece(out);
}

} // namespace CurvesCsv
