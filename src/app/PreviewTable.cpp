/*
 * Builds a read-only table and refills it from a cell store, whose row 0 becomes the header and
 * whose later rows become the body.
 */
#include "app/PreviewTable.h"

#include "core/data/CellStore.h"

#include <QHeaderView>

#include <algorithm>

QTableWidget *makePreviewTable(QWidget *parent)
{
    auto *preview = new QTableWidget(parent);
    preview->setObjectName(QStringLiteral("PreviewTable"));
    preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    preview->verticalHeader()->setVisible(false);
    // Rows as high as their text, so that the preview shows as many as it can.
    preview->verticalHeader()->setDefaultSectionSize(preview->fontMetrics().height() + 6);
    return preview;
}

void showInPreview(QTableWidget *preview, const CellStore &cells, std::int64_t rows, std::int64_t cols, int maxRows)
{
    // rows leaves out the names: with rows 500 and maxRows 20 the table gets 20 rows, read from
    // cell rows 1 to 20. maxRows must not be negative, as clamp needs ordered bounds.
    const auto shownRows = static_cast<int>(std::clamp<std::int64_t>(rows, 0, maxRows));
    const auto shownCols = static_cast<int>(std::min<std::int64_t>(cols, 200));
    preview->clear();
    preview->setColumnCount(shownCols);
    preview->setRowCount(shownRows);
    QStringList names;
    for (int c = 0; c < shownCols; ++c)
        names << cells.cell(c, 0);
    preview->setHorizontalHeaderLabels(names);
    for (int r = 0; r < shownRows; ++r)
        for (int c = 0; c < shownCols; ++c)
            preview->setItem(r, c, new QTableWidgetItem(cells.cell(c, r + 1)));
    preview->resizeColumnsToContents();
}
