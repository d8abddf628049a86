#pragma once
// The document: the data base's cells, the six Graph slots, the construction history, the two
// portrait records, the Redo memory and the project file name, with AnalysisState as its state
// record. Each operation takes a plain description of the user's choice and computes; the
// window (or a script) draws what it returns. Failures throw AppError; messages that do not end
// an operation go through Messages.

#include "core/AnalysisState.h"
#include "core/TimeWindow.h"
#include "core/OpenRule.h"
#include "core/analysis/CurvePoints.h"
#include "core/analysis/PortraitPoints.h"
#include "core/analysis/Smoothing.h"
#include "core/base/LoadControl.h"
#include "core/data/CellStore.h"
#include "core/data/ColumnExtraction.h"
#include "core/data/TextTableOptions.h"
#include "core/data/signals/SignalFiles.h"
#include "core/project/UndoHistory.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct ProjectSettings;

// One Graph curve as the user chose it.
struct GraphChoice
{
    std::int64_t column = 0;
    Smoothing smoothing = Smoothing::LeastSquares;
    int degree = 7; // the form's default
    bool derivative = false;
    QString name;   // the legend title: the column's name in the chooser

    bool operator==(const GraphChoice &) const = default;
};

// A portrait as the user chose it: the phase portrait uses column only, the pseudo-phase
// portrait column (X) and columnY.
struct PortraitChoice
{
    std::int64_t column = 0;
    std::int64_t columnY = 0;
    Smoothing smoothing = Smoothing::LeastSquares; // least squares or the spline
    int degree = 7;

    bool operator==(const PortraitChoice &) const = default;
};

// What one Graph slot holds: the description of its curve, and the column's maximum the tab
// shows. Its points are recomputed on demand (a spline of a million samples has 50 million).
struct GraphCurve
{
    GraphChoice choice;
    double columnMax = 0.0;
};

// What a construction hands to the drawing: the source and the arrays it reads (the column,
// its smoothing, or a spline's coefficients), taken over from the state record. Once drawn and
// dropped, the curve keeps nothing but the chart's points; the cells give the arrays again.
struct GraphDrawing
{
    CurveSource source;
    std::int64_t samples = 0; // values read from the column
    ColumnCut cut;            // what of the column they are
    double columnMax = 0.0;
    std::unique_ptr<CurveArrays> arrays = std::make_unique<CurveArrays>();

    // Every point once, in order, the arrays given back on the way (drainPoints): the drawing
    // is spent afterwards.
    template <class Take>
    void drain(Take take)
    {
        drainPoints(source, *arrays, take);
    }
};

// What an Undo or a Redo changed on the Graph chart, for the window to show.
struct HistoryChange
{
    enum class Kind {
        Nothing,
        CurveRemoved,   // the curve of slot went
        CurveAdded,     // drawing is the curve constructed again into slot
        CurvesCleared,  // every curve went
        CurvesRestored, // the curves a Clear removed stand again (slots 0 to curveCount() - 1)
    };
    Kind kind = Kind::Nothing;
    int slot = -1;
    std::optional<GraphDrawing> drawing;

    explicit operator bool() const { return kind != Kind::Nothing; }
};

enum class PortraitKind { Phase, PseudoPhase };

// What a project's replay did, step by step.
struct ReplayReport
{
    struct Step
    {
        enum class Kind { Graph, Phase, NoPhase, PseudoPhase, NoPseudoPhase };
        Kind kind = Kind::Graph;
        GraphChoice graph;       // Graph
        PortraitChoice portrait; // Phase, PseudoPhase
        QString problem;         // shown instead of constructing
        bool constructed = false;
        int slot = -1;           // a constructed Graph step's slot
    };
    std::vector<Step> steps;
    QStringList problems; // every message shown during the replay, in order
    QString failure;      // the message the replay stopped on; empty when it ran to the end
};

// The choices the controls show before a replay: steps without a degree keep these.
struct ReplayStart
{
    GraphChoice graph;
    PortraitChoice phase;
    PortraitChoice pseudoPhase;
};

// A table read aside, not yet in the document.
struct WorkbookLayout;

struct OpenedTable
{
    using Kind = TableReader;
    Kind kind = Kind::DataBase;
    QString path;
    CellStore cells;
    std::int64_t cols = 0;
    std::int64_t rows = 0;
    QStringList lines; // a project's lines, for its replay
    QString notes;     // what the read left out (a text table's lines that did not split), to show
    QString damage;    // what is missing of a file cut short; empty when it is whole
};

class Document : public QObject
{
    Q_OBJECT
public:
    static constexpr int SlotCount = 6;

    explicit Document(QObject *parent = nullptr);
    ~Document() override;

    AnalysisState &state() { return state_; }
    const AnalysisState &state() const { return state_; }
    CellStore &cells() { return cells_; }
    const CellStore &cells() const { return cells_; }
    // The rows every chart marks; a new table clears it.
    TimeWindow &timeWindow() { return timeWindow_; }
    const TimeWindow &timeWindow() const { return timeWindow_; }

