#pragma once
// The Graph tab: reads its controls into a GraphChoice, asks the document for the curve, and
// draws it into its slot of Chart1 at once or animated. Undo, Redo, Clear and Abort of the
// tab's curves.

#include "core/Document.h"

#include <QObject>

class AnimationRun;
class FastGraph;
class RunLock;
class QCPGraph;
class TForm1;

class GraphTab : public QObject
{
    Q_OBJECT
public:
    GraphTab(TForm1 &form, Document &document, RunLock &lock);

    // The controls as a choice, and back.
    GraphChoice choice() const;
    void showChoice(const GraphChoice &choice);

    // Construct (consGraph).
    void construct();
    // A replayed step: the controls show its choice and the curve the document computed is drawn.
    void showReplayed(const ReplayReport::Step &step, GraphDrawing *drawing);

    void undo();
    void redo();
    void clear();
    void abort();
    void tick();
    // The end of a run, aborted or not.
    void runEnded();

    AnimationRun *animation();
    bool animationActive() const { return animationActive_(); }

    // Fills a series with a curve's points in one pass, spending the drawing.
    static void fill(QCPGraph *series, GraphDrawing &drawing);

private:
    bool animationActive_() const;
    bool runUnderWay() const;
    // Before computing: the smoothing choice and the Language group are held.
    void hold();
    // After a construction that drew nothing, or failed: they are given back at once.
    void giveBack();
    // Draws a computed curve into slot; starts an animation when the tab asks for one.
    void draw(GraphDrawing &drawing, int slot, const GraphChoice &choice);
    void drawn();
    // The legend title and the read-out of a curve.
    static void describe(FastGraph *series, const GraphChoice &chosen, const GraphDrawing &drawing);
    // Draws every standing curve again (after the Undo of a Clear).
    void redrawStanding();
    void eraseCurves();
    // The controls after the curves went.
    void cleared();

    TForm1 &w_;
    Document &doc_;
    RunLock &lock_;
    int run_ = -1;
    AnimationRun *animation_ = nullptr;
};
