#include "app/StringGrid.h"

#include "core/data/ShownText.h"

#include <QHeaderView>
#include <algorithm>
#include <limits>

namespace {
// The view's headers keep a record for every row and column, so a declared count of a billion
// rows would ask for gigabytes before anything shows. Cells beyond this stay stored and are
// read like any other; they are only not shown.
constexpr std::int64_t MaxShownCount = 10'000'000;

int viewCount(std::int64_t count)
{
    return static_cast<int>(std::min(count, MaxShownCount));
}
} // namespace

CellStoreModel::CellStoreModel(CellStore &store, QObject *parent)
    : QAbstractTableModel(parent), store_(store)
{
}

int CellStoreModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : viewCount(store_.rowCount());
}

int CellStoreModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : viewCount(store_.colCount());
}

QVariant CellStoreModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return ShownText::cell(store_, index.column(), index.row());
}

QVariant CellStoreModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Columns are numbered from 1; the tool tip is the column's name, which its cell in row 0
    // may show cut by the column's width (a name of megabytes is cut as the cell is).
    if (role == Qt::DisplayRole)
        return orientation == Qt::Horizontal ? section + 1 : section;
    if (role == Qt::ToolTipRole && orientation == Qt::Horizontal) {
        QString tip = ShownText::cell(store_, section, 0);
        const QString note = columnNote_ ? columnNote_(section) : QString();
        if (!note.isEmpty())
            tip += (tip.isEmpty() ? QString() : QStringLiteral("\n")) + note;
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    return {};
}

void CellStoreModel::refresh()
{
    beginResetModel();
    endResetModel();
}

StringGrid::StringGrid(QWidget *parent) : StringGrid(ownStore_, parent) {}

StringGrid::StringGrid(CellStore &store, QWidget *parent) : QTableView(parent), store_(store), model_(store_)
{
    setModel(&model_);
    // Row 0 holds the names: the data base grid has no fixed rows. The column header only numbers
    // the columns, lets one be widened by dragging its edge and tells a cut name.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(20);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setMinimumSectionSize(16);
    horizontalHeader()->setDefaultSectionSize(80);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
}

void StringGrid::setColCount(std::int64_t count)
{
    store_.setColCount(count);
    model_.refresh();
}

void StringGrid::setRowCount(std::int64_t count)
{
    store_.setRowCount(count);
    model_.refresh();
}

void StringGrid::setCell(std::int64_t col, std::int64_t row, const QString &text)
{
    store_.setCell(col, row, text);
    if (col < colCount() && row < rowCount() && col <= std::numeric_limits<int>::max()
        && row <= std::numeric_limits<int>::max()) {
        const QModelIndex index = model_.index(static_cast<int>(row), static_cast<int>(col));
        Q_EMIT model_.dataChanged(index, index);
    }
}

void StringGrid::cellsChanged() { model_.refresh(); }
