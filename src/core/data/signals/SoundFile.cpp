// Sound files on libsndfile: each channel a column of samples (integer formats scaled to -1..1, as
// sound programs show them), after a time column from the sample rate.

#include "core/data/signals/SignalReaders.h"

#include <sndfile.h>

#include <QFile>
#include <QRegularExpression>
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
    for (int c = 0; c < channels; ++c) {
        table.columns[std::size_t(c) + 1].name = QStringLiteral("channel %1").arg(c + 1);
        table.columns[std::size_t(c) + 1].values.resize(std::size_t(frames));
    }

    constexpr sf_count_t kBlock = 1 << 16;
    std::vector<double> block(std::size_t(kBlock) * std::size_t(channels));
    std::int64_t done = 0;
    for (;;) {
        control.throwIfCancelled();
        const sf_count_t got = sf_readf_double(sound.file, block.data(), kBlock);
        if (got <= 0)
            break;
        const std::size_t first = std::size_t(done);
        if (!declared)
            SignalLimits::requireValues(path, (done + got) * (std::int64_t(channels) + 1));
        for (int c = 0; c < channels; ++c) {
            std::vector<double> &values = table.columns[std::size_t(c) + 1].values;
            // A file may hold more frames than its header says: they are kept.
            if (values.size() < first + std::size_t(got))
                values.resize(first + std::size_t(got));
            double *out = values.data() + first;
            const double *in = block.data() + c;
            for (sf_count_t f = 0; f < got; ++f)
                out[f] = in[std::size_t(f) * std::size_t(channels)];
        }
        done += got;
        control.report(done, declared ? frames : done);
    }
    if (sf_error(sound.file) != SF_ERR_NO_ERROR)
        signalFileFault(path, signalFormatName(SignalFormat::Sound), QString::fromUtf8(sf_strerror(sound.file)));
    if (declared && done < frames)
        signalFileFault(path, signalFormatName(SignalFormat::Sound),
                        QStringLiteral("it ends after frame %1 of the %2 its header declares.").arg(done).arg(frames));

    std::vector<double> &time = table.columns[0].values;
    time.resize(std::size_t(done));
    const double rate = sound.info.samplerate;
    for (std::int64_t i = 0; i < done; ++i)
        time[std::size_t(i)] = double(i) / rate;
    return table;
}

} // namespace SoundFile
