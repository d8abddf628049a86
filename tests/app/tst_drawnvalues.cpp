// What the three charts draw, against values known without the program: polynomials whose
// least-squares fit is themselves, fits computed exactly in big-integer arithmetic, and natural
// splines written out from the textbook formulas. The window is driven through its controls only.
#include "AppTestMain.h"
#include "ChartPoints.h"
#include "ExactArithmetic.h"
#include "OpenedWindow.h"
#include "ReferenceSpline.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using Values = std::vector<long double>;

// p(k) = k^3 - 12 k^2 + 20 k + 5 and its derivative, for k = 0 .. 20.
long double cubic(int k) { return (long double)k * k * k - 12.0L * k * k + 20.0L * k + 5; }
long double cubicSlope(int k) { return 3.0L * k * k - 24.0L * k + 20; }
constexpr int cubicCount = 21;

Values sampled(long double (*f)(int), int count)
{
    Values v;
    for (int k = 0; k < count; ++k)
        v.push_back(f(k));
    return v;
}

// A column with a sharp bend, which low and high degrees fit visibly differently.
std::vector<long long> bentColumn()
{
    std::vector<long long> samples;
    for (int k = 0; k < 31; ++k)
        samples.push_back(k < 12 ? 40 * k : 480 - 25 * (k - 12) + (k % 4) * 9);
    return samples;
}

// 0, 2, -1, 3, 1: M_(i-1) + 4 M_i + M_(i+1) = 6 (y_(i-1) - 2 y_i + y_(i+1)) for i = 1, 2, 3 with
// M_0 = M_4 = 0 gives 4 M_1 + M_2 = -30, M_1 + 4 M_2 + M_3 = 42, M_2 + 4 M_3 = -36, solved by hand.
NaturalSpline zigzagSpline() { return NaturalSpline({0, 2, -1, 3, 1}, {0, -327.0L / 28, 117.0L / 7, -369.0L / 28, 0}); }
// A straight line: no curvature, the spline is 2 + 2u.
NaturalSpline lineSpline() { return NaturalSpline({2, 4, 6, 8, 10}, {0, 0, 0, 0, 0}); }

QStringList texts(const Values &values)
{
    QStringList result;
    for (long double v : values)
        result << QString::number(double(v), 'g', 17);
    return result;
}

QStringList texts(const std::vector<long long> &values)
{
    QStringList result;
    for (long long v : values)
        result << QString::number(v);
    return result;
}

// The values as the charts show them: divided by their largest magnitude.
Values normalised(const Values &values)
{
    long double largest = 0;
    for (long double v : values)
        largest = std::max(largest, std::fabs(v));
    Values result;
    for (long double v : values)
        result.push_back(largest == 0 ? 0 : v / largest);
    return result;
}

QVector<QPointF> pointsOf(const Values &x, const Values &y)
{
    Q_ASSERT(x.size() == y.size());
    QVector<QPointF> result;
    for (std::size_t i = 0; i < x.size(); ++i)
        result.append(QPointF(double(x[i]), double(y[i])));
    return result;
}

// Graph keys: sample i of n at i / (n - 1); resampled spline point k of c at k / c.
Values sampleKeys(std::size_t n)
{
    Values keys;
    for (std::size_t i = 0; i < n; ++i)
        keys.push_back(n == 1 ? 0 : (long double)i / (n - 1));
    return keys;
}
Values splineKeys(std::size_t count)
{
    Values keys;
    for (std::size_t k = 0; k < count; ++k)
        keys.push_back((long double)k / count);
    return keys;
}

// Point by point within the tolerance, saying where the first difference is.
bool samePoints(const QVector<QPointF> &drawn, const QVector<QPointF> &expected, double tolerance, QString &why)
{
    if (drawn.size() != expected.size()) {
        why = QStringLiteral("%1 points instead of %2").arg(drawn.size()).arg(expected.size());
        return false;
    }
    for (qsizetype i = 0; i < drawn.size(); ++i)
        if (std::abs(drawn[i].x() - expected[i].x()) > tolerance || std::abs(drawn[i].y() - expected[i].y()) > tolerance) {
            why = QStringLiteral("point %1 is (%2, %3) instead of (%4, %5)")
                      .arg(i)
                      .arg(drawn[i].x(), 0, 'g', 15)
                      .arg(drawn[i].y(), 0, 'g', 15)
                      .arg(expected[i].x(), 0, 'g', 15)
                      .arg(expected[i].y(), 0, 'g', 15);
            return false;
        }
    return true;
}

