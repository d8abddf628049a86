#pragma once
// Opening and saving the window's document: the document reads aside and replaces its table
// only on success, so a failed open leaves the window as it was; the tabs and the grid then show
// what the document holds. It is handed the document, the tabs, the dialogs and the actions it
// needs, not the window.

#include "core/Document.h"
#include "core/OpenRule.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class GraphTab;
class PortraitTab;
class QAction;
class QFileDialog;
class QMenu;
class QWidget;
class RunLock;
class StringGrid;
class WindowTab;

class DocumentFiles : public QObject
{
    Q_OBJECT
public:
    struct Window
    {
        QWidget *window;                 // parent of the dialogs; its caption names the file
        StringGrid *grid;                // the Data Base tab
        QFileDialog *openDialog;         // OpenDialog1: data bases
        QFileDialog *openProjectDialog;  // OpenDialog2
        QFileDialog *saveProjectDialog;  // SaveDialog2
        QAction *clear;                  // Clear, run only while enabled
        QAction *saveAs;                 // Save project as, run only while enabled
        GraphTab *graph;
        PortraitTab *phase;
        PortraitTab *pseudoPhase;
        const QList<WindowTab *> *tabs;  // every tab, in order
        // Empties the portraits and the invariants (an opening does, before it shows the new table).
        std::function<void()> emptyPortraits;
    };

    DocumentFiles(Document &document, RunLock &lock, Window window, QObject *parent = nullptr);

    // The caption before any file is opened.
    static QString startCaption();

    // Edit → Paste table and File → Recent (the last opened data bases and projects).
    void addMenus(QMenu *editMenu, QMenu *fileMenu, QAction *beforeExit);
    QAction *pasteTableAction() const { return pasteTable_; }
    QMenu *recentMenu() const { return recent_; }
    void updateRecentMenu();

    // Opens a file named at start by the open rule: a workbook or text table (its options
    // guessed), anything else as a project. Throws AppError when it cannot be read or its
    // replay fails.
    void openStartFile(const QString &path);
    // Open data base: its dialog, then the file by the filter chosen.
    void openWithDialog();
    // Open project: its dialog, then the file by the open rule.
    void openProjectWithDialog();
    // Open data base and Open project after their dialogs: the file is read on another thread
    // and replaces the document only when the read succeeds.
    void openDataBaseFile(const QString &path, OpenedTable::Kind kind);
    void openProjectFile(const QString &path);
    // Opens a dropped or recent file by the open rule, asking about unsaved work first.
    void openByKind(const OpenRule::Request &request);
    // Edit → Paste table: tab-separated text from the clipboard as a new data base.
    void pasteTable();
    // A table read aside replaces the document's, as Open data base does; caption: its name.
    void adoptTable(OpenedTable &&table, const QString &caption);
    // The state's project lines replayed into the controls and charts.
    void replayStateProject();

    void saveProject();
    void saveProjectAs();
    // Asks to save constructions made since the last save or open; false when the user keeps
    // them (Cancel, or a save that did not happen).
    bool mayDropUnsavedWork();

    // The names of the table's columns into every tab's choosers; and the choosers emptied.
    void fillChoosers();
    void clearChoosers();

    // Ends every running or paused animation of the tabs as its Abort would.
    void abortAllAnimations();

private:
    // Reads a table on another thread with progress; nothing when the user cancelled.
    std::optional<OpenedTable> readAside(const QString &path, OpenedTable::Kind kind);
    // Where a workbook's table starts: the guess, asked about when its first rows are not a
    // header of the columns below. False when the user cancelled.
    bool chooseWorkbookLayout(OpenedTable &table);
    // Adopts a table read aside and shows it: grid, choosers.
    void showAdopted(OpenedTable &&table);
    // Adopts a project's table and replays it into the controls and charts; throws the message
    // the replay stopped on.
    ReplayReport replayProject(OpenedTable &&table);
    void showFileCaption(const QString &path);

    Document &document_;
    RunLock &lock_;
    Window window_;
    QAction *pasteTable_ = nullptr;
    QMenu *recent_ = nullptr;
};
