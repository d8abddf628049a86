#pragma once
// The power spectrum of a series: the plain periodogram or Welch's average of Hann-windowed
// segments, and the spectrogram (short-time spectra along the series).
//
// Normalisation: a one-sided power spectral density. With frequencies f_k = k / (L * spacing) for
// bins k = 0 .. L/2 of a transform of length L, the power of a segment is
//     P_k = c_k |X_k|^2 * spacing / sum_t w_t^2,   c_k = 2 except at bin 0 and the Nyquist bin (1),
// where X_k is the transform of the windowed, detrended segment. By Parseval's theorem
//     sum_k P_k * df = sum_t (w_t x_t)^2 / sum_t w_t^2,   df = 1 / (L * spacing),
// so that for the periodogram (w = 1) the spectrum integrates to the mean square of the detrended
// series, and its unit is the values' unit squared per unit of frequency.
//
// Results do not depend on the number of threads: segments are summed in blocks fixed by the
// series alone, and the blocks in order.

#include "core/base/LoadControl.h"

#include <cstddef>
#include <vector>

namespace spectrum {

enum class Detrend { None, Mean, Linear };
enum class Method { Welch, Periodogram };

struct SpectrumChoice
{
    Method method = Method::Welch;
    std::size_t segmentLength = 4096; // Welch: a power of two; a series shorter than it uses the
                                      // largest power of two it holds
    Detrend detrend = Detrend::Mean;  // the whole series (periodogram) or each segment (Welch)
    double spacing = 1.0;             // time between two values; frequencies are in its inverse
};

struct PowerSpectrum
{
    std::vector<double> frequencies; // f_k = k / (transformLength * spacing), k = 0 .. L/2
    std::vector<double> power;       // the one-sided density at f_k
    std::size_t values = 0;          // values of the series
    std::size_t segmentLength = 0;   // values per segment (the whole series for the periodogram)
    std::size_t transformLength = 0; // the transform's length: the segment, or the series padded
    std::size_t segments = 0;        // segments averaged
    double spacing = 1.0;

    bool empty() const { return power.empty(); }
    double binWidth() const { return 1.0 / (static_cast<double>(transformLength) * spacing); }
};

struct Peak
{
    std::size_t bin = 0;
    double frequency = 0.0;
    double period = 0.0; // 1 / frequency
    double power = 0.0;
};

// True when n is a power of two (n >= 1).
bool isPowerOfTwo(std::size_t n);
// The largest power of two not above n (n >= 1).
std::size_t powerOfTwoBelow(std::size_t n);
// The transform length the periodogram uses for n values: n itself when its prime factors are
// 2, 3 and 5 only and it is even (or n is 1), else the next such length; the series is padded with
// zeros after its detrending. The padding interpolates the spectrum, it does not change its
// integral: the density is taken relative to the n values.
std::size_t periodogramLength(std::size_t n);

// Subtracts the mean or the least-squares line (over the index) from values[0 .. n).
void detrend(double *values, std::size_t n, Detrend how);

// The Welch segments of n values at segment length L: with a step of L/2, floor((n - L) / (L/2)) + 1
// segments; the values after the last one are left out. 0 when n < L.
std::size_t welchSegmentCount(std::size_t n, std::size_t segmentLength);
// The periodic Hann window of length L: w_t = 0.5 - 0.5 cos(2 pi t / L).
std::vector<double> hannWindow(std::size_t length);

// The spectrum of values; empty when there are fewer than two. control: progress in values done
// and cancelling (throws LoadCancelled).
PowerSpectrum powerSpectrum(const std::vector<double> &values, const SpectrumChoice &choice,
                            const LoadControl &control = {});

// The count highest local maxima of the spectrum (above both neighbours, bin 0 left out), highest
// first; ties keep the lower frequency first.
std::vector<Peak> dominantPeaks(const PowerSpectrum &spectrum, std::size_t count);

// Short-time spectra: Hann-windowed segments of segmentLength (a power of two) at a step of half of
// it, detrended each; when there are more than maxColumns of them, consecutive segments are
// averaged into at most maxColumns columns of equal count (the last column takes what is left).
struct Spectrogram
{
    std::size_t columns = 0;
    std::size_t bins = 0;               // segmentLength / 2 + 1
    std::size_t segmentLength = 0;
    std::size_t segmentsPerColumn = 0;  // the last column may hold fewer
    std::vector<std::size_t> firstRow;  // per column: its first value's index
    std::vector<std::size_t> endRow;    // per column: one past its last value's index
    std::vector<double> frequencies;    // per bin
    std::vector<double> power;          // column after column, bins within a column
    double spacing = 1.0;

    double at(std::size_t column, std::size_t bin) const { return power[column * bins + bin]; }
    bool empty() const { return columns == 0; }
};

Spectrogram spectrogram(const std::vector<double> &values, std::size_t segmentLength, Detrend how,
                        double spacing, std::size_t maxColumns, const LoadControl &control = {});

} // namespace spectrum
