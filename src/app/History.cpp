/*
 * Takes back the newest curve and draws it again, using the counters in the form's State. Undo
 * empties the last slot in use; Redo puts the remembered choice into the controls and runs
 * consGraphClick(), as a press of Construct would.
 */
#include "app/Main.h"

#include "app/UpDown.h"
#include "core/project/GraphRecord.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

// Undo and Redo are refused while a Graph curve is being animated, running or paused: the
// run would go on drawing into the slot they change.
bool graphRunUnderWay(const TForm1 &w) { return w.graphAnimationActive() || w.Timer1->isActive() || w.SSAction->isEnabled(); }

} // namespace

void TForm1::UndoActionExecute()
{
    if (graphRunUnderWay(*this) || State.SeriesCount <= 0)
        return;
    // Lowered first, because the new count is the index of the newest curve's slot: 3 becomes 2,
    // and slot 2 is emptied.
    --State.SeriesCount;
    FastGraph *series = graphSeries(State.SeriesCount);
    series->data()->clear();
    series->setName(QStringLiteral(" "));
    Chart1->requestRepaint();
    GraphRecord::removeNewest(State.History);
    consGraph->setEnabled(true);
    if (State.SeriesCount == 0) {
        UndoAction->setEnabled(false);
        ClearAction->setEnabled(false);
    }
    RedoAction->setEnabled(true);
}

void TForm1::RedoActionExecute()
{
    if (graphRunUnderWay(*this) || State.SeriesCount >= 6)
        return;
    // Switched off before the construction below, so that Redo does not ask for an animation.
    CheckBox1->setChecked(false);
    switch (State.RedoSmoothing) {
    case 1: RadioButton1->setChecked(true); break;
    case 2: RadioButton2->setChecked(true); break;
    case 3: RadioButton3->setChecked(true); break;
    default: break;
    }
    CheckBox5->setChecked(State.LastDerivative);
    ComboBox1->setCurrentIndex(static_cast<int>(State.RedoColumn));
    UpDown2->setPosition(State.RedoDegree);
    Label11->setText(QString::number(State.RedoDegree));
    consGraphClick();
    RedoAction->setEnabled(false);
}
