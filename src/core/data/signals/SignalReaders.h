#pragma once
// Each format's own describe and read, behind SignalFiles.

#include "core/data/signals/SignalFiles.h"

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
