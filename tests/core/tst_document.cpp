// The document without any window: opening, constructing, Undo and Redo, portraits, the project
// round trip with its replay report, and failed opens that must change nothing.
#include "CoreTestSupport.h"

#include "core/Document.h"
#include "core/analysis/CubicSpline.h"
#include "core/base/AppError.h"
#include "core/data/ColumnExtraction.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <cstring>

namespace {

// Gives one data base column as text: the heading first, then n samples scale * sin(0.3 * i), so
// the first sample is 0 whatever the scale. Seventeen significant digits let each double survive
// the trip through text unchanged.
QStringList sineColumn(const QString &name, int n, double scale)
{
    QStringList column{name};
    for (int i = 0; i < n; ++i)
        column << QString::number(scale * std::sin(i * 0.3), 'g', 17);
    return column;
}

// Everything a failed open must leave as it was.
struct Snapshot
{
    // Twelve cells, columns 0 to 2 by rows 0 to 3, enough to notice a replaced table. Row 0 holds
    // the headings, so the first three samples of each column are covered.
    QStringList firstCells;
    std::int64_t cols = 0;
    std::int64_t rows = 0;
    int curves = 0;
    QStringList history;
    bool phase = false;
    bool pseudoPhase = false;
    QString projectFileName;
    bool modified = false;
    // The last constructed choice, which Undo does not touch. A failed project open that had
    // replayed even one step would show here.
    GraphChoice redo;

    // Takes copies, so the snapshot keeps its values whatever happens to the document afterwards.
    static Snapshot of(const Document &doc)
    {
        Snapshot s;
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 4; ++r)
                s.firstCells << doc.cells().cell(c, r);
        s.cols = doc.state().DbColCount;
        s.rows = doc.state().DbRowCount;
        s.curves = doc.curveCount();
        s.history = doc.state().History;
        s.phase = doc.state().PhaseBuilt;
        s.pseudoPhase = doc.state().PseudoPhaseBuilt;
        s.projectFileName = doc.projectFileName();
        s.modified = doc.isModified();
        s.redo = doc.redoChoice();
        return s;
    }
    // Compares member by member, so a new field is compared without further work. It must also be
    // filled in of(), or both sides hold its default and the comparison says nothing about it.
    bool operator==(const Snapshot &) const = default;
};

// Builds a choice without setting its name; the document takes the name from the column's heading.
// The default degree 3 is the last number in the records that the tests expect, even where no
// polynomial is fitted.
GraphChoice graphChoice(std::int64_t column, Smoothing smoothing, bool derivative = false, int degree = 3)
{
    GraphChoice choice;
    choice.column = column;
    choice.smoothing = smoothing;
    choice.derivative = derivative;
    choice.degree = degree;
    return choice;
}

} // namespace

