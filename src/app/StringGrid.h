#pragma once
// The grid StringGrid1: a virtual table view over the cell store, so a million cells open at once.

#include "core/data/CellStore.h"

#include <QAbstractTableModel>
#include <QTableView>
#include <functional>

class CellStoreModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit CellStoreModel(CellStore &store, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void refresh();
    // A line for a column's tool tip under its name (empty: none).
    using ColumnNote = std::function<QString(std::int64_t column)>;
    void setColumnNote(ColumnNote note) { columnNote_ = std::move(note); }

private:
    CellStore &store_;
    ColumnNote columnNote_;
};

class StringGrid : public QTableView
{
    Q_OBJECT
public:
    explicit StringGrid(QWidget *parent = nullptr);
    // A view over cells that someone else owns (the document's); they must outlive the grid.
    explicit StringGrid(CellStore &store, QWidget *parent = nullptr);

    CellStore &cells() { return store_; }
    const CellStore &cells() const { return store_; }

    std::int64_t colCount() const { return store_.colCount(); }
    std::int64_t rowCount() const { return store_.rowCount(); }
    void setColCount(std::int64_t count);
    void setRowCount(std::int64_t count);
    QString cell(std::int64_t col, std::int64_t row) const { return store_.cell(col, row); }
    void setCell(std::int64_t col, std::int64_t row, const QString &text);

    void setColumnNote(CellStoreModel::ColumnNote note) { model_.setColumnNote(std::move(note)); }

    // Call after changing many cells through cells(): the view reads the store again.
    void cellsChanged();

private:
    CellStore ownStore_;
    CellStore &store_;
    CellStoreModel model_;
};
