/*
 * Carries a document through opening a table, constructing Graph curves and portraits, undoing and
 * redoing them, and saving the project. Opening is split: the readers fill an OpenedTable without
 * touching the document, adopt swaps it in and resets curves and history, and replay rebuilds a
 * project's constructions from its lines. Constructions share one state record: a column is read,
 * smoothed, and its result taken before the next read overwrites it. A Graph curve waits in
 * pending_ between constructGraph and commitGraph or abandonGraph. The window learns of changes
 * through signals.
 */
#include "core/Document.h"

#include "core/data/signals/SignalFiles.h"

#include "core/data/TextTable.h"

#include "core/analysis/CubicSpline.h"
#include "core/analysis/LeastSquares.h"
#include "core/base/AppError.h"
#include "core/base/BackgroundDrop.h"
#include "core/base/RegularFile.h"
#include "core/base/TextFileDecoding.h"
#include "core/data/ColumnExtraction.h"
#include "core/data/DataBaseText.h"
#include "core/data/ShownText.h"
#include "core/data/WorkbookImport.h"
#include "core/data/WorkbookLayout.h"
#include "core/numlib/LargeArray.h"
#include "core/project/AtomicFile.h"
#include "core/project/GraphRecord.h"
#include "core/project/ProjectLayout.h"
#include "core/project/ProjectLines.h"
#include "core/project/ReplayPlan.h"
#include "core/project/SmoothingCodes.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <utility>

namespace {

// The X column's smoothing is handed to PseudoX without a copy while the Y column is read,
// and PseudoX's old storage goes to the smoothing to be refilled. Unless the Y column's
// smoothing replaces it, the X values are copied back, so that a failed Y column leaves the
// state as if X's values had been copied.
class LentSmoothing
{
public:
    LentSmoothing(TArray &smoothing, TArray &pseudoX) : smoothing_(smoothing), pseudoX_(pseudoX)
    {
        // After the swap pseudoX_ holds the X smoothing and smoothing_ the old PseudoX storage,
        // whose contents mean nothing until the Y column is smoothed into it.
        pseudoX_.swap(smoothing_);
    }
    ~LentSmoothing()
    {
        // Runs on an early end and on an exception alike, so a throw while the Y column is read or
        // smoothed also puts the X values back.
        if (!replaced_)
            assignLarge(smoothing_, pseudoX_);
    }
    LentSmoothing(const LentSmoothing &) = delete;
    LentSmoothing &operator=(const LentSmoothing &) = delete;

    void replaced() { replaced_ = true; }

private:
    TArray &smoothing_;
    TArray &pseudoX_;
    bool replaced_ = false;
};

} // namespace

// Tells the window when Undo or Redo becomes available or goes, once the operation is over.
class Document::HistoryWatch
{
public:
    // The availability is sampled here and compared in the destructor, so an operation that
    // changes it and changes it back emits nothing. The object must therefore be made before the
    // first change to the history or to repeatLast_.
    explicit HistoryWatch(Document &document)
        : document_(document), couldUndo_(document.canUndo()), couldRedo_(document.canRedo())
    {
    }
    ~HistoryWatch()
    {
        if (document_.canUndo() != couldUndo_)
            Q_EMIT document_.canUndoChanged(document_.canUndo());
        if (document_.canRedo() != couldRedo_)
            Q_EMIT document_.canRedoChanged(document_.canRedo());
    }
    HistoryWatch(const HistoryWatch &) = delete;
    HistoryWatch &operator=(const HistoryWatch &) = delete;

private:
    Document &document_;
    bool couldUndo_;
    bool couldRedo_;
};

// One Graph construction: undone, its curve goes; redone, it is constructed again into its slot.
class Document::ConstructionCommand : public UndoCommand
{
public:
    ConstructionCommand(Document &document, GraphChoice choice) : document_(document), choice_(std::move(choice)) {}
    // Takes whichever curve is newest, not a remembered slot. That is right only because commands
    // are undone in the reverse of the order in which they were made.
    void undo() override { document_.removeNewestCurve(); }
    void redo() override { document_.constructAgain(choice_); }
    const GraphChoice &choice() const { return choice_; }

private:
    Document &document_;
    GraphChoice choice_;
};

// Clear: undone, the curves and their history lines stand again.
class Document::ClearCommand : public UndoCommand
{
public:
    // Copies the slots, the count and the history lines as they are now, so it has to be
    // constructed before the curves are cleared.
    explicit ClearCommand(Document &document)
        : document_(document), slots_(document.slots_), count_(document.curveCount()),
          history_(document.state_.History)
    {
    }
    void undo() override { document_.restoreCurves(slots_, count_, history_); }
    void redo() override { document_.clearCurves(); }

private:
    Document &document_;
    std::array<GraphCurve, SlotCount> slots_;
    int count_;
    QStringList history_;
};

Document::Document(QObject *parent) : QObject(parent) {}

Document::~Document() = default;

// ---- Opening ----

