// Recordings long enough to be read in several pieces at once, written here by the formats' own
// libraries: every value comes back as the library itself reads it, bit for bit, across the
// pieces' borders.
#include "core/data/signals/SignalFiles.h"

#include <edflib.h>
#include <hdf5.h>
#include <sndfile.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <random>
#include <vector>

namespace {

// The pointer leads into table.columns, so it holds only as long as the table does. A missing name
// gives nullptr, which sameBits accepts and reports.
const SignalColumn *column(const SignalTable &table, const QString &name)
{
    for (const SignalColumn &c : table.columns)
        if (c.name == name)
            return &c;
    return nullptr;
}

// Compares bit patterns, not numbers: 0.0 and -0.0 count as different, and a value one rounding
// step off fails. The first difference ends the comparison and is written with 17 significant
// digits, enough to tell neighbouring doubles apart.
bool sameBits(const SignalColumn *column, const std::vector<double> &expected)
{
    // Null and size are settled first, because the loop below reads column->values up to
    // expected.size().
    if (!column || column->values.size() != expected.size()) {
        qWarning("%s: %zu values, expected %zu", column ? qPrintable(column->name) : "no column",
                 column ? column->values.size() : 0, expected.size());
        return false;
    }
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (std::memcmp(column->values.data() + i, &expected[i], sizeof(double)) != 0) {
            qWarning("%s[%zu] = %.17g, expected %.17g", qPrintable(column->name), i, column->values[i], expected[i]);
            return false;
        }
    return true;
}

// The physical range is spread linearly over the digital one. For Fp1 that is 5.0 over 1999 steps,
// about 0.0025013 a step, so a different order of arithmetic can show in the last bits.
struct EdfSignal
{
    const char *label;
    double physicalMin, physicalMax;
    int digitalMin, digitalMax;
};

// Signals with ranges whose scale is no round number, digital ranges narrower than the samples' width.
const EdfSignal kSignals[] = {
    {"Fp1", -1.7, 3.3, -999, 1000},
    {"Fp2", -0.001, 1234.567, -32768, 32767},
    {"ECG", -8000.25, 7999.75, -30000, 30001},
};
// Also the samples one signal has in one record, as edflib's records last a second unless told
// otherwise; poke relies on this for its offsets.
constexpr int kRate = 256;
// 3000 records of 3 times 256 samples make 4,608,000 bytes at 2 bytes a sample and 6,912,000 at 3,
// annotations not counted.
constexpr int kRecords = 3000; // more data than one block of records

// Writes the recording with edflib, then sets some samples beyond their digital range in place,
// which edflib holds at the range's ends.
QString writeEdf(const QString &path, int fileType)
{
    const bool bdf = fileType == EDFLIB_FILETYPE_BDF || fileType == EDFLIB_FILETYPE_BDFPLUS;
    const int handle = edfopen_file_writeonly(QFile::encodeName(path).constData(), fileType, 3);
    if (handle < 0)
        return {};
    // edflib takes these settings only before the first sample is written.
    for (int s = 0; s < 3; ++s) {
        edf_set_samplefrequency(handle, s, kRate);
        edf_set_label(handle, s, kSignals[s].label);
        edf_set_physical_dimension(handle, s, "uV");
        edf_set_physical_minimum(handle, s, kSignals[s].physicalMin);
        edf_set_physical_maximum(handle, s, kSignals[s].physicalMax);
        edf_set_digital_minimum(handle, s, kSignals[s].digitalMin);
        edf_set_digital_maximum(handle, s, kSignals[s].digitalMax);
    }
    std::mt19937 random(7);
    std::vector<int> samples(kRate);
    // One call writes one record's samples of one signal, and edflib expects the signals in turn,
    // so the signal loop has to be the inner one.
    for (int r = 0; r < kRecords; ++r)
        for (int s = 0; s < 3; ++s) {
            std::uniform_int_distribution<int> digital(kSignals[s].digitalMin, kSignals[s].digitalMax);
            for (int &v : samples)
                v = digital(random);
            edfwrite_digital_samples(handle, samples.data());
        }
    // The onset counts units of 100 microseconds, so 12500 is 1.25 s; -1 stands for no duration.
    if (fileType == EDFLIB_FILETYPE_EDFPLUS || fileType == EDFLIB_FILETYPE_BDFPLUS)
        edfwrite_annotation_utf8(handle, 12500, -1, "Stimulus");
    // Closing completes the header and the annotations, so the patching below has to come after
    // it.
    edfclose_file(handle);

    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return {};
    // The signal count sits in the last 4 of the first 256 bytes. It is read rather than taken as
    // 3, because the "plus" types add a signal for annotations.
    const QByteArray head = file.read(256);
    const int fileSignals = head.mid(252, 4).trimmed().toInt();
    const QByteArray fields = file.read(256 * fileSignals);
    int recordSamples = 0;
    // The signal headers are stored field by field: the 8-character sample counts start 216 bytes
    // per signal in, at 864 for four signals. The annotation signal lengthens the record too and
    // must be in the sum.
    for (int f = 0; f < fileSignals; ++f)
        recordSamples += fields.mid(216 * fileSignals + 8 * f, 8).trimmed().toInt();
    const int width = bdf ? 3 : 2;
    const qint64 records = 256 * (fileSignals + 1);
    // Signal 0 beyond its ends in record 0 and in the last record; signal 2 in a middle one.
    const auto poke = [&](int record, int signal, int sample, int value) {
        // Works because the signals before the wanted one have kRate samples each. In EDF, sample
        // 17 of signal 2 lies (2 * 256 + 17) * 2 = 1058 bytes into its record.
        file.seek(records + qint64(record) * recordSamples * width + (qint64(signal) * kRate + sample) * width);
        // Two's complement, low byte first: -30001 gives CF 8A FF, of which EDF takes the first
        // two.
        const char bytes[3] = {char(value & 0xFF), char((value >> 8) & 0xFF), char((value >> 16) & 0xFF)};
        file.write(bytes, width);
    };
    poke(0, 0, 0, bdf ? 0x7FFFFF : 0x7FFF);
    poke(0, 0, 1, bdf ? -0x800000 : -0x8000);
    // One step outside: 1001 against Fp1's end of 1000, and in the next line -30001 against ECG's
    // end of -30000.
    poke(kRecords - 1, 0, kRate - 1, 1001);
    poke(kRecords / 2, 2, 17, -30001);
    return path;
}

} // namespace

