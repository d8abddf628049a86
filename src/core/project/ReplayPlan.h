#pragma once
// The constructions a project asks for, decoded from its reserved lines and checked before
// anything is drawn.
//
// Lines are read only where the replay needs them, in the replay's order: the Graph slots
// up to the first free one (a negative column), then the phase record, then the pseudo-phase
// record. A line that is missing or not an integer ends the plan there (the replay draws
// what came before, then reports it). A record whose column, smoothing code or degree is out
// of range becomes a step with a problem: the replay shows it and goes on with the next one.

#include "core/analysis/Smoothing.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

struct ReplayStep
{
    enum class Kind {
        Graph,         // one Graph curve
        Phase,         // the phase portrait
        NoPhase,       // no phase portrait recorded: its chooser goes back to item 1
        PseudoPhase,   // the pseudo-phase portrait
        NoPseudoPhase, // none recorded: both choosers go back to item 1
    };

    Kind kind = Kind::Graph;
    std::int64_t column = 0;  // Graph, Phase; the X column of PseudoPhase
    std::int64_t columnY = 0; // PseudoPhase
    Smoothing smoothing = Smoothing::None; // decoded from the record's code
    bool derivative = false;  // Graph only
    bool hasDegree = false;   // a least-squares step carries its degree
    int degree = 0;
    int slot = 0;             // Graph: the record's slot, 0..5

    // Why the construction cannot run; empty when it can.
    QString problem;
};

struct ReplayPlan
{
    std::vector<ReplayStep> steps;
    // The failure that ends the replay after the steps above; empty when the plan is whole.
    QString failure;
};

// columnCount: the columns of the data base the project loaded.
ReplayPlan decodeReplayPlan(const QStringList &lines, std::int64_t columnCount);
