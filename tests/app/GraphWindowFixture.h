#pragma once
// A main window with a small data base loaded straight into the grid, as an opening leaves it,
// for the Graph tab's suites.

#include "app/Main.h"
#include "app/RunLock.h"
#include "app/StringGrid.h"

#include <QComboBox>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

struct GraphColumn
{
    QString name;
    QStringList values;
};

inline QStringList numberTexts(int count, double (*f)(int))
{
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts.append(QString::number(f(i), 'g', 17));
    return texts;
}

class GraphWindow
{
public:
    explicit GraphWindow(const QList<GraphColumn> &columns)
    {
        qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
        w = std::make_unique<TForm1>();
        std::int64_t rows = 1;
        CellStore &cells = w->StringGrid1->cells();
        for (int c = 0; c < columns.size(); ++c) {
            cells.setCell(c, 0, columns[c].name);
            for (int r = 0; r < columns[c].values.size(); ++r)
                cells.setCell(c, r + 1, columns[c].values[r]);
            rows = std::max<std::int64_t>(rows, columns[c].values.size() + 1);
        }
        w->State.DbColCount = columns.size();
        w->State.DbRowCount = rows;
        w->StringGrid1->setColCount(columns.size());
        w->StringGrid1->setRowCount(rows);
        w->StringGrid1->cellsChanged();
        w->ZapolnenieComboboxov();
        w->State.DbLoaded = true;
        w->runLock().refresh();
    }

    // Chooses column c and presses Construct.
    void construct(int column)
    {
        w->ComboBox1->setCurrentIndex(column);
        w->consGraphClick();
    }

    QTemporaryDir config_;
    std::unique_ptr<TForm1> w;
};
