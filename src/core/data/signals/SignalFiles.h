#pragma once
// The binary files instruments and numerical programs write, opened as tables of columns: EDF/EDF+
// and BDF recordings, MATLAB .mat files, HDF5 files and sound files. A file is first described
// (what it offers, for a chooser when it offers several things), then read with the user's choice.

#include "core/base/LoadControl.h"
#include "core/data/signals/SignalFacts.h"
#include "core/data/signals/SignalTable.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

enum class SignalFormat { Edf, Matlab, Hdf5, Sound };

// The format's name in messages and dialogs: "EDF", "MATLAB", "HDF5", "sound".
QString signalFormatName(SignalFormat format);

// The format a file's first bytes show, if any of these: "0       " EDF, "\xFF""BIOSEMI" BDF,
// "MATLAB 5.0 MAT-file" and v7.3 (HDF5 with a MATLAB header), the HDF5 signature, RIFF/WAVE, FORM/AIFF,
// fLaC, OggS, ".snd".
std::optional<SignalFormat> signalFormatOfContent(const QByteArray &head);

// One thing a file offers: an EDF sample rate, a MATLAB variable, an HDF5 dataset.
struct SignalChoice
{
    QString id;          // what read() is given back
    SignalFact label;    // shown in the chooser
    bool readable = true;
    SignalFact why;      // why it cannot be read ("cell array: not supported")
    std::int64_t values = 0;
    bool chosen = false; // preselected
};

struct SignalFileContents
{
    SignalFormat format = SignalFormat::Sound;
    std::vector<SignalChoice> choices; // empty when the file is read whole
    bool oneChoiceOnly = false;        // EDF rates: one at a time
    std::vector<SignalFact> notes;     // attributes, annotations: shown beside the chooser
};

// Throws AppError naming the file when it cannot be read.
SignalFileContents describeSignalFile(SignalFormat format, const QString &path);

// Reads the chosen things (ids of the contents' choices; empty for files read whole, or for every
// readable choice). Throws AppError naming the file; LoadCancelled when cancelled.
SignalTable readSignalFile(SignalFormat format, const QString &path, const QStringList &chosen,
                           const LoadControl &control = {});
