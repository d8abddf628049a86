// The recording chooser and the notes of a read say in the window's language what the file holds:
// its parts, why some cannot be read, and what it says beside its data.
#include "app/RecordingChooser.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>

namespace {

// VESPRAL_TEST_DATA must be a string literal: it is joined with "/signals/" at compile time,
// inside QStringLiteral.
QString fixture(const QString &name)
{
    return QStringLiteral(VESPRAL_TEST_DATA "/signals/") + name;
}

// Goes by the suffix alone and is case-sensitive; a name with none of the three suffixes counts as
// sound, so a new format needs its own branch here.
SignalFormat formatOf(const QString &name)
{
    if (name.endsWith(QLatin1String(".edf")))
        return SignalFormat::Edf;
    if (name.endsWith(QLatin1String(".mat")))
        return SignalFormat::Matlab;
    if (name.endsWith(QLatin1String(".h5")))
        return SignalFormat::Hdf5;
    return SignalFormat::Sound;
}

// Every text the chooser shows of the file: its parts, their notes, what it says beside them.
QStringList shownTexts(const RecordingChooser &chooser)
{
    QStringList texts;
    // The iterator walks nested items as well as the top level, and *it turns null after the last
    // one. Both columns go into one flat list, so a check does not say which column a text stood
    // in.
    for (QTreeWidgetItemIterator it(chooser.tree()); *it; ++it)
        texts << (*it)->text(0) << (*it)->text(1);
    // The notes box is found by its object name and skipped if absent. Its text is split into
    // lines so that each note can match as a whole entry.
    if (const auto *notes = chooser.findChild<QPlainTextEdit *>(QStringLiteral("RecordingNotes")))
        texts << notes->toPlainText().split(QLatin1Char('\n'));
    return texts;
}

} // namespace

class TestRecordingWords : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every data row and test function, so the German locale set below does not leak
    // into the next one.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void chooserSpeaksTheWindowsLanguage_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("russian");
        QTest::addColumn<QStringList>("shown");
        // The comma in "0,25" comes from the German locale the test sets, not from the Russian
        // wording; the English row expects it too.
        QTest::newRow("EDF rates and annotations")
            << "two-rates.edf" << true << QStringList({"8 Гц: Fp1", "4 Гц: Resp", "Все сигналы, пересчитанные на 8 Гц",
                                                       "0,25 с: Stimulus", "1 с: Eyes closed"});
        QTest::newRow("EDF in English")
            << "two-rates.edf" << false
            << QStringList({"8 Hz: Fp1", "All members, resampled onto 8 Hz", "0,25 s: Stimulus"});
        QTest::newRow("MATLAB classes")
            << "v5.mat" << true
            << QStringList({"x (1×5, числовой массив)", "c (1×2, массив ячеек)", "массив ячеек: не поддерживается",
                            "структура: не поддерживается", "текст: не поддерживается"});
        QTest::newRow("MATLAB in English")
            << "v5.mat" << false << QStringList({"x (1×5 numeric array)", "cell array: not supported"});
        QTest::newRow("HDF5 shapes")
            << "data.h5" << true
            << QStringList({"ecg (1000)", "cube (2×2×2)", "измерений: 3, не поддерживается", "/signals/ecg @units = mV"});
    }
    void chooserSpeaksTheWindowsLanguage()
    {
        QFETCH(QString, file);
        QFETCH(bool, russian);
        QFETCH(QStringList, shown);
        // Numbers are written with the user's decimal separator in either language.
        QLocale::setDefault(QLocale(QLocale::German));
        const QString path = fixture(file);
        const SignalFileContents contents = describeSignalFile(formatOf(file), path);
        const RecordingChooser chooser(path, contents, russian);
        const QStringList texts = shownTexts(chooser);
        // An expected text passes if it equals an entry, or is part of exactly one. A fragment
        // found in two entries, with no exact match, fails as ambiguous.
        for (const QString &text : shown)
            QVERIFY2(texts.contains(text) || texts.filter(text).size() == 1,
                     qPrintable(QStringLiteral("%1 not in: %2").arg(text, texts.join(QStringLiteral(" | ")))));
    }

    // After the read: what was left out, and a sound file's layout.
    void notesOfTheReadInRussian()
    {
        const QString edf = fixture(QStringLiteral("two-rates.edf"));
        // The first choice is taken to be the fastest rate: reading it alone must leave out Resp,
        // which is at 4 Hz.
        const QString fastest = describeSignalFile(SignalFormat::Edf, edf).choices.front().id;
        const SignalTable fast = readSignalFile(SignalFormat::Edf, edf, {fastest});
        // The notes are worded only here, so one read serves both languages.
        QCOMPARE(wordedFacts(fast.notes, true), QStringList({"Не открыт: Resp, mV, 4 Гц"}));
        QCOMPARE(wordedFacts(fast.notes, false), QStringList({"Left out: Resp, mV at 4 Hz"}));

        const SignalTable mat = readSignalFile(SignalFormat::Matlab, fixture(QStringLiteral("v5.mat")), {});
        QVERIFY(wordedFacts(mat.notes, true).contains("s: структура: не поддерживается"));

        // The sound file is only described, not read; its layout is already in the description's
        // notes.
        const SignalFileContents sound = describeSignalFile(SignalFormat::Sound, fixture(QStringLiteral("stereo.wav")));
        QCOMPARE(wordedFacts(sound.notes, true), QStringList({"каналов: 2, частота 8000 Гц, кадров: 100"}));
    }
};

// The chooser is a widget and needs a QApplication, which this macro creates in a build with Qt
// Widgets.
QTEST_MAIN(TestRecordingWords)
#include "tst_recordingwords.moc"
