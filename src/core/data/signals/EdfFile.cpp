// EDF, EDF+ and BDF recordings on edflib: each signal a column of physical values named with its
// unit, after a time column from the record duration and the signal's samples per record. Signals
// of one sample rate are read together; all members can also be resampled onto the fastest one's
// times (linear interpolation between a slower signal's samples).

#include "core/base/ParallelFor.h"
#include "core/data/signals/SignalReaders.h"

#include <edflib.h>

#include <QFile>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Id shared by describe(), which offers this choice, and read(), which looks for it before
// parsing. The other ids are decimal numbers, so it cannot clash with one of them.
const QString kResampled = QStringLiteral("resampled");

// edflib keeps its open files in one table of its own.
std::mutex &edflibLock()
{
    // Initialised once, even when two threads call first. describe() and read() hold it from
    // before the open until after the close, so their edflib calls do not overlap.
    static std::mutex lock;
    return lock;
}

// Takes the value edflib leaves in the header's filetype field after a failed open, not the return
// value of the open call.
QString openFailure(int code)
{
    switch (code) {
    case EDFLIB_MALLOC_ERROR: return QStringLiteral("there is not enough memory to read its header.");
    case EDFLIB_NO_SUCH_FILE_OR_DIRECTORY: return QStringLiteral("it cannot be opened.");
    case EDFLIB_FILE_CONTAINS_FORMAT_ERRORS: return QStringLiteral("its header contains format errors.");
    case EDFLIB_MAXFILES_REACHED: return QStringLiteral("too many recordings are open.");
    case EDFLIB_FILE_READ_ERROR: return QStringLiteral("it cannot be read.");
    case EDFLIB_FILE_IS_DISCONTINUOUS: return QStringLiteral("it is a discontinuous EDF+ or BDF+ recording, which is not supported.");
    case EDFLIB_NO_SIGNALS: return QStringLiteral("it holds no members.");
    case EDFLIB_NO_SAMPLES_IN_RECORD: return QStringLiteral("its data records hold no samples.");
    default: return QStringLiteral("edflib refuses it (error %1).").arg(code);
    }
}

// Owns an edflib header and, once open is set, the file handle in it. The header has room for the
// parameters of EDFLIB_MAXSIGNALS signals, so it lives on the heap rather than on the stack.
struct Recording
{
    std::unique_ptr<edf_hdr_struct> header = std::make_unique<edf_hdr_struct>();
    bool open = false;
    ~Recording()
    {
        if (open)
            edfclose_file(header->handle);
    }
};

// Leaves the recording open and its header filled, or ends in signalFileFault. Callers rely on a
// positive record duration afterwards.
void openRecording(const QString &path, Recording &recording, bool annotations)
{
    const QByteArray name = QFile::encodeName(path);
    const int code = edfopen_file_readonly(name.constData(), recording.header.get(),
                                           annotations ? EDFLIB_READ_ALL_ANNOTATIONS : EDFLIB_DO_NOT_READ_ANNOTATIONS);
    if (code < 0)
        signalFileFault(path, signalFormatName(SignalFormat::Edf), openFailure(recording.header->filetype));
    // Set before the duration check, so that the destructor closes the file when that check fails.
    recording.open = true;
    // The duration is the divisor in sampleRate(), and a step of zero would give each sample the
    // same time.
    if (recording.header->datarecord_duration <= 0)
        signalFileFault(path, signalFormatName(SignalFormat::Edf), QStringLiteral("its data records last no time."));
}

// Header texts are padded with blanks, hence the trimming. Latin-1 gives each byte a character, so
// stray bytes above 127 cannot make the conversion fail.
QString trimmed(const char *text)
{
    return QString::fromLatin1(text).trimmed();
}

// Label "EEG" with unit "uV" becomes "EEG, uV"; without a unit the label stands alone, with no
// trailing comma.
QString columnName(const edf_param_struct &signal)
{
    const QString unit = trimmed(signal.physdimension);
    return unit.isEmpty() ? trimmed(signal.label) : trimmed(signal.label) + QStringLiteral(", ") + unit;
}

// Samples per second of a signal, for labels.
double sampleRate(const edf_hdr_struct &header, int samplesPerRecord)
{
    // The duration counts units of 100 ns, EDFLIB_TIME_DIMENSION of them to a second: 256 samples
    // in a record of 2 s (20,000,000 units) give 128 Hz.
    return double(samplesPerRecord) * double(EDFLIB_TIME_DIMENSION) / double(header.datarecord_duration);
}

QString rateText(double rate)
{
    return QStringLiteral("%1 Hz").arg(rate, 0, 'g', 12);
}

