#pragma once
// Asks where a worksheet's table starts when its first rows are not a header of the columns
// below (notes above the table): rows to leave out and whether the next one names the columns,
// with the first rows as they will load.

#include "app/Localisation.h"
#include "core/data/CellStore.h"
#include "core/data/WorkbookLayout.h"

#include <QDialog>

class QCheckBox;
class QSpinBox;
class QTableWidget;

class WorkbookImportDialog : public QDialog
{
    Q_OBJECT

public:
    // cells, rows, cols: the worksheet as it stands.
    WorkbookImportDialog(const CellStore &cells, std::int64_t rows, std::int64_t cols, const WorkbookLayout &guess,
                         Localisation::Language language, QWidget *parent = nullptr);

    WorkbookLayout layout() const;

    static constexpr int kPreviewRows = 20;

private:
    void updatePreview();

    CellStore head_; // the first rows, enough for any choice the dialog offers
    std::int64_t rows_;
    std::int64_t cols_;
    QSpinBox *skipLines_;
    QCheckBox *header_;
    QTableWidget *preview_;
};
