#pragma once
// A main window that has opened a small table through the open rule, as a file named at start
// opens, for the Graph tab's suites: the columns are written to a tab-separated file first.

#include "app/Main.h"
#include "app/RunLock.h"
#include "app/StringGrid.h"

#include <QComboBox>
#include <QFile>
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
        // No columns: a window that has opened nothing.
        if (columns.isEmpty())
            return;
        const QString path = config_.filePath(QStringLiteral("table.tsv"));
        writeTable(path, columns);
        w->openStartFile(path);
    }

    // The columns side by side under their names; a shorter column ends in empty cells.
    static void writeTable(const QString &path, const QList<GraphColumn> &columns)
    {
        qsizetype rows = 0;
        QStringList names;
        for (const GraphColumn &column : columns) {
            rows = std::max(rows, column.values.size());
            names.append(column.name);
        }
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("Cannot write the table of the fixture");
        file.write(names.join(QLatin1Char('\t')).toUtf8() + "\n");
        for (qsizetype r = 0; r < rows; ++r) {
            QStringList cells;
            for (const GraphColumn &column : columns)
                cells.append(column.values.value(r));
            file.write(cells.join(QLatin1Char('\t')).toUtf8() + "\n");
        }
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