// Signals grouped by samples per record, the fastest first.
std::map<int, std::vector<int>, std::greater<int>> signalsByRate(const edf_hdr_struct &header)
{
    // The descending order matters to callers: begin() is the default choice and the rate that
    // slower signals are resampled onto. Within a group the signal numbers ascend.
    std::map<int, std::vector<int>, std::greater<int>> groups;
    for (int s = 0; s < header.edfsignals; ++s)
        groups[header.signalparam[s].smp_in_datarecord].push_back(s);
    return groups;
}

// A signal's samples through edflib, one call per block.
void readSignalByLibrary(const QString &path, const Recording &recording, int signal, double *values,
                         const LoadControl &control)
{
    // The slower way, for files whose layout recordLayout() does not confirm. The caller provides
    // room for smp_in_file values.
    const edf_param_struct &param = recording.header->signalparam[signal];
    const std::size_t count = std::size_t(std::max<long long>(0, param.smp_in_file));
    // edflib keeps a read position for each signal; after this seek, each call below goes on where
    // the one before it stopped.
    edfseek(recording.header->handle, signal, 0, EDFSEEK_SET);
    // Blocks let a long signal be cancelled midway and keep each count within int. 2,500,000
    // samples are read as 1,048,576, again 1,048,576, and then 402,848.
    constexpr std::size_t kBlock = std::size_t(1) << 20;
    for (std::size_t first = 0; first < count; first += kBlock) {
        control.throwIfCancelled();
        const int n = int(std::min(kBlock, count - first));
        const int got = edfread_physical_samples(recording.header->handle, signal, n, values + first);
        // A failed read returns a negative number, which the message counts as no samples.
        if (got != n)
            signalFileFault(path, signalFormatName(SignalFormat::Edf),
                            QStringLiteral("signal \"%1\" ends after sample %2 of %3.")
                                .arg(trimmed(param.label))
                                .arg(qint64(first) + std::max(got, 0))
                                .arg(qint64(count)));
    }
}

// Where each signal's samples lie in a data record, from the header edflib has checked.
struct RecordLayout
{
    // Filled by recordLayout() and used by readRecordsInBlocks() to find any sample without
    // edflib. recordBytes includes annotation signals, which have no entry in offsets.
    int bytesPerSample = 2;
    std::int64_t headerBytes = 0;
    std::int64_t recordBytes = 0;
    std::vector<std::int64_t> offsets; // of edflib's signals, in bytes from the record's start
};

// The layout when the header's fields agree with what edflib made of them; nullopt else.
std::optional<RecordLayout> recordLayout(const QString &path, const edf_hdr_struct &header)
{
    // Reads the header a second time, straight from the file, and compares it with edflib's. Any
    // doubt returns nullopt, which is no error: read() then goes through edflib.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray head = file.read(256);
    if (head.size() != 256)
        return std::nullopt;
    bool ok = false;
    // This count includes annotation signals, which edflib leaves out of edfsignals, so it may be
    // larger but not smaller.
    const int fileSignals = head.mid(252, 4).trimmed().toInt(&ok);
    if (!ok || fileSignals < header.edfsignals || fileSignals > EDFLIB_MAXSIGNALS)
        return std::nullopt;
    // The signal headers are stored field by field: first the labels of all signals, then the next
    // field of all signals. With 3 signals, the sample count of signal 1 therefore lies at 216 * 3
    // + 8 = 656.
    const QByteArray fields = file.read(256 * std::int64_t(fileSignals));
    if (fields.size() != 256 * fileSignals)
        return std::nullopt;
    RecordLayout layout;
    layout.bytesPerSample = header.filetype == EDFLIB_FILETYPE_BDF || header.filetype == EDFLIB_FILETYPE_BDFPLUS ? 3 : 2;
    layout.headerBytes = 256 * (std::int64_t(fileSignals) + 1);
    const bool plus = header.filetype == EDFLIB_FILETYPE_EDFPLUS || header.filetype == EDFLIB_FILETYPE_BDFPLUS;
    for (int f = 0; f < fileSignals; ++f) {
        const QByteArray label = fields.mid(16 * f, 16).trimmed();
        const int samples = fields.mid(216 * fileSignals + 8 * f, 8).trimmed().toInt(&ok);
        if (!ok || samples < 0)
            return std::nullopt;
        // Only the plus formats reserve these labels; in plain EDF or BDF such a signal is
        // ordinary data and gets an offset.
        const bool annotations = plus && (label == "EDF Annotations" || label == "BDF Annotations");
        if (!annotations) {
            const std::size_t s = layout.offsets.size();
            // The index is checked before signalparam is read with it. A differing sample count
            // means the numbering here and edflib's have come apart.
            if (int(s) >= header.edfsignals || header.signalparam[s].smp_in_datarecord != samples)
                return std::nullopt;
            // With 2-byte samples and signals of 256 samples, 60 annotation samples and 64
            // samples, the offsets are 0 and 512 + 120 = 632, and the record has 760 bytes.
            layout.offsets.push_back(layout.recordBytes);
        }
        // Annotation signals count too, since their bytes lie between those of the others.
        layout.recordBytes += std::int64_t(samples) * layout.bytesPerSample;
    }
    // A record size of zero must not get through: readRecordsInBlocks() divides by it.
    if (int(layout.offsets.size()) != header.edfsignals || layout.recordBytes <= 0)
        return std::nullopt;
    return layout;
}

