// The window's import step.
#include "app/Main.h"
#include "app/StringGrid.h"
#include "core/data/WorkbookImport.h"

// Fills the grid's own cells in place; the counts are stored before the grid is told of the
// change.
bool TForm1::ImportExcelWorkbook(StringGrid *grid, const QString &path)
{
    const WorkbookImportResult result = importWorkbookInto(grid->cells(), path, QLocale());
    State.DbRowCount = result.rows;
    State.DbColCount = result.cols;
    grid->cellsChanged();
    return true;
}
