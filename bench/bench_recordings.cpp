// Opening recordings the size instruments write: a 32-channel EDF of one hour at 512 Hz (59 M
// values, written here with edflib), an HDF5 file of 20 datasets of 10 M doubles, and one hour of
// stereo sound at 48 kHz, each read into the data base's cells as the window reads it. Peak memory
// is reported as the growth of the process's high-water mark (maxrss) over the first read.
#include "core/Document.h"

#include <edflib.h>
#include <hdf5.h>
#include <sndfile.h>

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <vector>

namespace {

QTemporaryDir &tempDir()
{
    // Built on the first call and shared by the three makers; Qt removes the directory with its
    // files when the static is destroyed at normal exit.
    static QTemporaryDir dir;
    return dir;
}

double maxRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes, so 1,048,576 becomes 1024 MB. The mark never falls while
    // the process runs.
    return double(usage.ru_maxrss) / 1024.0;
}

QString makeEdf()
{
    const QString path = tempDir().filePath(QStringLiteral("hour.edf"));
    if (QFile::exists(path))
        return path;
    constexpr int kSignals = 32, kRate = 512, kSeconds = 3600;
    // A data record lasts one second by default, so it takes kRate samples of each signal. The
    // sine's amplitude of 1000 stays within the physical range of ±3000.
    const int handle = edfopen_file_writeonly_with_params(QFile::encodeName(path).constData(), EDFLIB_FILETYPE_EDFPLUS,
                                                          kSignals, kRate, 3000.0, "uV");
    std::vector<double> record(kRate);
    // edflib wants one call per signal, in signal order, to complete a record, which is why
    // seconds are the outer loop and channels the inner one.
    for (int s = 0; s < kSeconds; ++s)
        for (int c = 0; c < kSignals; ++c) {
            // The sample index runs on across seconds, so the sine has no jump at a record's edge;
            // c only shifts the phase.
            for (int i = 0; i < kRate; ++i)
                record[std::size_t(i)] = 1000.0 * std::sin(0.01 * (s * kRate + i) + c);
            edfwrite_physical_samples(handle, record.data());
        }
    edfclose_file(handle);
    return path;
}

QString makeHdf5()
{
    const QString path = tempDir().filePath(QStringLiteral("big.h5"));
    if (QFile::exists(path))
        return path;
    constexpr hsize_t kRows = 10'000'000;
    const hid_t file = H5Fcreate(QFile::encodeName(path).constData(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
    std::vector<double> values(kRows);
    // One buffer of 80 MB is refilled for each dataset, so the writer never holds all 20.
    for (int d = 0; d < 20; ++d) {
        for (hsize_t i = 0; i < kRows; ++i)
            values[i] = 0.5 * double(i) + d;
        const hid_t space = H5Screate_simple(1, &kRows, nullptr);
        const hid_t set = H5Dcreate2(file, QStringLiteral("/d%1").arg(d).toLatin1().constData(), H5T_IEEE_F64LE, space,
                                     H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
        H5Dwrite(set, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data());
        H5Dclose(set);
        H5Sclose(space);
    }
    H5Fclose(file);
    return path;
}

QString makeWav()
{
    const QString path = tempDir().filePath(QStringLiteral("hour.wav"));
    if (QFile::exists(path))
        return path;
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    std::vector<short> block(2 * 48000);
    for (int s = 0; s < 3600; ++s) {
        for (int i = 0; i < 48000; ++i) {
            // A sawtooth over the whole 16-bit range: index 0 gives -32768, 65535 gives 32767, and
            // 65536 starts again at -32768.
            block[std::size_t(2 * i)] = short((s * 48000 + i) % 65536 - 32768);
            block[std::size_t(2 * i + 1)] = short(-(i % 30000));
        }
        // The count is in frames, not values: 48000 frames take all 96000 shorts of the block.
        sf_writef_short(file, block.data(), 48000);
    }
    sf_close(file);
    return path;
}

void readRecording(benchmark::State &state, const QString &path, TableReader reader, double values)
{
    // Taken after the file is made, so the counter shows only growth above the highest peak so
    // far, the writer's buffers and earlier benchmarks included.
    const double before = maxRssMb();
    for (auto _ : state) {
        // The table dies at the end of each pass, so freeing it is timed too.
        OpenedTable table = Document::readTable(path, reader);
        benchmark::DoNotOptimize(table.rows);
    }
    state.counters["values_M"] = values / 1e6;
    state.counters["peak_added_MB"] = maxRssMb() - before;
    // Worked out from the caller's count, not measured: 200 M values give 1600, in units of 10^6
    // bytes, while maxRssMb divides by 1024 twice.
    state.counters["doubles_MB"] = values * 8 / 1e6;
}

void BM_OpenEdfHour(benchmark::State &state)
{
    const QString path = makeEdf();
    // 58,982,400 signal values plus one further value for each of the 1,843,200 sample rows.
    readRecording(state, path, TableReader::Edf, 32.0 * 512 * 3600 + 512.0 * 3600);
}

void BM_OpenHdf5(benchmark::State &state)
{
    const QString path = makeHdf5();
    readRecording(state, path, TableReader::Hdf5, 20.0 * 10'000'000);
}

void BM_OpenWavHour(benchmark::State &state)
{
    const QString path = makeWav();
    // Two channels and one further value per frame: 518.4 M in all.
    readRecording(state, path, TableReader::Sound, 3.0 * 48000 * 3600);
}

} // namespace

// Wall-clock time counts work on other threads as the user waits for it; the fixed iteration count
// spares trial runs of these long reads.
BENCHMARK(BM_OpenEdfHour)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_OpenHdf5)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_OpenWavHour)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
