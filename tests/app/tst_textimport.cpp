/*
 * These tests check how a delimited text file becomes a table: the guess made from its first
 * bytes, the dialog that shows and overrides it, the remembered choice that can skip the dialog,
 * and the window's warning about lines left out. The recent files list is tested here too. Where
 * the dialog may open by itself, chooseAnswering() starts a timer before the blocking call, and
 * the timer answers from inside the dialog's event loop. The tests share the settings file, which
 * init() deletes, and one temporary directory, which it does not.
 */
#include "AppTestMain.h"
#include "TestSupport.h"

#include "app/Main.h"
#include "app/Options.h"
#include "app/StringGrid.h"
#include "app/TextImportDialog.h"
#include "core/data/CellStore.h"
#include "core/data/TextImportMemory.h"
#include "core/project/RecentFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

namespace {

// Opened without the Text flag, so the bytes reach the disk unchanged. The path is returned even
// if the file could not be opened; a failure shows up only in the checks of the caller.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    // Leaving the function destroys `file`, which flushes and closes it, so the caller can read
    // the whole content at once.
    return path;
}

// Answers the import dialog once it is open, polling every 20 ms. The watch ends with its scope,
// so a watcher that found no dialog cannot answer the next step's or the next test's.
class DialogAnswer
{
public:
    explicit DialogAnswer(std::function<void(TextImportDialog *)> act)
        : act_(std::move(act))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // The cast gives null both when no modal widget is open and when it is of another
            // type; either way the timer keeps polling.
            auto *dialog = qobject_cast<TextImportDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Stopped before act_ runs, so that an event loop started inside act_ cannot bring a
            // second tick and answer twice.
            timer_.stop();
            // QVERIFY and QCOMPARE in act_ return from the lambda only, not from the test. Without
            // the check that follows, a dialog left open that way would block the test.
            act_(dialog);
            if (dialog->isVisible()) // a failed check inside act_ returned early
                dialog->reject();
        });
        timer_.start(20);
    }

private:
    std::function<void(TextImportDialog *)> act_;
    // Declared after act_ and so destroyed before it: no tick can reach a callback that is already
    // gone. The connection ends with the timer, its sender.
    QTimer timer_;
};

// Asks for the options of `path`, with `act` answering the dialog if it comes.
std::optional<TextTableOptions> chooseAnswering(const QString &path, std::function<void(TextImportDialog *)> act)
{
    // It needs a name: a temporary would be destroyed at the end of this statement, and its timer
    // with it, before the dialog could open.
    const DialogAnswer answer(std::move(act));
    return chooseTextTableOptions(path, nullptr);
}

} // namespace

// QtTest runs all the slots on one object, so a file written to files_ by one test is still there
// for the next. Each test therefore uses file names of its own.
class TestTextImport : public QObject
{
    Q_OBJECT

    QTemporaryDir files_;

private Q_SLOTS:

    void init()
    {
        QFile::remove(QDir(AppTest::configHome()).filePath(QStringLiteral("SoftWare/Vespral System.conf")));
        // Confirms that the deleted file is the one the settings are read from. If this fails,
        // QtTest skips the test that init() was preparing.
        QVERIFY(RecentFiles::entries().isEmpty());
    }