OpenedTable Document::readTable(const QString &path, OpenedTable::Kind kind, const LoadControl &control)
{
    // A file written to while it is read would open as a mix of two versions, or cut.
    return RegularFile::readUnchanged(path, [&] {
        if (kind == OpenedTable::Kind::TextTable) {
            // Without a dialog the guess decides.
            bool cutShort = false;
            // The head alone is read for the guess, and cutShort tells the guess that the text may
            // stop in the middle. Both the head and the full read happen inside the same
            // unchanged-file check, which is why the Once variant is called here.
            const QByteArray head = readTextTableHead(path, &cutShort);
            return readTextTableOnce(path, guessTextTable(head, cutShort).options, control);
        }
        if (readsRecording(kind))
            return readRecording(path, kind, {}, control);
        OpenedTable table;
        table.kind = kind;
        table.path = path;
        if (kind == OpenedTable::Kind::Workbook) {
            // Without a dialog the guess decides where the table starts.
            table = readWorkbookOnce(path, control);
            layOutWorkbook(table, guessWorkbookLayout(table.cells, table.rows, table.cols));
            return table;
        }
        // The one streaming reader, whose lines 0 to 32 are all a replay reads.
        DataBaseTable read = readDataBase(path, control);
        table.cells = std::move(read.cells);
        table.cols = read.counts.cols;
        table.rows = read.counts.rows;
        table.damage = std::move(read.damage);
        table.notes = std::move(read.notes);
        // The leading lines are the recorded constructions, which only a project replays; for a
        // plain data base they are dropped.
        if (kind == OpenedTable::Kind::Project)
            table.lines = std::move(read.leadingLines);
        return table;
    });
}

bool Document::mayOpen(const OpenedTable &table)
{
    // There are three outcomes: an undamaged table opens, a damaged one is put to the user, and
    // where nobody can be asked the damage becomes an error instead of a silent yes.
    if (table.damage.isEmpty())
        return true;
    if (!Messages::canAskToKeep())
        throw AppError(table.damage);
    return Messages::askToKeep(table.damage);
}

OpenedTable Document::readWorkbookAsStored(const QString &path, const LoadControl &control)
{
    return RegularFile::readUnchanged(path, [&] { return readWorkbookOnce(path, control); });
}

OpenedTable Document::readWorkbookOnce(const QString &path, const LoadControl &control)
{
    OpenedTable table;
    table.kind = OpenedTable::Kind::Workbook;
    table.path = path;
    const WorkbookImportResult result = importWorkbookInto(table.cells, path, QLocale(), control);
    table.cols = result.cols;
    table.rows = result.rows;
    return table;
}

void Document::layOutWorkbook(OpenedTable &table, const WorkbookLayout &layout)
{
    // The leading :: is needed, since the member of the same name would hide the free function.
    // Laying out changes the cells and the row count; the column count stays.
    LaidOutWorkbook laid = ::layOutWorkbook(std::move(table.cells), table.rows, table.cols, layout);
    table.cells = std::move(laid.cells);
    table.rows = laid.rows;
}

SignalFormat Document::recordingFormat(OpenedTable::Kind reader)
{
    // The default covers sound and would also take any kind that is no recording, so callers check
    // readsRecording first.
    switch (reader) {
    case TableReader::Edf: return SignalFormat::Edf;
    case TableReader::Matlab: return SignalFormat::Matlab;
    case TableReader::Hdf5: return SignalFormat::Hdf5;
    default: return SignalFormat::Sound;
    }
}

OpenedTable Document::readRecording(const QString &path, OpenedTable::Kind kind, const QStringList &chosen,
                                    const LoadControl &control)
{
    // Reading the file is the first half of the progress and filling the cells the second.
    const LoadControl reading = control.stage(0, 2);
    SignalTable recording = readSignalFile(recordingFormat(kind), path, chosen, reading);
    OpenedTable table;
    table.kind = kind;
    table.path = path;
    // The notes are joined before the recording is moved into putSignalTable below; afterwards
    // they could no longer be relied on.
    table.notes = recording.notes.join(QLatin1Char('\n'));
    // Numbers are put into the cells with the decimal sign of the user's locale.
    const SignalImportResult result = putSignalTable(table.cells, std::move(recording), QLocale().decimalPoint().at(0),
                                                     control.stage(1, 2));
    table.cols = result.cols;
    table.rows = result.rows;
    return table;
}

namespace {

OpenedTable textTableOf(const QString &path, CellStore &&cells, const TextTableImportResult &result)
{
    OpenedTable table;
    table.kind = OpenedTable::Kind::TextTable;
    table.path = path;
    table.cells = std::move(cells);
    table.cols = result.cols;
    table.rows = result.rows;
    table.notes = result.problemMessage();
    return table;
}

} // namespace

OpenedTable Document::readTextTable(const QString &path, const TextTableOptions &options, const LoadControl &control)
{
    return RegularFile::readUnchanged(path, [&] { return readTextTableOnce(path, options, control); });
}

OpenedTable Document::readTextTableOnce(const QString &path, const TextTableOptions &options, const LoadControl &control)
{
    CellStore cells;
    const TextTableImportResult result = importTextTableFile(cells, path, options, control);
    return textTableOf(path, std::move(cells), result);
}

OpenedTable Document::pastedTable(const QString &text)
{
    CellStore cells;
    const TextTableImportResult result = importPastedTable(cells, text);
    return textTableOf(QString(), std::move(cells), result);
}

OpenedTable Document::projectTable(QStringList lines, const QString &path)
{
    OpenedTable table;
    table.kind = OpenedTable::Kind::Project;
    table.path = path;
    // The cells are parsed from the lines first, since the lines themselves are moved into the
    // table afterwards.
    const DataBaseCounts counts = loadDataBaseText(lines, table.cells);
    table.cols = counts.cols;
    table.rows = counts.rows;
    table.lines = std::move(lines);
    return table;
}

