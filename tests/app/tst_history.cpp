/*
 * Drives the graph window through Undo, Redo and Clear and checks that the chart, the enabled
 * actions and the record in State agree after each step. A curve adds four strings to
 * State.History, so six curves give 24; Undo takes the last four off and Redo appends them again.
 * The tests build their own window on fresh columns, save the drawn points, step back and forth,
 * and compare the points again. Some steps call the execute methods directly and others go through
 * executeAction, so both ways in are exercised.
 */
#include "AppTestMain.h"
#include "ChartPoints.h"
#include "GraphWindowFixture.h"
#include "TestSupport.h"

#include "app/UpDown.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>
#include <cmath>

namespace {

// The two shapes must differ, so that a curve redrawn from the wrong column fails a point
// comparison: at 0 wave gives 0 and ramp gives -7.
double wave(int i) { return std::sin(i * 0.3) + 0.1 * i; }
double ramp(int i) { return 2.0 * i - 7.0; }

QList<GraphColumn> twoColumns() { return {{"Wave", numberTexts(21, wave)}, {"Ramp", numberTexts(21, ramp)}}; }

} // namespace

class TestHistory : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void undoTheOnlyCurveThenRedo()
    {
        // Declared before the window, so it is destroyed after it and also records messages shown
        // while the window is built or torn down.
        MessageRecorder messages;
        GraphWindow g(twoColumns());
        TForm1 &w = *g.w;
        g.construct(1);
        const QVector<QPointF> drawn = chartPoints(w.Series1);
        QVERIFY(!drawn.isEmpty());
        QVERIFY(!w.RedoAction->isEnabled());

        w.UndoActionExecute();
        QCOMPARE(w.State.SeriesCount, 0);
        QCOMPARE(w.Series1->dataCount(), 0);
        // An empty slot carries a single space as its name, not an empty string.
        QCOMPARE(w.Series1->name(), QStringLiteral(" "));
        QVERIFY(w.State.History.isEmpty());
        QVERIFY(!w.UndoAction->isEnabled());
        QVERIFY(!w.ClearAction->isEnabled());
        QVERIFY(w.RedoAction->isEnabled());
        QVERIFY(w.consGraph->isEnabled());
        QVERIFY(!w.Label4->text().isEmpty()); // the info labels stay

        w.RedoActionExecute();
        QCOMPARE(chartPoints(w.Series1), drawn);
        QCOMPARE(w.Series1->name(), QStringLiteral("Ramp"));
        // One record is the column index, the number of the chosen radio button, the state of
        // CheckBox5 and the position of UpDown2. Later tests show 3 for RadioButton2 and 2 for
        // RadioButton1.
        QCOMPARE(w.State.History, QStringList({"1", "1", "0", "7"}));
        QVERIFY(!w.RedoAction->isEnabled());
        QVERIFY(w.UndoAction->isEnabled());
        QCOMPARE(messages.shown.size(), 0);
    }

    void sixCurvesUndoRedo()
    {
        MessageRecorder messages;
        GraphWindow g(twoColumns());
        TForm1 &w = *g.w;
        // Columns alternate 0, 1, 0, 1, 0, 1, so the sixth curve repeats the second one. Six
        // curves fill the chart, which is why consGraph is disabled afterwards.
        for (int i = 0; i < 6; ++i)
            g.construct(i % 2);
        QVERIFY(!w.consGraph->isEnabled());
        const QStringList history = w.State.History;
        QCOMPARE(history.size(), 24);

        w.UndoActionExecute();
        QCOMPARE(w.State.SeriesCount, 5);
        QCOMPARE(w.Series5->dataCount(), 0);
        // Only the sixth record goes: 24 - 4 leaves the first 20 strings untouched.
        QCOMPARE(w.State.History, history.mid(0, 20));
        QVERIFY(w.consGraph->isEnabled());
        QVERIFY(w.UndoAction->isEnabled());

        w.RedoActionExecute();
        QCOMPARE(w.State.SeriesCount, 6);
        // Series5 is the sixth slot and Series7 the second; both were drawn from column 1, so the
        // redone curve can be checked against one that was never undone.
        QCOMPARE(chartPoints(w.Series5), chartPoints(w.Series7));
        QCOMPARE(w.State.History, history);
        QVERIFY(!w.consGraph->isEnabled());
        QVERIFY(!w.RedoAction->isEnabled());

        // Redo with six curves standing does nothing, also from code.
        w.RedoActionExecute();
        QCOMPARE(w.State.SeriesCount, 6);
        QCOMPARE(w.State.History, history);
    }

    void redoRestoresTheLastConstructionsChoices()
    {
        MessageRecorder messages;
        QList<GraphColumn> columns = twoColumns();
        // A column index beyond 8 bits comes back whole.
        for (int c = 2; c < 300; ++c)
            columns.append({QStringLiteral("C%1").arg(c), numberTexts(21, ramp)});
        // There are 300 columns, so index 299 exists. Kept in 8 bits, 280 would come back as 24
        // and 299 as 43.
        GraphWindow g(columns);
        TForm1 &w = *g.w;
        // setChecked signals only a change. Setting true first makes the second call a real
        // change, whatever the box held before.
        w.CheckBox1->setChecked(true);
        w.CheckBox1->setChecked(false);
        w.RadioButton2->setChecked(true);
        w.CheckBox5->setChecked(true);
        g.construct(280);
        g.construct(0);
        // Skips the four strings of the curve on column 280 and leaves the record of column 0.
        const QStringList record = w.State.History.mid(4);
        QCOMPARE(record, QStringList({"0", "3", "1", "7"}));
        w.UndoActionExecute();

        // The user changes every choice, constructs another column and undoes it: Redo repeats
        // the construction made last.
        w.RadioButton1->setChecked(true);
        w.UpDown2->setPosition(3);
        w.UpDown2MouseDown();
        w.CheckBox5->setChecked(false);
        g.construct(299);
        // The column to redo is noted when the curve is constructed, before any Undo.
        QCOMPARE(w.State.RedoColumn, std::int64_t(299));
        w.UndoActionExecute();
        QCOMPARE(w.State.History, QStringList({"280", "3", "1", "7"}));

        // Every control now gets a value that differs from the construction on column 299, so the
        // checks below pass only if Redo itself sets them back.
        w.RadioButton3->setChecked(true);
        w.UpDown2->setPosition(9);
        w.Label11->setText(QStringLiteral("9"));
        w.ComboBox1->setCurrentIndex(5);
        w.CheckBox1->setChecked(true);
        w.RedoActionExecute();
        QVERIFY(!w.CheckBox1->isChecked());
        QVERIFY(w.RadioButton1->isChecked());
        QVERIFY(!w.CheckBox5->isChecked());
        QCOMPARE(w.ComboBox1->currentIndex(), 299);
        QCOMPARE(w.UpDown2->position(), 3);
        QCOMPARE(w.Label11->text(), QStringLiteral("3"));
        QCOMPARE(w.State.History, QStringList({"280", "3", "1", "7", "299", "2", "0", "3"}));
        QCOMPARE(w.State.SeriesCount, 2);
    }

    // Undo and Redo go back and forth over every step; each Redo shows its construction's choice.
    void manyStepsBackAndForth()
    {
        MessageRecorder messages;
        GraphWindow g(twoColumns());
        TForm1 &w = *g.w;
        g.construct(0);
        w.RadioButton2->setChecked(true);
        w.CheckBox5->setChecked(true);
        g.construct(1);
        w.RadioButton1->setChecked(true);
        w.UpDown2->setPosition(2);
        w.UpDown2MouseDown();
        g.construct(0);
        // The points are kept per slot, because each Undo empties the series they came from.
        QList<QVector<QPointF>> drawn;
        for (int slot = 0; slot < 3; ++slot)
            drawn << chartPoints(w.graphSeries(slot));
        const QStringList history = w.State.History;

        for (int slot = 2; slot >= 0; --slot) {
            QVERIFY(w.UndoAction->isEnabled());
            w.executeAction(w.UndoAction);
            QCOMPARE(w.graphSeries(slot)->dataCount(), 0);
            // With slot 2 undone two records remain, which is 8 strings; with slot 0 undone the
            // list is empty.
            QCOMPARE(w.State.History, history.mid(0, 4 * slot));
            QVERIFY(w.RedoAction->isEnabled());
        }
        QVERIFY(!w.UndoAction->isEnabled());
        QVERIFY(!w.ClearAction->isEnabled());

        const QStringList names{"Wave", "Ramp", "Wave"};
        for (int slot = 0; slot < 3; ++slot) {
            QVERIFY(w.RedoAction->isEnabled());
            w.executeAction(w.RedoAction);
            QCOMPARE(chartPoints(w.graphSeries(slot)), drawn[slot]);
            QCOMPARE(w.graphSeries(slot)->name(), names[slot]);
            QCOMPARE(w.State.History, history.mid(0, 4 * (slot + 1)));
            // The columns were constructed in the order 0, 1, 0, which is slot % 2.
            QCOMPARE(w.ComboBox1->currentIndex(), slot % 2);
            QVERIFY(w.UndoAction->isEnabled());
        }
        // These are the choices of the third construction; the second was made with RadioButton2
        // and position 7.
        QVERIFY(w.RadioButton1->isChecked());
        QCOMPARE(w.Label11->text(), QStringLiteral("2"));
        QVERIFY(!w.RedoAction->isEnabled());
        QCOMPARE(w.State.SeriesCount, 3);
        QCOMPARE(messages.shown.size(), 0);
    }

    // After an Undo, a new construction leaves Redo offered, and Redo repeats the new one.
    void redoAfterANewConstructionRepeatsIt()
    {
        MessageRecorder messages;
        GraphWindow g(twoColumns());
        TForm1 &w = *g.w;
        g.construct(0);
        w.executeAction(w.UndoAction);
        g.construct(1);
        // The new curve takes the first slot again, as the Undo had freed it.
        const QVector<QPointF> ramp = chartPoints(w.Series1);
        QVERIFY(w.RedoAction->isEnabled());
        // Selects the other column, so that Redo has to bring index 1 back by itself.
        w.ComboBox1->setCurrentIndex(0);
        w.executeAction(w.RedoAction);
        QCOMPARE(w.State.SeriesCount, 2);
        QCOMPARE(w.Series7->name(), QStringLiteral("Ramp"));
        QCOMPARE(chartPoints(w.Series7), ramp);
        QCOMPARE(w.ComboBox1->currentIndex(), 1);
        QCOMPARE(w.State.History, QStringList({"1", "1", "0", "7", "1", "1", "0", "7"}));
        QVERIFY(!w.RedoAction->isEnabled());
        QCOMPARE(messages.shown.size(), 0);
    }

    // Clear counts as one step: a single Undo brings back both curves with their names and
    // records, and Redo then clears them again.
    void clearCanBeUndone()
    {
        MessageRecorder messages;
        GraphWindow g(twoColumns());
        TForm1 &w = *g.w;
        w.RadioButton2->setChecked(true);
        g.construct(0);
        g.construct(1);
        const QVector<QPointF> first = chartPoints(w.Series1);
        const QVector<QPointF> second = chartPoints(w.Series7);
        const QStringList history = w.State.History;

        w.executeAction(w.ClearAction);
        QCOMPARE(w.Series1->dataCount(), 0);
        QVERIFY(w.UndoAction->isEnabled());
        QVERIFY(!w.RedoAction->isEnabled());
        QVERIFY(!w.ClearAction->isEnabled());

        w.executeAction(w.UndoAction);
        QCOMPARE(chartPoints(w.Series1), first);
        QCOMPARE(chartPoints(w.Series7), second);
        QCOMPARE(w.Series7->name(), QStringLiteral("Ramp"));
        QCOMPARE(w.State.SeriesCount, 2);
        QCOMPARE(w.State.History, history);
        QVERIFY(w.ClearAction->isEnabled());
        QVERIFY(w.SaveProjectAction->isEnabled());
        QVERIFY(w.consGraph->isEnabled());
        QVERIFY(w.RedoAction->isEnabled());
        // The restored curves are the work: the next one goes beside them.
        w.executeAction(w.RedoAction);
        QCOMPARE(w.State.SeriesCount, 0);
        QCOMPARE(w.Series7->dataCount(), 0);
        w.executeAction(w.UndoAction);
        g.construct(0);
        QCOMPARE(w.State.SeriesCount, 3);
        // Series2 is the third slot. RadioButton2 is still chosen, so column 0 gives the same
        // points as the first curve.
        QCOMPARE(chartPoints(w.Series2), first);
        QCOMPARE(messages.shown.size(), 0);
    }

    // Undo and Redo are called directly while both have something to act on, so the refusal must
    // come from the methods themselves and not from a disabled action.
    void refusedWhileACurveIsAnimated()
    {
        MessageRecorder messages;
        GraphWindow g(twoColumns());
        TForm1 &w = *g.w;
        g.construct(0);
        w.UndoActionExecute(); // Redo is now available
        g.construct(0);
        w.CheckBox1->setChecked(true);
        g.construct(1);
        QVERIFY(w.Timer1->isActive());
        const QStringList history = w.State.History;

        // The first pass runs with the timer ticking. The second pauses it, which stops the timer
        // but leaves the curve unfinished, so the refusal cannot depend on the timer alone.
        for (const bool paused : {false, true}) {
            if (paused)
                w.SSActionExecute();
            QCOMPARE(w.Timer1->isActive(), !paused);
            w.UndoActionExecute();
            w.RedoActionExecute();
            // The curve being animated is not counted yet; only the finished first one is.
            QCOMPARE(w.State.SeriesCount, 1);
            QCOMPARE(w.State.History, history);
            QVERIFY(w.Series1->dataCount() > 0);
        }
        // Aborting ends the refusal, and the next Undo removes the finished curve, bringing the
        // count from 1 to 0.
        w.AbortActionExecute();
        w.UndoActionExecute();
        QCOMPARE(w.State.SeriesCount, 0);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the generated moc code has to be included below,
// after the class definition.
VESPRAL_APP_TEST_MAIN(TestHistory)
#include "tst_history.moc"
