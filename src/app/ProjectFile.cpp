/*
 * Saves the table and constructions as project text and restores them from it. Saving gathers
 * State and the cells of StringGrid1 into State.ProjectLines, then encodes and writes them.
 * Opening empties the old data, reads the file into State.DbLines, loads the table and replays the
 * recorded constructions by setting the form's controls and calling its click handlers. Both line
 * lists are shared through State and emptied by a LinesScope. The project path and window title
 * are set only after the replay returns without throwing.
 */
#include "app/Main.h"

#include "core/base/AppError.h"
#include "app/UpDown.h"
#include "app/StringGrid.h"
#include "core/base/TextFileDecoding.h"
#include "core/project/AtomicFile.h"
#include "core/project/ProjectLayout.h"
#include "core/project/ProjectLines.h"
#include "core/project/ReplayPlan.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Lists that live only for one read or save, also when it fails.
class LinesScope
{
public:
    // Holds a reference and does not clear on entry, so the list must outlive the scope.
    explicit LinesScope(QStringList &lines) : lines_(lines) {}
    ~LinesScope() { lines_.clear(); }
    LinesScope(const LinesScope &) = delete;
    LinesScope &operator=(const LinesScope &) = delete;

private:
    QStringList &lines_;
};

} // namespace

void TForm1::BuildProjectLines()
{
    ProjectSettings settings;
    settings.colCount = State.DbColCount;
    settings.rowCount = State.DbRowCount;
    settings.history = State.History;
    if (State.PhaseBuilt)
        settings.phase = PhaseSettings{State.PhaseColumn, State.PhaseSmoothing, State.PhaseDegree};
    if (State.PseudoPhaseBuilt)
        settings.pseudoPhase = PseudoPhaseSettings{State.PseudoColumnX, State.PseudoColumnY, State.PseudoSmoothing,
                                                   State.PseudoDegree};
    State.ProjectLines = buildProjectLines(settings, StringGrid1->cells());
}

namespace {

void writeProject(TForm1 &w, const QString &path)
{
    // Opened before the lines are built, so a throw from building, encoding or writing still
    // empties the list.
    LinesScope scope(w.State.ProjectLines);
    w.BuildProjectLines();
    AtomicFile::write(path, TextFile::encodeLines(w.State.ProjectLines));
}

} // namespace

void TForm1::SaveProjectActionExecute()
{
    SaveProjectAction->setEnabled(false);
    // Without a path yet, Save As takes over; it sets ProjectFileName and writes the file itself,
    // hence the return.
    if (State.ProjectFileName.isEmpty()) {
        executeAction(SaveProjectasAction);
        return;
    }
    writeProject(*this, State.ProjectFileName);
}

void TForm1::SaveProjectasActionExecute()
{
    if (SaveDialog2->exec() != QDialog::Accepted || SaveDialog2->selectedFiles().isEmpty())
        return;
    State.ProjectFileName = QFileInfo(SaveDialog2->selectedFiles().constFirst()).absoluteFilePath();
    writeProject(*this, State.ProjectFileName);
}

void TForm1::OpenProjectActionExecute()
{
    // Asked before anything is stopped or emptied, so cancelling leaves the current data and
    // animations alone.
    if (OpenDialog2->exec() != QDialog::Accepted || OpenDialog2->selectedFiles().isEmpty())
        return;
    // A running animation must not go on drawing into the charts that the opening empties.
    abortAllAnimations();
    const QString path = QFileInfo(OpenDialog2->selectedFiles().constFirst()).absoluteFilePath();

    RedoAction->setEnabled(false);
    if (State.DbLoaded) {
        // Every stored cell goes, not only the visible ones: a stale cell below a shorter new
        // column would otherwise be read as its continuation.
        StringGrid1->cells().clearCells();
        StringGrid1->cellsChanged();
        for (QComboBox *combo : {ComboBox1, ComboBox2, ComboBox3, ComboBox4})
            combo->clear();
    } else {
        State.History.clear();
    }
    // Set before the read: if that fails halfway, the next opening still clears the cells that got
    // in.
    State.DbLoaded = true;
    ClearC2C3();
    // Reset before the replay. Button6Click sets PseudoPhaseBuilt again once it has built a
    // portrait, so only a rebuilt one reaches the next save.
    State.PhaseBuilt = false;
    State.PseudoPhaseBuilt = false;
    executeAction(ClearAction);

    {
        LinesScope scope(State.DbLines);
        ReadDataBaseFile(path);
        OpenProjPostr();
        State.ProjectFileName = path;
    }

    setWindowTitle(startCaption() + QStringLiteral(" - ") + QFileInfo(path).fileName());
    Button5->setEnabled(true);
    Button6->setEnabled(true);
    // The graph chart has six series slots, 0 to 5, so a count of 6 leaves no room for another
    // graph.
    consGraph->setEnabled(State.SeriesCount < 6);
    SaveProjectasAction->setEnabled(true);
    // Comes after the replay because Button6Click enables saving, while a project just opened has
    // no changes to save.
    SaveProjectAction->setEnabled(false);
}