// Takes over the cells and forgets all that belonged to the previous table. The state is complete
// before the signals that announce the new cells, curves and portraits, so a listener that asks
// the document back sees the new table with no curves. The modified flag is cleared last.
void Document::adopt(OpenedTable &&table)
{
    // The old cells are swapped out and handed to BackgroundDrop, so the caller does not wait
    // while a large table is freed.
    BackgroundDrop::destroy(std::exchange(cells_, std::move(table.cells)));
    timeWindow_.clear();
    state_.DbColCount = table.cols;
    state_.DbRowCount = table.rows;
    state_.DbLoaded = true;
    state_.History.clear();
    state_.SeriesCount = 0;
    slots_ = {};
    // A curve still waiting to be placed was computed from the old cells and must not be committed
    // into the new table.
    pending_.reset();
    state_.PhaseBuilt = false;
    state_.PseudoPhaseBuilt = false;
    sourceFileName_ = table.path;
    {
        // What was done to the previous table cannot be undone on this one.
        HistoryWatch watch(*this);
        history_.clear();
        repeatLast_ = false;
        redoOfferedBefore_ = false;
    }
    // A project's own name is set by replay, after its constructions ran without a failure.
    if (table.kind != OpenedTable::Kind::Project)
        setProjectFileName(QString());
    Q_EMIT cellsReplaced();
    Q_EMIT curvesCleared();
    Q_EMIT portraitsChanged();
    setModified(false);
}

// Expects that the same table has been adopted: the plan is checked against the current column
// count and the constructions read the current cells. Of the table passed in, only the lines and
// the path are used.
ReplayReport Document::replay(const OpenedTable &table, const ReplayStart &start, const ReplayDraw &draw)
{
    ReplayReport report;
    // While this pointer is set, takeColumn also adds its message to the report. The guard below
    // resets it on every way out, since the report is a local object.
    replayMessages_ = &report.problems;
    struct Reset
    {
        QStringList *&messages;
        ~Reset() { messages = nullptr; }
    } reset{replayMessages_};

    const ReplayPlan plan = decodeReplayPlan(table.lines, state_.DbColCount);
    // These three choices are carried from step to step. A step without least squares leaves the
    // degree alone, so the next choice still holds the degree of an earlier step or of the start.
    GraphChoice graph = start.graph;
    PortraitChoice phase = start.phase;
    PortraitChoice pseudo = start.pseudoPhase;
    using Kind = ReplayReport::Step::Kind;
    try {
        for (const ReplayStep &planned : plan.steps) {
            ReplayReport::Step step;
            // A step that could not be decoded is reported and passed over, and the steps after it
            // still run. An AppError thrown by a construction, by contrast, ends the replay, with
            // the curves built so far left standing.
            if (!planned.problem.isEmpty()) {
                step.problem = planned.problem;
                report.problems.append(planned.problem);
                Messages::show(Messages::Kind::Error, planned.problem);
                report.steps.push_back(step);
                if (draw)
                    draw(report.steps.back(), nullptr);
                continue;
            }
            std::optional<GraphDrawing> drawing;
            switch (planned.kind) {
            case ReplayStep::Kind::Graph:
                step.kind = Kind::Graph;
                graph.smoothing = planned.smoothing;
                // A derivative exists only for a smoothed column, so the recorded flag is ignored
                // for unsmoothed ones.
                graph.derivative = planned.smoothing != Smoothing::None && planned.derivative;
                if (planned.smoothing == Smoothing::LeastSquares)
                    graph.degree = planned.degree;
                graph.column = planned.column;
                graph.name = ShownText::cell(cells_, planned.column, 0);
                step.graph = graph;
                // Read before commitGraph, which raises the count: with two curves standing the
                // new one goes into slot 2.
                step.slot = curveCount();
                drawing = constructGraph(graph);
                if (drawing) {
                    commitGraph();
                    step.constructed = true;
                }
                break;
            case ReplayStep::Kind::NoPhase: step.kind = Kind::NoPhase; break;
            case ReplayStep::Kind::NoPseudoPhase: step.kind = Kind::NoPseudoPhase; break;
            case ReplayStep::Kind::Phase:
            case ReplayStep::Kind::PseudoPhase: {
                const bool isPhase = planned.kind == ReplayStep::Kind::Phase;
                PortraitChoice &choice = isPhase ? phase : pseudo;
                step.kind = isPhase ? Kind::Phase : Kind::PseudoPhase;
                choice.column = planned.column;
                choice.columnY = planned.columnY;
                choice.smoothing = planned.smoothing;
                if (choice.smoothing == Smoothing::LeastSquares)
                    choice.degree = planned.degree;
                step.portrait = choice;
                step.constructed =
                    constructPortrait(isPhase ? PortraitKind::Phase : PortraitKind::PseudoPhase, choice);
                break;
            }
            }
            report.steps.push_back(step);
            if (draw)
                draw(report.steps.back(), drawing ? &*drawing : nullptr);
        }
        report.failure = plan.failure;
    } catch (const AppError &error) {
        report.failure = error.message();
    }
    if (report.failure.isEmpty())
        setProjectFileName(table.path);
    // Each construction marked the document as modified, but a project just opened has nothing new
    // to save.
    setModified(false);
    return report;
}

namespace {

// What the all-in-one openings read, unless the user declines a damaged file's remains.
OpenedTable openedOrRefused(OpenedTable table)
{
    // A declined table ends as an error with the damage as its text, so the caller's document
    // stays as it was: adopt is not reached.
    if (!Document::mayOpen(table))
        throw AppError(table.damage);
    if (!table.notes.isEmpty())
        Messages::show(Messages::Kind::Warning, table.notes);
    return table;
}

} // namespace

void Document::openDataBase(const QString &path) { adopt(openedOrRefused(readTable(path, OpenedTable::Kind::DataBase))); }

