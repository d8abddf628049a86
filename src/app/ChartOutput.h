#pragma once
// The window's chart output: Save as a picture, Print, Export charts, and Copy picture from the
// charts' context menus. It is handed the charts and the dialogs it needs, not the window.

#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QFileDialog;
class QMenu;
class QTabWidget;
class QWidget;
class VespralChart;

class ChartOutput : public QObject
{
    Q_OBJECT
public:
    struct Window
    {
        QWidget *window;           // parent of the dialogs
        QTabWidget *pages;         // names a chart by its tab
        QFileDialog *pictureDialog; // SaveDialog1
        // The charts pictures are made of, in order: Chart1..Chart4, the invariants' two, the
        // spectrum's. The first three are saved and printed.
        QList<VespralChart *> charts;
    };

    explicit ChartOutput(Window window, QObject *parent = nullptr);

    // File → Export charts… before Print, and Copy picture at the end of the Graph's popup menu;
    // the other charts get a context menu of their own with Copy picture.
    void addMenus(QMenu *fileMenu, QAction *beforePrint, QMenu *graphPopup);
    QAction *exportChartsAction() const { return exportCharts_; }
    QAction *copyPictureAction() const { return copyPicture_; }
    QMenu *chartMenu() const { return chartMenu_; }
    // The chart a context menu was opened on: Copy picture copies it.
    void setContextChart(VespralChart *chart) { contextChart_ = chart; }

    const QList<VespralChart *> &charts() const { return window_.charts; }

    void saveToBitmap();
    void print();
    void exportCharts();
    // Puts the chart's picture on the clipboard as an image.
    static void copyPicture(VespralChart *chart);

private:
    Window window_;
    QAction *exportCharts_ = nullptr;
    QAction *copyPicture_ = nullptr;
    QMenu *chartMenu_ = nullptr;
    VespralChart *contextChart_ = nullptr;
    QString exportBase_; // the last Export charts file name
};
