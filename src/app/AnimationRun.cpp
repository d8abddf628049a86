/*
 * Draws a curve step by step from a timer and holds the run to its nominal pace. start() sets the
 * counters and the timer; each timeout reaches the tab's handler, which is expected to call
 * tick(), and then catchUp(), which calls that handler again for ticks that elapsed time says are
 * missing. tick() passes points to the sink through draw(), moves the progress bar and ends the
 * run. Tick count, clock start and interval belong together, so a change of speed or a resume
 * restarts the clock.
 */
#include "app/AnimationRun.h"

#include "app/VespralChart.h"

#include <QAbstractButton>
#include <QAction>
#include <QProgressBar>
#include <QSlider>
#include <QTimer>
#include <algorithm>

namespace {

const QString &stopEng()
{
    static const QString text = QStringLiteral("Stop");
    return text;
}
const QString &startEng()
{
    static const QString text = QStringLiteral("Start");
    return text;
}
const QString &stopRus()
{
    static const QString text = QStringLiteral("Пауза");
    return text;
}
const QString &startRus()
{
    static const QString text = QStringLiteral("Возобн.");
    return text;
}

// Every tick of a spline run draws this many of the 50 points of one sample interval.
constexpr std::int64_t splinePointsPerTick = 49;

} // namespace

// The bare pointer is captured, so the action must outlive this object and its copies.
AnimationRun::CaptionOf::CaptionOf(QAction *action)
    : get([action] { return action->text(); }), set([action](const QString &text) { action->setText(text); })
{
}

AnimationRun::CaptionOf::CaptionOf(QAbstractButton *button)
    : get([button] { return button->text(); }), set([button](const QString &text) { button->setText(text); })
{
}

AnimationRun::PointSink AnimationRun::PointSink::curve(QCPCurve *series)
{
    PointSink sink;
    sink.append = [series](const double *keys, const double *values, int count) {
        // A one-point tick takes the overload that needs no temporary vectors.
        if (count == 1)
            series->addData(keys[0], values[0]);
        else
            series->addData(QVector<double>(keys, keys + count), QVector<double>(values, values + count));
    };
    return sink;
}

AnimationRun::PointSink AnimationRun::PointSink::prefix(FastGraph *series, bool skipSamples)
{
    PointSink sink;
    sink.reveal = [series, skipSamples](std::int64_t end) { series->showFirst(end, skipSamples); };
    return sink;
}

AnimationRun::AnimationRun(Controls controls, QObject *parent) : QObject(parent), c_(std::move(controls))
{
    steady_.start();
    now_ = [this] { return std::int64_t(steady_.elapsed()); };
    // Coarse timers round 1 ms intervals up and lose the pace of fast runs.
    if (c_.timer) {
        c_.timer->setTimerType(Qt::PreciseTimer);
        // After the tab's own handler, connected when the window was built.
        connect(c_.timer, &QTimer::timeout, this, &AnimationRun::catchUp);
    }
}

void AnimationRun::setClock(Clock clock)
{
    // Readings of two clocks cannot be compared, so counting begins again from the new one.
    now_ = std::move(clock);
    restartClock();
}

void AnimationRun::restartClock()
{
    ticksAtClock_ = ticks_;
    clockStart_ = now_();
}

void AnimationRun::catchUp()
{
    // The flag keeps a timeout that arrives during the handler from starting a second loop inside
    // the first.
    if (!c_.tickHandler || catchingUp_ || !active_ || !c_.timer->isActive())
        return;
    // At least 1, since an interval of 0 would divide by zero below.
    const int interval = std::max(1, c_.timer->interval());
    // With a 10 ms interval, 3 ticks at the clock's start and 57 ms gone, 3 + 57 / 10 makes 8
    // ticks due; if 4 are done, the loop makes up 4.
    const std::int64_t due = ticksAtClock_ + (now_() - clockStart_) / interval;
    // Bounded, so that the window stays responsive when the machine cannot keep up.
    constexpr std::int64_t maxExtraTicks = 64;
    catchingUp_ = true;
    for (std::int64_t extra = 0; active_ && ticks_ < due && extra < maxExtraTicks; ++extra)
        c_.tickHandler();
    catchingUp_ = false;
    // Still more than 64 behind, the run gives up the debt; otherwise later timeouts would keep
    // running up to the full bound.
    if (ticks_ < due - maxExtraTicks)
        restartClock();
}

void AnimationRun::setSink(PointSink sink) { c_.sink = std::move(sink); }

void AnimationRun::start(QVector<double> keys, QVector<double> values, Pace pace, std::int64_t endBound)
{
    keys_ = std::move(keys);
    values_ = std::move(values);
    // Both arrays get one length, so draw() can check a single bound; missing values become 0.
    if (values_.size() != keys_.size())
        values_.resize(keys_.size());
    start(std::int64_t(keys_.size()), pace, endBound);
}

