#pragma once
// Where a project keeps its construction settings: the 31 reserved lines of the data base
// layout, between the two counts and the cells.

#include <QtGlobal>

namespace ProjectLayout {

inline constexpr qsizetype FirstReservedLine = 2;
inline constexpr qsizetype ReservedLineCount = 31;
// Six slots of four lines for the Graph records, oldest curve first.
inline constexpr qsizetype FirstGraphLine = 2;
inline constexpr int GraphSlotCount = 6;
inline constexpr qsizetype GraphRecordLines = 4;
// Phase portrait: column, smoothing, degree.
inline constexpr qsizetype PhaseLine = 26;
// Pseudo-phase portrait: X column, Y column, smoothing, degree.
inline constexpr qsizetype PseudoPhaseLine = 29;
inline constexpr qsizetype FirstCellLine = 33;

// A free slot or a portrait that does not stand.
inline constexpr const char *FreeLine = "-1";

// Least-squares degrees the degree controls offer.
inline constexpr int MinDegree = 1;
inline constexpr int MaxDegree = 10;

} // namespace ProjectLayout
