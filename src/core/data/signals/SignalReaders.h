#pragma once
// Each format's own describe and read, behind SignalFiles.

#include "core/data/signals/SignalFiles.h"

#include <functional>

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