void Document::openWorkbook(const QString &path) { adopt(openedOrRefused(readTable(path, OpenedTable::Kind::Workbook))); }

ReplayReport Document::open(const QString &path, OpenRule::Route route)
{
    // A FIFO or device is refused, not waited on.
    RegularFile::require(path);
    const OpenRule::Decision decision = OpenRule::decide({path, route});
    if (decision.replays())
        return openProject(path);
    adopt(openedOrRefused(readTable(path, decision.reader)));
    return {};
}

ReplayReport Document::openProject(const QString &path)
{
    OpenedTable table = openedOrRefused(readTable(path, OpenedTable::Kind::Project));
    // adopt consumes the cells, while replay needs just the lines and the path, so these are set
    // aside in a light table first instead of copying the cells.
    OpenedTable replayed;
    replayed.kind = table.kind;
    replayed.path = table.path;
    replayed.lines = std::move(table.lines);
    adopt(std::move(table));
    return replay(replayed);
}

// ---- Columns and smoothing ----

bool Document::readColumn(std::int64_t column)
{
    state_.ColumnError = false;
    return takeColumn(readColumnValues(cells_, column, emptyCells_));
}

// Makes the values the current column. An empty column has already replaced the samples when false
// is returned, while ColumnMax still belongs to the column before; callers must not go on to
// smooth or draw after a false. constructPortrait comes here directly with values it has filtered
// itself.
bool Document::takeColumn(ColumnValues &&values)
{
    state_.ColumnError = false;
    state_.CellText = values.lastText;
    state_.Samples = std::move(values.values);
    state_.SampleCut = values.cut;
    state_.SampleRows = std::move(values.rows);
    state_.PointCount = static_cast<std::int64_t>(state_.Samples.size());
    if (state_.PointCount == 0) {
        const QString message = QStringLiteral("There is no number in column!");
        if (replayMessages_)
            replayMessages_->append(message);
        Messages::show(Messages::Kind::Error, message);
        state_.ColumnError = true;
        return false;
    }
    state_.ColumnMax = Maxa(state_.Samples, state_.Samples.size());
    return true;
}

void Document::smoothLeastSquares(int degree)
{
    const std::size_t n = static_cast<std::size_t>(std::max<std::int64_t>(state_.PointCount, 0));
    // The count is limited to the samples that exist, because PointCount can differ from them:
    // startDrawing sets it to the spline's point count, and takeDrawing empties the samples
    // without changing it.
    LeastSquaresFit fit = fitLeastSquares(state_.Samples, std::min(n, state_.Samples.size()), degree);
    // The fitted coefficients share SplineC1 with the spline, so a least-squares fit overwrites
    // that part of an earlier spline's coefficients.
    state_.SplineC1 = std::move(fit.coefficients);
    state_.LsmValues = std::move(fit.values);
    state_.LsmDerivValues = std::move(fit.derivatives);
    state_.LsmMax = fit.valuesMax;
    state_.LsmDerivMax = fit.derivativesMax;
}

void Document::smoothSpline(SplineUse use)
{
    // A negative count is treated as zero before the cast, which would otherwise turn it into a
    // huge unsigned number.
    const std::size_t n = std::min(static_cast<std::size_t>(std::max<std::int64_t>(state_.PointCount, 0)),
                                   state_.Samples.size());
    SplineResult result;
    if (use == SplineUse::Curve) {
        // A Graph curve is drawn straight from the pieces: its 50 points per interval are stored
        // once, by the chart, and the resampled arrays of an earlier spline are released.
        state_.SplineValues = TArray();
        state_.SplineDerivValues = TArray();
        splinePiecesOnly(state_.Samples, n, result);
    } else {
        // The previous spline's arrays are refilled rather than allocated afresh.
        result.values = std::move(state_.SplineValues);
        result.derivatives = std::move(state_.SplineDerivValues);
        ::spline(state_.Samples, n, result);
    }
    state_.SplineC0 = std::move(result.coefficients.C0);
    state_.SplineC1 = std::move(result.coefficients.C1);
    state_.SplineC2 = std::move(result.coefficients.C2);
    state_.SplineC3 = std::move(result.coefficients.C3);
    // For a Graph curve these are empty and stay so; for a portrait they carry the refilled arrays
    // back into the state.
    state_.SplineValues = std::move(result.values);
    state_.SplineDerivValues = std::move(result.derivatives);
    state_.SplineCount = static_cast<std::int64_t>(result.count);
    state_.SplineMax = result.valuesMax;
    state_.SplineDerivMax = result.derivativesMax;
    // The resampling loops leave their counters past their last pass.
    if (n >= 2) {
        // Fewer than two samples leave no interval to resample, so the counters keep their values.
        // Otherwise the segment counter ends at 51, one past the 50 steps.
        state_.PointIndex = static_cast<std::int64_t>(n);
        state_.SegmentIndex = static_cast<std::int64_t>(SplineSubSteps) + 1;
    }
}

// Without smoothing nothing is computed, and the results of an earlier smoothing stay in the
// state; a caller has to read the samples then, as takeDrawing does.
void Document::smooth(Smoothing smoothing, int degree, SplineUse use)
{
    if (smoothing == Smoothing::LeastSquares)
        smoothLeastSquares(degree);
    else if (smoothing == Smoothing::Spline)
        smoothSpline(use);
}

void Document::startDrawing(bool animatedSpline)
{
    state_.PointIndex = 0;
    // From here until the next column is read, PointCount counts the resampled spline points and
    // no longer the samples.
    if (animatedSpline)
        state_.PointCount = state_.SplineCount;
}

