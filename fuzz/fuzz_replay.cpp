// Project replay: the reserved lines decoded into a plan, then the whole replay on one
// window without a screen, its messages recorded instead of shown.
#include "FuzzSupport.h"
#include "FuzzWindow.h"

#include "app/Main.h"
#include "core/data/CellStore.h"
#include "core/data/DataBaseText.h"
#include "app/StringGrid.h"
#include "core/base/TextFileDecoding.h"
#include "core/project/ProjectLayout.h"
#include "core/project/ReplayPlan.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>

namespace {

TForm1 *window = nullptr;

void checkPlan(const ReplayPlan &plan, std::int64_t columnCount)
{
    using Kind = ReplayStep::Kind;
    int graphs = 0;
    int portraits = 0;
    for (const ReplayStep &step : plan.steps) {
        if (step.kind == Kind::Graph) {
            Fuzz::require(portraits == 0, "Graph steps come first");
            Fuzz::require(step.slot == graphs++, "Graph slots in order from 0");
        } else {
            ++portraits;
        }
        if (!step.problem.isEmpty() || step.kind == Kind::NoPhase || step.kind == Kind::NoPseudoPhase)
            continue;
        Fuzz::require(step.column >= 0 && step.column < columnCount, "a step's column exists");
        if (step.kind == Kind::PseudoPhase)
            Fuzz::require(step.columnY >= 0 && step.columnY < columnCount, "the Y column exists");
        if (step.hasDegree)
            Fuzz::require(step.degree >= ProjectLayout::MinDegree && step.degree <= ProjectLayout::MaxDegree,
                          "the degree is one the controls offer");
    }
    Fuzz::require(graphs <= ProjectLayout::GraphSlotCount && portraits <= 2, "at most eight steps");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::startWindowApplication("fuzz_replay");
    Messages::setSink([](Messages::Kind, const QString &) {});
    window = new TForm1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QStringList lines = TextFile::decodeLines(Fuzz::bytesOf(data, size));
    try {
        CellStore cells;
        const DataBaseCounts counts = loadDataBaseText(lines, cells);
        checkPlan(decodeReplayPlan(lines, counts.cols), counts.cols);
    } catch (const AppError &) {
    }

    // What an opening does before the replay, then the replay inside the handlers' guard.
    TForm1 &w = *window;
    w.StringGrid1->cells().clearCells();
    // All five choosers: the replay fills the delay portrait's too.
    w.clearChoosers();
    w.ClearC2C3();
    w.State.PhaseBuilt = false;
    w.State.PseudoPhaseBuilt = false;
    w.State.DbLoaded = true;
    w.ClearActionExecute();
    w.State.DbLines = lines;
    runGuarded([&w] { w.OpenProjPostr(); });
    w.State.DbLines.clear();
    Fuzz::settle();
    return 0;
}