// One signal's destination in a block-wise read: physical = bitvalue * (offset + digital), the
// digital value held within its range, as edflib reads it.
struct SignalTarget
{
    // The start of the whole signal's column, not of one block; decodeRecord() finds its place in
    // it from the record number. The memory belongs to the caller.
    double *values = nullptr;
    std::int64_t byteOffset = 0;
    int samples = 0;
    int digitalMin = 0, digitalMax = 0;
    double bitValue = 0, offset = 0;
};

SignalTarget targetOf(const edf_param_struct &param, std::int64_t byteOffset, double *values)
{
    SignalTarget target;
    target.values = values;
    target.byteOffset = byteOffset;
    target.samples = param.smp_in_datarecord;
    target.digitalMin = param.dig_min;
    target.digitalMax = param.dig_max;
    // Physical units per digital step; neither range may be empty, as both lines divide. For -200
    // to 200 over -2048 to 2047 it is 400 / 4095, and the offset is 2047.5 - 2047 = 0.5, so
    // digital 2047 gives 200 and -2048 gives -200.
    target.bitValue = (param.phys_max - param.phys_min) / double(param.dig_max - param.dig_min);
    target.offset = param.phys_max / target.bitValue - param.dig_max;
    return target;
}

// The sample width is a template argument, so the choice between the two forms is not made anew
// for each sample.
template <int Bytes>
void decodeRecord(const unsigned char *record, std::int64_t index, const SignalTarget &target)
{
    const unsigned char *p = record + target.byteOffset;
    // index is the record's number in the file, so record 3 of a signal with 256 samples fills
    // values 768 to 1023. Different records fill separate ranges, which lets threads decode
    // without a lock.
    double *out = target.values + index * target.samples;
    for (int i = 0; i < target.samples; ++i, p += Bytes) {
        int digital;
        if constexpr (Bytes == 2) {
            // Low byte first; the cast to 16 bits restores the sign, so FF FF becomes 65535 and
            // then -1.
            digital = std::int16_t(std::uint16_t(p[0] | (p[1] << 8)));
        } else {
            digital = int(std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16));
            // Bit 23 is the sign of a 24-bit sample: FF FF FF is 16,777,215, less 16,777,216 gives
            // -1.
            if (digital & 0x800000)
                digital -= 0x1000000;
        }
        digital = std::clamp(digital, target.digitalMin, target.digitalMax);
        out[i] = target.bitValue * (target.offset + double(digital));
    }
}

