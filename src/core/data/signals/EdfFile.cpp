// EDF, EDF+ and BDF recordings on edflib: each signal a column of physical values named with its
// unit, after a time column from the record duration and the signal's samples per record. Signals
// of one sample rate are read together; all members can also be resampled onto the fastest one's
// times (linear interpolation between a slower signal's samples).

#include "core/data/signals/SignalReaders.h"

#include <edflib.h>

#include <QFile>
#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

namespace {

const QString kResampled = QStringLiteral("resampled");

// edflib keeps its open files in one table of its own.
std::mutex &edflibLock()
{
    static std::mutex lock;
    return lock;
}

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

void openRecording(const QString &path, Recording &recording, bool annotations)
{
    const QByteArray name = QFile::encodeName(path);
    const int code = edfopen_file_readonly(name.constData(), recording.header.get(),
                                           annotations ? EDFLIB_READ_ALL_ANNOTATIONS : EDFLIB_DO_NOT_READ_ANNOTATIONS);
    if (code < 0)
        signalFileFault(path, signalFormatName(SignalFormat::Edf), openFailure(recording.header->filetype));
    recording.open = true;
    if (recording.header->datarecord_duration <= 0)
        signalFileFault(path, signalFormatName(SignalFormat::Edf), QStringLiteral("its data records last no time."));
}

QString trimmed(const char *text)
{
    return QString::fromLatin1(text).trimmed();
}

QString columnName(const edf_param_struct &signal)
{
    const QString unit = trimmed(signal.physdimension);
    return unit.isEmpty() ? trimmed(signal.label) : trimmed(signal.label) + QStringLiteral(", ") + unit;
}

// Samples per second of a signal, for labels.
double sampleRate(const edf_hdr_struct &header, int samplesPerRecord)
{
    return double(samplesPerRecord) * double(EDFLIB_TIME_DIMENSION) / double(header.datarecord_duration);
}

QString rateText(double rate)
{
    return QStringLiteral("%1 Hz").arg(rate, 0, 'g', 12);
}

// Signals grouped by samples per record, the fastest first.
std::map<int, std::vector<int>, std::greater<int>> signalsByRate(const edf_hdr_struct &header)
{
    std::map<int, std::vector<int>, std::greater<int>> groups;
    for (int s = 0; s < header.edfsignals; ++s)
        groups[header.signalparam[s].smp_in_datarecord].push_back(s);
    return groups;
}

std::vector<double> readSignal(const QString &path, const Recording &recording, int signal,
                               const LoadControl &control, std::int64_t &done, std::int64_t total)
{
    const edf_param_struct &param = recording.header->signalparam[signal];
    std::vector<double> values(std::size_t(std::max<long long>(0, param.smp_in_file)));
    edfseek(recording.header->handle, signal, 0, EDFSEEK_SET);
    constexpr std::size_t kBlock = std::size_t(1) << 20;
    for (std::size_t first = 0; first < values.size(); first += kBlock) {
        control.throwIfCancelled();
        const int count = int(std::min(kBlock, values.size() - first));
        const int got = edfread_physical_samples(recording.header->handle, signal, count, values.data() + first);
        if (got != count)
            signalFileFault(path, signalFormatName(SignalFormat::Edf),
                            QStringLiteral("signal \"%1\" ends after sample %2 of %3.")
                                .arg(trimmed(param.label))
                                .arg(qint64(first) + std::max(got, 0))
                                .arg(qint64(values.size())));
        done += count;
        control.report(done, total);
    }
    return values;
}

// Times of samples 0 .. count - 1 of a signal with samplesPerRecord samples in each record.
std::vector<double> sampleTimes(const edf_hdr_struct &header, int samplesPerRecord, std::size_t count)
{
    std::vector<double> times(count);
    const long double step = (long double)header.datarecord_duration / EDFLIB_TIME_DIMENSION / samplesPerRecord;
    for (std::size_t i = 0; i < count; ++i)
        times[i] = double(step * (long double)i);
    return times;
}

// The signal's values at the times of a faster one: linear between its own samples, its last value
// after its end.
std::vector<double> resampled(const std::vector<double> &values, int from, int to, std::size_t count)
{
    std::vector<double> out(count);
    for (std::size_t k = 0; k < count; ++k) {
        // Sample k of the faster signal lies at k * from / to samples of this one.
        const std::int64_t scaled = std::int64_t(k) * from;
        const std::size_t i = std::size_t(scaled / to);
        const double fraction = double(scaled % to) / to;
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
    contents.choices.front().chosen = true;
    if (groups.size() > 1) {
        SignalChoice choice;
        choice.id = kResampled;
        choice.label = QStringLiteral("All members, resampled onto %1").arg(rateText(sampleRate(header, groups.begin()->first)));
        choice.values = std::int64_t(header.edfsignals) * header.signalparam[groups.begin()->second.front()].smp_in_file;
        contents.choices.push_back(choice);
    }
    for (long long n = 0; n < header.annotations_in_file; ++n) {
        edf_annotation_struct annotation{};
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
    if (!resample && (!known || !groups.count(samples)))
        signalFileFault(path, signalFormatName(SignalFormat::Edf), QStringLiteral("it has no members at that rate."));

    std::vector<int> members;
    for (const auto &[rate, group] : groups)
        if (resample || rate == samples)
            members.insert(members.end(), group.begin(), group.end());
    std::sort(members.begin(), members.end());
    std::int64_t total = 0;
    for (int s : members)
        total += header.signalparam[s].smp_in_file;
    SignalLimits::requireValues(path, total);

    const std::size_t rows = std::size_t(header.signalparam[groups.at(samples).front()].smp_in_file);
    SignalTable table;
    table.columns.push_back({QStringLiteral("time, s"), sampleTimes(header, samples, rows)});
    std::int64_t done = 0;
    for (int s : members) {
        const edf_param_struct &param = header.signalparam[s];
        std::vector<double> values = readSignal(path, recording, s, control, done, total);
        if (param.smp_in_datarecord != samples)
            values = resampled(values, param.smp_in_datarecord, samples, rows);
        table.columns.push_back({columnName(param), std::move(values)});
    }
    for (const auto &[rate, group] : groups)
        if (!resample && rate != samples)
            for (int s : group)
                table.notes << QStringLiteral("Left out: %1 at %2").arg(columnName(header.signalparam[s]),
                                                                         rateText(sampleRate(header, rate)));
    return table;
}

} // namespace EdfFile