// ---- Graph ----

const GraphCurve *Document::curve(int slot) const
{
    // Null for a slot in which no curve stands. The negative case is tested before the cast to an
    // unsigned index.
    if (slot < 0 || slot >= curveCount() || slot >= SlotCount)
        return nullptr;
    return &slots_[static_cast<std::size_t>(slot)];
}

// Moves the arrays of the current column out of the state into the drawing, so a construction can
// be drawn once and the column must be read and smoothed again for the next. The source is made
// over the arrays after they have reached drawing.arrays, not while they are still in the state.
GraphDrawing Document::takeDrawing(const GraphChoice &choice)
{
    GraphDrawing drawing;
    drawing.samples = state_.PointCount;
    drawing.cut = state_.SampleCut;
    drawing.columnMax = state_.ColumnMax;
    CurveArrays &arrays = *drawing.arrays;
    const bool derivative = choice.derivative;
    switch (choice.smoothing) {
    case Smoothing::Spline: {
        arrays.pieces.C0 = std::move(state_.SplineC0);
        arrays.pieces.C1 = std::move(state_.SplineC1);
        arrays.pieces.C2 = std::move(state_.SplineC2);
        arrays.pieces.C3 = std::move(state_.SplineC3);
        // The source computes its points from the pieces; the chosen maximum and the count come
        // from the smoothing that has just run.
        drawing.source = CurveSource::ofSpline(SplinePieces::of(arrays.pieces), derivative,
                                               derivative ? state_.SplineDerivMax : state_.SplineMax, state_.SplineCount);
        break;
    }
    case Smoothing::LeastSquares:
        // Only the array picked by the condition is moved; the other one is released below.
        arrays.values = std::move(derivative ? state_.LsmDerivValues : state_.LsmValues);
        drawing.source = CurveSource::ofArray(arrays.values, derivative ? state_.LsmDerivMax : state_.LsmMax,
                                              state_.PointCount);
        break;
    case Smoothing::None:
        arrays.values = std::move(state_.Samples);
        drawing.source = CurveSource::ofArray(arrays.values, state_.ColumnMax, state_.PointCount);
        break;
    }
    // What the drawing does not read is not kept beside the chart either.
    dropLarge(state_.Samples);
    // A spline needs no such step: its coefficients were moved out above and its resampled arrays
    // were left empty by smoothSpline.
    if (choice.smoothing == Smoothing::LeastSquares) {
        dropLarge(state_.LsmValues);
        dropLarge(state_.LsmDerivValues);
    }
    return drawing;
}

// Computes a curve and records it, but gives it no slot: the history line and pending_ are set
// here, and the caller must follow with placePending or, if the drawing is given up, with
// abandonGraph. With all slots taken or no number in the column, it returns before the history,
// the Redo fields or pending_ are touched.
std::optional<GraphDrawing> Document::computeGraph(const GraphChoice &choice)
{
    if (curveCount() >= SlotCount)
        return std::nullopt;
    if (!readColumn(choice.column))
        return std::nullopt;
    smooth(choice.smoothing, choice.degree, SplineUse::Curve);

    // These fields describe the latest construction, so that redoChoice can repeat it when no
    // undone command is left.
    state_.RedoColumn = choice.column; // the full index, not its low 8 bits
    state_.RedoDegree = choice.degree;
    state_.RedoSmoothing = SmoothingCodes::redoCode(choice.smoothing);
    state_.LastDerivative = choice.derivative;
    if (state_.DbLoaded)
        GraphRecord::append(state_.History, {choice.column, choice.smoothing, choice.derivative, choice.degree});
    pending_ = GraphCurve{choice, state_.ColumnMax};
    return takeDrawing(choice);
}

std::optional<GraphDrawing> Document::constructGraph(const GraphChoice &choice)
{
    HistoryWatch watch(*this);
    // Read before the construction, since discardRedo below can make Redo unavailable; commitGraph
    // later restores this answer for a curve drawn at once.
    const bool redoOffered = canRedo();
    std::optional<GraphDrawing> drawing = computeGraph(choice);
    if (drawing) {
        // A new construction forgets what was undone, as any edit does.
        redoOfferedBefore_ = redoOffered;
        repeatLast_ = false;
        history_.discardRedo();
    }
    return drawing;
}

// The old count is the new curve's slot. The slot is filled and the count raised before curveAdded
// goes out, so a listener can already ask for the curve.
void Document::placePending()
{
    const int slot = curveCount();
    if (slot >= SlotCount)
        return;
    if (pending_)
        slots_[static_cast<std::size_t>(slot)] = *pending_;
    pending_.reset();
    ++state_.SeriesCount;
    Q_EMIT curveAdded(slot);
    setModified(true);
}

void Document::commitGraph(Drawn drawn)
{
    HistoryWatch watch(*this);
    if (curveCount() >= SlotCount)
        return;
    std::optional<GraphChoice> choice;
    // Copied out first, because placePending empties pending_ and the command needs the choice
    // afterwards.
    if (pending_)
        choice = pending_->choice;
    placePending();
    // The command is pushed after its work is done, as in clear and redo; its own redo runs only
    // once it has been undone.
    if (choice)
        history_.push(std::make_unique<ConstructionCommand>(*this, std::move(*choice)));
    // A construction drawn at once leaves Redo as it was; the end of an animated one offers it,
    // unless six curves stand.
    repeatLast_ = drawn == Drawn::Animated ? curveCount() < SlotCount : redoOfferedBefore_;
}

