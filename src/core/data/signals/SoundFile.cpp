// Sound files on libsndfile: each channel a column of samples (integer formats scaled to -1..1, as
// sound programs show them), after a time column from the sample rate.

#include "core/data/signals/SignalReaders.h"

#include <sndfile.h>

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>

namespace {

struct SoundHandle
{
    SNDFILE *file = nullptr;
    SF_INFO info{};
    ~SoundHandle()
    {
        if (file)
            sf_close(file);
    }
};

// What libsndfile noted while it parsed the header (of the last failed open when file is null).
QString headerLog(SNDFILE *file)
{
    char log[8192] = {};
    sf_command(file, SFC_GET_LOG_INFO, log, sizeof log - 1);
    return QString::fromLatin1(log);
}

// A stream whose header leaves its length out (a FLAC stream's total of 0) is given
// SF_COUNT_MAX frames: its frames are counted as they are read.
bool lengthDeclared(const SF_INFO &info)
{
    return info.frames >= 0 && info.frames != SF_COUNT_MAX;
}

void openSound(const QString &path, SoundHandle &sound)
{
    const QByteArray name = QFile::encodeName(path);
    sound.file = sf_open(name.constData(), SFM_READ, &sound.info);
    if (!sound.file) {
        const QString reason = QString::fromUtf8(sf_strerror(nullptr));
        // libsndfile refuses a zero rate with an internal error; its log says why.
        static const QRegularExpression zeroRate(QStringLiteral("Sample Rate\\s*:\\s*0\\b"));
        if (headerLog(nullptr).contains(zeroRate))
            signalFileFault(path, signalFormatName(SignalFormat::Sound), QStringLiteral("its sample rate is 0."));
        signalFileFault(path, signalFormatName(SignalFormat::Sound), reason);
    }
    // libsndfile reads a cut file as a shorter one; its log keeps what the header declared.
    static const QRegularExpression cut(QStringLiteral("^(?:data|SSND)\\s*:\\s*(\\d+) \\(should be (\\d+)\\)"),
                                        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch shorter = cut.match(headerLog(sound.file));
    if (shorter.hasMatch() && shorter.captured(2).toLongLong() < shorter.captured(1).toLongLong())
        signalFileFault(path, signalFormatName(SignalFormat::Sound),
                        QStringLiteral("it is cut short: its header declares %1 bytes of sound, the file holds %2.")
                            .arg(shorter.captured(1), shorter.captured(2)));
    if (sound.info.samplerate <= 0)
        signalFileFault(path, signalFormatName(SignalFormat::Sound),
                        QStringLiteral("its sample rate is %1.").arg(sound.info.samplerate));
    if (sound.info.channels <= 0)
        signalFileFault(path, signalFormatName(SignalFormat::Sound), QStringLiteral("it has no channels."));
    if (lengthDeclared(sound.info)) {
        const std::int64_t perFrame = std::int64_t(sound.info.channels) + 1;
        const std::int64_t frames = sound.info.frames;
        SignalLimits::requireValues(path, frames > std::numeric_limits<std::int64_t>::max() / perFrame
                                              ? std::numeric_limits<std::int64_t>::max()
                                              : frames * perFrame);
    }
}


constexpr sf_count_t kBlockFrames = 1 << 16;
constexpr std::int64_t kPieceFrames = std::int64_t(1) << 21;

// Frames of interleaved samples into one column per channel, from frame `first` on.
void deinterleave(const double *block, std::size_t frames, const std::vector<double *> &outputs, std::size_t first)
{
    const std::size_t channels = outputs.size();
    for (std::size_t c = 0; c < channels; ++c) {
        double *out = outputs[c] + first;
        const double *in = block + c;
        for (std::size_t f = 0; f < frames; ++f)
            out[f] = in[f * channels];
    }
}

// Uncompressed samples in a container whose frames lie at fixed places: a seek lands on the very
// frame, so pieces of the file can be read apart.
bool seeksExactly(const SF_INFO &info)
{
    if (!info.seekable)
        return false;
    switch (info.format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV: case SF_FORMAT_WAVEX: case SF_FORMAT_RF64: case SF_FORMAT_W64:
    case SF_FORMAT_AIFF: case SF_FORMAT_AU: case SF_FORMAT_CAF: break;
    default: return false;
    }
    switch (info.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8: case SF_FORMAT_PCM_U8: case SF_FORMAT_PCM_16: case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32: case SF_FORMAT_FLOAT: case SF_FORMAT_DOUBLE: return true;
    default: return false;
    }
}

// The declared frames in pieces on all cores, each piece through a handle of its own.
void readInPieces(const QString &path, const SF_INFO &declared, const std::vector<double *> &outputs,
                  const LoadControl &control)
{
    const QByteArray name = QFile::encodeName(path);
    const std::int64_t frames = declared.frames;
    const std::size_t pieces = std::size_t((frames + kPieceFrames - 1) / kPieceFrames);
    std::atomic<std::int64_t> done{0};
    parallelFor(
        pieces, control.threads,
        [&](std::size_t piece) {
            control.throwIfCancelled();
            SoundHandle sound;
            sound.file = sf_open(name.constData(), SFM_READ, &sound.info);
            if (!sound.file || sound.info.channels != declared.channels || sound.info.frames != frames)
                signalFileFault(path, signalFormatName(SignalFormat::Sound), QStringLiteral("it changed while it was read."));
            const std::int64_t first = std::int64_t(piece) * kPieceFrames;
            const std::int64_t end = std::min(frames, first + kPieceFrames);
            if (sf_seek(sound.file, first, SEEK_SET) != first)
                signalFileFault(path, signalFormatName(SignalFormat::Sound),
                                QStringLiteral("it cannot be read past frame %1.").arg(first));
            thread_local std::vector<double> block;
            block.resize(std::size_t(kBlockFrames) * std::size_t(declared.channels));
            for (std::int64_t at = first; at < end;) {
                const sf_count_t want = sf_count_t(std::min<std::int64_t>(kBlockFrames, end - at));
                const sf_count_t got = sf_readf_double(sound.file, block.data(), want);
                if (got != want)
                    signalFileFault(path, signalFormatName(SignalFormat::Sound),
                                    QStringLiteral("it ends after frame %1 of the %2 its header declares.")
                                        .arg(at + std::max<sf_count_t>(got, 0))
                                        .arg(frames));
                deinterleave(block.data(), std::size_t(got), outputs, std::size_t(at));
                at += got;
            }
            done += end - first;
        },
        [&] { control.report(done.load(), frames); });
}

} // namespace

namespace SoundFile {

SignalFileContents describe(const QString &path)
{
    SoundHandle sound;
    openSound(path, sound);
    SignalFileContents contents;
    contents.format = SignalFormat::Sound;
    const QString length = lengthDeclared(sound.info) ? QStringLiteral("%1 frames").arg(sound.info.frames)
                                                       : QStringLiteral("a length its header leaves out");
    contents.notes << QStringLiteral("%1 channels at %2 Hz, %3").arg(sound.info.channels).arg(sound.info.samplerate).arg(length);
    return contents;
}

SignalTable read(const QString &path, const LoadControl &control)
{
    SoundHandle sound;
    openSound(path, sound);
    const int channels = sound.info.channels;
    const bool declared = lengthDeclared(sound.info);
    const std::int64_t frames = declared ? std::int64_t(sound.info.frames) : 0;
    SignalTable table;
    table.columns.resize(std::size_t(channels) + 1);
    table.columns[0].name = QStringLiteral("time, s");
    std::vector<double *> outputs;
    for (int c = 0; c < channels; ++c) {
        table.columns[std::size_t(c) + 1].name = QStringLiteral("channel %1").arg(c + 1);
        table.columns[std::size_t(c) + 1].values.resize(std::size_t(frames));
        outputs.push_back(table.columns[std::size_t(c) + 1].values.data());
    }

    std::int64_t done = 0;
    if (seeksExactly(sound.info) && frames > kPieceFrames) {
        readInPieces(path, sound.info, outputs, control);
        done = frames;
        if (sf_seek(sound.file, frames, SEEK_SET) != frames)
            signalFileFault(path, signalFormatName(SignalFormat::Sound),
                            QStringLiteral("it cannot be read past frame %1.").arg(frames));
    }
    // The rest in order: all of a file that cannot seek exactly, and the frames a file holds
    // beyond what its header says, which are kept.
    std::vector<double> block(std::size_t(kBlockFrames) * std::size_t(channels));
    for (;;) {
        control.throwIfCancelled();
        const sf_count_t got = sf_readf_double(sound.file, block.data(), kBlockFrames);
        if (got <= 0)
            break;
        if (!declared)
            SignalLimits::requireValues(path, (done + got) * (std::int64_t(channels) + 1));
        if (done + got > frames) {
            // More frames than the header says, or a length it leaves out: they are kept.
            for (int c = 0; c < channels; ++c) {
                SignalValues &values = table.columns[std::size_t(c) + 1].values;
                if (values.size() < std::size_t(done + got))
                    values.resize(std::size_t(std::max(done + got, 2 * std::int64_t(values.size()))));
                outputs[std::size_t(c)] = values.data();
            }
        }
        deinterleave(block.data(), std::size_t(got), outputs, std::size_t(done));
        done += got;
        control.report(done, declared ? frames : done);
    }
    if (sf_error(sound.file) != SF_ERR_NO_ERROR)
        signalFileFault(path, signalFormatName(SignalFormat::Sound), QString::fromUtf8(sf_strerror(sound.file)));
    if (declared && done < frames)
        signalFileFault(path, signalFormatName(SignalFormat::Sound),
                        QStringLiteral("it ends after frame %1 of the %2 its header declares.").arg(done).arg(frames));
    for (int c = 0; c < channels; ++c)
        table.columns[std::size_t(c) + 1].values.resize(std::size_t(done));

    SignalValues &time = table.columns[0].values;
    time.resize(std::size_t(done));
    const double rate = sound.info.samplerate;
    fillInParallel(time.data(), time.size(), control.threads, [rate](std::size_t i) { return double(i) / rate; });
    return table;
}

} // namespace SoundFile
