#pragma once
// One portrait tab: its chooser(s), smoothing choice, run group (Construct, Abort, Stop, the
// degree, Animate, speed, progress), the animated drawing and its chart. The phase and the
// pseudo-phase portrait tabs are two of these, each built by its own builder with its designed
// places and Params; the delay portrait tab builds on it.

#include "app/AnimationRun.h"
#include "app/RunGroup.h"
#include "app/WindowTab.h"
#include "core/Document.h"

#include <QSize>
#include <QString>

class QCheckBox;
class RunLock;
class QComboBox;
class QCPCurve;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;
class QTimer;
class QWidget;
class UpDown;
class VespralChart;
class FastCurve;

class PortraitTab : public WindowTab
{
    Q_OBJECT
public:
    // The phase portrait tab (TabSheet3) and the pseudo-phase portrait tab (TabSheet4).
    static PortraitTab *phase(const TabContext &context);
    static PortraitTab *pseudoPhase(const TabContext &context);

    QWidget *sheet() const override;
    QString caption() const override;
    void addColumns(const QStringList &names) override;
    void forgetColumns() override;
    void fitTo(const WindowSize &size) override;
    void abortRun() override;
    // The note under the run controls in the window's language, when the portrait's column has
    // empty cells between its values.
    void showColumnNote();

protected:
    struct Controls
    {
        QWidget *sheet = nullptr;
        QString caption;
        QComboBox *column = nullptr;  // the phase column, or the pseudo-phase X column
        QComboBox *columnY = nullptr; // pseudo-phase only
        QRadioButton *leastSquares = nullptr;
        QRadioButton *spline = nullptr;
        UpDown *degree = nullptr;
        QLabel *degreeName = nullptr;
        QLabel *degreeText = nullptr;
        QPushButton *construct = nullptr;
        QPushButton *pause = nullptr;
        QPushButton *abort = nullptr;
        QCheckBox *animate = nullptr;
        QSlider *speed = nullptr;
        QLabel *speedText = nullptr;
        QProgressBar *progress = nullptr;
        QTimer *timer = nullptr;
        QWidget *group = nullptr;
        VespralChart *chart = nullptr;
        QCPCurve *curve = nullptr;
        // Axis names beside the chart; none on the pseudo-phase tab.
        QLabel *verticalAxis = nullptr;
        QLabel *horizontalAxis = nullptr;
        // What a column with empty cells gives; none on the delay tab, whose note tells it.
        QLabel *columnNote = nullptr;
    };
    struct Params
    {
        PortraitKind kind = PortraitKind::Phase;
        AnimationRun::Progress progressRule = AnimationRun::Progress::FollowIndex;
        int collapsedHeight = 94;
        int expandedHeight = 142;
        // Whether a new speed applies to a running animation at once or from its next tick.
        bool speedAtOnce = true;
    };

    PortraitTab(const TabContext &context, const Controls &controls, const Params &params);
    // The run group built on box becomes the tab's run controls.
    static void takeRunGroup(Controls &controls, QWidget *box, const RunGroup::Plan &plan);
    // A portrait's curve on its chart, in the portraits' dark red.
    static FastCurve *portraitCurve(VespralChart *chart, const char *name);
    const Controls &controls() const { return c_; }

public:
    PortraitChoice choice() const;
    void showChoice(const PortraitChoice &choice);

    void construct();
    // A replayed step: the controls show its choice, and the portrait the document computed is drawn.
    void showReplayed(const ReplayReport::Step &step);
    // A step that records no portrait: the chooser(s) go back to item 1.
    void showNoPortrait();
    // A project's replay draws every portrait at once.
    void prepareReplay();

    void tick();
    // The end of a run, aborted or not.
    virtual void ended();
    void togglePause();
    void abort();
    void setExpanded();
    void speedChanged();
    void degreeStepped();
    void showDegreeChoice(bool leastSquares);
    void showAxes(bool shown);
    // The options' look of the chart: the legend, the curve's line width.
    void flipLegend();
    void setLineWidth(int width);
    // Removes the curve and its axis names.
    virtual void empty();

    AnimationRun *animation();
    bool animationActive() const { return animation_ && animation_->isActive(); }

    // The chosen item's text; with no item chosen the platform's index error.
    static QString chosenItemText(const QComboBox *combo);
    // Replaces the curve's points by all points at once (the window and an offscreen picture share it).
    static void fill(QCPCurve *curve, const PortraitPoints &points);
    // Tells the chart's read-out what the curve is.
    void describeForReadout(bool lsm, const PortraitPoints &points);

protected:
    // What the tab's run holds while it computes (and, animated, while it runs).
    void holdRun();
    void releaseRun();

private:
    QString seriesName() const;
    // What the tab holds while it computes, and gives back when that fails.
    void hold();
    void giveBack();
    // The document computed the portrait: draw it, at once or animated.
    void draw(bool leastSquares);
    Document &doc_;
    RunLock &lock_;
    Controls c_;
    std::pair<QString, QString> noteNames_; // the pseudo-phase portrait's X and Y columns
    Params p_;
    int run_ = -1;
    AnimationRun *animation_ = nullptr;
};
