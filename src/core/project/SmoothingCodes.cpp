/*
 * Translates between Smoothing and the integers stored for it, with one pair of functions per
 * numbering. The same integer differs between pairs: 1 is None in the history but LeastSquares for
 * a portrait. Decoding gives nullopt for an unlisted number, which the caller must handle.
 */
#include "core/project/SmoothingCodes.h"

namespace SmoothingCodes {

int historyCode(Smoothing smoothing)
{
    switch (smoothing) {
    case Smoothing::None: return 1;
    case Smoothing::LeastSquares: return 2;
    case Smoothing::Spline: return 3;
    }
    return 1;
}

std::optional<Smoothing> fromHistoryCode(long long code)
{
    switch (code) {
    case 1: return Smoothing::None;
    case 2: return Smoothing::LeastSquares;
    case 3: return Smoothing::Spline;
    default: return std::nullopt;
    }
}

// None also gives 1, so it comes back from fromPortraitCode as LeastSquares.
int portraitCode(Smoothing smoothing) { return smoothing == Smoothing::Spline ? 2 : 1; }

std::optional<Smoothing> fromPortraitCode(long long code)
{
    switch (code) {
    case 1: return Smoothing::LeastSquares;
    case 2: return Smoothing::Spline;
    default: return std::nullopt;
    }
}

int redoCode(Smoothing smoothing)
{
    switch (smoothing) {
    case Smoothing::LeastSquares: return 1;
    case Smoothing::Spline: return 2;
    case Smoothing::None: return 3;
    }
    return 1;
}

std::optional<Smoothing> fromRedoCode(long long code)
{
    switch (code) {
    case 1: return Smoothing::LeastSquares;
    case 2: return Smoothing::Spline;
    case 3: return Smoothing::None;
    default: return std::nullopt;
    }
}

} // namespace SmoothingCodes
