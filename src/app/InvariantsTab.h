#pragma once
// The invariants tab: the largest Lyapunov exponent and the correlation dimension of the delay
// portrait's column, each on a plot with its fit range as a band whose ends the user drags. The
// tab builds and owns its controls; the curves are computed once on a worker thread, and a drag
// refits over their points.

#include "app/WindowTab.h"
#include "core/analysis/Invariants.h"
#include "core/numlib/Numlib.h"

class Document;
class FitRangeChart;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QCPGraph;
class QCPItemStraightLine;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class DelayPortraitTab;

class InvariantsTab : public WindowTab
{
    Q_OBJECT
public:
    // The page "TabSheet6", added after the delay portrait's; it measures that tab's column.
    InvariantsTab(const TabContext &context, const DelayPortraitTab &delayTab);

    QWidget *sheet() const override { return page_; }
    QString caption() const override { return QStringLiteral("Invariants"); }
    // Shown, it follows the delay portrait.
    void pageShown() override { followDelayPortrait(); }

    // The two plots as the tab makes them, empty: S(k) with its fitted line, the correlation sums
    // with D2's level; named Chart7 and Chart8, at kChartSize, their texts in the language.
    static constexpr int kChartWidth = 785;
    static constexpr int kChartHeight = 275;
    static void setUpCharts(FitRangeChart *divergence, FitRangeChart *dimension, bool russian);

    FitRangeChart *divergenceChart() const { return divergenceChart_; }
    FitRangeChart *dimensionChart() const { return dimensionChart_; }

    // The embedding of the delay portrait (its column, delay and dimension) into the controls,
    // when it changed since the last time.
    void followDelayPortrait();
    // Measures the chosen column; the window stays live, Cancel leaves everything as it was.
    void compute();
    // The fit ranges, as indices of S(k) and of the radii; the results follow.
    void setDivergenceRange(delay::FitRange range);
    void setDimensionRange(delay::FitRange range);
    // The texts made here, in the window's language.
    void retranslate();
    // Forgets the curves (another table was opened).
    void clear();

    bool hasCurves() const { return computed_; }
    const delay::InvariantCurves &curves() const { return curves_; }
    const delay::LyapunovEstimate &lyapunov() const { return lyapunov_; }
    const delay::DimensionEstimate &dimension() const { return dimension_; }
    QString lyapunovText() const;
    QString dimensionText() const;

private:
    void build();
    static void labelCharts(FitRangeChart *divergence, FitRangeChart *dimension, bool russian, bool slopes);
    delay::InvariantSettings settingsFor(const TArray &samples) const;
    void draw();
    void drawDimensionView();
    void refit();
    void dragDivergence(bool lowEnd, double key);
    void dragDimension(bool lowEnd, double key);
    bool russian() const;

    const DelayPortraitTab &delayTab_;
    Document &document_;
    QWidget *page_;
    QComboBox *column_;
    QSpinBox *delay_, *dimensionBox_, *window_, *steps_, *largestDimension_, *radii_;
    QDoubleSpinBox *interval_, *radius_;
    QComboBox *method_, *norm_;
    QCheckBox *slopes_;
    QPushButton *compute_;
    QLabel *seriesNote_;
    FitRangeChart *divergenceChart_, *dimensionChart_;
    QLabel *lyapunovResult_, *dimensionResult_;
    QCPGraph *divergence_, *divergenceFit_;
    QCPItemStraightLine *dimensionLevel_;

    bool computed_ = false;
    delay::InvariantSettings settings_;
    delay::InvariantCurves curves_;
    delay::LyapunovEstimate lyapunov_;
    delay::DimensionEstimate dimension_;
    // What followDelayPortrait took last: column, delay, dimension.
    std::int64_t followedColumn_ = -2;
    std::size_t followedDelay_ = 0;
    int followedDimension_ = 0;
};
