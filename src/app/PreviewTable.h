#pragma once
// The table an import dialog shows of what will load: row 0 of the cells as the names.

#include <QTableWidget>
#include <cstdint>

class CellStore;

QTableWidget *makePreviewTable(QWidget *parent);

// Up to maxRows rows after the names and up to 200 columns.
void showInPreview(QTableWidget *preview, const CellStore &cells, std::int64_t rows, std::int64_t cols, int maxRows);
