#pragma once
// The Graph tab: the column chooser, the smoothing choice, Construct, Clear, Abort, Stop, the
// animation's speed and progress, the Graph info and Chart1 with its six series. It reads its
// controls into a GraphChoice, asks the document for the curve, and draws it into its slot at
// once or animated; Undo, Redo, Clear and Abort of its curves.

#include "app/WindowTab.h"
#include "core/Document.h"

class AnimationRun;
class FastGraph;
class QAction;
class QCheckBox;
struct SmoothingButtons;
class QComboBox;
class QCPGraph;
class QCPItemRect;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;
class QTimer;
class UpDown;
class VespralChart;

class GraphTab : public WindowTab
{
    Q_OBJECT
public:
    // The window's actions that the tab's buttons are bound to.
    struct Actions
    {
        QAction *clear = nullptr;
        QAction *abort = nullptr;
        QAction *pause = nullptr; // SSAction, "Stop" / "Start"
    };

    GraphTab(const TabContext &context, const Actions &actions);

    QWidget *sheet() const override;
    QString caption() const override;
    void addColumns(const QStringList &names) override;
    void forgetColumns() override;
    void fitTo(const WindowSize &size) override;
    void abortRun() override;

    // The series of slots 0..5: Series1, Series7, Series2, Series3, Series4, Series5.
    FastGraph *series(int slot) const;
    VespralChart *chart() const { return chart_; }

    // The controls as a choice, and back.
    GraphChoice choice() const;
    void showChoice(const GraphChoice &choice);

    // Construct (consGraph).
    void construct();
    // A replayed step: the controls show its choice and the curve the document computed is drawn.
    void showReplayed(const ReplayReport::Step &step, GraphDrawing *drawing);
    // A project's replay draws every curve at once and without its derivative first.
    void prepareReplay();

    void undo();
    void redo();
    void clear();
    void abort();
    void tick();
    // The end of a run, aborted or not.
    void runEnded();
    void togglePause();
    void speedChanged();
    void setExpanded();
    // The smoothing choice: "LSM", "Spline", "No".
    void leastSquaresChosen();
    void splineChosen();
    void noSmoothingChosen();
    void degreeStepped();
    // A zoomed view hides the time axis.
    void showTimeAxis(bool shown);
    // The note under the Graph info in the window's language, when the last curve's column has
    // empty cells between its values.
    void showColumnNote();

    // Marks the keys from..to on the chart across its height (a window of the recurrence
    // analysis), in a light blue band; the band stays until the next mark.
    void markSpan(double from, double to);

    // The options' look of the chart: the 3D view, the legend, the curves' line width.
    void flipView3D();
    void flipLegend();
    void setLineWidth(int width);

    AnimationRun *animation();
    bool animationActive() const { return animationActive_(); }

    // Fills a series with a curve's points in one pass, spending the drawing.
    static void fill(QCPGraph *series, GraphDrawing &drawing);

private:
    void build(QWidget *window, const Actions &actions);
    bool animationActive_() const;
    bool runUnderWay() const;
    // Before computing: the smoothing choice and the Language group are held.
    void hold();
    // After a construction that drew nothing, or failed: they are given back at once.
    void giveBack();
    // Draws a computed curve into slot; starts an animation when the tab asks for one.
    void draw(GraphDrawing &drawing, int slot, const GraphChoice &choice);
    void drawn();
    void showDegreeShade(bool leastSquares);
    // The legend title and the read-out of a curve.
    static void describe(FastGraph *series, const GraphChoice &chosen, const GraphDrawing &drawing);
    // Draws every standing curve again (after the Undo of a Clear).
    void redrawStanding();
    void eraseCurves();
    // The controls after the curves went.
    void cleared();
    SmoothingButtons smoothingButtons() const;

    Document &doc_;
    RunLock &lock_;
    int run_ = -1;
    AnimationRun *animation_ = nullptr;
    QAction *pauseAction_ = nullptr;
    QAction *abortAction_ = nullptr;

    QWidget *sheet_ = nullptr;
    QComboBox *column_ = nullptr;          // ComboBox1
    QRadioButton *leastSquares_ = nullptr; // RadioButton1
    QRadioButton *spline_ = nullptr;       // RadioButton2
    QRadioButton *noSmoothing_ = nullptr;  // RadioButton3
    QGroupBox *runGroup_ = nullptr;        // GroupBox2
    QPushButton *construct_ = nullptr;     // consGraph
    QCheckBox *derivative_ = nullptr;      // CheckBox5
    QLabel *degreeText_ = nullptr;         // Label11
    UpDown *degree_ = nullptr;             // UpDown2
    QCheckBox *animate_ = nullptr;         // CheckBox1
    QLabel *speedText_ = nullptr;          // Label12
    QSlider *speed_ = nullptr;             // TrackBar1
    QProgressBar *progress_ = nullptr;     // ProgressBar1
    QGroupBox *info_ = nullptr;            // GroupBox3
    QLabel *columnInfo_ = nullptr;         // Label4
    QLabel *timeInfo_ = nullptr;           // Label5
    QLabel *columnNote_ = nullptr;
    ColumnCut noteCut_;
    VespralChart *chart_ = nullptr;        // Chart1
    FastGraph *series_[Document::SlotCount] = {};
    QTimer *timer_ = nullptr;              // Timer1
    QCPItemRect *spanMark_ = nullptr;
};
