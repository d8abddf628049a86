#pragma once
// The spectrum of one column: the column read and smoothed (or not) through the document, its
// time step taken from a time column when one is chosen, and the power spectrum, its peaks and
// its spectrogram computed from that series. Reading runs where the document lives; the
// computation may run on any thread.

#include "core/Document.h"
#include "core/analysis/Spectrum.h"

#include <QString>
#include <cstdint>
#include <optional>

struct SpectrumTabChoice
{
    std::int64_t column = 0;
    Smoothing smoothing = Smoothing::None;
    int degree = 7;
    std::int64_t timeColumn = -1; // < 0: frequencies in 1/sample
    spectrum::Method method = spectrum::Method::Welch;
    std::size_t segmentLength = 4096;
    spectrum::Detrend detrend = spectrum::Detrend::Mean;
};

// The series a spectrum is taken of.
struct SpectrumSeries
{
    TArray values;
    double spacing = 1.0;             // between two entries, in the time column's units or samples
    double origin = 0.0;              // the time of the first value: the time column's first, else 0
    std::size_t entriesPerSample = 1; // 50 for the resampled spline
    std::size_t samples = 0;          // values read from the column
};

struct ColumnSpectrum
{
    spectrum::PowerSpectrum power;
    std::vector<spectrum::Peak> peaks;
    spectrum::Spectrogram spectrogram;
    std::size_t entriesPerSample = 1;
    double origin = 0.0; // the series' first time
};

namespace ColumnSpectra {

// Peaks listed, and spectrogram columns computed at most.
inline constexpr std::size_t PeakCount = 8;
inline constexpr std::size_t SpectrogramColumns = 2048;
// Segments of the spectrogram: a quarter of the spectrum's, at least 64.
std::size_t spectrogramSegment(std::size_t segmentLength);

// Reads the series; nothing when the column holds no number (the document has said so). Throws
// AppError when the time column cannot give the step: fewer values than the column, not rising,
// or not evenly spaced (a step more than 1 % away from the mean step).
std::optional<SpectrumSeries> readSeries(Document &document, const SpectrumTabChoice &choice);

// The time step of a time column of at least `samples` values (the first `samples` used); rows:
// the grid row of each time when they are not rows 1, 2, ... (empty cells passed over).
double timeStep(const TArray &times, std::size_t samples, const QString &columnName,
                const std::vector<std::int64_t> &rows = {});

// The spectrum, its peaks and (when asked) its spectrogram. Throws LoadCancelled when cancelled.
ColumnSpectrum compute(const SpectrumSeries &series, const SpectrumTabChoice &choice, bool withSpectrogram,
                       const LoadControl &control = {});

// frequency,power (RFC 4180, 17 significant digits), one row per bin, through the atomic save.
// Throws AppError.
void writeCsv(const spectrum::PowerSpectrum &power, const QString &path);

} // namespace ColumnSpectra
