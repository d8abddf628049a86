// Recordings written by other programs (see scripts/make-signal-fixtures) read back exactly: the
// expected values are computed here from the integers the fixtures were made of.
#include "core/base/NumberText.h"
#include "core/data/CellStore.h"
#include "core/data/ColumnExtraction.h"
#include "core/data/signals/SignalFiles.h"

#include <QFile>
#include <QTest>

#include <bit>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <functional>

namespace {

// The directory macro has to expand to a string literal, because it is joined to "/signals/" at
// compile time. The name is taken as Latin-1.
QString fixture(const char *name)
{
    return QStringLiteral(VESPRAL_TEST_DATA "/signals/") + QLatin1String(name);
}

// Picks the reader from the first 1024 bytes, as the format tests do. Content that is not
// recognised goes to the MATLAB reader and a file that cannot be opened to the sound reader, so
// failureOf still has a reader to call for such a path.
SignalFormat formatOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return SignalFormat::Sound;
    return signalFormatOfContent(file.read(1024)).value_or(SignalFormat::Matlab);
}

// The first column of that name, or null. The pointer leads into the table's own vector, so it
// holds only as long as the table lives and its columns are left alone.
const SignalColumn *column(const SignalTable &table, const QString &name)
{
    for (const SignalColumn &c : table.columns)
        if (c.name == name)
            return &c;
    return nullptr;
}

// The column holds exactly value(i) for i = 0 .. count - 1.
bool holds(const SignalTable &table, const QString &name, std::size_t count, const std::function<double(int)> &value)
{
    const SignalColumn *c = column(table, name);
    if (!c) {
        qWarning("no column %s", qPrintable(name));
        return false;
    }
    // Checked before the loop so that the indexing stays in range, and so that surplus values fail
    // as well as missing ones.
    if (c->values.size() != count) {
        qWarning("%s: %zu values, expected %zu", qPrintable(name), c->values.size(), count);
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        // Compared with no tolerance: the expected value must come from arithmetic that rounds to
        // the very same double. A NaN on either side counts as a mismatch, while 0 and -0 count as
        // equal.
        if (c->values[i] != value(int(i))) {
            qWarning("%s[%zu] = %.17g, expected %.17g", qPrintable(name), i, c->values[i], value(int(i)));
            return false;
        }
    }
    return true;
}

// Left channel of the stereo fixtures as 16-bit integers. Sample 0 is -32768 and sample 99 is 99 *
// 331 - 32768 = 1; the remainder would first wrap at i = 198, beyond the 100 samples compared.
int wavLeft(int i)
{
    return (i * 331) % 65536 - 32768;
}

// Gives the message of the AppError that reading raises, or an empty string when the file reads.
// An exception of another type passes through and fails the calling test.
QString failureOf(const QString &path, const QStringList &chosen = {})
{
    try {
        readSignalFile(formatOf(path), path, chosen);
    } catch (const AppError &error) {
        return error.message();
    }
    return {};
}

} // namespace

