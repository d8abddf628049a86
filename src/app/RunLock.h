#pragma once
// The one place that decides what may be started or changed: the enabled state of every
// Construct button, Undo, Redo, Clear, Save project, Save project as and the options dialog's
// Language group. It computes them from the document (a table open, the curves standing), the
// runs of the tabs (a construction computing, an animation running or paused), the document's
// history (what Undo and Redo can do) and what the last actions offered (Clear after a failed
// construction, Save after a construction), and it alone writes them.
//
// A run of the Graph tab holds the Graph's Construct, Clear, Undo, Redo and the Language group;
// a portrait's run holds every Construct and the Language group. Every animation draws from its
// own copy of its values, so a portrait may still be constructed while a Graph curve runs.
// The run captions tell the pause state, so the language cannot change during any run.

#include <QList>
#include <QObject>
#include <functional>

class Document;
class QAction;
class QPushButton;
class QWidget;

class RunLock : public QObject
{
    Q_OBJECT
public:
    // What a tab's run holds while it computes or animates.
    enum class Reach { Graph, Portrait };

    struct Controls
    {
        QAction *undo = nullptr;
        QAction *redo = nullptr;
        QAction *clear = nullptr;
        QAction *save = nullptr;
        QAction *saveAs = nullptr;
        // The options dialog's Language group; the dialog may come and go.
        std::function<QWidget *()> languageGroup;
    };

    RunLock(Document &document, Controls controls, QObject *parent = nullptr);

    // A tab's run: its Construct button, what it holds, and whether its animation is running or
    // paused. Returns the run's number. The Graph's Construct waits, besides, for a free slot.
    int addRun(Reach reach, QPushButton *construct, std::function<bool()> animating);

    // A construction computes (from reading its column until it is drawn, its animation started,
    // or it failed); release() gives back what the run no longer holds.
    void hold(int run);
    void release(int run);
    // Reading a column holds the Language group until a construction ends or a table opens.
    void holdLanguageForRead();
    bool busy(int run) const;

    // What the last actions offered.
    void offerSave(bool offered);
    // A Graph construction that drew nothing leaves Clear enabled.
    void offerClear(bool offered);

    // Recomputes every state from the document and the runs; call after a run starts or ends.
    void refresh();

private:
    struct Run
    {
        Reach reach;
        QPushButton *construct;
        std::function<bool()> animating;
        bool holding = false;
    };
    bool anyBusy(Reach reach) const;
    bool anyBusy() const;

    Document &document_;
    Controls controls_;
    QList<Run> runs_;
    bool readHoldsLanguage_ = false;
    bool saveOffered_ = false;
    bool clearOffered_ = false;
};
