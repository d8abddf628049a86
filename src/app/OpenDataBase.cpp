#include "app/Main.h"

#include "app/Options.h"
#include "core/base/TextFileDecoding.h"
#include "core/data/DataBaseText.h"
#include "app/StringGrid.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QPushButton>

void TForm1::OpenActionExecute()
{
    if (OpenDialog1->exec() != QDialog::Accepted || OpenDialog1->selectedFiles().isEmpty())
        return;
    const QString path = QFileInfo(OpenDialog1->selectedFiles().constFirst()).absoluteFilePath();
    const bool dataBaseFilter = OpenDialog1->nameFilters().indexOf(OpenDialog1->selectedNameFilter()) == 1;
    OpenDataBaseFile(path, dataBaseFilter);
}

void TForm1::OpenDataBaseFile(const QString &path, bool dataBaseFilter)
{
    // A running animation must not go on drawing into the charts that the opening empties.
    abortAllAnimations();
    if (State.DbLoaded) {
        executeAction(ClearAction);
        // Every stored cell goes, not only the visible ones: a stale cell below a shorter new
        // column would otherwise be read as its continuation.
        StringGrid1->cells().clearCells();
        StringGrid1->setColCount(1);
        StringGrid1->setRowCount(1);
        for (QComboBox *combo : {ComboBox1, ComboBox2, ComboBox3, ComboBox4})
            combo->clear();
        RedoAction->setEnabled(false);
    }

    if (dataBaseFilter) {
        ReadDataBaseFile(path);
        LoadDataBaseText();
        State.DbLines.clear();
    } else {
        ImportExcelWorkbook(StringGrid1, path);
    }

    ZapolnenieComboboxov();
    consGraph->setEnabled(true);
    Button5->setEnabled(true);
    Button6->setEnabled(true);
    State.DbLoaded = true;
    setWindowTitle(startCaption() + QStringLiteral(" - ") + QFileInfo(path).fileName());
    Form4->GroupBox3->setEnabled(true);
    State.History.clear();
    State.ProjectFileName.clear();
    SaveProjectasAction->setEnabled(true);
    ClearC2C3();
    State.PhaseBuilt = false;
    State.PseudoPhaseBuilt = false;
}

void TForm1::ReadDataBaseFile(const QString &path)
{
    readTable_.reset();
    auto table = std::make_unique<DataBaseTable>(readDataBase(path));
    State.DbLines = std::move(table->leadingLines);
    readTable_ = std::move(table);
}

void TForm1::LoadDataBaseText()
{
    // The table ReadDataBaseFile read, else the lines a caller put into DbLines itself.
    std::unique_ptr<DataBaseTable> table = std::move(readTable_);
    if (!table)
        table = std::make_unique<DataBaseTable>(readDataBase(TextFile::encodeLines(State.DbLines)));
    const DataBaseCounts counts = table->counts;
    StringGrid1->cells().overlay(std::move(table->cells));
    State.DbColCount = counts.cols;
    State.DbRowCount = counts.rows;
    StringGrid1->setColCount(counts.cols);
    StringGrid1->setRowCount(counts.rows);
}
