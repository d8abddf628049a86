#include "app/Main.h"

#include "app/ConstructLocks.h"

#include "app/Options.h"
#include "app/UpDown.h"
#include "core/base/NumberText.h"
#include "app/AnimationRun.h"
#include "app/SeriesStorage.h"
#include "core/project/GraphRecord.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>

namespace {

// Point i of a curve of n values lies at i / (n - 1); a single value stands at 0.
double curveKey(std::int64_t i, std::int64_t n)
{
    if (n <= 1)
        return 0.0;
    return static_cast<double>(static_cast<long double>(i) / static_cast<long double>(n - 1));
}

// Resampled spline point k of count lies at k / count.
double splineKey(std::int64_t k, std::int64_t count)
{
    return static_cast<double>(static_cast<long double>(k) / static_cast<long double>(count));
}

// One curve of the Graph tab: the first count values of mass, normalised by obmax. Spline
// points are spaced by the resampling, the others by the samples.
struct CurveSource
{
    const TArray *mass = nullptr;
    double obmax = 0.0;
    std::int64_t count = 0;
    bool spline = false;
};

// A count beyond the array draws only what the array holds.
std::int64_t pointCount(const CurveSource &source)
{
    return std::max<std::int64_t>(0, std::min<std::int64_t>(source.count, std::int64_t(source.mass->size())));
}

// Calls take(key, value) for every point of the curve, in order.
template <class Take>
void eachPoint(const CurveSource &source, Take take)
{
    const std::int64_t n = pointCount(source);
    for (std::int64_t i = 0; i < n; ++i) {
        const double key = source.spline ? splineKey(i, n) : curveKey(i, n);
        take(key, Normir(*source.mass, static_cast<std::size_t>(i), source.obmax));
    }
}

// The points as the animation takes them.
void curvePoints(const CurveSource &source, QVector<double> &keys, QVector<double> &values)
{
    const std::int64_t n = pointCount(source);
    keys.reserve(n);
    values.reserve(n);
    eachPoint(source, [&](double key, double value) {
        keys.append(key);
        values.append(value);
    });
}

// The points written straight into the series, in one pass without intermediate arrays.
// Keys ascend by construction, so the container needs no sorting.
void fillGraph(QCPGraph *series, const CurveSource &source)
{
    QVector<QCPGraphData> &data =
        SeriesStorage<QCPGraphData>::refill(*series->data(), static_cast<std::size_t>(pointCount(source)));
    eachPoint(source, [&data](double key, double value) { data.append(QCPGraphData(key, value)); });
}

} // namespace

void TForm1::consGraphClick()
{
    // Slot 6 does not exist, and a second curve must not start while one is being animated.
    if (State.SeriesCount >= 6 || graphAnimationActive())
        return;

    State.ColumnError = false;
    Chart1->undoZoom();
    Timer1->setInterval(TrackBar1->value());
    ClearAction->setEnabled(false);
    for (QWidget *control : {static_cast<QWidget *>(UpDown2), static_cast<QWidget *>(RadioButton1),
                             static_cast<QWidget *>(RadioButton2), static_cast<QWidget *>(RadioButton3),
                             static_cast<QWidget *>(CheckBox5)})
        control->setEnabled(false);

    CM(ComboBox1->currentIndex());
    if (State.ColumnError) {
        ConstructLocks::releaseLanguage(*this, ConstructLocks::Run::Graph);
        ClearAction->setEnabled(true);
        // The smoothing choice is given back at once rather than after the next construction.
        RadioButton1->setEnabled(true);
        RadioButton2->setEnabled(true);
        RadioButton3->setEnabled(true);
        UpDown2->setEnabled(RadioButton1->isChecked());
        CheckBox5->setEnabled(!RadioButton3->isChecked());
        return;
    }

    if (RadioButton1->isChecked())
        mnk(UpDown2->position());
    else if (RadioButton2->isChecked())
        spline();

    const std::int64_t n = State.PointCount;
    ProgressBar1->setMaximum(static_cast<int>(std::min<std::int64_t>(n, std::numeric_limits<int>::max())));
    Label5->setText(QStringLiteral("T= ") + NumberText::formatGeneral(static_cast<double>((n - 1) / 2)) +
                    QStringLiteral(" s."));
    Label4->setText(ComboBox1->itemText(ComboBox1->currentIndex()) + QStringLiteral(" max= ") +
                    NumberText::formatGeneral(State.ColumnMax));

    State.RedoColumn = ComboBox1->currentIndex(); // the full index, not its low 8 bits
    State.RedoDegree = UpDown2->position();
    State.RedoSmoothing = RadioButton2->isChecked() ? 2 : RadioButton3->isChecked() ? 3 : 1;
    State.LastDerivative = CheckBox5->isChecked();

    graph();

    if (State.DbLoaded) {
        GraphRecord record;
        record.column = ComboBox1->currentIndex();
        record.smoothing = RadioButton3->isChecked()   ? GraphRecord::None
                           : RadioButton1->isChecked() ? GraphRecord::LeastSquares
                                                       : GraphRecord::Spline;
        record.derivative = CheckBox5->isChecked();
        record.degree = Label11->text();
        GraphRecord::append(State.History, record);
    }

    SaveProjectAction->setEnabled(true);
    // Undo stays refused while the curve is animated; the end of the run gives it back.
    if (!graphAnimationActive())
        UndoAction->setEnabled(true);
}

