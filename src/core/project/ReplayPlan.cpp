/*
 * Turns a project's lines into a list of replay steps and draws nothing itself. decodeReplayPlan
 * makes a decoder for one call, and its three readers run in a fixed order, each appending to
 * plan_. A fault takes one of two routes: an AppError thrown while a line is read unwinds to
 * decode and becomes the plan's failure, while a value out of range goes into the step's problem
 * and decoding continues. A step is appended only once its record has been read, so a throw
 * halfway leaves no partial step.
 */
#include "core/project/ReplayPlan.h"

#include "core/base/AppError.h"
#include "core/base/NumberText.h"
#include "core/project/ProjectLayout.h"
#include "core/project/SmoothingCodes.h"

using namespace ProjectLayout;

namespace {

class PlanDecoder
{
public:
    // Keeps a reference to lines, so the caller's list must outlive the decoder.
    PlanDecoder(const QStringList &lines, std::int64_t columnCount) : lines_(lines), columnCount_(columnCount) {}

    // Moves plan_ out at the end, so a decoder is good for one call.
    ReplayPlan decode()
    {
        try {
            graphSteps();
            phaseStep();
            pseudoPhaseStep();
        } catch (const AppError &failure) {
            plan_.failure = failure.message();
        }
        return std::move(plan_);
    }

private:
    const QString &text(qsizetype line) const
    {
        // Checked here because at() does not report a bad index by an exception that decode could
        // catch.
        if (line >= lines_.size())
            throw AppError(QStringLiteral("List index out of bounds (%1)").arg(line));
        return lines_.at(line);
    }

    long long integer(qsizetype line) const { return NumberText::toInteger(text(line)); }

    // Columns count from 0: with 3 columns, 2 passes and 3 is a problem. A negative column passes
    // too, so callers deal with it first.
    QString columnProblem(const QString &what, long long column) const
    {
        if (column < columnCount_)
            return {};
        return QStringLiteral("%1: column %2 does not exist; the data base has %3 columns.")
            .arg(what, QString::number(column), QString::number(columnCount_));
    }

    // An out-of-range degree still sets hasDegree; degree then stays 0 and problem tells why.
    void readDegree(ReplayStep &step, qsizetype line, const QString &what)
    {
        step.hasDegree = true;
        const long long degree = integer(line);
        if (degree < MinDegree || degree > MaxDegree) {
            // The first problem found is kept, so a bad column is not hidden by a bad degree.
            if (step.problem.isEmpty())
                step.problem = QStringLiteral("%1: the degree %2 is not between %3 and %4.")
                                   .arg(what, text(line), QString::number(MinDegree), QString::number(MaxDegree));
            return;
        }
        step.degree = static_cast<int>(degree);
    }

    static QString smoothingProblem(const QString &what, const QString &code)
    {
        return QStringLiteral("%1: the smoothing code %2 is unknown.").arg(what, code);
    }

    void graphSteps()
    {
        for (int slot = 0; slot < GraphSlotCount; ++slot) {
            // A record holds the column at a, the code at a + 1, the derivative flag at a + 2 and
            // the degree at a + 3.
            const qsizetype a = FirstGraphLine + slot * GraphRecordLines;
            const long long column = integer(a);
            if (column < 0)
                return; // the first free slot ends the Graph records
            const QString what = QStringLiteral("Graph curve %1 of the project").arg(slot + 1);
            ReplayStep step;
            step.kind = ReplayStep::Kind::Graph;
            step.slot = slot;
            step.column = column;
            step.problem = columnProblem(what, column);
            const std::optional<Smoothing> smoothing = SmoothingCodes::fromHistoryCode(integer(a + 1));
            if (smoothing == Smoothing::LeastSquares)
                readDegree(step, a + 3, what);
            // For None or an unknown code the flag's line is not read, so bad text there cannot
            // end the plan.
            if (smoothing && smoothing != Smoothing::None)
                step.derivative = integer(a + 2) == 1;
            if (!smoothing && step.problem.isEmpty())
                step.problem = smoothingProblem(what, text(a + 1));
            step.smoothing = smoothing.value_or(Smoothing::None);
            plan_.steps.push_back(std::move(step));
        }
    }

    // Reads a portrait's smoothing code and, for least squares, its degree.
    void portraitSmoothing(ReplayStep &step, qsizetype codeLine, const QString &what)
    {
        const std::optional<Smoothing> smoothing = SmoothingCodes::fromPortraitCode(integer(codeLine));
        if (smoothing == Smoothing::LeastSquares)
            readDegree(step, codeLine + 1, what);
        else if (!smoothing && step.problem.isEmpty())
            step.problem = smoothingProblem(what, text(codeLine));
        // An unknown code falls back to least squares because a portrait has no raw form; the step
        // has a problem by then.
        step.smoothing = smoothing.value_or(Smoothing::LeastSquares);
    }

    void phaseStep()
    {
        ReplayStep step;
        const long long column = integer(PhaseLine);
        if (column < 0) {
            step.kind = ReplayStep::Kind::NoPhase;
            plan_.steps.push_back(step);
            return;
        }
        const QString what = QStringLiteral("The phase portrait of the project");
        step.kind = ReplayStep::Kind::Phase;
        step.column = column;
        step.problem = columnProblem(what, column);
        portraitSmoothing(step, PhaseLine + 1, what);
        plan_.steps.push_back(std::move(step));
    }

    void pseudoPhaseStep()
    {
        ReplayStep step;
        const long long columnX = integer(PseudoPhaseLine);
        // Y is read only when X is not negative: with X at -1, a missing Y line does no harm.
        const long long columnY = columnX >= 0 ? integer(PseudoPhaseLine + 1) : -1;
        if (columnX < 0 || columnY < 0) {
            step.kind = ReplayStep::Kind::NoPseudoPhase;
            plan_.steps.push_back(step);
            return;
        }
        const QString what = QStringLiteral("The pseudo-phase portrait of the project");
        step.kind = ReplayStep::Kind::PseudoPhase;
        step.column = columnX;
        step.columnY = columnY;
        step.problem = columnProblem(what, columnX);
        // Y is checked only when X has passed, so the message names X if both are bad.
        if (step.problem.isEmpty())
            step.problem = columnProblem(what, columnY);
        portraitSmoothing(step, PseudoPhaseLine + 2, what);
        plan_.steps.push_back(std::move(step));
    }

    const QStringList &lines_;
    std::int64_t columnCount_;
    ReplayPlan plan_;
};

} // namespace

ReplayPlan decodeReplayPlan(const QStringList &lines, std::int64_t columnCount)
{
    return PlanDecoder(lines, columnCount).decode();
}
