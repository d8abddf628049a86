#pragma once
// One animated drawing of a curve, point by point on a timer. The Graph tab and both portrait
// tabs use it; each tab hands over what differs (its timer, series, progress bar, pause
// control, group box) once, and its own end and abort effects.
//
// Use:
//   AnimationRun::Controls c;            // fill once, when the tab's run is created
//   c.timer = Timer2; c.speed = TrackBar2; c.progress = ProgressBar2;
//   c.progressRule = AnimationRun::Progress::FollowIndex;
//   c.pauseCaption = AnimationRun::CaptionOf(Button3);
//   c.sink = AnimationRun::PointSink::curve(Series6); c.chart = Chart2;
//   c.group = GroupBox1; c.collapsedHeight = 94; c.expandedHeight = 142;
//   c.onFinished = [this] { ...the tab's end effects... };
//   auto *run = new AnimationRun(c, this);          // a QObject child of the window
//
//   Construct:  run->setSink(...) when the series changes from run to run (Graph slots), then
//               run->start(keys, values, AnimationRun::Pace::OnePoint or SplineSegments, endBound);
//               the run keeps its own copy of the points, so later constructions, Undo or an
//               opening can never change what it draws nor make it read past its arrays.
//               A Graph run copies nothing: its series holds the whole compact curve and
//               shows a growing part of it (PointSink::prefix, start(points, ...)).
//   Tick:       run->tick();             // from the tab's TimerNTimer; does nothing when idle
//   Pause:      run->togglePause();      // timer on/off and "Stop"<->"Start", "Пауза"<->"Возобн."
//   Abort:      run->abort();            // stops, resets the caption, then the tab removes its curve
//   End:        run->stop();             // timer off, progress 0; idempotent (timerend uses it)
//   Speed:      run->applySpeed(); label->setText(AnimationRun::speedCaption(value));
//   Layout:     run->setExpanded(checkBox->isChecked());
//   Pace:       set Controls::tickHandler to the tab's TimerNTimer, and ticks that the timer
//               delivers late are made up at once (a repaint of the chart delays a 1 ms timer).
//               The pace is measured on a monotonic clock; setClock() gives it another one.
//
// The per-tick rule: point k = nextIndex() is drawn, and the run ends on
// the tick where the index reaches endBound - 1. With SplineSegments a tick draws 49 points and
// skips the 50th (the sample itself). Points beyond the copied array are never read, so a spline
// of one value (end bound 0) ends on its first tick without drawing.

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QVector>
#include <cstdint>
#include <functional>

class QAbstractButton;
class QAction;
class QCPCurve;
class FastGraph;
class QProgressBar;
class QSlider;
class QTimer;
class QWidget;
class VespralChart;

class AnimationRun : public QObject
{
    Q_OBJECT
public:
    enum class Pace {
        OnePoint,       // one point per tick
        SplineSegments, // 49 of every 50 resampled points per tick
    };
    enum class Progress {
        PerTick,     // the bar steps by one every tick (Graph, pseudo-phase portrait)
        FollowIndex, // the bar shows the index reached after the tick's points (phase portrait)
    };

    // Reads and writes the caption of the pause control: an action or a button.
    struct CaptionOf
    {
        CaptionOf() = default;
        explicit CaptionOf(QAction *action);
        explicit CaptionOf(QAbstractButton *button);
        std::function<QString()> get;
        std::function<void(const QString &)> set;
    };

    // Appends points to the tab's series.
    struct PointSink
    {
        static PointSink curve(QCPCurve *series);
        // Shows the first points of the series' own curve, up to the end of the tick's points;
        // a spline run leaves out the points at the samples, as it does not draw them.
        static PointSink prefix(FastGraph *series, bool skipSamples);
        std::function<void(const double *keys, const double *values, int count)> append;
        std::function<void(std::int64_t end)> reveal;
    };

    struct Controls
    {
        QTimer *timer = nullptr;
        QSlider *speed = nullptr; // milliseconds per tick
        QProgressBar *progress = nullptr;
        Progress progressRule = Progress::PerTick;
        CaptionOf pauseCaption;
        PointSink sink;
        VespralChart *chart = nullptr;
        // "Animate" layout: the group's heights, and a widget below it that moves along.
        QWidget *group = nullptr;
        int collapsedHeight = 0;
        int expandedHeight = 0;
        QWidget *below = nullptr;
        int belowShift = 0;
        // Called when a tick has drawn the last points (the run is already stopped).
        std::function<void()> onFinished;
        // The tab's tick handler (TimerNTimer). When given, a timer tick that comes late (the
        // chart was painting) runs the handler again for the ticks it missed, so a run keeps
        // its nominal pace. Ticks called directly never catch up.
        std::function<void()> tickHandler;
    };

    explicit AnimationRun(Controls controls, QObject *parent = nullptr);

    // Milliseconds on a clock that never goes back.
    using Clock = std::function<std::int64_t()>;
    // The clock that the pace is measured on; a steady one by default. Takes effect from the
    // next start, pause or change of speed.
    void setClock(Clock clock);

    // The series that the next runs draw into (the Graph tab moves from slot to slot).
    void setSink(PointSink sink);
    // Starts a run over a copy of the curve's points; endBound is the run's PointCount.
    void start(QVector<double> keys, QVector<double> values, Pace pace, std::int64_t endBound);
    // Starts a run over the points that the sink's series already holds (a prefix sink).
    void start(std::int64_t points, Pace pace, std::int64_t endBound);
    // One animation step; returns true when it ended the run.
    bool tick();
    void togglePause();
    void abort();
    void stop();

    bool isActive() const { return active_; } // running or paused
    bool isPaused() const;
    Pace pace() const { return pace_; }
    std::int64_t nextIndex() const { return index_; }
    std::int64_t drawnPoints() const { return drawn_; }

    // The timer takes the speed control's position as its interval.
    void applySpeed();
    void setExpanded(bool expanded);

    // "50 ms/p"
    static QString speedCaption(int millisecondsPerPoint);
    // The caption that means "running" in the language of `caption`; unknown texts stay.
    static QString runningCaption(const QString &caption);
    // The other caption of the pair; unknown texts stay.
    static QString toggledCaption(const QString &caption);

private:
    void draw(std::int64_t first, std::int64_t count);
    void restartClock();
    void catchUp();

    Controls c_;
    QVector<double> keys_;
    QVector<double> values_;
    std::int64_t points_ = 0; // the points that the run may draw
    Pace pace_ = Pace::OnePoint;
    std::int64_t index_ = 0;
    std::int64_t end_ = 0;
    std::int64_t drawn_ = 0;
    bool active_ = false;
    bool expanded_ = false;
    // Pace clock: ticks done, and ticks done when the clock last started.
    std::int64_t ticks_ = 0;
    std::int64_t ticksAtClock_ = 0;
    QElapsedTimer steady_;
    Clock now_;
    std::int64_t clockStart_ = 0;
    bool catchingUp_ = false;
};
