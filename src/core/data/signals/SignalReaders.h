#pragma once
// Each format's own describe and read, behind SignalFiles.

#include "core/data/signals/SignalFiles.h"

#include "core/base/ParallelFor.h"

#include <algorithm>
#include <functional>

// out[i] = value(i) for i = 0 .. count - 1, in pieces on all cores: times of millions of samples
// land in fresh pages, which the cores fault in together.
template <class Value>
void fillInParallel(double *out, std::size_t count, int threads, const Value &value)
{
    constexpr std::size_t kPiece = std::size_t(1) << 20;
    parallelFor((count + kPiece - 1) / kPiece, threads, [&](std::size_t piece) {
        const std::size_t end = std::min(count, (piece + 1) * kPiece);
        for (std::size_t i = piece * kPiece; i < end; ++i)
            out[i] = value(i);
    });
}

// Reads every chosen part (all readable ones when none is chosen) through readPart, within the
// memory budget, with progress and Cancel; a chosen part that cannot be read is noted. Fails with
// noneRead when no column came of it.
SignalTable readChosenParts(const QString &path, const SignalFileContents &contents, const QStringList &chosen,
                            const LoadControl &control,
                            const std::function<void(const SignalChoice &choice, SignalTable &table)> &readPart,
                            const QString &noneRead);

namespace SoundFile {
SignalFileContents describe(const QString &path);
SignalTable read(const QString &path, const LoadControl &control);
} // namespace SoundFile

namespace EdfFile {
SignalFileContents describe(const QString &path);
SignalTable read(const QString &path, const QStringList &chosen, const LoadControl &control);
} // namespace EdfFile

namespace MatlabFile {
SignalFileContents describe(const QString &path);
SignalTable read(const QString &path, const QStringList &chosen, const LoadControl &control);
} // namespace MatlabFile

namespace Hdf5File {
SignalFileContents describe(const QString &path);
SignalTable read(const QString &path, const QStringList &chosen, const LoadControl &control);
} // namespace Hdf5File
