/*
 * Recognises a signal file by its leading bytes and passes describe and read calls on to the code
 * for its format. The two calls are tied together by the choices' ids: describe hands them out,
 * and read takes back those the user picked. readChosenParts is a loop for formats with several
 * parts; it relies on the value counts in the description both to refuse a selection that is too
 * large and to measure progress.
 */
#include "core/data/signals/SignalFiles.h"

#include "core/base/RegularFile.h"
#include "core/data/signals/SignalReaders.h"

QString signalFormatName(SignalFormat format)
{
    switch (format) {
    case SignalFormat::Edf: return QStringLiteral("EDF");
    case SignalFormat::Matlab: return QStringLiteral("MATLAB");
    case SignalFormat::Hdf5: return QStringLiteral("HDF5");
    case SignalFormat::Sound: return QStringLiteral("sound");
    }
    return {};
}

std::optional<SignalFormat> signalFormatOfContent(const QByteArray &head)
{
    if (head.startsWith("0       ") && head.size() >= 8)
        return SignalFormat::Edf;
    // The literal is split because "B" is a hexadecimal digit and would otherwise be taken into
    // the \xff escape.
    if (head.startsWith("\xff" "BIOSEMI"))
        return SignalFormat::Edf;
    // A v7.3 file is HDF5 behind a 512-byte MATLAB header, which matio reads. The header's text
    // varies with the writer ("MATLAB 7.0 MAT-file ... HDF5 schema"); its endian mark does not.
    if (head.startsWith("MATLAB 5.0 MAT-file") || head.startsWith("MATLAB 7.3 MAT-file"))
        return SignalFormat::Matlab;
    // The endian mark is the last two bytes of the 128-byte header, so a shorter head cannot be
    // recognised this way.
    if (head.startsWith("MATLAB ") && head.size() >= 128 && (head.mid(126, 2) == "IM" || head.mid(126, 2) == "MI"))
        return SignalFormat::Matlab;
    if (head.startsWith("\x89HDF\r\n\x1a\n"))
        return SignalFormat::Hdf5;
    // Bytes 4 to 7 hold a size, so the content type is found at byte 8. RIFF alone is not enough:
    // an AVI video starts with it too. A head under 12 bytes fails the comparison.
    if ((head.startsWith("RIFF") || head.startsWith("RF64")) && head.mid(8, 4) == "WAVE")
        return SignalFormat::Sound;
    if (head.startsWith("FORM") && (head.mid(8, 4) == "AIFF" || head.mid(8, 4) == "AIFC"))
        return SignalFormat::Sound;
    if (head.startsWith("fLaC") || head.startsWith("OggS") || head.startsWith(".snd"))
        return SignalFormat::Sound;
    return std::nullopt;
}

SignalFileContents describeSignalFile(SignalFormat format, const QString &path)
{
    RegularFile::require(path);
    switch (format) {
    case SignalFormat::Edf: return EdfFile::describe(path);
    case SignalFormat::Matlab: return MatlabFile::describe(path);
    case SignalFormat::Hdf5: return Hdf5File::describe(path);
    case SignalFormat::Sound: return SoundFile::describe(path);
    }
    return {};
}

SignalTable readSignalFile(SignalFormat format, const QString &path, const QStringList &chosen,
                           const LoadControl &control)
{
    RegularFile::require(path);
    switch (format) {
    case SignalFormat::Edf: return EdfFile::read(path, chosen, control);
    case SignalFormat::Matlab: return MatlabFile::read(path, chosen, control);
    case SignalFormat::Hdf5: return Hdf5File::read(path, chosen, control);
    // Sound takes no choice: its description offers none and the file is read whole.
    case SignalFormat::Sound: return SoundFile::read(path, control);
    }
    return {};
}

// Makes two passes over the choices, one to sum and one to read. With readable parts of 100 and
// 300 values and an unreadable one, nothing chosen, the total is 400 and progress runs 100, 400.
SignalTable readChosenParts(const QString &path, const SignalFileContents &contents, const QStringList &chosen,
                            const LoadControl &control,
                            const std::function<void(const SignalChoice &choice, SignalTable &table)> &readPart,
                            const QString &noneRead)
{
    // An id that matches no choice is passed over silently; if none matches, the check for columns
    // at the end fails the read.
    const auto taken = [&chosen](const SignalChoice &choice) { return chosen.isEmpty() || chosen.contains(choice.id); };
    std::int64_t total = 0, done = 0;
    for (const SignalChoice &choice : contents.choices)
        if (choice.readable && taken(choice))
            total += choice.values;
    // Must come before the first readPart, so that an oversized selection is refused before its
    // values are read.
    SignalLimits::requireValues(path, total);
    SignalTable table;
    for (const SignalChoice &choice : contents.choices) {
        if (!taken(choice))
            continue;
        if (!choice.readable) {
            table.notes.push_back({SignalFact::Code::ChoiceNotRead, {}, {choice.id}, {choice.why}});
            continue;
        }
        // Cancel is noticed here only between parts; a long part has to check for it within
        // readPart.
        control.throwIfCancelled();
        readPart(choice, table);
        // Counts the values described, not those delivered, so that progress ends exactly at the
        // total.
        done += choice.values;
        control.report(done, total);
    }
    if (table.columns.empty())
        signalFileFault(path, signalFormatName(contents.format), noneRead);
    return table;
}
