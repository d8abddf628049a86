/*
 * Lets the user choose how many leading rows to skip and whether a header follows, showing the
 * outcome at once. The constructor copies the top of the worksheet into head_, and a change in
 * either control lays that copy out again for the preview. The choice lives in the controls
 * themselves; layout() reads it for the preview and the caller alike.
 */
#include "app/WorkbookImportDialog.h"

#include "app/PreviewTable.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Bounds both the spin box and the copied head. At the full 1000 skipped rows, the 1021 rows
// copied still leave one for the header and 20 to preview.
constexpr int kMostSkipped = 1000;
} // namespace

WorkbookImportDialog::WorkbookImportDialog(const CellStore &cells, std::int64_t rows, std::int64_t cols,
                                           const WorkbookLayout &guess, Localisation::Language language,
                                           QWidget *parent)
    : QDialog(parent), rows_(rows), cols_(cols)
{
    const auto words = [language](const char *english) { return Localisation::translated(english, language); };
    setObjectName(QStringLiteral("WorkbookImportDialog"));
    setWindowTitle(words("Import workbook"));

    // Only the rows a preview can show are kept.
    const std::int64_t headRows = std::min(rows, std::int64_t(kMostSkipped + kPreviewRows + 1));
    head_.setColCount(cols);
    for (std::int64_t r = 0; r < headRows; ++r)
        for (std::int64_t c = 0; c < cols; ++c)
            if (const QString text = cells.cell(c, r); !text.isEmpty())
                head_.setCell(c, r, text);
    // Empty cells were passed over above, so the count is set outright and blank rows at the end
    // still count.
    head_.setRowCount(headRows);

    skipLines_ = new QSpinBox(this);
    skipLines_->setObjectName(QStringLiteral("SkipLinesBox"));
    // At least one row is left to load: 5 rows allow 0 to 4, 5000 allow 0 to 1000, and an empty
    // sheet gives 0 to 0.
    skipLines_->setRange(0, static_cast<int>(std::min<std::int64_t>(kMostSkipped, std::max<std::int64_t>(rows - 1, 0))));
    skipLines_->setValue(guess.skipLines);
    header_ = new QCheckBox(words("The first row holds the column names"),
                            this);
    header_->setObjectName(QStringLiteral("HeaderBox"));
    header_->setChecked(guess.header);
    preview_ = makePreviewTable(this);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(words("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *form = new QFormLayout;
    form->addRow(words("Lines before the table:"), skipLines_);
    form->addRow(QString(), header_);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(preview_, 1);
    layout->addWidget(buttons);
    resize(640, 480);

    // Connected after the guess is set and preview_ exists, so setting the initial values does not
    // run updatePreview; the call below fills the preview once.
    connect(skipLines_, &QSpinBox::valueChanged, this, &WorkbookImportDialog::updatePreview);
    connect(header_, &QCheckBox::toggled, this, &WorkbookImportDialog::updatePreview);
    updatePreview();
}

WorkbookLayout WorkbookImportDialog::layout() const { return {skipLines_->value(), header_->isChecked()}; }

// The first rows through the layout itself, so the preview is what will load.
void WorkbookImportDialog::updatePreview()
{
    // The row count is capped at what head_ holds, as rows_ may be far larger than the copy.
    const LaidOutWorkbook laid = layOutWorkbook(head_, std::min<std::int64_t>(rows_, head_.rowCount()), cols_, layout());
    showInPreview(preview_, laid.cells, laid.rows - 1, cols_, kPreviewRows);
}