// Gives up a curve that was computed but not placed, taking back the history line that
// computeGraph added. No command was pushed for it, so Undo is unaffected. The Redo fields still
// describe it, so Redo can offer it again while a slot is free.
void Document::abandonGraph()
{
    HistoryWatch watch(*this);
    pending_.reset();
    GraphRecord::removeNewest(state_.History);
    repeatLast_ = curveCount() < SlotCount;
}

// Computes a standing curve again from its stored choice. It uses the same reading and smoothing
// as computeGraph but adds no history line, leaves the Redo fields and pending_ alone and does not
// mark the document as modified. It does replace the current column in the state.
std::optional<GraphDrawing> Document::recompute(int slot)
{
    const GraphCurve *standing = curve(slot);
    if (!standing)
        return std::nullopt;
    const GraphChoice choice = standing->choice;
    if (!readColumn(choice.column))
        return std::nullopt;
    smooth(choice.smoothing, choice.degree, SplineUse::Curve);
    return takeDrawing(choice);
}

void Document::removeNewestCurve()
{
    if (curveCount() <= 0)
        return;
    // Lowering the count first makes it the index of the curve that goes: of three curves, the
    // count becomes 2 and slot 2 is emptied.
    --state_.SeriesCount;
    const int slot = curveCount();
    if (slot < SlotCount)
        slots_[static_cast<std::size_t>(slot)] = {};
    GraphRecord::removeNewest(state_.History);
    // change_ is set only while undo or redo runs a command; elsewhere there is no report to fill.
    if (change_) {
        change_->kind = HistoryChange::Kind::CurveRemoved;
        change_->slot = slot;
    }
    Q_EMIT curveRemoved(slot);
    setModified(true);
}

void Document::constructAgain(const GraphChoice &choice)
{
    // Taken before placePending raises the count, so it names the slot the curve will have.
    const int slot = curveCount();
    std::optional<GraphDrawing> drawing = computeGraph(choice);
    // The cells have not changed since the construction ran; a failure keeps the command undone.
    if (!drawing)
        throw AppError(QStringLiteral("There is no number in column!"));
    placePending();
    if (change_) {
        change_->kind = HistoryChange::Kind::CurveAdded;
        change_->slot = slot;
        change_->drawing = std::move(drawing);
    }
}

void Document::clearCurves()
{
    // Asked before the count is reset. With no curves the signal still goes out, but the document
    // is not marked as modified.
    const bool hadCurves = curveCount() > 0;
    state_.SeriesCount = 0;
    slots_ = {};
    pending_.reset();
    state_.History.clear();
    if (change_)
        change_->kind = HistoryChange::Kind::CurvesCleared;
    Q_EMIT curvesCleared();
    if (hadCurves)
        setModified(true);
}

void Document::restoreCurves(const std::array<GraphCurve, SlotCount> &standing, int count, const QStringList &history)
{
    // Slots, count and history are all back before the first signal, so a listener told of slot 0
    // already finds the full set. The report carries no drawings here, only the kind of change.
    slots_ = standing;
    state_.SeriesCount = count;
    state_.History = history;
    if (change_)
        change_->kind = HistoryChange::Kind::CurvesRestored;
    for (int slot = 0; slot < count; ++slot)
        Q_EMIT curveAdded(slot);
    setModified(true);
}

void Document::clear()
{
    HistoryWatch watch(*this);
    repeatLast_ = false;
    if (curveCount() == 0) {
        // Nothing to take back: the history only forgets what was undone.
        clearCurves();
        // No command is pushed for an empty clear, so an Undo after it reaches the construction or
        // clearing that came before.
        history_.discardRedo();
        return;
    }
    // The command copies the standing curves in its constructor, so it must exist before
    // clearCurves empties them; in the other order Undo would restore nothing.
    auto command = std::make_unique<ClearCommand>(*this);
    clearCurves();
    history_.push(std::move(command));
}

bool Document::canUndo() const { return history_.canUndo(); }

// Redo has two sources: a command that was undone, or the offer to repeat the latest construction.
bool Document::canRedo() const { return history_.canRedo() || repeatLast_; }

namespace {

// Points change_ at a caller's report for as long as a command runs.
class ChangeReport
{
public:
    ChangeReport(HistoryChange *&target, HistoryChange &change) : target_(target) { target_ = &change; }
    // Reset on an exception too: constructAgain can throw, and change_ would otherwise keep
    // pointing at a report that no longer exists.
    ~ChangeReport() { target_ = nullptr; }
    ChangeReport(const ChangeReport &) = delete;
    ChangeReport &operator=(const ChangeReport &) = delete;

private:
    HistoryChange *&target_;
};

} // namespace

HistoryChange Document::undo()
{
    HistoryWatch watch(*this);
    HistoryChange change;
    // While a curve is being animated its record is the newest: nothing is taken back under it.
    if (pending_)
        return change;
    ChangeReport report(change_, change);
    history_.undo();
    return change;
}

// Tells which kind of step redo would take, in the same order as redo: an undone command comes
// before the repeated construction, and the latter needs a free slot.
Document::RedoStep Document::nextRedo() const
{
    if (const UndoCommand *next = history_.nextRedo())
        return dynamic_cast<const ClearCommand *>(next) ? RedoStep::Clear : RedoStep::Construction;
    return repeatLast_ && curveCount() < SlotCount ? RedoStep::Construction : RedoStep::Nothing;
}