// The data records read in large blocks on all cores, each block decoded into every target.
void readRecordsInBlocks(const QString &path, const edf_hdr_struct &header, const RecordLayout &layout,
                         const std::vector<SignalTarget> &targets, const LoadControl &control)
{
    const QByteArray name = QFile::encodeName(path);
    // A descriptor apart from edflib's. pread takes its offset as an argument, so the threads
    // share this one without disturbing each other's position.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        signalFileFault(path, signalFormatName(SignalFormat::Edf), QStringLiteral("it cannot be opened."));
    // Closes the descriptor however the function is left, by a fault or a cancellation too.
    const std::unique_ptr<int, void (*)(int *)> closer(new int(fd), [](int *f) {
        ::close(*f);
        delete f;
    });
    const std::int64_t records = header.datarecords_in_file;
    // As many whole records as fit in 4 MiB, but at least one when a single record is larger.
    // Records of 760 bytes give 5518 to a block.
    const std::int64_t perBlock = std::max<std::int64_t>(1, (std::int64_t(4) << 20) / layout.recordBytes);
    // Rounded up: 10,000 records in blocks of 5518 make 2 blocks, the second with 4482 records.
    const std::size_t blocks = std::size_t((records + perBlock - 1) / perBlock);
    std::atomic<std::int64_t> done{0};
    parallelFor(
        blocks, control.threads,
        [&](std::size_t block) {
            control.throwIfCancelled();
            const std::int64_t first = std::int64_t(block) * perBlock;
            const std::int64_t count = std::min(perBlock, records - first);
            // Kept by each thread from block to block, so that its memory is reused.
            thread_local std::vector<unsigned char> buffer;
            buffer.resize(std::size_t(count * layout.recordBytes));
            std::size_t have = 0;
            // pread may return fewer bytes than asked for, so it is repeated from where it
            // stopped; a call interrupted by a signal is tried again.
            while (have < buffer.size()) {
                const ssize_t got = ::pread(fd, buffer.data() + have, buffer.size() - have,
                                            off_t(layout.headerBytes + first * layout.recordBytes + std::int64_t(have)));
                if (got < 0 && errno == EINTR)
                    continue;
                // Zero means the file ended early. The message counts records from 1: with first
                // 5518 and 1600 bytes of 760-byte records read, it names record 5518 + 2 + 1 =
                // 5521.
                if (got <= 0)
                    signalFileFault(path, signalFormatName(SignalFormat::Edf),
                                    QStringLiteral("it ends within data record %1 of %2.")
                                        .arg(first + std::int64_t(have) / layout.recordBytes + 1)
                                        .arg(records));
                have += std::size_t(got);
            }
            for (std::int64_t r = 0; r < count; ++r) {
                const unsigned char *record = buffer.data() + r * layout.recordBytes;
                for (const SignalTarget &target : targets) {
                    if (layout.bytesPerSample == 2)
                        decodeRecord<2>(record, first + r, target);
                    else
                        decodeRecord<3>(record, first + r, target);
                }
            }
            // Blocks finish in any order, so progress is a sum of finished records rather than a
            // position.
            done += count;
        },
        [&] { control.report(done.load(), records); });
}

// Times of samples 0 .. count - 1 of a signal with samplesPerRecord samples in each record.
SignalValues sampleTimes(const edf_hdr_struct &header, int samplesPerRecord, std::size_t count, int threads)
{
    SignalValues times(count);
    // Each time is a product of step and index, not a running sum, so rounding errors do not build
    // up over a long recording.
    const long double step = (long double)header.datarecord_duration / EDFLIB_TIME_DIMENSION / samplesPerRecord;
    fillInParallel(times.data(), count, threads, [step](std::size_t i) { return double(step * (long double)i); });
    return times;
}

// The signal's values at the times of a faster one: linear between its own samples, its last value
// after its end.
SignalValues resampled(const SignalValues &values, int from, int to, std::size_t count)
{
    SignalValues out(count);
    for (std::size_t k = 0; k < count; ++k) {
        // Sample k of the faster signal lies at k * from / to samples of this one.
        const std::int64_t scaled = std::int64_t(k) * from;
        // Whole-number division keeps the position exact however large k is. From 64 to 256
        // samples per record, k = 5 gives 320: i = 1 and fraction 64 / 256 = 0.25, a quarter of
        // the way from sample 1 to sample 2.
        const std::size_t i = std::size_t(scaled / to);
        const double fraction = double(scaled % to) / to;
        // A signal without samples gives NaN throughout; this test also has to come before back()
        // is called.
        if (values.empty())
            out[k] = 0.0 / 0.0;
        else if (i + 1 >= values.size())
            out[k] = values.back();
        else
            out[k] = fraction == 0 ? values[i] : values[i] + fraction * (values[i + 1] - values[i]);
    }
    return out;
}

} // namespace

