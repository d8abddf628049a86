/*
 * Decides what becomes usable again when an animation ends: release asks otherActive whether a run
 * besides the ended one is still active, and enables only the controls that no such run holds.
 */
#include "app/ConstructLocks.h"

#include "app/Main.h"
#include "app/Options.h"

#include <QGroupBox>
#include <QPushButton>

namespace ConstructLocks {
namespace {

bool otherActive(const TForm1 &form, Run ended, bool portraitsOnly)
{
    for (Run run : {Run::Graph, Run::Phase, Run::PseudoPhase, Run::DelayPortrait}) {
        // The ended run is skipped, so the answer does not depend on whether the form still
        // reports it as active.
        if (run == ended || (portraitsOnly && run == Run::Graph))
            continue;
        if (active(form, run))
            return true;
    }
    return false;
}

} // namespace

bool active(const TForm1 &form, Run run)
{
    switch (run) {
    case Run::Graph: return form.graphAnimationActive();
    case Run::Phase: return form.phaseAnimationActive();
    case Run::PseudoPhase: return form.pseudoPhaseAnimationActive();
    case Run::DelayPortrait: return form.delayPortraitAnimationActive();
    }
    return false;
}

void release(TForm1 &form, Run ended)
{
    if (!otherActive(form, ended, false))
        form.consGraph->setEnabled(form.State.SeriesCount != 6);
    if (!otherActive(form, ended, true)) {
        form.Button5->setEnabled(true);
        form.Button6->setEnabled(true);
        form.Button9->setEnabled(true);
    }
    releaseLanguage(form, ended);
}

void releaseLanguage(TForm1 &form, Run ended)
{
    // Form4 may still be null; the group is then left alone.
    if (Form4 && !otherActive(form, ended, false))
        Form4->GroupBox3->setEnabled(true);
}

} // namespace ConstructLocks