    // ---- Opening: read aside, then adopt. A read that fails throws and changes nothing. ----
    // control: progress and cancel of the data base reader (a project's table too).
    static OpenedTable readTable(const QString &path, OpenedTable::Kind kind, const LoadControl &control = {});
    // The format a recording's reader reads.
    static SignalFormat recordingFormat(OpenedTable::Kind kind);
    // A recording read with the things the user chose of it (see SignalFiles; none: its defaults).
    static OpenedTable readRecording(const QString &path, OpenedTable::Kind kind, const QStringList &chosen,
                                     const LoadControl &control = {});
    // A text table read with the options the user chose (or the guess).
    static OpenedTable readTextTable(const QString &path, const TextTableOptions &options,
                                     const LoadControl &control = {});
    // A workbook's first worksheet as it stands, and its cells from where the table starts
    // (readTable lays them out as guessed).
    static OpenedTable readWorkbookAsStored(const QString &path, const LoadControl &control = {});
    static void layOutWorkbook(OpenedTable &table, const WorkbookLayout &layout);
    // Tab-separated text, as spreadsheets put copied cells on the clipboard.
    static OpenedTable pastedTable(const QString &text);
    // Whether a table read is to be opened: a whole one is; of a file cut short the user keeps
    // what was read or not (Messages::askToKeep). Throws the damage as the failure when nobody
    // can be asked, so that the command line fails.
    static bool mayOpen(const OpenedTable &table);
    // A project (or data base) from lines already read.
    static OpenedTable projectTable(QStringList lines, const QString &path);
    // Replaces the cells (the old ones are freed on a worker thread); the curves, history,
    // portraits and Redo memory go. A data base or workbook forgets the project file name.
    void adopt(OpenedTable &&table);
    // Replays the adopted project's constructions; draw(step) is called right after each step,
    // while its values stand in the state record. A replay that fails part-way keeps what it
    // constructed before; the failure is reported (and not thrown). The project file name is
    // set only when the replay ran to its end.
    // graph: the drawing of a constructed Graph step (its slot in step.slot), else null; the
    // callee may spend it.
    using ReplayDraw = std::function<void(const ReplayReport::Step &step, GraphDrawing *graph)>;
    ReplayReport replay(const OpenedTable &table, const ReplayStart &start = {}, const ReplayDraw &draw = {});
    // All in one, for callers that draw afterwards (scripts, tests).
    void openDataBase(const QString &path);
    void openWorkbook(const QString &path);
    ReplayReport openProject(const QString &path);
    // Opens a file by the open rule for the route (a text table's options guessed, a project
    // replayed); lines of a text table that were left out are shown as a warning. Throws
    // AppError when the file cannot be read; a replay that fails part-way is reported as
    // replay() reports it.
    ReplayReport open(const QString &path, OpenRule::Route route = OpenRule::Route::CommandLine);

    // ---- Columns and smoothing, into the state record ----
    // Reads a column; false (and "There is no number in column!" shown) when it holds no
    // number. Throws on a cell that is not a number.
    bool readColumn(std::int64_t column);
    // Whether a column ends at its first empty cell (as it always has) or reads the values
    // around empty cells as one series. A window sets it from the user's options.
    void setEmptyCells(EmptyCells emptyCells) { emptyCells_ = emptyCells; }
    EmptyCells emptyCells() const { return emptyCells_; }
    void smoothLeastSquares(int degree);
    // A portrait reads the resampled arrays; a Graph curve is drawn from the pieces alone.
    enum class SplineUse { Portrait, Curve };
    void smoothSpline(SplineUse use = SplineUse::Portrait);

    // ---- Drawing counters: a curve drawn at once or animated advances them ----
    // A curve starts at point 0; an animated spline run takes SplineCount as its end bound, and
    // keeps it until the next column is read.
    void startDrawing(bool animatedSpline);
    void pointsDrawn(std::int64_t next) { state_.PointIndex = next; }

    // ---- Graph ----
    int curveCount() const { return state_.SeriesCount; }
    const GraphCurve *curve(int slot) const;
    // Computes the next slot's curve and records it in the history lines and the Redo memory; the
    // slot counts once commitGraph() is called (at once, or when its animated drawing ends), and
    // the construction then becomes a command of the history. Nothing when six curves stand or
    // the column holds no number.
    std::optional<GraphDrawing> constructGraph(const GraphChoice &choice);
    enum class Drawn { AtOnce, Animated };
    void commitGraph(Drawn drawn = Drawn::AtOnce);
    // An animated drawing aborted before it ended: its history record goes.
    void abandonGraph();
    // Recomputes a standing curve from the cells (for redrawing or exporting it).
    std::optional<GraphDrawing> recompute(int slot);
    // Removes every curve and the history lines: a command that Undo takes back.
    void clear();

