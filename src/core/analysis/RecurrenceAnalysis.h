#pragma once
// One recurrence analysis of a series as the tab and the command line run it: the measures, the
// threshold sweep, the sliding windows and the surrogate test, with the conventions they used
// in words, and the whole written as one CSV file.

#include "core/analysis/Invariants.h"
#include "core/analysis/Rqa.h"
#include "core/analysis/Surrogates.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace rqa {

enum class TestStatistic { DET, LAM, RR, TimeReversal, Lyapunov, D2 };

// The largest Lyapunov exponent (per sample) or the correlation dimension D2 (the slope of
// ln C_m against ln eps at the embedding's dimension m) as a surrogate statistic: the invariants'
// default settings and the fit range suggested on the data, both kept for every surrogate, so
// that each series is measured the same way.
class InvariantStatistic : public surrogate::Statistic
{
public:
    enum Kind { Lyapunov, D2 };
    InvariantStatistic(Kind kind, const double *x, std::size_t n, std::size_t tau, std::size_t m);
    QString name() const override;
    double value(const double *x, std::size_t n, const LoadControl &control) const override;

private:
    Kind kind_;
    std::size_t dimension_;
    delay::InvariantSettings settings_;
    delay::FitRange range_;
};

struct AnalysisRequest
{
    Settings settings;
    bool measures = true;
    std::size_t sweepCount = 48;  // 0: no sweep
    double sweepLargest = 0.0;    // largest threshold; 0: a quarter of the diameter
    std::size_t windowLength = 0; // embedded points; 0: no windows
    std::size_t windowStep = 0;   // 0: half the length
    bool test = false;
    TestStatistic statistic = TestStatistic::DET;
    surrogate::TestSettings testSettings;
};

struct AnalysisResult
{
    std::size_t samples = 0;
    Measures measures;
    Sweep sweep;
    std::vector<Window> windows;
    std::optional<surrogate::TestResult> test;
};

// The statistic of the test on x: the recurrence measures at the data's epsilon, or the
// time-reversal asymmetry at the settings' tau.
std::unique_ptr<surrogate::Statistic> testStatistic(TestStatistic statistic, const double *x, std::size_t n,
                                                    const Settings &settings);

// Runs what the request asks for; progress in equal stages. Throws LoadCancelled.
AnalysisResult analyse(const double *x, std::size_t n, const AnalysisRequest &request, const LoadControl &control = {});

// The CSV file (RFC 4180, '.' as decimal point, 17 significant digits, undefined values empty):
// tables one after the other, each with its own header line, separated by an empty line:
// the settings, the measures, the sweep, the windows, the surrogates and the verdict.
QByteArray csv(const QString &series, const AnalysisRequest &request, const AnalysisResult &result,
               const QString &verdict);

} // namespace rqa