class TestLongRecordings : public QObject
{
    Q_OBJECT

private slots:
    void edfRecordsReadAsEdflibReadsThem_data()
    {
        QTest::addColumn<int>("fileType");
        QTest::newRow("EDF+") << int(EDFLIB_FILETYPE_EDFPLUS);
        QTest::newRow("BDF+") << int(EDFLIB_FILETYPE_BDFPLUS);
    }
    void edfRecordsReadAsEdflibReadsThem()
    {
        QFETCH(int, fileType);
        QTemporaryDir dir;
        const QString path = writeEdf(dir.filePath(QStringLiteral("long.edf")), fileType);
        QVERIFY(!path.isEmpty());

        edf_hdr_struct header{};
        QCOMPARE(edfopen_file_readonly(QFile::encodeName(path).constData(), &header, EDFLIB_DO_NOT_READ_ANNOTATIONS), 0);
        std::vector<std::vector<double>> expected(3);
        for (int s = 0; s < 3; ++s) {
            // 3000 records of 256 samples give 768,000 values a signal; the annotation signal is
            // not among edflib's signalparam entries.
            expected[std::size_t(s)].resize(std::size_t(header.signalparam[s].smp_in_file));
            QCOMPARE(edfread_physical_samples(header.handle, s, int(expected[std::size_t(s)].size()),
                                              expected[std::size_t(s)].data()),
                     int(expected[std::size_t(s)].size()));
        }
        edfclose_file(header.handle);

        const SignalTable table = readSignalFile(SignalFormat::Edf, path, {});
        QCOMPARE(table.columns.size(), std::size_t(4));
        for (int s = 0; s < 3; ++s)
            QVERIFY(sameBits(column(table, QStringLiteral("%1, uV").arg(QLatin1String(kSignals[s].label))),
                             expected[std::size_t(s)]));
    }

