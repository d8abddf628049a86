#pragma once
// The Recurrence tab: recurrence quantification of the delay portrait's column, its threshold
// sweep, its measures in sliding windows and the surrogate test. Every convention is a control
// and is printed beside the numbers. The tab builds and owns its controls; the work runs off the
// window's thread with progress and Cancel, and a cancelled or failed run changes nothing.

#include "core/analysis/RecurrenceAnalysis.h"
#include "core/numlib/Numlib.h"

#include "app/WindowTab.h"

#include <QString>
#include <optional>

class DelayPortraitTab;
class QCheckBox;
class QComboBox;
class QCustomPlot;
class QCPItemStraightLine;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;
class QTabWidget;
class QWidget;

class RecurrenceTab : public WindowTab
{
    Q_OBJECT
public:
    // The page TabSheet7, added after the invariants' page; it analyses the delay portrait's column.
    RecurrenceTab(const TabContext &context, const DelayPortraitTab &delayTab);

    QWidget *sheet() const override { return page_; }
    QString caption() const override { return QStringLiteral("Recurrence"); }
    // Shown, it follows the delay portrait.
    void pageShown() override;
    QWidget *page() const { return page_; }
    // The settings as the controls give them (tau and m from the controls).
    rqa::Settings settings() const;
    // Takes tau, m and the column from the delay portrait when a new one stands.
    void followDelayPortrait();

    // Computes the measures, the sweep and the windows; false when cancelled or nothing stands.
    bool compute();
    // Runs the surrogate test with the chosen statistic.
    bool testSurrogates();
    // Sets epsilon (as a distance) and computes again, as a click on the sweep does.
    void chooseEpsilon(double epsilon);
    // Marks window `index` of the last windowed run, as a click on its curves does.
    void chooseWindow(std::size_t index);

    // The measures table as text: the conventions line, then a line per measure.
    QString measuresText() const;
    const std::optional<rqa::AnalysisResult> &result() const { return result_; }
    const std::optional<surrogate::TestResult> &test() const { return test_; }
    QString verdictText() const;

signals:
    // The samples of the chosen window, first and last, counted from 0 in the column.
    void windowChosen(std::size_t firstSample, std::size_t lastSample);
    // The same window as a span of the Graph's keys, which run from 0 to 1 over the column.
    void spanChosen(double from, double to);

private:
    void build();
    // The texts the language table does not reach: headers, list items, axes and legends.
    void retranslate();
    bool russian() const;
    // The series and its description; empty when no delay portrait stands (the user is told).
    bool series(TArray &values, QString &description);
    rqa::AnalysisRequest request(bool test) const;
    void showMeasures();
    void showSweep();
    void showWindows();
    void showTest();
    void markWindowOnGraph(std::size_t first, std::size_t last);
    void copyMeasures();

    QWidget *window_;
    const DelayPortraitTab &delayTab_;
    QWidget *page_ = nullptr;

    QLabel *seriesLabel_ = nullptr;
    QCheckBox *smoothed_ = nullptr;
    QSpinBox *tau_ = nullptr, *dimension_ = nullptr;
    QRadioButton *byEpsilon_ = nullptr, *byRate_ = nullptr;
    QDoubleSpinBox *epsilon_ = nullptr, *rate_ = nullptr;
    QComboBox *norm_ = nullptr;
    QSpinBox *theiler_ = nullptr, *lmin_ = nullptr, *vmin_ = nullptr;
    QCheckBox *border_ = nullptr;
    QSpinBox *sweepCount_ = nullptr;
    QDoubleSpinBox *sweepPercent_ = nullptr;
    QCheckBox *windowsOn_ = nullptr;
    QSpinBox *windowLength_ = nullptr, *windowStep_ = nullptr;
    QSpinBox *surrogates_ = nullptr, *seed_ = nullptr, *iterations_ = nullptr;
    QComboBox *statistic_ = nullptr;
    QPushButton *computeButton_ = nullptr, *testButton_ = nullptr, *copyButton_ = nullptr;

    QLabel *conventions_ = nullptr;
    QTableWidget *table_ = nullptr;
    QCustomPlot *sweepChart_ = nullptr, *windowsChart_ = nullptr, *testChart_ = nullptr;
    QCPItemStraightLine *chosenEpsilon_ = nullptr, *chosenWindow_ = nullptr;
    QLabel *verdict_ = nullptr;

    std::optional<rqa::AnalysisResult> result_;
    rqa::Settings resultSettings_;
    QString resultSeries_;
    std::optional<surrogate::TestResult> test_;
    std::size_t seriesSamples_ = 0;
    // The delay portrait last followed: its column, tau, dimension and samples.
    struct Followed
    {
        std::int64_t column = -1;
        std::size_t tau = 0, samples = 0;
        int dimension = 0;
        bool operator==(const Followed &) const = default;
    } followed_;
};