// Each test takes a fixture by name and checks one side of the reading path: recognising the
// format from content, describing the choices a file offers, reading the chosen ones into a
// SignalTable, and putting that table into a CellStore. The ids that describeSignalFile gives are
// what readSignalFile takes as its selection; an empty selection leaves the choice to the reader.
class TestSignalFiles : public QObject
{
    Q_OBJECT

private slots:
    // The formats travel as int, which QTest columns take without a metatype declaration. BDF is
    // expected under the same format as EDF, and WAV and FLAC share one, while a v7.3 MAT-file
    // must come out as MATLAB although its container is HDF5.
    void formatsAreRecognisedByContent_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("format");
        QTest::newRow("EDF+") << "two-rates.edf" << int(SignalFormat::Edf);
        QTest::newRow("BDF") << "one.bdf" << int(SignalFormat::Edf);
        QTest::newRow("MATLAB 5") << "v5.mat" << int(SignalFormat::Matlab);
        QTest::newRow("MATLAB 7.3") << "v73.mat" << int(SignalFormat::Matlab);
        QTest::newRow("HDF5") << "data.h5" << int(SignalFormat::Hdf5);
        QTest::newRow("WAV") << "stereo.wav" << int(SignalFormat::Sound);
        QTest::newRow("FLAC") << "stereo.flac" << int(SignalFormat::Sound);
    }
    void formatsAreRecognisedByContent()
    {
        QFETCH(QString, name);
        QFETCH(int, format);
        QFile file(fixture(name.toLatin1().constData()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The -1 stands for "not recognised", so an empty result fails the comparison instead of
        // passing as some real format.
        QCOMPARE(int(signalFormatOfContent(file.read(1024)).value_or(SignalFormat(-1))), format);
        QVERIFY(!signalFormatOfContent("a,b\n1,2\n"));
    }

    // MATLAB's header text varies with the writer (an early v7.3 says "7.0 ... HDF5 schema"); the
    // endian mark at byte 126 tells a MAT-file from a text that starts with the word.
    void matFilesAreToldByTheirHeadersMark()
    {
        QByteArray header("MATLAB 7.0 MAT-file, Platform: GLNX86, Created on: Sat Oct  4 19:01:58 2008 HDF5 schema 0.05 .");
        // Padding to 124 bytes puts the version at bytes 124 and 125 and the mark "IM" at 126 and
        // 127. The length 4 is given explicitly because the literal starts with a zero byte, at
        // which a plain C string would end.
        header = header.leftJustified(124, ' ') + QByteArray("\x00\x02IM", 4);
        QCOMPARE(int(signalFormatOfContent(header).value_or(SignalFormat(-1))), int(SignalFormat::Matlab));
        // Longer than 128 bytes, so that byte 126 exists and holds an 'x': the text has to be
        // turned down for its missing mark, not for being short.
        QByteArray text = QByteArray("MATLAB and other programs\n").leftJustified(200, 'x');
        QVERIFY(!signalFormatOfContent(text));
    }

    // 16-bit samples scaled by 1/32768 as sound programs show them, a time column from the rate;
    // FLAC is the same sound, losslessly packed by sox (also with the header's length left out).
    void soundChannelsAreColumns_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("wav") << "stereo.wav";
        QTest::newRow("flac") << "stereo.flac";
        QTest::newRow("flac without its length") << "unknown-length.flac";
    }
    void soundChannelsAreColumns()
    {
        QFETCH(QString, name);
        const QString path = fixture(name.toLatin1().constData());
        const SignalTable table = readSignalFile(SignalFormat::Sound, path, {});
        QCOMPARE(table.columns.size(), std::size_t(3));
        QVERIFY(holds(table, "time, s", 100, [](int i) { return i / 8000.0; }));
        QVERIFY(holds(table, "channel 1", 100, [](int i) { return wavLeft(i) / 32768.0; }));
        // The right channel is -left - 1, which stays within 16 bits: left -32768 gives 32767,
        // where plain negation would give 32768. The channels differ at every sample, so swapping
        // them would show.
        QVERIFY(holds(table, "channel 2", 100, [](int i) { return (-wavLeft(i) - 1) / 32768.0; }));
    }

    // Physical value = physical minimum + (digital - digital minimum) * physical range / digital range;
    // the fixture's ranges make that exact in binary.
    void edfSignalsOfOneRate()
    {
        const QString path = fixture("two-rates.edf");
        const SignalFileContents contents = describeSignalFile(SignalFormat::Edf, path);
        QVERIFY(contents.oneChoiceOnly);
        // The order matters below: choice 0 is the faster signal, choice 1 the slower one, and
        // choice 2 both on the faster signal's times.
        QCOMPARE(contents.choices.size(), std::size_t(3));
        QVERIFY(contents.choices[0].chosen);
        QVERIFY(signalFactTexts(contents.notes).contains("0.25 s: Stimulus"));
        QVERIFY(signalFactTexts(contents.notes).contains("1 s: Eyes closed"));

        const auto fp1 = [](int i) { return double(i * 1000 - 5000); };
        // The scale 32767.5 / 65535 is exactly 0.5. The digital value i * 3 - 7 gives -16384 +
        // 32761 * 0.5 = -3.5 for i = 0 and then rises by 1.5 a sample.
        const auto resp = [](int i) { return -16384 + (i * 3 - 7 + 32768) * (32767.5 / 65535); };
        const SignalTable fast = readSignalFile(SignalFormat::Edf, path, {contents.choices[0].id});
        QCOMPARE(fast.columns.size(), std::size_t(2));
        QVERIFY(holds(fast, "time, s", 12, [](int i) { return i * 0.125; }));
        QVERIFY(holds(fast, "Fp1, uV", 12, fp1));
        // The signal that was left out has to be named in the notes, since the two columns alone
        // would not show that the file holds more.
        QVERIFY(signalFactTexts(fast.notes).join('\n').contains("Resp"));

        const SignalTable slow = readSignalFile(SignalFormat::Edf, path, {contents.choices[1].id});
        QVERIFY(holds(slow, "time, s", 6, [](int i) { return i * 0.25; }));
        QVERIFY(holds(slow, "Resp, mV", 6, resp));

        // Onto the faster signal's times: halfway values between the slower one's samples.
        const SignalTable both = readSignalFile(SignalFormat::Edf, path, {contents.choices[2].id});
        QVERIFY(holds(both, "Fp1, uV", 12, fp1));
        QVERIFY(holds(both, "Resp, mV", 12, [&](int k) {
            if (k % 2 == 0)
                return resp(k / 2);
            // An odd k lies midway between slow samples k / 2 and k / 2 + 1: k = 1 gives -3.5 +
            // 0.5 * 1.5 = -2.75. At k = 11 there is no seventh slow sample, so the last one is
            // held.
            return k / 2 + 1 < 6 ? resp(k / 2) + 0.5 * (resp(k / 2 + 1) - resp(k / 2)) : resp(5);
        }));
    }

    void bdfHolds24BitSamples()
    {
        const SignalTable table = readSignalFile(SignalFormat::Edf, fixture("one.bdf"), {});
        // The values run from -400000 to 100000, beyond what 16 bits hold, so reading the samples
        // at EDF's width would fail here.
        QVERIFY(holds(table, "Status, uV", 6, [](int i) { return double(i * 100000 - 400000); }));
        // Thirds of a second have no exact double, so the expected time is divided in long double
        // and then rounded to double.
        QVERIFY(holds(table, "time, s", 6, [](int i) { return double((long double)i / 3); }));
    }

    // scipy's savemat for v4 and v5, h5py for v7.3: vectors by name, matrices by column, the rest
    // named as not supported.
    void matlabVariables_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("matrix");
        QTest::newRow("v4") << "v4.mat" << true;
        QTest::newRow("v5") << "v5.mat" << true;
        QTest::newRow("v7.3") << "v73.mat" << false;
    }
    void matlabVariables()
    {
        QFETCH(QString, name);
        QFETCH(bool, matrix);
        const QString path = fixture(name.toLatin1().constData());
        // A detour through float would turn 1e-300 into 0 and cut the digits of the last value.
        const double x[] = {0.5, -1.25, 3.0, 1e-300, 123456789.123456789};
        const SignalTable table = readSignalFile(SignalFormat::Matlab, path, {});
        QVERIFY(holds(table, "x", 5, [&](int i) { return x[i]; }));
        // The entries count along the rows, (3r + c) * 7 - 20, whereas MATLAB stores by column, so
        // a transposed read fails: row 1 of m(:,3) is 5 * 7 - 20 = 15. Column names count from 1
        // and the loop from 0.
        if (matrix)
            for (int c = 0; c < 3; ++c)
                QVERIFY(holds(table, QStringLiteral("m(:,%1)").arg(c + 1), 4, [c](int r) { return (3 * r + c) * 7 - 20.0; }));
    }
    void matlabNamesWhatItCannotRead()
    {
        const SignalFileContents contents = describeSignalFile(SignalFormat::Matlab, fixture("v5.mat"));
        QStringList unreadable;
        for (const SignalChoice &choice : contents.choices)
            if (!choice.readable)
                unreadable << choice.id + ": " + signalFactText(choice.why);
        // Sorted so that the comparison does not depend on the order in which the file lists its
        // variables.
        unreadable.sort();
        QCOMPARE(unreadable, QStringList({"c: cell array: not supported", "name: text: not supported",
                                          "s: structure: not supported"}));
    }

    void hdf5Datasets()
    {
        const QString path = fixture("data.h5");
        const SignalFileContents contents = describeSignalFile(SignalFormat::Hdf5, path);
        QVERIFY(signalFactTexts(contents.notes).contains("/signals/ecg @units = mV"));
        QVERIFY(signalFactTexts(contents.notes).contains("/signals @rate = 250"));
        const SignalTable table = readSignalFile(SignalFormat::Hdf5, path, {});
        QVERIFY(holds(table, "/signals/ecg", 1000, [](int i) { return i * 0.25 - 3; }));
        // Dataset columns are named from 0, unlike the MATLAB names, which start at 1.
        for (int c = 0; c < 3; ++c)
            QVERIFY(holds(table, QStringLiteral("/grid[:,%1]").arg(c), 5, [c](int r) { return 3.0 * r + c - 4; }));
        // A dataset of records gives one column for each member, named after the dataset and the
        // member.
        QVERIFY(holds(table, "/records.t", 2, [](int i) { return i ? 1.0 : 0.5; }));
        QVERIFY(holds(table, "/records.v", 2, [](int i) { return i ? -2.25 : 1.5; }));
        // One column of ecg, three of grid and two of records. No time column is added here, and
        // the three-dimensional cube appears in the notes only.
        QCOMPARE(table.columns.size(), std::size_t(6));
        QVERIFY(signalFactTexts(table.notes).contains("/cube: 3 dimensions: not supported"));

        // Choosing the dataset brings in both of its members.
        const SignalTable one = readSignalFile(SignalFormat::Hdf5, path, {"/records"});
        QCOMPARE(one.columns.size(), std::size_t(2));
    }

    // Each damaged or hostile file is refused with a message that names it and says why.
    void hostileFilesAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("why");
        QTest::newRow("cut wav") << "cut.wav" << "cut short";
        QTest::newRow("rate 0") << "rate0.wav" << "sample rate is 0";
        QTest::newRow("cut edf") << "cut.edf" << "format errors";
        QTest::newRow("10^12 values") << "huge.h5" << "1,000,000,000,000";
        QTest::newRow("v4 name of a gigabyte") << "v4-long-name.mat" << "byte 0 gives its name 1073741824 bytes";
        QTest::newRow("v5 name of 2 GiB") << "v5-long-name.mat" << "byte 168 declares 2147483632 bytes, more than the 8";
        // The values end a single byte short, which pins the size check at its boundary.
        QTest::newRow("v4 cut in its values") << "v4-cut.mat" << "byte 62 declares 96 bytes of values, more than the 95";
    }
    void hostileFilesAreRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, why);
        const QString path = fixture(name.toLatin1().constData());
        const QString message = failureOf(path);
        // The path must be in the message as well as the reason. A file that reads without error
        // gives an empty message and fails here too.
        QVERIFY2(message.contains(path) && message.contains(why), qPrintable(message));
    }

    // A dataset of more values than a 64-bit count holds is offered as unreadable, saying why.
    void uncountableDatasetSaysWhy()
    {
        // The file is only described, so its size has to be judged from what it declares.
        const SignalFileContents contents = describeSignalFile(SignalFormat::Hdf5, fixture("vast.h5"));
        QCOMPARE(contents.choices.size(), std::size_t(1));
        QVERIFY(!contents.choices[0].readable);
        QCOMPARE(signalFactText(contents.choices[0].why), QStringLiteral("more values than can be counted: not supported"));
    }

    // A lowered ceiling refuses what the computer's memory would hold, before anything is read.
    void ceilingLowersTheBudget()
    {
        // The time column counts towards the limit: 100 * 3 = 300 values. A ceiling of 299 is one
        // too low, and 300 is just enough.
        SignalLimits::setCeiling(299); // stereo.wav: 100 frames of two channels and their time
        const QString refused = failureOf(fixture("stereo.wav"));
        SignalLimits::setCeiling(300);
        const QString read = failureOf(fixture("stereo.wav"));
        // Reset before the checks, because a failing QVERIFY2 returns from the function at once
        // and would leave the low ceiling in force for the tests that follow.
        SignalLimits::setCeiling(0);
        QVERIFY2(refused.contains("declares 300 values") && refused.contains("at most 299"), qPrintable(refused));
        QVERIFY2(read.isEmpty(), qPrintable(read));
        QVERIFY(SignalLimits::maxValues() > 300);
    }

    // Cells hold the shortest text that gives the double back, so nothing is rounded.
    void cellsGiveTheValuesBack()
    {
        SignalTable table;
        const std::vector<double> values{0.1, 1.0 / 3, -2.5e-300, 123456789.123456789, 1e21, 0, -0.0, std::nan("")};
        table.columns.push_back({QStringLiteral("v"), values});
        // Shorter than its neighbour on purpose: the rows below its one value must stay empty.
        table.columns.push_back({QStringLiteral("w"), {7}});
        CellStore store;
        // An old cell outside the new table's two columns, which shows whether the import replaces
        // the sheet or merely writes over part of it. Cells are addressed by column, then row.
        store.setCell(5, 9, QStringLiteral("old"));
        const SignalImportResult result = putSignalTable(store, std::move(table), QLatin1Char(','));
        QCOMPARE(result.rows, std::int64_t(values.size()) + 1);
        QCOMPARE(store.rowCount(), result.rows);
        QCOMPARE(result.cols, std::int64_t(2));
        QCOMPARE(store.cell(0, 0), QStringLiteral("v"));
        QVERIFY(store.cell(5, 9).isEmpty());
        // Row 0 holds the names, so values[i] is in row i + 1: row 1 is 0.1 and row 5 is 1e21.
        QCOMPARE(store.cell(0, 1), QStringLiteral("0,1"));
        QCOMPARE(store.cell(0, 5), QStringLiteral("1E21"));
        QCOMPARE(store.cell(0, 3), QStringLiteral("-2,5E-300"));
        // Row 8 is the NaN, which becomes an empty cell.
        QVERIFY(store.cell(0, 8).isEmpty());
        QVERIFY(store.cell(1, 2).isEmpty());
        // Stops before the NaN, whose empty cell has no number to give back. Comparing bytes
        // rather than values tells -0.0 from 0.
        for (std::size_t i = 0; i + 1 < values.size(); ++i) {
            const auto back = NumberText::parse(store.cell(0, std::int64_t(i) + 1), QLatin1Char(','));
            QVERIFY2(back && std::memcmp(&*back, &values[i], sizeof(double)) == 0, qPrintable(store.cell(0, std::int64_t(i) + 1)));
        }
    }

    // Doubles of every binary exponent, over more rows than one piece of the conversion holds:
    // each cell's text is the shortest that reads back as the double (fewest significant digits
    // of printf's that do), and the column's numbers are the doubles bit for bit.
    void everyDoubleComesBackFromItsCell()
    {
        std::mt19937_64 random(30);
        std::vector<double> values;
        // Zeros of both signs, neighbours on either side of powers of two, subnormals and the
        // largest finite double, put first so that the dense start of the text check covers them.
        for (double v : {0.1, -0.0, 0.0, 1e-7, 0x1p-127, 0x1.fffffffffffffp-128, 0x1p127, 0x1.fffffffffffffp127,
                         0x1p128, 4.9e-324, 1.7976931348623157e308, -123.456, 5e-310})
            values.push_back(v);
        while (values.size() < (std::size_t(3) << 20)) {
            // Random bits spread evenly over the exponents, which a uniform distribution of values
            // would not do. Infinities and NaNs are dropped.
            const double v = std::bit_cast<double>(random());
            if (std::isfinite(v))
                values.push_back(v);
        }
        const std::size_t count = values.size();
        SignalTable table;
        table.columns.push_back({QStringLiteral("v"), values});
        CellStore store;
        putSignalTable(store, std::move(table), QLatin1Char('.'));
        const ColumnValues read = readColumnValues(store, 0);
        // The name in row 0 must not be counted among the values.
        QCOMPARE(read.values.size(), count);
        QVERIFY(std::memcmp(read.values.data(), values.data(), count * sizeof(double)) == 0);
        // The first 64 cells are all checked, then every 997th, as printing and parsing each of
        // some three million would be slow.
        for (std::size_t i = 0; i < count; i += (i < 64 ? 1 : 997)) {
            const QString text = store.cell(0, std::int64_t(i) + 1);
            const QByteArray latin = text.toLatin1();
            const double back = std::strtod(latin.constData(), nullptr);
            QVERIFY2(std::memcmp(&back, &values[i], sizeof(double)) == 0, latin.constData());
            int fewest = 1;
            char printed[64];
            // Tries one significant digit, then two, and so on. It ends by 17 at the latest, since
            // 17 digits identify any finite double; -123.456 stops at 6.
            for (;; ++fewest) {
                std::snprintf(printed, sizeof printed, "%.*e", fewest - 1, values[i]);
                if (std::strtod(printed, nullptr) == values[i])
                    break;
            }
            // Such texts skip the digit count, because zeros at the end of an integer are needed
            // for its size: 100 shows three digits where one identifies it.
            if (!latin.contains('.') && !latin.contains('E')) {
                // An integer no longer than its exponential form is written in full.
                std::snprintf(printed, sizeof printed, "%.0f", values[i]);
                QCOMPARE(latin, QByteArray(printed));
                continue;
            }
            // Counts significant digits: zeros before the first nonzero digit only place the
            // decimal point, and the exponent is cut off first. So 0.1 counts 1 and -123.456
            // counts 6.
            int digits = 0;
            bool leading = true;
            for (char ch : latin.left(latin.indexOf('E') < 0 ? latin.size() : latin.indexOf('E'))) {
                if (ch >= '1' && ch <= '9')
                    leading = false;
                if (ch >= '0' && ch <= '9' && !leading)
                    ++digits;
            }
            // A zero has no nonzero digit to start the count, so it would give 0 against a fewest
            // of 1.
            QVERIFY2(digits == fewest || values[i] == 0, qPrintable(text + QStringLiteral(" %1").arg(fewest)));
        }
    }
};

// Gives a main without an application object. The moc file is included after it because the
// Q_OBJECT class is defined in this source file, not in a header.
QTEST_APPLESS_MAIN(TestSignalFiles)
#include "tst_signalfiles.moc"