    // 16-bit sound of more frames than one piece holds: sample / 32768, the time column i / rate.
    void soundReadInPiecesAsInOne()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("long.wav"));
        // 4,198,625 frames, an odd number, so pieces of any power of two above one frame leave a
        // shorter last piece.
        constexpr sf_count_t kFrames = (sf_count_t(1) << 21) * 2 + 4321;
        SF_INFO info{};
        info.samplerate = 44100;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
        QVERIFY(file);
        std::vector<short> frames(std::size_t(kFrames) * 2);
        // An odd factor modulo 65536 passes through all 16-bit values, both ends included: frame 0
        // gives -32768, frame 1 gives -32437. The right channel has another factor, so swapped
        // channels would not compare equal.
        const auto left = [](std::size_t i) { return int((i * 331) % 65536) - 32768; };
        const auto right = [](std::size_t i) { return int((i * 7919 + 5) % 65536) - 32768; };
        for (std::size_t i = 0; i < std::size_t(kFrames); ++i) {
            frames[2 * i] = short(left(i));
            frames[2 * i + 1] = short(right(i));
        }
        QCOMPARE(sf_writef_short(file, frames.data(), kFrames), kFrames);
        // Closing puts the final lengths into the WAV header; the reading below needs them.
        sf_close(file);

        const SignalTable table = readSignalFile(SignalFormat::Sound, path, {});
        const std::size_t count = std::size_t(kFrames);
        std::vector<double> time(count), one(count), two(count);
        for (std::size_t i = 0; i < time.size(); ++i) {
            // Divided anew for each frame: adding 1 / 44100 step by step would gather rounding
            // errors and miss the bits.
            time[i] = double(i) / 44100;
            one[i] = left(i) / 32768.0;
            two[i] = right(i) / 32768.0;
        }
        QVERIFY(sameBits(column(table, "time, s"), time));
        QVERIFY(sameBits(column(table, "channel 1"), one));
        QVERIFY(sameBits(column(table, "channel 2"), two));
    }

    // Contiguous doubles read from their place in the file in pieces; a compressed dataset and
    // one of integers go through the library; both give the same numbers.
    void hdf5DatasetsReadInPieces()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("long.h5"));
        constexpr hsize_t kRows = 600'001;
        const hid_t file = H5Fcreate(QFile::encodeName(path).constData(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
        QVERIFY(file >= 0);
        std::vector<double> vector(kRows), grid(kRows * 3);
        std::vector<int> integers(kRows);
        for (hsize_t i = 0; i < kRows; ++i) {
            vector[i] = double(i) * 0.25 - 3;
            // Row by row, with a different number in each cell: row 2, column 1 is 6.999. A
            // shifted row or swapped column therefore shows.
            for (hsize_t c = 0; c < 3; ++c)
                grid[i * 3 + c] = double(i) * 3 + double(c) - 1e-3;
            integers[i] = int(i % 1000) - 500;
        }
        const auto write = [&](const char *name, int rank, const hsize_t *dims, hid_t fileType, hid_t memoryType,
                               const void *data, bool compressed) {
            const hid_t space = H5Screate_simple(rank, dims, nullptr);
            const hid_t creation = H5Pcreate(H5P_DATASET_CREATE);
            // HDF5 compresses only chunked datasets; without these settings the layout stays
            // contiguous. The chunk takes dims[1], so a compressed dataset must have two
            // dimensions here. 600,001 rows in chunks of 4096 leave 1985 for the last.
            if (compressed) {
                const hsize_t chunk[2] = {4096, dims[1]};
                H5Pset_chunk(creation, rank, chunk);
                H5Pset_deflate(creation, 6);
            }
            const hid_t set = H5Dcreate2(file, name, fileType, space, H5P_DEFAULT, creation, H5P_DEFAULT);
            H5Dwrite(set, memoryType, H5S_ALL, H5S_ALL, H5P_DEFAULT, data);
            // HDF5 keeps a file open while objects in it are, so these must be closed for H5Fclose
            // below to finish the file before it is read.
            H5Dclose(set);
            H5Pclose(creation);
            H5Sclose(space);
        };
        const hsize_t one[1] = {kRows}, three[2] = {kRows, 3};
        write("/vector", 1, one, H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, vector.data(), false);
        write("/grid", 2, three, H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, grid.data(), false);
        write("/packed", 2, three, H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, grid.data(), true);
        write("/integers", 1, one, H5T_STD_I32LE, H5T_NATIVE_INT, integers.data(), false);
        H5Fclose(file);

        const SignalTable table = readSignalFile(SignalFormat::Hdf5, path, {});
        // One column for the vector, three each for grid and packed, one for the integers.
        QCOMPARE(table.columns.size(), std::size_t(8));
        QVERIFY(sameBits(column(table, "/vector"), vector));
        for (std::size_t c = 0; c < 3; ++c) {
            std::vector<double> expected(kRows);
            for (std::size_t i = 0; i < kRows; ++i)
                expected[i] = grid[i * 3 + c];
            QVERIFY(sameBits(column(table, QStringLiteral("/grid[:,%1]").arg(c)), expected));
            QVERIFY(sameBits(column(table, QStringLiteral("/packed[:,%1]").arg(c)), expected));
        }
        QVERIFY(sameBits(column(table, "/integers"), std::vector<double>(integers.begin(), integers.end())));
    }
};

QTEST_APPLESS_MAIN(TestLongRecordings)
#include "tst_longrecordings.moc"
