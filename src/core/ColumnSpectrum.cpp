/*
 * Turns one column into a frequency spectrum in two steps. readSeries drives the document and
 * takes the samples, or their smoothing, out of its shared state record together with the time
 * between two entries; compute then works from that series alone and touches no document. The
 * order inside readSeries matters: the column is read first, because the time check needs its
 * sample count and rows, and smoothing works on the samples just read. writeCsv stores a finished
 * spectrum.
 */
#include "core/ColumnSpectrum.h"

#include "core/analysis/CubicSpline.h"
#include "core/data/ColumnExtraction.h"
#include "core/project/AtomicFile.h"
#include "core/project/CurvesCsv.h"

#include <algorithm>
#include <cmath>

namespace ColumnSpectra {

// A quarter of 4096 gives 1024, while a quarter of 100 would be 25 and is raised to 64.
std::size_t spectrogramSegment(std::size_t segmentLength)
{
    return std::max<std::size_t>(64, segmentLength / 4);
}

double timeStep(const TArray &times, std::size_t samples, const QString &columnName,
                const std::vector<std::int64_t> &rows)
{
    // Only for the error text: without a row list, sample 0 is reported as row 1, since row 0
    // holds the column names.
    const auto rowOf = [&rows](std::size_t k) {
        return k < rows.size() ? rows[k] : static_cast<std::int64_t>(k) + 1;
    };
    // A time column longer than the data column is accepted and its surplus ignored. A single
    // sample is refused, because one value spans no interval to divide by.
    if (times.size() < samples || samples < 2)
        throw AppError(QStringLiteral("The time column \"%1\" holds %2 values, fewer than the %3 of the column.")
                           .arg(columnName)
                           .arg(times.size())
                           .arg(samples));
    // n samples span n - 1 intervals: times 0, 0.1 and 0.2 give 0.2 / 2 = 0.1.
    const double step = (times[samples - 1] - times[0]) / static_cast<double>(samples - 1);
    // Written as a negated comparison so that a NaN step, which compares false with everything, is
    // refused along with zero and negative ones.
    if (!(step > 0) || !std::isfinite(step))
        throw AppError(QStringLiteral("The time column \"%1\" does not rise.").arg(columnName));
    for (std::size_t row = 1; row < samples; ++row) {
        const double difference = times[row] - times[row - 1];
        // With a mean step of 0.1 a difference of 0.1009 passes and one of 0.102 is refused; the
        // negation again catches NaN.
        if (!(std::abs(difference - step) <= 0.01 * step))
            throw AppError(QStringLiteral("The time column \"%1\" is not evenly spaced: row %2 is %3 after row %4, "
                                          "the mean step is %5.")
                               .arg(columnName)
                               .arg(rowOf(row))
                               .arg(difference, 0, 'g', 15)
                               .arg(rowOf(row - 1))
                               .arg(step, 0, 'g', 15));
    }
    return step;
}

std::optional<SpectrumSeries> readSeries(Document &document, const SpectrumTabChoice &choice)
{
    if (!document.readColumn(choice.column))
        return std::nullopt;
    AnalysisState &state = document.state();
    SpectrumSeries series;
    series.samples = state.Samples.size();
    // The time column is read straight from the cells, not through the document's readColumn,
    // which would replace the samples just read.
    if (choice.timeColumn >= 0) {
        const QString timeName = document.cells().cell(choice.timeColumn, 0);
        // Passing over empty cells, each value keeps the time of its own row.
        const TArray times = document.emptyCells() == EmptyCells::Skip
                                 ? readColumnAtRows(document.cells(), choice.timeColumn, state.SampleRows,
                                                    state.PointCount)
                                 : readColumnValues(document.cells(), choice.timeColumn).values;
        series.spacing = timeStep(times, series.samples, timeName, state.SampleRows);
        series.origin = times.front();
    }
    switch (choice.smoothing) {
    case Smoothing::None:
        series.values = state.Samples;
        break;
    case Smoothing::LeastSquares:
        document.smoothLeastSquares(choice.degree);
        series.values = state.LsmValues;
        break;
    case Smoothing::Spline:
        document.smoothSpline();
        series.values = state.SplineValues;
        series.entriesPerSample = SplineSubSteps;
        // The spline puts 50 entries into each sample interval, so a time step of 0.1 becomes
        // 0.002; without a time column the step of 1 sample becomes 0.02.
        series.spacing /= SplineSubSteps;
        break;
    }
    return series;
}

ColumnSpectrum compute(const SpectrumSeries &series, const SpectrumTabChoice &choice, bool withSpectrogram,
                       const LoadControl &control)
{
    spectrum::SpectrumChoice settings;
    settings.method = choice.method;
    settings.segmentLength = choice.segmentLength;
    settings.detrend = choice.detrend;
    settings.spacing = series.spacing;
    ColumnSpectrum result;
    result.entriesPerSample = series.entriesPerSample;
    result.origin = series.origin;
    const std::int64_t total = static_cast<std::int64_t>(series.values.size());
    // The spectrum and the spectrogram as two halves of one progress.
    result.power = spectrum::powerSpectrum(series.values, settings, withSpectrogram ? control.stage(0, 2, total) : control);
    result.peaks = spectrum::dominantPeaks(result.power, PeakCount);
    if (withSpectrogram)
        result.spectrogram = spectrum::spectrogram(series.values, spectrogramSegment(choice.segmentLength),
                                                   choice.detrend, series.spacing, SpectrogramColumns,
                                                   control.stage(1, 2, total));
    return result;
}

void writeCsv(const spectrum::PowerSpectrum &power, const QString &path)
{
    AtomicFile::write(path, [&power](const AtomicFile::PieceWriter &piece) {
        QByteArray out("frequency,power\r\n");
        for (std::size_t k = 0; k < power.power.size(); ++k) {
            out.append(CurvesCsv::number(power.frequencies[k]));
            out.append(',');
            out.append(CurvesCsv::number(power.power[k]));
            out.append("\r\n");
            // Text leaves in pieces of a little over 1 << 20 bytes, so memory stays bounded
            // however many bins there are. The write after the loop sends the rest, which for an
            // empty spectrum is the header alone.
            if (out.size() > (1 << 20)) {
                piece(out);
                out.clear();
            }
        }
        piece(out);
    });
}

} // namespace ColumnSpectra