GraphChoice Document::redoChoice(const GraphChoice &shown) const
{
    // An undone construction supplies its own choice. If the next command is a Clear or there is
    // none, the cast gives null and the choice is put together from the Redo fields.
    if (const auto *next = dynamic_cast<const ConstructionCommand *>(history_.nextRedo())) {
        GraphChoice choice = next->choice();
        choice.name = ShownText::cell(cells_, choice.column, 0);
        return choice;
    }
    GraphChoice choice = shown;
    choice.column = state_.RedoColumn;
    // An unknown smoothing code leaves the smoothing of the choice that was passed in.
    choice.smoothing = SmoothingCodes::fromRedoCode(state_.RedoSmoothing).value_or(choice.smoothing);
    choice.degree = state_.RedoDegree;
    choice.derivative = state_.LastDerivative;
    choice.name = ShownText::cell(cells_, state_.RedoColumn, 0);
    return choice;
}

HistoryChange Document::redo()
{
    HistoryWatch watch(*this);
    HistoryChange change;
    if (pending_)
        return change;
    ChangeReport report(change_, change);
    // An undone command has precedence. Once it has been redone, the offer to repeat is withdrawn,
    // so further Redo steps come from the history alone until another construction renews the
    // offer.
    if (history_.canRedo()) {
        history_.redo();
        repeatLast_ = false;
        return change;
    }
    if (!repeatLast_ || curveCount() >= SlotCount)
        return change;
    // Nothing undone: the last construction once more, into the next slot.
    repeatLast_ = false;
    // The offer was withdrawn before this point, so a column that gives no number is not offered
    // again and again. On success one more command is pushed, which makes the repeated curve
    // undoable like any other.
    const GraphChoice again = redoChoice();
    const int slot = curveCount();
    std::optional<GraphDrawing> drawing = computeGraph(again);
    if (!drawing)
        return change;
    placePending();
    history_.push(std::make_unique<ConstructionCommand>(*this, again));
    change.kind = HistoryChange::Kind::CurveAdded;
    change.slot = slot;
    change.drawing = std::move(drawing);
    return change;
}

// ---- Portraits ----

bool Document::constructPortrait(PortraitKind kind, const PortraitChoice &choice)
{
    // A portrait needs a smoothed series, so a choice without smoothing is built with least
    // squares, and that is also what gets recorded.
    const Smoothing smoothing = choice.smoothing == Smoothing::Spline ? Smoothing::Spline : Smoothing::LeastSquares;
    const bool leastSquares = smoothing == Smoothing::LeastSquares;
    if (kind == PortraitKind::Phase) {
        // A failed read returns before the portrait's record changes, so the flag and choice of an
        // earlier portrait stay, although the current column in the state has been replaced.
        if (!readColumn(choice.column))
            return false;
        phaseCut_ = state_.SampleCut;
        // Uses the default kind of spline, not the Graph one, because portraitPoints reads the
        // resampled arrays that a Graph spline leaves empty.
        smooth(smoothing, choice.degree);
        portraitSamples_ = leastSquares ? state_.PointCount : state_.SplineCount;
        state_.PhaseBuilt = true;
        state_.PhaseColumn = choice.column;
        state_.PhaseSmoothing = SmoothingCodes::portraitCode(smoothing);
        state_.PhaseDegree = choice.degree;
    } else {
        // Names the state array that the chosen smoothing writes. It holds the X values after the
        // first smoothing and the Y values after the second.
        auto smoothed = [&]() -> TArray & { return leastSquares ? state_.LsmValues : state_.SplineValues; };
        // Passing over empty cells, a point pairs the two values of one row: only rows that
        // hold both are drawn.
        std::optional<ColumnValues> pairedY;
        if (emptyCells_ == EmptyCells::Skip) {
            ColumnValues x = readColumnValues(cells_, choice.column, emptyCells_);
            ColumnValues y = readColumnValues(cells_, choice.columnY, emptyCells_);
            // Noted before the rows are paired, so each cut describes its column as read and not
            // what the pairing left.
            pseudoPhaseCuts_ = {x.cut, y.cut};
            // If X has values in rows 1, 2 and 4 and Y in rows 2, 3 and 4, rows 2 and 4 remain.
            // Columns without a common row leave nothing, and takeColumn then reports that there
            // is no number.
            keepCommonRows(x, y);
            if (!takeColumn(std::move(x)))
                return false;
            pairedY = std::move(y);
        } else {
            if (!readColumn(choice.column))
                return false;
            pseudoPhaseCuts_[0] = state_.SampleCut;
        }
        smooth(smoothing, choice.degree);
        // Kept aside because reading the Y column overwrites PointCount. With 100 samples in X and
        // 80 in Y, the progress counts 80.
        const std::int64_t xSamples = state_.PointCount;
        bool yRead = false;
        {
            // The inner block ends the loan before the result is looked at: on failure the X
            // values are back in the state before the function returns.
            LentSmoothing lent(smoothed(), state_.PseudoX);
            // Taken after the swap, when PseudoX already holds the X column's smoothing.
            state_.PseudoMaxX = Maxa(state_.PseudoX, state_.PseudoX.size());
            yRead = pairedY ? takeColumn(std::move(*pairedY)) : readColumn(choice.columnY);
            if (!pairedY)
                pseudoPhaseCuts_[1] = state_.SampleCut;
            if (yRead) {
                smooth(smoothing, choice.degree);
                // Marked only after smoothing has finished; if it throws, the destructor still
                // restores the X values.
                lent.replaced();
            }
        }
        if (!yRead)
            return false;
        // Y is copied, not swapped, so the state's smoothing goes on describing the column read
        // last.
        assignLarge(state_.PseudoY, smoothed());
        state_.PseudoMaxY = Maxa(state_.PseudoY, state_.PseudoY.size());
        // As many points as both columns give: the progress counts the shorter column's samples.
        portraitSamples_ = std::min(xSamples, state_.PointCount);
        state_.PseudoPhaseBuilt = true;
        state_.PseudoColumnX = choice.column;
        state_.PseudoColumnY = choice.columnY;
        state_.PseudoSmoothing = SmoothingCodes::portraitCode(smoothing);
        state_.PseudoDegree = choice.degree;
    }
    Q_EMIT portraitsChanged();
    setModified(true);
    return true;
}

