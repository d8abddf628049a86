#pragma once
// Surrogate data for testing whether a series differs from linear noise with the same spectrum
// and the same values: iterative amplitude-adjusted Fourier transform surrogates (Schreiber and
// Schmitz, Phys. Rev. Lett. 77, 1996), and the rank test of a statistic against them.

#include "core/analysis/Rqa.h"
#include "core/base/LoadControl.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace surrogate {

struct IaaftSettings
{
    std::size_t count = 39;       // 39: a two-sided test at alpha = 0.05
    std::uint64_t seed = 1;       // surrogate s draws from its own stream of this seed
    std::size_t iterations = 100; // at most; a surrogate whose ranks stop changing is done
};

struct Surrogate
{
    std::vector<double> values;  // a permutation of the data's values
    double spectrumError = 0.0;  // periodogramError of the data and these values
    std::size_t iterations = 0;  // iterations it took
};

// The relative error of y's periodogram against x's, over the frequencies 1 .. n/2:
// sum_k | |Y_k|^2 - |X_k|^2 | / sum_k |X_k|^2 (0 when x is constant).
double periodogramError(const double *x, const double *y, std::size_t n);

// IAAFT surrogates of x[0 .. n-1], on all cores: each alternates taking the data's Fourier
// amplitudes (keeping its own phases) with taking the data's values in its own rank order, and
// ends with the values, so that they are the data's exactly. Surrogate s depends only on the
// seed and s, never on the number of threads.
std::vector<Surrogate> iaaft(const double *x, std::size_t n, const IaaftSettings &settings,
                             const LoadControl &control = {});

// A number computed from a series, the same way for the data and for each surrogate.
class Statistic
{
public:
    virtual ~Statistic() = default;
    virtual QString name() const = 0; // "DET", "LAM", ...
    // May use every core itself; watches the control's cancel flag when it takes long.
    virtual double value(const double *x, std::size_t n, const LoadControl &control) const = 0;
};

// The time-reversal asymmetry <(x_(t+tau) - x_t)^3>, the mean over t = 0 .. n - tau - 1; zero in
// expectation for a series whose statistics do not change when time runs backwards.
class TimeReversal : public Statistic
{
public:
    explicit TimeReversal(std::size_t tau) : tau_(tau < 1 ? 1 : tau) {}
    QString name() const override { return QStringLiteral("time-reversal asymmetry"); }
    double value(const double *x, std::size_t n, const LoadControl &control) const override;

private:
    std::size_t tau_;
};

// DET, LAM or RR of the recurrence measures at a fixed epsilon: the settings' threshold must be
// a distance (surrogateTest fixes it at the data's).
class RecurrenceStatistic : public Statistic
{
public:
    enum Kind { DET, LAM, RR };
    RecurrenceStatistic(Kind kind, const rqa::Settings &settings) : kind_(kind), settings_(settings) {}
    QString name() const override;
    double value(const double *x, std::size_t n, const LoadControl &control) const override;
    Kind kind() const { return kind_; }
    const rqa::Settings &settings() const { return settings_; }

private:
    Kind kind_;
    rqa::Settings settings_;
};

struct TestSettings
{
    IaaftSettings surrogates;
    double alpha = 0.05; // two-sided
};

struct TestResult
{
    QString statistic;
    double data = 0.0;
    std::vector<double> surrogates; // the statistic of each surrogate
    std::vector<double> spectrumErrors;
    double largestSpectrumError = 0.0;
    std::size_t below = 0; // surrogates whose value is below the data's
    std::size_t above = 0; // and above
    double p = 1.0;        // two-sided rank p-value: 2 (fewest on one side + 1) / (n + 1), at most 1
    double alpha = 0.05;
    bool rejected = false; // p <= alpha
    std::uint64_t seed = 0;
};

// The rank test of the statistic of x against n IAAFT surrogates. Ties count against rejection.
TestResult surrogateTest(const double *x, std::size_t n, const Statistic &statistic, const TestSettings &settings,
                         const LoadControl &control = {});

// The rank test's figures from the values alone.
void rank(TestResult &result);

// The statistic a recurrence measure gives at the data's epsilon: a fixed rate is turned into
// the epsilon it gives on the data, then kept for every surrogate.
std::unique_ptr<RecurrenceStatistic> recurrenceStatistic(RecurrenceStatistic::Kind kind, const double *x,
                                                         std::size_t n, rqa::Settings settings);

} // namespace surrogate