void AnimationRun::start(std::int64_t points, Pace pace, std::int64_t endBound)
{
    points_ = points;
    pace_ = pace;
    end_ = endBound;
    index_ = 0;
    drawn_ = 0;
    active_ = true;
    ticks_ = 0;
    applySpeed();
    c_.timer->start();
    restartClock();
}

bool AnimationRun::tick()
{
    if (!active_)
        return false;
    // Re-setting an unchanged interval would restart the timer and lose the pace.
    if (c_.speed && c_.timer->interval() != c_.speed->value()) {
        // The ticks due so far were reckoned with the old interval, hence the new clock start.
        c_.timer->setInterval(c_.speed->value());
        restartClock();
    }
    ++ticks_;

    if (pace_ == Pace::SplineSegments) {
        // From index 0 this draws points 0 to 48 and leaves the index at 49; the increment at the
        // end makes it 50, where the next tick begins.
        draw(index_, splinePointsPerTick);
        index_ += splinePointsPerTick;
    } else {
        draw(index_, 1);
    }

    if (QProgressBar *bar = c_.progress) {
        const std::int64_t wanted = c_.progressRule == Progress::PerTick ? std::int64_t(bar->value()) + 1 : index_;
        // Clamped because QProgressBar ignores a value outside its range.
        bar->setValue(int(std::clamp<std::int64_t>(wanted, bar->minimum(), bar->maximum())));
    }

    // With an end bound of 3 and one point per tick, the third tick draws point 2 and ends the
    // run. stop() precedes the callback, so a run started there is not stopped here.
    if (index_ >= end_ - 1) {
        stop();
        if (c_.onFinished)
            c_.onFinished();
        return true;
    }
    ++index_;
    return false;
}

void AnimationRun::draw(std::int64_t first, std::int64_t count)
{
    // Only the copied points exist; a bound beyond them draws nothing more.
    const std::int64_t size = points_;
    if (first < 0 || first >= size)
        return;
    // With 60 points, a spline tick from 50 draws the remaining 10 instead of 49.
    count = std::min(count, size - first);
    if (count <= 0)
        return;
    if (c_.sink.reveal)
        c_.sink.reveal(first + count);
    else if (c_.sink.append && first + count <= keys_.size())
        c_.sink.append(keys_.constData() + first, values_.constData() + first, int(count));
    drawn_ += count;
    if (c_.chart)
        c_.chart->requestRepaint();
}

void AnimationRun::togglePause()
{
    if (!active_)
        return;
    if (c_.timer->isActive()) {
        c_.timer->stop();
    } else {
        c_.timer->start();
        // Time spent paused must not count as missed ticks.
        restartClock();
    }
    if (c_.pauseCaption.get && c_.pauseCaption.set)
        c_.pauseCaption.set(toggledCaption(c_.pauseCaption.get()));
}

void AnimationRun::abort()
{
    stop();
    // An abort can come while running or paused, so the caption is set to the running one rather
    // than toggled.
    if (c_.pauseCaption.get && c_.pauseCaption.set)
        c_.pauseCaption.set(runningCaption(c_.pauseCaption.get()));
}

void AnimationRun::stop()
{
    if (c_.timer)
        c_.timer->stop();
    if (c_.progress)
        c_.progress->setValue(0);
    // The copied points are released, but the index and the drawn count stay readable until the
    // next start.
    active_ = false;
    keys_ = {};
    values_ = {};
    points_ = 0;
}

bool AnimationRun::isPaused() const { return active_ && !c_.timer->isActive(); }

void AnimationRun::applySpeed()
{
    if (c_.timer && c_.speed)
        c_.timer->setInterval(c_.speed->value());
    restartClock();
}

void AnimationRun::setExpanded(bool expanded)
{
    if (c_.group)
        c_.group->resize(c_.group->width(), expanded ? c_.expandedHeight : c_.collapsedHeight);
    // The shift is relative, so it is applied on a real change only; repeating it would push the
    // widget further each time.
    if (c_.below && expanded != expanded_)
        c_.below->move(c_.below->x(), c_.below->y() + (expanded ? c_.belowShift : -c_.belowShift));
    expanded_ = expanded;
}

QString AnimationRun::speedCaption(int millisecondsPerPoint)
{
    return QString::number(millisecondsPerPoint) + QStringLiteral(" ms/p");
}

QString AnimationRun::runningCaption(const QString &caption)
{
    if (caption == stopEng() || caption == startEng())
        return stopEng();
    if (caption == stopRus() || caption == startRus())
        return stopRus();
    return caption;
}

QString AnimationRun::toggledCaption(const QString &caption)
{
    if (caption == stopEng())
        return startEng();
    if (caption == startEng())
        return stopEng();
    if (caption == stopRus())
        return startRus();
    if (caption == startRus())
        return stopRus();
    return caption;
}