    // ---- Undo and Redo over the commands: each construction and Clear is one; an opening
    // starts the history anew ----
    bool canUndo() const;
    // Also true when nothing is undone but Redo constructs the last construction once more: after
    // an animated curve ended or was aborted, and after a construction made while Redo was offered.
    bool canRedo() const;
    // Takes back the newest command: a curve goes, or the curves a Clear removed come back.
    // Undo and Redo do nothing while a construction is pending (its curve being animated).
    HistoryChange undo();
    enum class RedoStep { Nothing, Construction, Clear };
    RedoStep nextRedo() const;
    // The choice the next Redo constructs: an undone construction's, else the Redo memory's (the
    // last construction), over the choice shown (a smoothing the Redo memory does not hold, before
    // any construction, keeps the shown one).
    GraphChoice redoChoice(const GraphChoice &shown = {}) const;
    // Carries out the next undone command again, or constructs the last construction once more
    // (not with six curves standing).
    HistoryChange redo();

    // ---- Portraits ----
    // Computes the portrait's values into the state record; false when a column holds no number.
    bool constructPortrait(PortraitKind kind, const PortraitChoice &choice);
    // The last constructed portrait's points, reading the state record.
    PortraitPoints portraitPoints(PortraitKind kind) const;
    // Samples of the portrait's column(s): the phase column's, the shorter pseudo-phase column's.
    std::int64_t portraitSamples() const { return portraitSamples_; }
    std::optional<PortraitChoice> portrait(PortraitKind kind) const;
    // What of its column(s) the last constructed portrait of that kind drew: the phase
    // portrait's column, the pseudo-phase portrait's X (axis 0) and Y (axis 1).
    ColumnCut portraitCut(PortraitKind kind, int axis = 0) const;
    void clearPortraits();

    // ---- Project ----
    QStringList buildProjectLines() const;
    // Saves atomically; the document takes the file's name (also when the write fails, so that
    // Save tries it again) and, once written, is no longer modified.
    void saveProject(const QString &path);
    QString projectFileName() const { return state_.ProjectFileName; }
    // The file the table was read from (a project's own file for a project); empty for a pasted
    // table. Save project as suggests a name beside it.
    QString sourceFileName() const { return sourceFileName_; }
    // The project's own file; else the table's file name with the project extension in its
    // folder; empty for a pasted table.
    QString suggestedProjectFileName() const;

    bool isModified() const { return modified_; }
    void setModified(bool modified);

Q_SIGNALS:
    void cellsReplaced();
    void curveAdded(int slot);
    void curveRemoved(int slot);
    void curvesCleared();
    void portraitsChanged();
    void projectFileNameChanged(const QString &path);
    void modifiedChanged(bool modified);
    void canUndoChanged(bool canUndo);
    void canRedoChanged(bool canRedo);

private:
    // readWorkbookAsStored and readTextTable without the check that the file stayed as it was.
    static OpenedTable readWorkbookOnce(const QString &path, const LoadControl &control);
    static OpenedTable readTextTableOnce(const QString &path, const TextTableOptions &options,
                                         const LoadControl &control);
    class ConstructionCommand;
    class ClearCommand;
    class HistoryWatch;

    // The parts of a construction and a Clear that their commands run again.
    std::optional<GraphDrawing> computeGraph(const GraphChoice &choice);
    void placePending();
    void constructAgain(const GraphChoice &choice);
    void removeNewestCurve();
    void clearCurves();
    void restoreCurves(const std::array<GraphCurve, SlotCount> &standing, int count, const QStringList &history);

    void setProjectFileName(const QString &path);
    // The values of a column as the state's samples; false (and the message shown) when none.
    bool takeColumn(ColumnValues &&values);
    ProjectSettings projectSettings() const;
    void smooth(Smoothing smoothing, int degree, SplineUse use = SplineUse::Portrait);
    // Moves the arrays the curve is drawn from out of the state record; the others of the
    // construction go.
    GraphDrawing takeDrawing(const GraphChoice &choice);

    AnalysisState state_;
    CellStore cells_;
    TimeWindow timeWindow_;
    std::array<GraphCurve, SlotCount> slots_{};
    std::optional<GraphCurve> pending_;
    UndoHistory history_;
    // Redo constructs the last construction once more although nothing is undone.
    bool repeatLast_ = false;
    // Redo was offered when the pending construction began.
    bool redoOfferedBefore_ = false;
    // Where the command that runs reports what it changed.
    HistoryChange *change_ = nullptr;
    std::int64_t portraitSamples_ = 0;
    ColumnCut phaseCut_;
    std::array<ColumnCut, 2> pseudoPhaseCuts_{};
    EmptyCells emptyCells_ = EmptyCells::EndColumn;
    QString sourceFileName_;
    QStringList *replayMessages_ = nullptr; // collects the messages a replay shows
    bool modified_ = false;
};
