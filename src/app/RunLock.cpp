/*
 * Keeps the enabled state of the start, history, clear, save and language controls in step with
 * the document and the running work. Document signals and the public calls change a few flags or
 * run entries, then one refresh recomputes every control from scratch. The undo, redo, clear, save
 * and save-as actions must be set, as refresh uses them unchecked.
 */
#include "app/RunLock.h"

#include "core/Document.h"

#include <QAction>
#include <QPushButton>
#include <QWidget>

RunLock::RunLock(Document &document, Controls controls, QObject *parent)
    : QObject(parent), document_(document), controls_(std::move(controls))
{
    // A new table starts with nothing offered; Clear takes back what curves offered.
    connect(&document_, &Document::cellsReplaced, this, [this] {
        saveOffered_ = clearOffered_ = readHoldsLanguage_ = false;
        refresh();
    });
    connect(&document_, &Document::curvesCleared, this, [this] {
        saveOffered_ = clearOffered_ = false;
        refresh();
    });
    connect(&document_, &Document::curveRemoved, this, [this] {
        // Only the Clear offer is withdrawn; the Save offer stands, unlike when all curves are
        // cleared.
        clearOffered_ = false;
        refresh();
    });
    // The document's history says what Undo and Redo can do.
    connect(&document_, &Document::canUndoChanged, this, &RunLock::refresh);
    connect(&document_, &Document::canRedoChanged, this, &RunLock::refresh);
    connect(&document_, &Document::curveAdded, this, &RunLock::refresh);
    connect(&document_, &Document::portraitsChanged, this, &RunLock::refresh);
}

int RunLock::addRun(Reach reach, QPushButton *construct, std::function<bool()> animating)
{
    runs_.append(Run{reach, construct, std::move(animating)});
    refresh();
    // The number is the index in the list. Runs are never removed, so it stays valid.
    return static_cast<int>(runs_.size() - 1);
}

void RunLock::hold(int run)
{
    Run &held = runs_[run];
    held.holding = true;
    // A Graph construction that starts takes back the Clear a failed one offered.
    if (held.reach == Reach::Graph)
        clearOffered_ = false;
    refresh();
}

void RunLock::release(int run)
{
    runs_[run].holding = false;
    // The end of any construction also ends the hold that reading a column placed on the language.
    readHoldsLanguage_ = false;
    refresh();
}

void RunLock::holdLanguageForRead()
{
    readHoldsLanguage_ = true;
    refresh();
}

bool RunLock::busy(int run) const
{
    const Run &r = runs_[run];
    // The animation is asked afresh each time and sends no signal here, so refresh() must be
    // called when it starts or ends. An empty function counts as not animating.
    return r.holding || (r.animating && r.animating());
}

void RunLock::offerSave(bool offered)
{
    saveOffered_ = offered;
    refresh();
}

void RunLock::offerClear(bool offered)
{
    clearOffered_ = offered;
    refresh();
}

bool RunLock::anyBusy(Reach reach) const
{
    for (int run = 0; run < runs_.size(); ++run) {
        if (runs_[run].reach == reach && busy(run))
            return true;
    }
    return false;
}

bool RunLock::anyBusy() const { return anyBusy(Reach::Graph) || anyBusy(Reach::Portrait); }

void RunLock::refresh()
{
    const bool open = document_.state().DbLoaded;
    const bool graphBusy = anyBusy(Reach::Graph);
    const bool portraitBusy = anyBusy(Reach::Portrait);
    const int curves = document_.curveCount();

    for (const Run &run : runs_) {
        if (!run.construct)
            continue;
        // A Graph construction needs a free slot and no run at all, while a portrait's is blocked
        // only by portrait runs.
        if (run.reach == Reach::Graph)
            run.construct->setEnabled(open && curves < Document::SlotCount && !graphBusy && !portraitBusy);
        else
            run.construct->setEnabled(open && !portraitBusy);
    }
    controls_.undo->setEnabled(document_.canUndo() && !graphBusy);
    controls_.redo->setEnabled(document_.canRedo() && !graphBusy);
    // The offer keeps Clear usable with no curves standing.
    controls_.clear->setEnabled((curves > 0 || clearOffered_) && !graphBusy);
    controls_.save->setEnabled(saveOffered_);
    controls_.saveAs->setEnabled(open);
    // Both the function and the widget it returns may be null.
    if (QWidget *language = controls_.languageGroup ? controls_.languageGroup() : nullptr)
        language->setEnabled(!readHoldsLanguage_ && !graphBusy && !portraitBusy);
}
