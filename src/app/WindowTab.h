#pragma once
// One page of the window's tab control. Each tab builds its own controls on its sheet, keeps
// them, and wires them to its work; the window hands every tab what concerns all pages through
// this interface. A new tab is a class of its own: TForm1::createTabs builds it with the
// window's TabContext and adds it with TForm1::addTab, in the order of the pages. Its controls
// carry their object names, by which the window, the translation table and the tests find them;
// a tab whose Construct must wait for a table and for the other runs registers it with the run
// lock (RunLock::addRun), which then alone enables it.

#include "app/ChartLayout.h"

#include <QObject>
#include <QString>
#include <QStringList>

class Document;
class QWidget;
class RunLock;

// What every tab is built with: the window that parents it, the document it shows, and the run
// lock that decides whether its Construct may be pressed.
struct TabContext
{
    QWidget *window;
    Document &document;
    RunLock &lock;
};

// The window's size: its outer frame, and the charts' sizes that the layout rule gives it.
struct WindowSize
{
    QSize frame;
    ChartLayout::Sizes charts;
};

class WindowTab : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The page, and its caption in the tab control.
    virtual QWidget *sheet() const = 0;
    virtual QString caption() const = 0;
    // A table was opened: its columns' names, in order, for the tab's choosers.
    virtual void addColumns(const QStringList &names) { Q_UNUSED(names); }
    // The column a chooser starts on after an opening: the second, as the first is usually the
    // time; the only one of a table of one column, so that no chooser is left blank.
    static int firstChoice(const QStringList &names) { return names.size() > 1 ? 1 : names.isEmpty() ? -1 : 0; }
    // Another table is about to be opened: the choosers lose their names.
    virtual void forgetColumns() {}
    // The window was resized.
    virtual void fitTo(const WindowSize &size) { Q_UNUSED(size); }
    // Opening a file ends the tab's running or paused animation as its Abort would.
    virtual void abortRun() {}
    // The tab's page became the current one.
    virtual void pageShown() {}
};