void TForm1::OpenProjPostr()
{
    // Both calls must precede the replay, which picks columns by index; QComboBox turns an index
    // beyond its items into no selection.
    LoadDataBaseText();
    ZapolnenieComboboxov();
    // Every replayed construction is drawn at once.
    CheckBox1->setChecked(false);
    CheckBox2->setChecked(false);
    CheckBox3->setChecked(false);

    const ReplayPlan plan = decodeReplayPlan(State.DbLines, State.DbColCount);
    CheckBox5->setChecked(false);
    for (const ReplayStep &step : plan.steps) {
        // A problem costs only its own step: the message is shown and the replay goes on with the
        // next one.
        if (!step.problem.isEmpty()) {
            Messages::show(Messages::Kind::Error, step.problem);
            continue;
        }
        // The recorded choices go into the controls before the handler runs, as the handler takes
        // its input from there.
        switch (step.kind) {
        case ReplayStep::Kind::Graph:
            // Cleared for each graph, so a derivative chosen for the previous graph does not carry
            // over to one without smoothing.
            CheckBox5->setChecked(false);
            if (step.smoothing == GraphRecord::None) {
                RadioButton3->setChecked(true);
            } else if (step.smoothing == GraphRecord::LeastSquares) {
                RadioButton1->setChecked(true);
                UpDown2->setPosition(step.degree);
                Label11->setText(step.degreeText);
                CheckBox5->setChecked(step.derivative);
            } else {
                RadioButton2->setChecked(true);
                CheckBox5->setChecked(step.derivative);
            }
            ComboBox1->setCurrentIndex(static_cast<int>(step.column));
            consGraphClick();
            break;
        case ReplayStep::Kind::NoPhase:
            ComboBox2->setCurrentIndex(1);
            break;
        case ReplayStep::Kind::Phase:
            ComboBox2->setCurrentIndex(static_cast<int>(step.column));
            if (step.smoothing == ProjectLayout::PortraitLeastSquares) {
                RadioButton4->setChecked(true);
                UpDown3->setPosition(step.degree);
                Label13->setText(step.degreeText);
            } else {
                RadioButton5->setChecked(true);
            }
            Button5Click();
            break;
        case ReplayStep::Kind::NoPseudoPhase:
            ComboBox3->setCurrentIndex(1);
            ComboBox4->setCurrentIndex(1);
            break;
        case ReplayStep::Kind::PseudoPhase:
            ComboBox3->setCurrentIndex(static_cast<int>(step.column));
            ComboBox4->setCurrentIndex(static_cast<int>(step.columnY));
            if (step.smoothing == ProjectLayout::PortraitLeastSquares) {
                RadioButton6->setChecked(true);
                UpDown1->setPosition(step.degree);
                // Set apart from the position because Button6Click smooths with UpDown1's position
                // but records PseudoDegree from this label.
                Label15->setText(step.degreeText);
            } else {
                RadioButton7->setChecked(true);
            }
            Button6Click();
            break;
        }
    }
    // Thrown only after the loop, so the steps the plan does hold stay drawn.
    if (!plan.failure.isEmpty())
        throw AppError(plan.failure);
}
