// Opening and saving: the document reads aside and replaces its table only on success, so a
// failed open leaves the window as it was; the window then shows what the document holds.
#include "app/Main.h"

#include "app/BackgroundTask.h"
#include "app/GraphTab.h"
#include "app/Options.h"
#include "app/PortraitTab.h"
#include "app/SettingsStore.h"
#include "app/StringGrid.h"
#include "core/base/AppError.h"
#include "core/data/DataBaseText.h"
#include "core/data/WorkbookImport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QPushButton>

std::optional<OpenedTable> TForm1::readAside(const QString &path, OpenedTable::Kind kind)
{
    // Off the window's thread: the window repaints while a big table is read, and Cancel (or a
    // failure) leaves everything as it was.
    const bool russian = State.LanguageCode == QLatin1String(SettingsStore::russian);
    const QString name = QFileInfo(path).fileName();
    const QString label = russian ? QStringLiteral("Открывается %1…").arg(name) : QStringLiteral("Opening %1…").arg(name);
    return BackgroundTask::compute<OpenedTable>(
        this, label, [path, kind](LoadProgress &) { return Document::readTable(path, kind); },
        russian ? QStringLiteral("Отмена") : QStringLiteral("Cancel"));
}

void TForm1::showFileCaption(const QString &path)
{
    setWindowTitle(startCaption() + QStringLiteral(" - ") + QFileInfo(path).fileName());
}

void TForm1::showAdopted(OpenedTable &&table)
{
    document_.adopt(std::move(table));
    StringGrid1->cellsChanged();
    ZapolnenieComboboxov();
}

ReplayReport TForm1::replayProject(OpenedTable &&table)
{
    OpenedTable replayed;
    replayed.kind = table.kind;
    replayed.path = table.path;
    replayed.lines = table.lines;
    showAdopted(std::move(table));
    // Every replayed construction is drawn at once.
    CheckBox1->setChecked(false);
    CheckBox2->setChecked(false);
    CheckBox3->setChecked(false);
    CheckBox5->setChecked(false);

    const ReplayStart start{graphTab_->choice(), phaseTab_->choice(), pseudoPhaseTab_->choice()};
    using Kind = ReplayReport::Step::Kind;
    ReplayReport report =
        document_.replay(replayed, start, [this](const ReplayReport::Step &step, const GraphDrawing *drawing) {
            if (!step.problem.isEmpty())
                return;
            switch (step.kind) {
            case Kind::Graph: graphTab_->showReplayed(step, drawing); break;
            case Kind::Phase: phaseTab_->showReplayed(step); break;
            case Kind::NoPhase: phaseTab_->showNoPortrait(); break;
            case Kind::PseudoPhase: pseudoPhaseTab_->showReplayed(step); break;
            case Kind::NoPseudoPhase: pseudoPhaseTab_->showNoPortrait(); break;
            }
        });
    if (!report.failure.isEmpty())
        throw AppError(report.failure);
    return report;
}

void TForm1::OpenActionExecute()
{
    if (!mayDropUnsavedWork())
        return;
    if (OpenDialog1->exec() != QDialog::Accepted || OpenDialog1->selectedFiles().isEmpty())
        return;
    const QString path = QFileInfo(OpenDialog1->selectedFiles().constFirst()).absoluteFilePath();
    const bool dataBaseFilter = OpenDialog1->nameFilters().indexOf(OpenDialog1->selectedNameFilter()) == 1;
    openDataBaseFile(path, dataBaseFilter ? OpenedTable::Kind::DataBase : OpenedTable::Kind::Workbook);
}

void TForm1::openDataBaseFile(const QString &path, OpenedTable::Kind kind)
{
    // Read aside: a file that cannot be read leaves everything as it was.
    std::optional<OpenedTable> read = readAside(path, kind);
    if (!read)
        return;
    OpenedTable table = std::move(*read);

    // A running animation must not go on drawing into the charts that the opening empties.
    abortAllAnimations();
    if (State.DbLoaded) {
        executeAction(ClearAction);
        for (QComboBox *combo : {ComboBox1, ComboBox2, ComboBox3, ComboBox4, ComboBox5})
            combo->clear();
        RedoAction->setEnabled(false);
    }
    showAdopted(std::move(table));
    consGraph->setEnabled(true);
    Button5->setEnabled(true);
    Button6->setEnabled(true);
    Button9->setEnabled(true);
    showFileCaption(path);
    Form4->GroupBox3->setEnabled(true);
    SaveProjectasAction->setEnabled(true);
    ClearC2C3();
}

void TForm1::LoadDataBaseText()
{
    const DataBaseCounts counts = loadDataBaseText(State.DbLines, document_.cells());
    State.DbColCount = counts.cols;
    State.DbRowCount = counts.rows;
    StringGrid1->setColCount(counts.cols);
    StringGrid1->setRowCount(counts.rows);
}

bool TForm1::ImportExcelWorkbook(StringGrid *grid, const QString &path)
{
    const WorkbookImportResult result = importWorkbookInto(grid->cells(), path, QLocale());
    State.DbRowCount = result.rows;
    State.DbColCount = result.cols;
    grid->cellsChanged();
    return true;
}

void TForm1::BuildProjectLines() { State.ProjectLines = document_.buildProjectLines(); }

void TForm1::SaveProjectActionExecute()
{
    SaveProjectAction->setEnabled(false);
    if (State.ProjectFileName.isEmpty()) {
        executeAction(SaveProjectasAction);
        return;
    }
    document_.saveProject(State.ProjectFileName);
}

void TForm1::SaveProjectasActionExecute()
{
    if (SaveDialog2->exec() != QDialog::Accepted || SaveDialog2->selectedFiles().isEmpty())
        return;
    const QString path = QFileInfo(SaveDialog2->selectedFiles().constFirst()).absoluteFilePath();
    document_.saveProject(path);
    showFileCaption(path);
}

void TForm1::OpenProjectActionExecute()
{
    if (!mayDropUnsavedWork())
        return;
    if (OpenDialog2->exec() != QDialog::Accepted || OpenDialog2->selectedFiles().isEmpty())
        return;
    openProjectFile(QFileInfo(OpenDialog2->selectedFiles().constFirst()).absoluteFilePath());
}

void TForm1::openProjectFile(const QString &path)
{
    // Read aside: a file that cannot be read leaves everything as it was.
    std::optional<OpenedTable> read = readAside(path, OpenedTable::Kind::Project);
    if (!read)
        return;
    OpenedTable table = std::move(*read);

    // A running animation must not go on drawing into the charts that the opening empties.
    abortAllAnimations();
    RedoAction->setEnabled(false);
    if (State.DbLoaded) {
        for (QComboBox *combo : {ComboBox1, ComboBox2, ComboBox3, ComboBox4, ComboBox5})
            combo->clear();
    }
    ClearC2C3();
    executeAction(ClearAction);

    replayProject(std::move(table));

    showFileCaption(path);
    Button5->setEnabled(true);
    Button6->setEnabled(true);
    Button9->setEnabled(true);
    consGraph->setEnabled(State.SeriesCount < 6);
    SaveProjectasAction->setEnabled(true);
    SaveProjectAction->setEnabled(false);
}

void TForm1::OpenProjPostr()
{
    replayProject(Document::projectTable(State.DbLines, State.ProjectFileName));
}