#define COMPARE_POINTS(drawn, expected, tolerance)                                                                     \
    do {                                                                                                               \
        QString why_;                                                                                                  \
        QVERIFY2(samePoints(drawn, expected, tolerance, why_), qPrintable(why_));                                      \
    } while (false)

// The graph of column 1 smoothed by least squares of the degree, or its derivative.
void drawLeastSquares(OpenedWindow &g, int degree, bool derivative)
{
    g.w->ComboBox1->setCurrentIndex(1);
    g.w->RadioButton1->click();
    chooseDegree(g.w->UpDown2, degree);
    if (derivative)
        g.w->CheckBox5->click();
    g.w->consGraph->click();
}

} // namespace

class TestDrawnValues : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A polynomial of degree 3 is its own fit for every degree from 3 on; its derivative is known.
    void graphLsmOfAPolynomialIsThePolynomial_data()
    {
        QTest::addColumn<int>("degree");
        QTest::addColumn<bool>("derivative");
        QTest::newRow("degree 3") << 3 << false;
        QTest::newRow("degree 3, derivative") << 3 << true;
        QTest::newRow("degree 7, derivative") << 7 << true;
        QTest::newRow("degree 10") << 10 << false;
    }
    void graphLsmOfAPolynomialIsThePolynomial()
    {
        QFETCH(int, degree);
        QFETCH(bool, derivative);
        OpenedWindow g({QStringList{"t", "0"}, QStringList{"Cubic"} + texts(sampled(cubic, cubicCount))});
        drawLeastSquares(g, degree, derivative);

        const Values expected = normalised(sampled(derivative ? cubicSlope : cubic, cubicCount));
        COMPARE_POINTS(chartPoints(g.w->Series1), pointsOf(sampleKeys(cubicCount), expected), 1e-9);
    }

    // The chosen degree is the one fitted: degree 2 and degree 7 give visibly different curves.
    void graphLsmHonoursTheDegree_data()
    {
        QTest::addColumn<int>("degree");
        QTest::addColumn<bool>("derivative");
        QTest::newRow("degree 2") << 2 << false;
        QTest::newRow("degree 7") << 7 << false;
        QTest::newRow("degree 2, derivative") << 2 << true;
        QTest::newRow("degree 5, derivative") << 5 << true;
    }
    void graphLsmHonoursTheDegree()
    {
        QFETCH(int, degree);
        QFETCH(bool, derivative);
        const std::vector<long long> samples = bentColumn();
        OpenedWindow g({QStringList{"t", "0"}, QStringList{"Bent"} + texts(samples)});
        drawLeastSquares(g, degree, derivative);

        const ExactFit fit = exactFit(samples, degree);
        const Values expected = normalised(derivative ? fit.derivatives : fit.values);
        const Values otherDegree = normalised(derivative ? exactFit(samples, degree == 2 ? 7 : 2).derivatives
                                                         : exactFit(samples, degree == 2 ? 7 : 2).values);
        long double apart = 0;
        for (std::size_t i = 0; i < expected.size(); ++i)
            apart = std::max(apart, std::fabs(expected[i] - otherDegree[i]));
        QVERIFY2(apart > 0.05, "the fixture must tell the degrees apart");
        COMPARE_POINTS(chartPoints(g.w->Series1), pointsOf(sampleKeys(samples.size()), expected), 1e-9);
    }

    void graphSplineAndItsDerivative_data()
    {
        QTest::addColumn<bool>("derivative");
        QTest::newRow("spline") << false;
        QTest::newRow("derivative") << true;
    }
    void graphSplineAndItsDerivative()
    {
        QFETCH(bool, derivative);
        const NaturalSpline spline = zigzagSpline();
        // The reference that other suites solve for agrees with the hand solution.
        const NaturalSpline solved(spline.samples);
        for (std::size_t i = 0; i < spline.m.size(); ++i)
            QVERIFY(std::fabs(solved.m[i] - spline.m[i]) < 1e-15L);
        OpenedWindow g({QStringList{"t", "0"}, QStringList{"Zigzag"} + texts(spline.samples)});
        g.w->ComboBox1->setCurrentIndex(1);
        g.w->RadioButton2->click();
        if (derivative)
            g.w->CheckBox5->click();
        g.w->consGraph->click();

        const Values expected = normalised(derivative ? spline.slopes : spline.values);
        COMPARE_POINTS(chartPoints(g.w->Series1), pointsOf(splineKeys(expected.size()), expected), 1e-12);
    }

    // x: the smoothed values, y: their derivative, both normalised, in the order of the samples.
    void phasePortraitIsValueAgainstDerivative_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("degree"); // 0: spline
        QTest::newRow("LSM of a cubic, degree 3") << "Cubic" << 3;
        QTest::newRow("LSM of a bent column, degree 2") << "Bent" << 2;
        QTest::newRow("spline") << "Zigzag" << 0;
    }
    void phasePortraitIsValueAgainstDerivative()
    {
        QFETCH(QString, column);
        QFETCH(int, degree);
        const NaturalSpline zigzag = zigzagSpline();
        const std::vector<long long> bent = bentColumn();
        OpenedWindow g({QStringList{"Cubic"} + texts(sampled(cubic, cubicCount)), QStringList{"Zigzag"} + texts(zigzag.samples),
                        QStringList{"Bent"} + texts(bent)});
        g.w->ComboBox2->setCurrentIndex(g.w->ComboBox2->findText(column));
        if (degree == 0)
            g.w->RadioButton5->click();
        else
            chooseDegree(g.w->UpDown3, degree);
        g.w->Button5->click();

        QVector<QPointF> expected;
        if (degree == 0) {
            expected = pointsOf(normalised(zigzag.values), normalised(zigzag.slopes));
        } else if (column == QLatin1String("Cubic")) {
            expected = pointsOf(normalised(sampled(cubic, cubicCount)), normalised(sampled(cubicSlope, cubicCount)));
        } else {
            const ExactFit fit = exactFit(bent, degree);
            expected = pointsOf(normalised(fit.values), normalised(fit.derivatives));
        }
        COMPARE_POINTS(chartPoints(g.w->Series6), expected, degree == 0 ? 1e-12 : 1e-9);
    }

    // x: the smoothed X column, y: the smoothed Y column; the two columns have different shapes.
    void pseudoPhasePortraitIsXAgainstY_data()
    {
        QTest::addColumn<QString>("x");
        QTest::addColumn<QString>("y");
        QTest::addColumn<int>("degree"); // 0: spline
        QTest::newRow("LSM, cubic against a ramp, degree 3") << "Cubic" << "Ramp" << 3;
        QTest::newRow("LSM, cubic against a wave, degree 2") << "Cubic" << "Wave" << 2;
        QTest::newRow("spline") << "Zigzag" << "Line" << 0;
    }
    void pseudoPhasePortraitIsXAgainstY()
    {
        QFETCH(QString, x);
        QFETCH(QString, y);
        QFETCH(int, degree);
        const NaturalSpline zigzag = zigzagSpline(), line = lineSpline();
        std::vector<long long> cubicSamples, ramp, wave;
        for (int k = 0; k < cubicCount; ++k) {
            cubicSamples.push_back(std::llround(double(cubic(k))));
            ramp.push_back(3 * k + 1);
            wave.push_back(std::llround(100 * std::sin(k / 3.0)));
        }
        OpenedWindow g({QStringList{"Cubic"} + texts(cubicSamples), QStringList{"Ramp"} + texts(ramp),
                        QStringList{"Zigzag"} + texts(zigzag.samples), QStringList{"Line"} + texts(line.samples),
                        QStringList{"Wave"} + texts(wave)});
        g.w->ComboBox3->setCurrentIndex(g.w->ComboBox3->findText(x));
        g.w->ComboBox4->setCurrentIndex(g.w->ComboBox4->findText(y));
        if (degree == 0)
            g.w->RadioButton7->click();
        else
            chooseDegree(g.w->UpDown1, degree);
        g.w->Button6->click();

        QVector<QPointF> expected;
        if (degree == 0)
            expected = pointsOf(normalised(zigzag.values), normalised(line.values));
        else if (degree == 3)
            expected = pointsOf(normalised(sampled(cubic, cubicCount)), normalised(exactFit(ramp, 1).values));
        else
            expected = pointsOf(normalised(exactFit(cubicSamples, degree).values), normalised(exactFit(wave, degree).values));
        COMPARE_POINTS(chartPoints(g.w->LineSeries1), expected, degree == 0 ? 1e-12 : 1e-9);
        QCOMPARE(g.w->LineSeries1->name(), y + QStringLiteral(" (") + x + QStringLiteral(")"));
    }
};

VESPRAL_APP_TEST_MAIN(TestDrawnValues)
#include "tst_drawnvalues.moc"