// Each test builds its own Document, so the tests share nothing but the temporary folder and the
// data base file in it. Qt Test runs initTestCase first, and a slot ending in _data before the
// test of that name.
class TestDocument : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    // Path of the common table, set once in initTestCase and only read after that.
    QString dataBase_;
    // Forty samples make 39 intervals, so a spline resampled at 50 points per interval has 50 * 39
    // = 1950 points.
    static constexpr int Samples = 40;

    // Writes the lines under the given name in the shared folder and returns the full path. Names
    // should differ between tests, since all of them use the same folder.
    QString file(const char *name, const QStringList &lines)
    {
        const QString path = dir_.filePath(QString::fromLatin1(name));
        writeLinesFile(path, lines);
        return path;
    }

    // A document with a data base, two curves and both portraits, saved as a project.
    void build(Document &doc, MessageRecorder &)
    {
        doc.openDataBase(dataBase_);
        // A failing QVERIFY returns from build() only, and the calling test goes on. Callers
        // therefore check what they need themselves, as failedOpenChangesNothing does with its
        // count of three curves.
        QVERIFY(doc.constructGraph(graphChoice(1, Smoothing::LeastSquares, false, 4)));
        // Construction only prepares the drawing; the curve takes its slot when it is committed.
        // Without this call the project would hold no first curve.
        doc.commitGraph();
        // A spline step of a project carries no degree: the replay keeps the one before.
        QVERIFY(doc.constructGraph(graphChoice(2, Smoothing::Spline, true, 4)));
        doc.commitGraph();
        PortraitChoice phase;
        phase.column = 1;
        // Differs from the degree 4 of the curves, so a replay that carried a curve's degree over
        // to the portrait would be noticed.
        phase.degree = 5;
        QVERIFY(doc.constructPortrait(PortraitKind::Phase, phase));
        PortraitChoice pseudo;
        pseudo.column = 1;
        pseudo.columnY = 2;
        pseudo.smoothing = Smoothing::Spline;
        QVERIFY(doc.constructPortrait(PortraitKind::PseudoPhase, pseudo));
        // Saved last, so the file holds all four constructions and the document is left
        // unmodified, with this path as its project name.
        doc.saveProject(dir_.filePath(QStringLiteral("built.vpr")));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // When this fails, Qt Test runs none of the tests, which would all lack their files.
        QVERIFY(dir_.isValid());
        // Settings (the recent files) in a folder of their own, numbers in the C locale.
        qputenv("XDG_CONFIG_HOME", dir_.filePath(QStringLiteral("config")).toLocal8Bit());
        QLocale::setDefault(QLocale::c());
        // The order fixes the column numbers used throughout: 0 is t, 1 is x and 2 is y.
        dataBase_ = file("base.vdb", dataBaseLines({sineColumn(QStringLiteral("t"), Samples, 1.0),
                                                   sineColumn(QStringLiteral("x"), Samples, 4.0),
                                                   sineColumn(QStringLiteral("y"), Samples, -2.5)}));
    }

    // The record is the four History entries that a curve leaves: column, smoothing, derivative
    // flag, degree. So "1 2 1 3" is column 1, least squares, derivative drawn, degree 3.
    void constructsEachKindOfCurve_data()
    {
        QTest::addColumn<int>("smoothing");
        QTest::addColumn<bool>("derivative");
        // QFETCH demands exactly the type declared here, hence the qint64 casts in the rows.
        QTest::addColumn<qint64>("points");
        QTest::addColumn<QString>("record");
        QTest::newRow("none") << int(Smoothing::None) << false << qint64(Samples) << "1 1 0 3";
        QTest::newRow("least squares") << int(Smoothing::LeastSquares) << false << qint64(Samples) << "1 2 0 3";
        QTest::newRow("lsm derivative") << int(Smoothing::LeastSquares) << true << qint64(Samples) << "1 2 1 3";
        QTest::newRow("spline") << int(Smoothing::Spline) << false << qint64(50 * (Samples - 1)) << "1 3 0 3";
        QTest::newRow("spline derivative") << int(Smoothing::Spline) << true << qint64(50 * (Samples - 1)) << "1 3 1 3";
    }
    void constructsEachKindOfCurve()
    {
        QFETCH(int, smoothing);
        QFETCH(bool, derivative);
        QFETCH(qint64, points);
        QFETCH(QString, record);
        MessageRecorder messages;
        Document doc;
        // Attached before the opening, so the single signal expected at the end also shows that
        // opening a table adds no curve.
        QSignalSpy added(&doc, &Document::curveAdded);
        doc.openDataBase(dataBase_);
        const GraphChoice choice = graphChoice(1, Smoothing(smoothing), derivative);
        std::optional<GraphDrawing> drawing = doc.constructGraph(choice);
        QVERIFY(drawing);
        QCOMPARE(drawing->source.pointCount(), points);
        // The samples are counted apart from the points: a spline curve has 1950 points but still
        // reports 40 samples.
        QCOMPARE(drawing->samples, std::int64_t(Samples));
        QCOMPARE(drawing->columnMax, doc.state().ColumnMax);
        double largest = 0.0;
        // Kept for the comparison with drain() below. Reading with eachPoint comes first because
        // it leaves the arrays in place, while drain gives them back as it goes.
        QList<QPointF> read;
        drawing->source.eachPoint([&](double key, double value) {
            // Inside the lambda a failing QVERIFY leaves only the current call. The failure is
            // recorded, but the loop over the points continues.
            QVERIFY(key >= 0.0 && key <= 1.0);
            largest = std::max(largest, std::abs(value));
            read.append({key, value});
        });
        // Normalised by its own maximum: the largest point touches 1.
        QVERIFY(std::abs(largest - 1.0) < 1e-12);
        // The drawing holds the arrays it reads; the state record keeps none beside it.
        const AnalysisState &state = doc.state();
        // Capacity rather than size is checked, because a vector that was merely cleared would
        // have size 0 and still hold its memory.
        for (const TArray *kept : {&state.Samples, &state.LsmValues, &state.LsmDerivValues})
            QCOMPARE(kept->capacity(), std::size_t(0));
        // Drawn as the window draws it, giving its arrays back on the way: the same points.
        QList<QPointF> drained;
        drawing->drain([&](double key, double value) { drained.append({key, value}); });
        QCOMPARE(drained, read);
        // The slot counts only once its drawing is done.
        QCOMPARE(doc.curveCount(), 0);
        // Ends the drawing: from here on the curve counts, has its record in History and marks the
        // document as modified.
        doc.commitGraph();
        QCOMPARE(doc.curveCount(), 1);
        QCOMPARE(added.size(), 1);
        QCOMPARE(doc.curve(0)->choice, choice);
        QCOMPARE(doc.state().History.join(QLatin1Char(' ')), record);
        QVERIFY(doc.isModified());
        QCOMPARE(messages.shown.size(), 0);
    }

    void undoRedoAndClear()
    {
        Document doc;
        doc.openDataBase(dataBase_);
        // The two choices differ in column, smoothing, derivative and degree, so Redo cannot pass
        // by returning the first one.
        const GraphChoice first = graphChoice(1, Smoothing::None);
        const GraphChoice second = graphChoice(2, Smoothing::LeastSquares, true, 6);
        for (const GraphChoice &choice : {first, second}) {
            QVERIFY(doc.constructGraph(choice));
            doc.commitGraph();
        }
        // Undo takes the last curve and its four entries: History goes from 1 1 0 3 2 2 1 6 back
        // to 1 1 0 3.
        QVERIFY(doc.undo());
        QCOMPARE(doc.curveCount(), 1);
        // Asking for a slot that holds no curve gives a null pointer, not an error.
        QCOMPARE(doc.curve(1), nullptr);
        QCOMPARE(doc.state().History, QStringList({"1", "1", "0", "3"}));
        // Redo gives the last constructed choice back, whatever Undo removed.
        GraphChoice again = doc.redoChoice();
        QCOMPARE(again.column, second.column);
        QCOMPARE(again.smoothing, second.smoothing);
        QCOMPARE(again.degree, second.degree);
        QCOMPARE(again.derivative, true);
        // The choice was made without a name; "y" is the heading of column 2, filled in by the
        // document.
        QCOMPARE(again.name, QStringLiteral("y"));
        doc.clear();
        QCOMPARE(doc.curveCount(), 0);
        QVERIFY(doc.state().History.isEmpty());
    }

    void sixSlotsAndAbandonedDrawing()
    {
        Document doc;
        doc.openDataBase(dataBase_);
        for (int i = 0; i < Document::SlotCount; ++i) {
            // The remainder goes round the three columns, so each is drawn twice: the same column
            // may fill several slots.
            QVERIFY(doc.constructGraph(graphChoice(i % 3, Smoothing::None)));
            doc.commitGraph();
        }
        // With every slot taken, construction returns an empty optional instead of throwing.
        QVERIFY(!doc.constructGraph(graphChoice(0, Smoothing::None)));
        // Six curves at four entries each. The refused seventh has left no entry behind.
        QCOMPARE(doc.state().History.size(), 24);
        doc.clear();
        // An aborted animated drawing leaves no slot and no record.
        QVERIFY(doc.constructGraph(graphChoice(0, Smoothing::None)));
        // Takes the place of commitGraph after a construction that is not to be kept.
        doc.abandonGraph();
        QCOMPARE(doc.curveCount(), 0);
        QVERIFY(doc.state().History.isEmpty());
    }

    void recomputeGivesTheDrawnPoints()
    {
        Document doc;
        doc.openDataBase(dataBase_);
        const std::optional<GraphDrawing> first = doc.constructGraph(graphChoice(1, Smoothing::Spline, true));
        QVERIFY(first);
        // The points are copied out now, to be compared with those recomputed after another curve
        // has been built.
        QVector<double> keys, values;
        first->source.appendTo(keys, values);
        doc.commitGraph();
        // A curve of another column and smoothing comes in between, so recompute(0) has to work
        // from the choice kept in slot 0 and not from what the last construction left.
        QVERIFY(doc.constructGraph(graphChoice(2, Smoothing::None)));
        doc.commitGraph();
        const std::optional<GraphDrawing> again = doc.recompute(0);
        QVERIFY(again);
        QVector<double> keysAgain, valuesAgain;
        again->source.appendTo(keysAgain, valuesAgain);
        QCOMPARE(keysAgain, keys);
        QCOMPARE(valuesAgain, values);
        // Only slots 0 and 1 are filled, so slot 2 has nothing to recompute and gives an empty
        // optional.
        QVERIFY(!doc.recompute(2));
    }

    // A Graph spline curve is drawn straight from the coefficients: the same points, bit for
    // bit, as the resampled arrays give, and no 50-points-per-interval arrays stay behind, not
    // even those a portrait's spline left.
    void splineCurveComesFromItsPieces_data()
    {
        QTest::addColumn<bool>("derivative");
        QTest::newRow("values") << false;
        QTest::newRow("derivative") << true;
    }
    void splineCurveComesFromItsPieces()
    {
        QFETCH(bool, derivative);
        Document doc;
        doc.openDataBase(dataBase_);
        // The portrait uses column 2 and the curve column 1, so the state first holds resampled
        // arrays of a different column.
        PortraitChoice phase;
        phase.column = 2;
        phase.smoothing = Smoothing::Spline;
        QVERIFY(doc.constructPortrait(PortraitKind::Phase, phase));
        // Proves that the arrays are really there, 1950 values; otherwise the zero capacities
        // below could hold without anything having been released.
        QCOMPARE(doc.state().SplineValues.size(), std::size_t(50 * (Samples - 1)));

        std::optional<GraphDrawing> drawing = doc.constructGraph(graphChoice(1, Smoothing::Spline, derivative));
        QVERIFY(drawing);
        const AnalysisState &state = doc.state();
        // The expected spline is computed here from the cells, independently of the document's
        // state.
        const TArray samples = readColumnValues(doc.cells(), 1).values;
        const SplineResult expected = spline(samples, samples.size());
        for (const TArray *kept : {&state.SplineValues, &state.SplineDerivValues, &state.Samples, &state.SplineC0,
                                   &state.SplineC1, &state.SplineC2, &state.SplineC3})
            QCOMPARE(kept->capacity(), std::size_t(0));
        // The count and both maxima stay in the state although the arrays they describe are gone.
        QCOMPARE(state.SplineCount, std::int64_t(expected.count));
        QCOMPARE(state.SplineMax, expected.valuesMax);
        QCOMPARE(state.SplineDerivMax, expected.derivativesMax);
        // The coefficients now belong to the drawing. This has to be checked before drain(), which
        // gives the arrays back.
        QCOMPARE(drawing->arrays->pieces.C2, expected.coefficients.C2);

        const TArray &resampled = derivative ? expected.derivatives : expected.values;
        const double max = derivative ? expected.derivativesMax : expected.valuesMax;
        std::size_t k = 0;
        std::size_t differing = 0;
        drawing->drain([&](double key, double value) {
            const double wantedKey = splineKey(std::int64_t(k), std::int64_t(expected.count));
            const double wantedValue = Normir(resampled, k, max);
            // Comparing bytes is stricter than ==, which takes 0.0 and -0.0 as equal.
            if (std::memcmp(&key, &wantedKey, sizeof key) != 0 || std::memcmp(&value, &wantedValue, sizeof value) != 0)
                ++differing;
            ++k;
        });
        // Checked beside the differences, since a stream that stopped early would show no
        // difference either.
        QCOMPARE(k, expected.count);
        QCOMPARE(differing, std::size_t(0));

        // The portraits still compute and read their own resampled arrays.
        QVERIFY(doc.constructPortrait(PortraitKind::Phase, phase));
        QCOMPARE(doc.portraitPoints(PortraitKind::Phase).count(), expected.count);
    }

    void columnFailures()
    {
        MessageRecorder messages;
        Document doc;
        // Three columns of unequal length: t with two values, Value with four, and one with a
        // heading and no values.
        doc.openDataBase(file("bad.vdb", dataBaseLines({{"t", "1", "2"}, {"Value", "1", "2", "3", "4"}, {"empty"}})));
        // Row 0 is the heading, so row 4 is the fourth value, and the message uses the same row
        // number.
        doc.cells().setCell(1, 4, QStringLiteral("5Mar2024"));
        try {
            doc.constructGraph(graphChoice(1, Smoothing::None));
            // Reached only if nothing was thrown. A cell that cannot be read throws, unlike the
            // empty column below, which shows a message and returns nothing.
            QFAIL("a cell that is not a number must fail");
        } catch (const AppError &error) {
            QCOMPARE(error.message(), QStringLiteral("Row 4 of column 'Value': '5Mar2024' is not a valid floating point value"));
        }
        // A name of megabytes is quoted by its beginning.
        doc.cells().setCell(1, 0, QString(3'000'000, u'V'));
        try {
            doc.constructGraph(graphChoice(1, Smoothing::None));
            QFAIL("a cell that is not a number must fail");
        } catch (const AppError &error) {
            // Of the three million characters the message keeps the first 60 and an ellipsis; the
            // cell's own text is still quoted in full.
            QCOMPARE(error.message(), QStringLiteral("Row 4 of column '") + QString(60, u'V') + QChar(0x2026)
                                          + QStringLiteral("': '5Mar2024' is not a valid floating point value"));
        }
        QVERIFY(!doc.constructGraph(graphChoice(2, Smoothing::None)));
        QCOMPARE(messages.last(), QStringLiteral("There is no number in column!"));
        // Neither kind of failure may leave a slot or a record.
        QCOMPARE(doc.curveCount(), 0);
        QVERIFY(doc.state().History.isEmpty());
    }

    void portraits()
    {
        Document doc;
        QSignalSpy changed(&doc, &Document::portraitsChanged);
        // The last column is shorter, 20 samples against 30, to show which length a portrait of
        // two columns follows.
        doc.openDataBase(file("short.vdb", dataBaseLines({sineColumn(QStringLiteral("t"), 30, 1.0),
                                                           sineColumn(QStringLiteral("x"), 30, 3.0),
                                                           sineColumn(QStringLiteral("y"), 20, 2.0)})));
        PortraitChoice phase;
        phase.column = 1;
        phase.degree = 4;
        QVERIFY(doc.constructPortrait(PortraitKind::Phase, phase));
        {
            const PortraitPoints points = doc.portraitPoints(PortraitKind::Phase);
            QCOMPARE(points.count(), std::size_t(30));
            QCOMPARE(doc.portraitSamples(), std::int64_t(30));
            // Both axes are normalised, so no coordinate may pass 1 in size.
            for (std::size_t k = 0; k < points.count(); ++k)
                QVERIFY(std::abs(points.x(k)) <= 1.0 && std::abs(points.y(k)) <= 1.0);
        }
        PortraitChoice pseudo;
        pseudo.column = 1;
        pseudo.columnY = 2;
        pseudo.smoothing = Smoothing::Spline;
        QVERIFY(doc.constructPortrait(PortraitKind::PseudoPhase, pseudo));
        // As many points as the shorter column gives.
        QCOMPARE(doc.portraitPoints(PortraitKind::PseudoPhase).count(), std::size_t(50 * 19));
        // One figure serves both portraits and follows the latest construction: it was 30 after
        // the phase portrait and is 20 now.
        QCOMPARE(doc.portraitSamples(), std::int64_t(20));
        // Each portrait keeps its own choice: building the second has not disturbed the first.
        QCOMPARE(doc.portrait(PortraitKind::Phase)->degree, 4);
        QCOMPARE(doc.portrait(PortraitKind::PseudoPhase)->columnY, std::int64_t(2));
        QCOMPARE(doc.portrait(PortraitKind::PseudoPhase)->smoothing, Smoothing::Spline);
        QCOMPARE(changed.size(), 1 + 2); // the opening, then each portrait
        doc.clearPortraits();
        QVERIFY(!doc.portrait(PortraitKind::Phase) && !doc.portrait(PortraitKind::PseudoPhase));
    }

    void projectRoundTripReportsItsReplay()
    {
        MessageRecorder messages;
        Document built;
        build(built, messages);
        QVERIFY(!built.isModified());
        const QString path = dir_.filePath(QStringLiteral("built.vpr"));
        QCOMPARE(built.projectFileName(), path);

        Document doc;
        QSignalSpy named(&doc, &Document::projectFileNameChanged);
        const ReplayReport report = doc.openProject(path);
        // A failure is what stopped the replay; problems belong to steps that could not be
        // constructed while the replay went on. A clean round trip has neither.
        QVERIFY(report.failure.isEmpty());
        QVERIFY(report.problems.isEmpty());
        // Two curves and then two portraits, in the order in which build() made them.
        QCOMPARE(report.steps.size(), std::size_t(4));
        using Kind = ReplayReport::Step::Kind;
        QCOMPARE(report.steps[0].kind, Kind::Graph);
        QCOMPARE(report.steps[0].graph.column, std::int64_t(1));
        QCOMPARE(report.steps[0].graph.degree, 4);
        QCOMPARE(report.steps[0].graph.name, QStringLiteral("x"));
        QCOMPARE(report.steps[1].graph.smoothing, Smoothing::Spline);
        QVERIFY(report.steps[1].graph.derivative);
        // Slots count from 0, so the second curve is in slot 1.
        QCOMPARE(report.steps[1].slot, 1);
        QCOMPARE(report.steps[2].kind, Kind::Phase);
        QCOMPARE(report.steps[2].portrait.degree, 5);
        QCOMPARE(report.steps[3].kind, Kind::PseudoPhase);
        QCOMPARE(report.steps[3].portrait.columnY, std::int64_t(2));
        for (const auto &step : report.steps)
            QVERIFY(step.constructed);
        QCOMPARE(doc.curveCount(), 2);
        // Equal only because build() gave both curves degree 4: the spline's step has no degree of
        // its own in the file and takes over the previous one.
        QCOMPARE(doc.state().History, built.state().History);
        QCOMPARE(doc.buildProjectLines(), built.buildProjectLines());
        QCOMPARE(doc.projectFileName(), path);
        QCOMPARE(named.size(), 1);
        // Replayed constructions do not count as changes, although a curve committed by hand does.
        QVERIFY(!doc.isModified());
    }

    void replayReportsProblemsAndWhereItStopped()
    {
        MessageRecorder messages;
        QStringList lines = dataBaseLines({sineColumn(QStringLiteral("t"), 10, 1.0), sineColumn(QStringLiteral("x"), 10, 2.0)});
        // Curve 1 stands, curve 2 names a column that does not exist, curve 3's derivative is no integer.
        const QStringList records{"1", "1", "0", "7", "9", "1", "0", "7", "0", "2", "x", "5"};
        // Each curve takes four lines, so the records fill indexes 2 to 13: the first curve 2 to
        // 5, the second 6 to 9, the third 10 to 13. The unreadable x lands at index 12.
        for (int i = 0; i < records.size(); ++i)
            lines[2 + i] = records[i];
        Document doc;
        const ReplayReport report = doc.openProject(file("stops.vpr", lines));
        // The third curve has no step, because its record could not be read. The second has one,
        // with its problem, and did not stop the replay.
        QCOMPARE(report.steps.size(), std::size_t(2));
        QVERIFY(report.steps[0].constructed);
        QVERIFY(report.steps[1].problem.contains(QStringLiteral("column 9 does not exist")));
        QCOMPARE(report.problems, QStringList{report.steps[1].problem});
        QCOMPARE(report.failure, QStringLiteral("'x' is not a valid integer value"));
        // What came before the failing line stands, for the new table; the name is not taken.
        QCOMPARE(doc.curveCount(), 1);
        QCOMPARE(doc.cells().cell(1, 0), QStringLiteral("x"));
        QVERIFY(doc.projectFileName().isEmpty());
        // The whole replay shows a single message, even with one problem and one failure.
        QCOMPARE(messages.shown.size(), 1);
    }

    void failedOpenChangesNothing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("kind");
        const QString workbooks = QStringLiteral(VESPRAL_TEST_DATA "/workbooks/");
        // A sound file given to the wrong reader: the kind selects which open function the test
        // calls.
        QTest::newRow("data base through the workbook filter") << dataBase_ << int(OpenedTable::Kind::Workbook);
        QTest::newRow("damaged data base") << file("damaged.vdb", {"3", "many"}) << int(OpenedTable::Kind::DataBase);
        QTest::newRow("damaged workbook") << workbooks + "truncated.xlsx" << int(OpenedTable::Kind::Workbook);
        // Nothing writes this file, so the path leads nowhere.
        QTest::newRow("missing file") << dir_.filePath(QStringLiteral("none.vdb")) << int(OpenedTable::Kind::DataBase);
        QTest::newRow("project that cannot be replayed") << file("damaged.vpr", {"-4", "2"})
                                                         << int(OpenedTable::Kind::Project);
    }
    void failedOpenChangesNothing()
    {
        QFETCH(QString, path);
        QFETCH(int, kind);
        MessageRecorder messages;
        Document doc;
        build(doc, messages);
        // Added after build() has saved, so the document is modified. Otherwise a failed open that
        // cleared the flag would go unnoticed.
        QVERIFY(doc.constructGraph(graphChoice(0, Smoothing::None)));
        doc.commitGraph();
        const Snapshot before = Snapshot::of(doc);
        // Makes sure that there is something to lose in every respect before the open is tried.
        QVERIFY(before.modified && before.curves == 3 && before.phase && before.pseudoPhase);
        // Attached after the setup, so it counts only what the failed open emits.
        QSignalSpy replaced(&doc, &Document::cellsReplaced);
        bool failed = false;
        try {
            if (kind == int(OpenedTable::Kind::Project))
                doc.openProject(path);
            else if (kind == int(OpenedTable::Kind::Workbook))
                doc.openWorkbook(path);
            else
                doc.openDataBase(path);
        } catch (const AppError &error) {
            // The open must fail with an AppError that carries a text; an empty message counts as
            // not failed.
            failed = !error.message().isEmpty();
        }
        QVERIFY(failed);
        QVERIFY(Snapshot::of(doc) == before);
        QCOMPARE(replaced.size(), 0);
    }

    void modifiedFollowsConstructionsAndSaves()
    {
        Document doc;
        QSignalSpy modified(&doc, &Document::modifiedChanged);
        doc.openDataBase(dataBase_);
        QVERIFY(!doc.isModified());
        QVERIFY(doc.constructGraph(graphChoice(1, Smoothing::None)));
        doc.commitGraph();
        QVERIFY(doc.isModified());
        doc.saveProject(dir_.filePath(QStringLiteral("modified.vpr")));
        QVERIFY(!doc.isModified());
        QVERIFY(doc.undo());
        QVERIFY(doc.isModified());
        doc.openDataBase(dataBase_);
        QVERIFY(!doc.isModified());
        QVERIFY(doc.projectFileName().isEmpty());
        // Signals come only when the flag changes: the curve sets it, saving clears it, Undo sets
        // it, the second opening clears it. The first opening finds it already false and adds
        // none.
        QCOMPARE(modified.size(), 4);
    }
};

// Runs with a core application and no GUI, which suffices since no test needs a window.
QTEST_GUILESS_MAIN(TestDocument)
#include "tst_document.moc"