namespace EdfFile {

SignalFileContents describe(const QString &path)
{
    // Taken before the recording is declared, so the file is closed before the lock is released.
    // read() keeps the same order.
    std::lock_guard guard(edflibLock());
    Recording recording;
    openRecording(path, recording, true);
    const edf_hdr_struct &header = *recording.header;
    SignalFileContents contents;
    contents.format = SignalFormat::Edf;
    contents.oneChoiceOnly = true;
    const auto groups = signalsByRate(header);
    std::int64_t all = 0;
    for (const auto &[samples, members] : groups) {
        SignalChoice choice;
        // The samples per record, which read() turns back into a number to find the group.
        choice.id = QString::number(samples);
        QStringList names;
        for (int s : members) {
            names << trimmed(header.signalparam[s].label);
            choice.values += header.signalparam[s].smp_in_file;
        }
        choice.label = QStringLiteral("%1: %2").arg(rateText(sampleRate(header, samples)), names.join(QStringLiteral(", ")));
        all += choice.values;
        contents.choices.push_back(choice);
    }
    // The groups come fastest first, so this is the rate read() also takes when nothing is chosen.
    contents.choices.front().chosen = true;
    // With a single rate there is nothing to resample.
    if (groups.size() > 1) {
        SignalChoice choice;
        choice.id = kResampled;
        choice.label = QStringLiteral("All members, resampled onto %1").arg(rateText(sampleRate(header, groups.begin()->first)));
        // After resampling each signal has as many values as the fastest: 5 signals beside one of
        // 76,800 samples count as 384,000.
        choice.values = std::int64_t(header.edfsignals) * header.signalparam[groups.begin()->second.front()].smp_in_file;
        contents.choices.push_back(choice);
    }
    for (long long n = 0; n < header.annotations_in_file; ++n) {
        edf_annotation_struct annotation{};
        // An annotation edflib cannot give is passed over. Onsets are in edflib's time units:
        // 15,000,000 becomes "1.5 s".
        if (edf_get_annotation(header.handle, int(n), &annotation) == 0)
            contents.notes << QStringLiteral("%1 s: %2")
                                  .arg(double(annotation.onset) / EDFLIB_TIME_DIMENSION, 0, 'g', 15)
                                  .arg(QString::fromUtf8(annotation.annotation));
    }
    return contents;
}

SignalTable read(const QString &path, const QStringList &chosen, const LoadControl &control)
{
    std::lock_guard guard(edflibLock());
    Recording recording;
    openRecording(path, recording, true);
    const edf_hdr_struct &header = *recording.header;
    const auto groups = signalsByRate(header);
    const QString choice = chosen.value(0, QString::number(groups.begin()->first));
    const bool resample = choice == kResampled;
    bool known = false;
    const int samples = resample ? groups.begin()->first : choice.toInt(&known);
    // Past this check samples is a key of groups, which groups.at(samples) below needs.
    if (!resample && (!known || !groups.count(samples)))
        signalFileFault(path, signalFormatName(SignalFormat::Edf), QStringLiteral("it has no members at that rate."));

    std::vector<int> members;
    for (const auto &[rate, group] : groups)
        if (resample || rate == samples)
            members.insert(members.end(), group.begin(), group.end());
    // The groups were appended by rate; sorting by signal number puts the columns back in the
    // file's order.
    std::sort(members.begin(), members.end());
    std::int64_t total = 0;
    for (int s : members)
        total += header.signalparam[s].smp_in_file;
    SignalLimits::requireValues(path, total);

    // Signals with equal samples per record have equal lengths, so the first of the group stands
    // for the others.
    const std::size_t rows = std::size_t(header.signalparam[groups.at(samples).front()].smp_in_file);
    SignalTable table;
    table.columns.push_back({QStringLiteral("time, s"), sampleTimes(header, samples, rows, control.threads)});
    std::vector<SignalValues> read;
    // Each signal is first read at its own rate and full length, even when it is resampled later.
    for (int s : members)
        read.emplace_back(std::size_t(std::max<long long>(0, header.signalparam[s].smp_in_file)));
    if (const std::optional<RecordLayout> layout = recordLayout(path, header)) {
        std::vector<SignalTarget> targets;
        // Offsets go by edflib's signal number, buffers by place in members. The targets hold raw
        // pointers into read, so its vectors must not be added to or resized until the reading is
        // over.
        for (std::size_t m = 0; m < members.size(); ++m)
            targets.push_back(targetOf(header.signalparam[members[m]], layout->offsets[std::size_t(members[m])], read[m].data()));
        readRecordsInBlocks(path, header, *layout, targets, control);
    } else {
        // Progress here counts samples, signal by signal, where the block reader counts records.
        std::int64_t done = 0;
        for (std::size_t m = 0; m < members.size(); ++m) {
            readSignalByLibrary(path, recording, members[m], read[m].data(), control);
            done += std::int64_t(read[m].size());
            control.report(done, total);
        }
    }
    for (std::size_t m = 0; m < members.size(); ++m) {
        const edf_param_struct &param = header.signalparam[members[m]];
        // Applies only to the resampled choice, since otherwise the members share one rate. The
        // result has rows values and so matches the time column.
        if (param.smp_in_datarecord != samples)
            read[m] = resampled(read[m], param.smp_in_datarecord, samples, rows);
        table.columns.push_back({columnName(param), std::move(read[m])});
    }
    for (const auto &[rate, group] : groups)
        if (!resample && rate != samples)
            for (int s : group)
                table.notes << QStringLiteral("Left out: %1 at %2").arg(columnName(header.signalparam[s]),
                                                                         rateText(sampleRate(header, rate)));
    return table;
}

} // namespace EdfFile
