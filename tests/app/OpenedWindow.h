#pragma once
// A main window with a data base opened through its Open dialog, as a user opens one, and the
// up-down arrows stepped as a user steps them.

#include "TestSupport.h"

#include "app/Main.h"
#include "app/UpDown.h"

#include <QTemporaryDir>
#include <QtTest>
#include <memory>

struct OpenedWindow
{
    // columns: each column's name, then its values.
    explicit OpenedWindow(const QList<QStringList> &columns)
    {
        const QString path = dir.filePath(QStringLiteral("columns.vdb"));
        writeLinesFile(path, dataBaseLines(columns));
        w = std::make_unique<TForm1>();
        answerNextFileDialog(path, 1);
        w->OpenAction->trigger();
    }
    QTemporaryDir dir;
    std::unique_ptr<TForm1> w;
};

// Steps an up-down control to the position through its arrows.
inline void chooseDegree(UpDown *upDown, int degree)
{
    for (int guard = 0; upDown->position() != degree && guard < 20; ++guard) {
        const bool up = upDown->position() < degree;
        QTest::mouseClick(upDown, Qt::LeftButton, {},
                          QPoint(upDown->width() / 2, up ? upDown->height() / 4 : upDown->height() * 3 / 4));
    }
    QCOMPARE(upDown->position(), degree);
}