PortraitPoints Document::portraitPoints(PortraitKind kind) const
{
    // The pseudo-phase portrait has arrays of its own, which later readings leave alone. The phase
    // portrait reads the shared smoothing results, so its points have to be taken before another
    // column is smoothed or drawn.
    if (kind == PortraitKind::PseudoPhase)
        return PortraitPoints::over(state_.PseudoX, state_.PseudoMaxX, state_.PseudoY, state_.PseudoMaxY);
    // The smoothed column against its own derivative, read in place.
    if (SmoothingCodes::fromPortraitCode(state_.PhaseSmoothing) != Smoothing::Spline)
        return PortraitPoints::over(state_.LsmValues, state_.LsmMax, state_.LsmDerivValues, state_.LsmDerivMax);
    return PortraitPoints::over(state_.SplineValues, state_.SplineMax, state_.SplineDerivValues,
                                state_.SplineDerivMax);
}

// Rebuilds the choice from the state's fields, or returns nothing if that portrait does not stand.
// The column name is not part of it, and for a phase portrait columnY keeps its default.
std::optional<PortraitChoice> Document::portrait(PortraitKind kind) const
{
    PortraitChoice choice;
    if (kind == PortraitKind::Phase) {
        if (!state_.PhaseBuilt)
            return std::nullopt;
        choice.column = state_.PhaseColumn;
        choice.smoothing = SmoothingCodes::fromPortraitCode(state_.PhaseSmoothing).value_or(Smoothing::Spline);
        choice.degree = state_.PhaseDegree;
    } else {
        if (!state_.PseudoPhaseBuilt)
            return std::nullopt;
        choice.column = state_.PseudoColumnX;
        choice.columnY = state_.PseudoColumnY;
        choice.smoothing = SmoothingCodes::fromPortraitCode(state_.PseudoSmoothing).value_or(Smoothing::Spline);
        choice.degree = state_.PseudoDegree;
    }
    return choice;
}

ColumnCut Document::portraitCut(PortraitKind kind, int axis) const
{
    if (kind == PortraitKind::Phase)
        return phaseCut_;
    // Axis 1 is Y and any other value means X, which keeps the index within the two entries; for a
    // phase portrait the axis plays no part.
    return pseudoPhaseCuts_[axis == 1 ? 1 : 0];
}

void Document::clearPortraits()
{
    // Only the flags go. The arrays stay allocated and are refilled by the next construction.
    state_.PhaseBuilt = false;
    state_.PseudoPhaseBuilt = false;
    Q_EMIT portraitsChanged();
}

// ---- Project ----

ProjectSettings Document::projectSettings() const
{
    ProjectSettings settings;
    settings.colCount = state_.DbColCount;
    settings.rowCount = state_.DbRowCount;
    settings.history = state_.History;
    // A portrait that does not stand leaves its part of the settings unset, which is how the
    // writer can tell it from one of column 0.
    if (state_.PhaseBuilt)
        settings.phase = PhaseSettings{state_.PhaseColumn, state_.PhaseSmoothing, state_.PhaseDegree};
    if (state_.PseudoPhaseBuilt)
        settings.pseudoPhase = PseudoPhaseSettings{state_.PseudoColumnX, state_.PseudoColumnY, state_.PseudoSmoothing,
                                                   state_.PseudoDegree};
    return settings;
}

// Builds the whole project in memory from the same settings that saveProject uses; saving itself
// streams the text piece by piece.
QStringList Document::buildProjectLines() const { return ::buildProjectLines(projectSettings(), cells_); }

void Document::saveProject(const QString &path)
{
    // The name is taken first: after a failed write, Save tries the same file again.
    setProjectFileName(path);
    // Written as it is made: a save needs little memory beside the table.
    const ProjectSettings settings = projectSettings();
    AtomicFile::write(path, [&](const AtomicFile::PieceWriter &write) { writeProjectFile(settings, cells_, write); });
    // Not reached when the write throws, so the document still counts as modified after a failed
    // save.
    setModified(false);
}

QString Document::suggestedProjectFileName() const
{
    if (!state_.ProjectFileName.isEmpty())
        return state_.ProjectFileName;
    if (sourceFileName_.isEmpty())
        return {};
    // completeBaseName cuts only the last suffix, so a table opened from run.2.txt is suggested as
    // run.2.vpr in the same directory. A pasted table has no source file and gets no suggestion.
    const QFileInfo source(sourceFileName_);
    return source.dir().filePath(source.completeBaseName() + QStringLiteral(".vpr"));
}

void Document::setProjectFileName(const QString &path)
{
    // Setting the same name again emits nothing, so saving repeatedly to one file does not disturb
    // the listeners.
    if (state_.ProjectFileName == path)
        return;
    state_.ProjectFileName = path;
    Q_EMIT projectFileNameChanged(path);
}

void Document::setModified(bool modified)
{
    // Signals mark a change of the flag, not each edit: the second curve after a save emits
    // nothing more.
    if (modified_ == modified)
        return;
    modified_ = modified;
    Q_EMIT modifiedChanged(modified);
}