void TForm1::graph()
{
    FastGraph *series = graphSeries(State.SeriesCount);
    series->setName(ComboBox1->itemText(ComboBox1->currentIndex()));

    const bool derivative = CheckBox5->isChecked();
    CurveSource source;
    if (RadioButton2->isChecked())
        source = derivative ? CurveSource{&State.SplineDerivValues, State.SplineDerivMax, State.SplineCount, true}
                            : CurveSource{&State.SplineValues, State.SplineMax, State.SplineCount, true};
    else if (RadioButton1->isChecked())
        source = derivative ? CurveSource{&State.LsmDerivValues, State.LsmDerivMax, State.PointCount}
                            : CurveSource{&State.LsmValues, State.LsmMax, State.PointCount};
    else
        source = CurveSource{&State.Samples, State.ColumnMax, State.PointCount};

    if (CheckBox1->isChecked()) {
        QVector<double> keys;
        QVector<double> values;
        curvePoints(source, keys, values);
        State.PointIndex = 0;
        consGraph->setEnabled(false);
        SSAction->setEnabled(true);
        AbortAction->setEnabled(true);
        CheckBox1->setEnabled(false);
        UndoAction->setEnabled(false);
        RedoAction->setEnabled(false);
        const bool splineRun = RadioButton2->isChecked();
        if (splineRun)
            State.PointCount = State.SplineCount;
        graphAnimation()->setSink(AnimationRun::PointSink::graph(series));
        graphAnimation()->start(std::move(keys), std::move(values),
                                splineRun ? AnimationRun::Pace::SplineSegments : AnimationRun::Pace::OnePoint,
                                State.PointCount);
        return;
    }

    fillGraph(series, source);
    State.PointIndex = series->dataCount();
    Chart1->requestRepaint();

    ++State.SeriesCount;
    if (State.SeriesCount > 5)
        consGraph->setEnabled(false);
    ClearAction->setEnabled(true);
    ConstructLocks::releaseLanguage(*this, ConstructLocks::Run::Graph);
    RadioButton1->setEnabled(true);
    RadioButton2->setEnabled(true);
    RadioButton3->setEnabled(true);
    if (RadioButton1->isChecked())
        UpDown2->setEnabled(true);
    if (!RadioButton3->isChecked())
        CheckBox5->setEnabled(true);
}

void TForm1::postroenie(const TArray &mass, double obmax, std::int64_t i, std::int64_t n)
{
    if (i < 0 || i >= static_cast<std::int64_t>(mass.size()))
        return;
    graphSeries(State.SeriesCount)->addData(curveKey(i, n), Normir(mass, static_cast<std::size_t>(i), obmax));
    Chart1->requestRepaint();
}

void TForm1::RadioButton1Click()
{
    CheckBox5->setEnabled(true);
    UpDown2->setEnabled(true);
    QPalette palette = Label11->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    Label11->setPalette(palette);
}

void TForm1::RadioButton2Click()
{
    CheckBox5->setEnabled(true);
    UpDown2->setEnabled(false);
    QPalette palette = Label11->palette();
    palette.setColor(QPalette::WindowText, QColor(128, 128, 128));
    Label11->setPalette(palette);
}

void TForm1::RadioButton3Click()
{
    CheckBox5->setChecked(false);
    CheckBox5->setEnabled(false);
    UpDown2->setEnabled(false);
    QPalette palette = Label11->palette();
    palette.setColor(QPalette::WindowText, QColor(128, 128, 128));
    Label11->setPalette(palette);
}

void TForm1::UpDown2MouseDown() { Label11->setText(QString::number(UpDown2->position())); }

void TForm1::Chart1Zoom()
{
    Chart1->xAxis->setVisible(false);
    Chart1->requestRepaint();
}

void TForm1::Chart1UndoZoom()
{
    Chart1->xAxis->setVisible(true);
    Chart1->requestRepaint();
}