    void dialogShowsTheGuessAndPreviewsTheOverride()
    {
        const QByteArray head("Time;Voltage\n0;1,5\n1;2,5\n");
        const TextTableGuess guess = guessTextTable(head, false);
        TextImportDialog dialog(head, false, guess, guess.options, Localisation::Language::English);
        auto *delimiter = dialog.findChild<QComboBox *>(QStringLiteral("DelimiterBox"));
        auto *header = dialog.findChild<QCheckBox *>(QStringLiteral("HeaderBox"));
        auto *preview = dialog.findChild<QTableWidget *>(QStringLiteral("PreviewTable"));
        QVERIFY(delimiter && header && preview);
        // The item data holds the delimiter's character code as an int, which is also what
        // findData() needs below.
        QCOMPARE(delimiter->currentData().toInt(), int(';'));
        QVERIFY(header->isChecked());
        QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("DecimalLabel"))->text().startsWith(QStringLiteral("comma")));
        QCOMPARE(preview->horizontalHeaderItem(1)->text(), QStringLiteral("Voltage"));
        QCOMPARE(preview->item(1, 1)->text(), QStringLiteral("2,5"));

        // Split at commas, the second line \"0;1,5\" becomes \"0;1\" and \"5\", while the title
        // line has no comma and stays one field.
        delimiter->setCurrentIndex(delimiter->findData(int(',')));
        QCOMPARE(preview->horizontalHeaderItem(0)->text(), QStringLiteral("Time;Voltage"));
        QCOMPARE(preview->item(0, 0)->text(), QStringLiteral("0;1"));
        // Without a header the title line counts as data, so the rows go from two to three and the
        // columns get numbered names.
        header->setChecked(false);
        QCOMPARE(preview->rowCount(), 3);
        QCOMPARE(preview->horizontalHeaderItem(0)->text(), QStringLiteral("Column 1"));
        QCOMPARE(preview->item(0, 0)->text(), QStringLiteral("Time;Voltage"));
        const TextTableOptions chosen = dialog.options();
        QCOMPARE(chosen.delimiter, ',');
        QVERIFY(!chosen.header);
        QCOMPARE(chosen.encoding, TextEncoding::Utf8);
    }

    // Title lines above the header and the encoding are guessed, shown, and can be changed.
    void dialogShowsSkippedLinesAndTheEncoding()
    {
        bool cutShort = true;
        QByteArray head = readTextTableHead(QStringLiteral(VESPRAL_TEST_DATA "/texttables/title-lines.csv"), &cutShort);
        TextTableGuess guess = guessTextTable(head, cutShort);
        {
            // The inner scope destroys this dialog before head and guess are assigned again for
            // the second file.
            TextImportDialog dialog(head, cutShort, guess, guess.options, Localisation::Language::English);
            auto *skip = dialog.findChild<QSpinBox *>(QStringLiteral("SkipLinesBox"));
            auto *skipped = dialog.findChild<QLabel *>(QStringLiteral("SkippedLinesLabel"));
            auto *preview = dialog.findChild<QTableWidget *>(QStringLiteral("PreviewTable"));
            QVERIFY(skip && skipped && preview);
            QCOMPARE(skip->value(), 2);
            QCOMPARE(skipped->text(), QStringLiteral("Station 7 export\nRecorded by logger 12, firmware 2"));
            QCOMPARE(preview->horizontalHeaderItem(2)->text(), QStringLiteral("v"));
            // With nothing skipped, the first title line takes the place of the header.
            skip->setValue(0);
            QVERIFY(skipped->text().isEmpty());
            QCOMPARE(preview->horizontalHeaderItem(0)->text(), QStringLiteral("Station 7 export"));
            QCOMPARE(dialog.options().skipLines, 0);
        }
        head = readTextTableHead(QStringLiteral(VESPRAL_TEST_DATA "/texttables/latin1.csv"), &cutShort);
        guess = guessTextTable(head, cutShort);
        TextImportDialog dialog(head, cutShort, guess, guess.options, Localisation::Language::English);
        auto *encoding = dialog.findChild<QComboBox *>(QStringLiteral("EncodingBox"));
        auto *preview = dialog.findChild<QTableWidget *>(QStringLiteral("PreviewTable"));
        QCOMPARE(encoding->currentText(), QStringLiteral("Windows-1252"));
        QCOMPARE(preview->item(0, 1)->text(), QStringLiteral("Cérémonie"));
        // The dialog has to decode the original bytes again: byte 0xE9 is é in Windows-1252 and й
        // in Windows-1251.
        encoding->setCurrentIndex(encoding->findText(QStringLiteral("Windows-1251")));
        QCOMPARE(preview->item(0, 1)->text(), QStringLiteral("Cйrйmonie"));
        QCOMPARE(dialog.options().encoding, TextEncoding::Windows1251);
    }

    void choiceIsRememberedForFilesLikeThis()
    {
        const QString path = writeFile(files_, QStringLiteral("a.csv"), "t;u\n0;1,5\n1;2,5\n");
        const auto first = chooseAnswering(path, [](TextImportDialog *dialog) {
            dialog->findChild<QComboBox *>(QStringLiteral("RaggedBox"))->setCurrentIndex(1);
            dialog->findChild<QCheckBox *>(QStringLiteral("DontAskBox"))->setChecked(true);
            dialog->accept();
        });
        QVERIFY(first);
        QCOMPARE(first->ragged, RaggedRows::Report);
        QCOMPARE(first->delimiter, ';');

        // A file that guesses alike opens with that choice and without the dialog.
        bool asked = false;
        // The name, extension, column titles and row count differ; the semicolon, decimal comma
        // and header line are the same.
        const QString like = writeFile(files_, QStringLiteral("b.txt"), "x;y\n2;3,5\n");
        const auto second = chooseAnswering(like, [&asked](TextImportDialog *dialog) {
            asked = true;
            dialog->reject();
        });
        QVERIFY(!asked);
        QVERIFY(second);
        QCOMPARE(second->ragged, RaggedRows::Report);

        // Another kind of file is asked about, and cancelling gives nothing.
        const QString other = writeFile(files_, QStringLiteral("c.tsv"), "x\ty\n1\t2\n");
        // The stored choice is still in force here, but the tab makes this another kind of file.
        // `asked` is still false from the step before, so the check below speaks for this call
        // alone.
        QVERIFY(!chooseAnswering(other, [&asked](TextImportDialog *dialog) {
            asked = true;
            QCOMPARE(dialog->options().delimiter, '\t');
            dialog->reject();
        }));
        QVERIFY(asked);
    }

    // The options dialog holds the same choice: it shows what is stored, whoever stored it, and
    // turning it off there brings the dialog back for a file the import would otherwise skip.
    void optionsDialogAsksAgainOrNot()
    {
        const QByteArray bytes("t;u\n0;1,5\n1;2,5\n");
        // A precondition of the steps below: only a clear guess lets the stored choice skip the
        // dialog.
        QVERIFY(!guessTextTable(bytes, false).ambiguous);
        const QString path = writeFile(files_, QStringLiteral("plain.csv"), bytes);
        TForm4 options;
        auto *box = options.findChild<QCheckBox *>(QStringLiteral("DontAskBox"));
        QVERIFY(box);
        options.show();
        QVERIFY(!box->isChecked());
        // Hidden so that the next show() has to pick up a choice stored in the meantime by the
        // import dialog.
        options.hide();

        bool asked = false;
        QVERIFY(chooseAnswering(path, [&asked](TextImportDialog *dialog) {
            asked = true;
            dialog->findChild<QCheckBox *>(QStringLiteral("DontAskBox"))->setChecked(true);
            dialog->accept();
        }));
        QVERIFY(asked);
        options.show();
        QVERIFY(box->isChecked());

        // The click alone must store the choice; the options dialog is not accepted first.
        box->click();
        QVERIFY(!TextImportMemory::dontAskAgain());
        asked = false;
        QVERIFY(!chooseAnswering(path, [&asked](TextImportDialog *dialog) {
            asked = true;
            QVERIFY(!dialog->dontAskAgain());
            dialog->reject();
        }));
        QVERIFY(asked);

        box->click();
        QVERIFY(TextImportMemory::dontAskAgain());
        asked = false;
        const auto skipped = chooseAnswering(path, [&asked](TextImportDialog *dialog) {
            asked = true;
            dialog->reject();
        });
        QVERIFY(!asked);
        QVERIFY(skipped);
        QCOMPARE(skipped->delimiter, ';');
    }

    // The example the help pages show: a clear guess, so "don't ask again" can skip it.
    void exampleTableGuessesClearly()
    {
        const QString path = QStringLiteral(VESPRAL_SOURCE_DIR "/examples/heating-logger.csv");
        bool cutShort = true;
        const TextTableGuess guess = guessTextTable(readTextTableHead(path, &cutShort), cutShort);
        QVERIFY(!guess.ambiguous);
        QCOMPARE(guess.options.delimiter, ';');
        QCOMPARE(guess.decimalSeparator, QLatin1Char(','));
        QVERIFY(guess.options.header && guess.options.skipComments);
        CellStore store;
        const TextTableImportResult result = importTextTableFile(store, path, guess.options);
        QCOMPARE(result.problemCount, 0);
        QCOMPARE(result.cols, 5);
        QCOMPARE(result.rows, 451);
        // cell() takes the column first, then the row; row 0 holds the header.
        QCOMPARE(store.cell(1, 0), QStringLiteral("Supply temperature, °C"));
    }

    // Opened through the window: lines that did not split like the others are named in a warning.
    void openingReportsLinesLeftOut()
    {
        // No DialogAnswer runs in this test, so nothing would close an import dialog.
        TextImportMemory::setDontAskAgain(true);
        const QString path = writeFile(files_, QStringLiteral("bad.csv"), "a,b\n1,2\n3,4,5\n6,7\n");
        MessageRecorder messages;
        TForm1 w;
        runGuarded([&] { w.openDataBaseFile(path, OpenedTable::Kind::TextTable); });
        QCOMPARE(w.StringGrid1->rowCount(), 3);
        QCOMPARE(w.StringGrid1->cell(1, 2), QStringLiteral("7"));
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown.front().first, Messages::Kind::Warning);
        QVERIFY2(messages.last().contains(QStringLiteral("Line 3: \"3,4,5\"")), qPrintable(messages.last()));
    }

    void recentFilesSurviveARestart()
    {
        QStringList paths;
        for (int i = 0; i < 12; ++i)
            paths << writeFile(files_, QStringLiteral("t%1.vdb").arg(i), "1\n1\n");
        for (const QString &path : paths)
            RecentFiles::add(path, false);
        RecentFiles::add(paths[5], true); // again: it moves up, and is a project now
        // Deleted after it was added, so its entry must stay in the list and be marked missing
        // when read.
        QFile::remove(paths[9]);

        // Read back from the settings file, as after a restart.
        const QList<RecentFiles::Entry> entries = RecentFiles::entries();
        // Newest first, the list is now 5, 11, 10, 9, 8, 7, 6, 4, 3, 2: files 0 and 1 dropped off
        // the end, and adding 5 again made no duplicate.
        QCOMPARE(entries.size(), RecentFiles::kMaxEntries);
        QCOMPARE(entries[0].path, paths[5]);
        QVERIFY(entries[0].project);
        QCOMPARE(entries[1].path, paths[11]);
        QVERIFY(!entries[1].project);
        QCOMPARE(entries[3].path, paths[9]);
        QVERIFY(entries[3].missing);
        QVERIFY(!entries[2].missing);
        QCOMPARE(entries.last().path, paths[2]);

        // Only file 9 is gone from the disk, which leaves nine of the ten entries.
        RecentFiles::removeMissing();
        QCOMPARE(RecentFiles::entries().size(), 9);
        RecentFiles::remove(paths[5]);
        QCOMPARE(RecentFiles::entries().first().path, paths[11]);
    }
};

VESPRAL_APP_TEST_MAIN(TestTextImport)
#include "tst_textimport.moc"
