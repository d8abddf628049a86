// Opening a file cut short: the window asks whether to keep what was read, with both answers;
// declined, nothing changes; kept, what was read opens. The command line cannot ask and fails.
#include "ChildProcess.h"
#include "TestSupport.h"
#include "app/Main.h"
#include "app/MessageBoxes.h"
#include "app/StringGrid.h"
#include "core/base/TextFileDecoding.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds a small table as text: two columns of five cells, a name and four values, written one
// column after the other. Only the second column's name varies, so it tells which file a window
// has loaded.
QByteArray dataBase(const QString &lastName)
{
    QStringList lines{"2", "5"};
    for (int i = 0; i < 31; ++i)
        lines << QStringLiteral("-1");
    lines << "Time" << "0" << "1" << "2" << "3" << lastName << "1.5" << "-2" << "0.25" << "12.5";
    return TextFile::encodeLines(lines);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // A failed QVERIFY returns from this helper only and the caller goes on. The file is closed,
    // and so fully written, when it goes out of scope.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestDamagedOpen : public QObject
{
    Q_OBJECT

    QTemporaryDir config_;
    // Holds the input files and the export targets, and is removed with the test object.
    QTemporaryDir files_;

    QString good() const { return files_.filePath(QStringLiteral("good.vdb")); }
    // Cut within its last value but one: "...-2\r\n0" of "...-2\r\n0.25\r\n12.5\r\n".
    QString cut() const { return files_.filePath(QStringLiteral("cut.vdb")); }
    // Has the same bytes as the cut data base; only the ending of the name differs.
    QString cutProject() const { return files_.filePath(QStringLiteral("cut.vpr")); }

private Q_SLOTS:
    void initTestCase()
    {
        // Set before a window is built or a program started, so that settings go to the temporary
        // directory and not to the user's own.
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
        QLocale::setDefault(QLocale::c());
        writeFile(good(), dataBase(QStringLiteral("Flow")));
        writeFile(cut(), dataBase(QStringLiteral("Level")).chopped(9));
        writeFile(cutProject(), dataBase(QStringLiteral("Level")).chopped(9));
    }
    // The asker outlives a test, while the one set in windowAsks refers to that test's local list.
    // Taking it out after each test, failed or not, keeps a later question from reaching a dead
    // variable.
    void cleanup() { Messages::setKeepAsker({}); }

    void windowAsks_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::addColumn<bool>("project");
        QTest::newRow("data base declined") << false << false;
        QTest::newRow("data base kept") << true << false;
        QTest::newRow("project declined") << false << true;
        QTest::newRow("project kept") << true << true;
    }
    void windowAsks()
    {
        QFETCH(bool, keep);
        QFETCH(bool, project);
        TForm1 w;
        MessageRecorder messages;
        // A whole file is opened first, so that there is a table and a caption to keep when the
        // damaged one is declined. The answer to the dialog has to be ready before the action
        // opens it.
        answerNextFileDialog(good(), 1);
        w.OpenActionExecute();
        QCOMPARE(w.ComboBox1->itemText(1), QStringLiteral("Flow"));
        const QString caption = w.windowTitle();

        QStringList asked;
        Messages::setKeepAsker([&asked, keep](const QString &damage) {
            asked << damage;
            return keep;
        });
        const QString path = project ? cutProject() : cut();
        answerNextFileDialog(path, project ? -1 : 1);
        runGuarded([&] { project ? w.OpenProjectActionExecute() : w.OpenActionExecute(); });
        // Comparing with a list of one also checks that the question came exactly once. Two of the
        // four values are complete; the third is cut, so it counts as missing.
        QCOMPARE(asked, QStringList{QStringLiteral("Damaged file \"%1\". The data base ends after row 2 of 4; the rest is missing.")
                                        .arg(QDir::toNativeSeparators(path))});
        // The question was the only word; declined, the old table stands.
        QCOMPARE(messages.shown.size(), 0);
        QCOMPARE(w.ComboBox1->itemText(1), keep ? QStringLiteral("Level") : QStringLiteral("Flow"));
        // Row 3 tells the two outcomes apart: a value cut in the middle is dropped whole and
        // leaves an empty cell, while the old table still has 0.25.
        QCOMPARE(w.StringGrid1->cells().cell(1, 3), keep ? QString() : QStringLiteral("0.25"));
        // Row 2 is the same in both files, so it must read -2 whichever answer was given.
        QCOMPARE(w.StringGrid1->cells().cell(1, 2), QStringLiteral("-2"));
        QCOMPARE(w.windowTitle().endsWith(QFileInfo(path).fileName()), keep);
        if (!keep)
            QCOMPARE(w.windowTitle(), caption);
    }

    // The question offers both answers, the safe one by default.
    void messageBoxHasBothAnswers_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("open") << "KeepButton";
        QTest::newRow("do not open") << "RefuseButton";
    }
    void messageBoxHasBothAnswers()
    {
        QFETCH(QString, button);
        QString text;
        QStringList buttons;
        // The call below blocks until the box is closed, so the click is queued beforehand and
        // runs inside the box's own event loop.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            text = box->text();
            for (QAbstractButton *b : box->buttons())
                buttons << b->objectName();
            QCOMPARE(box->defaultButton()->objectName(), QStringLiteral("RefuseButton"));
            // This closes the box, so whatever is to be checked must be read from it before.
            box->findChild<QAbstractButton *>(button)->click();
        });
        const bool kept = MessageBoxes::askToKeepWhatWasRead(QStringLiteral("The data base ends after row 2 of 4; the rest is missing."));
        QCOMPARE(kept, button == QLatin1String("KeepButton"));
        QCOMPARE(text, QStringLiteral("The data base ends after row 2 of 4; the rest is missing.\n\nOpen what was read?"));
        // Sorted, so that the order in which the box lists its buttons does not matter.
        buttons.sort();
        QCOMPARE(buttons, QStringList({"KeepButton", "RefuseButton"}));
    }

    // Nobody can answer on the command line: the export fails with status 1 and writes nothing.
    void commandLineFails_data()
    {
        QTest::addColumn<QString>("option");
        QTest::newRow("curves") << "--export-curves";
        QTest::newRow("pictures") << "--export-pictures";
        QTest::newRow("curves of a data base") << "--export-curves-vdb";
    }
    void commandLineFails()
    {
        QFETCH(QString, option);
        // The ending -vdb belongs to this table, not to the program: it picks the cut data base as
        // input and is taken off before the option is passed on.
        const bool dataBase = option.endsWith(QLatin1String("-vdb"));
        // Dropping the nine characters of "--export-" gives each row a target of its own, such as
        // out-curves, so one row's output cannot be mistaken for another's.
        const QString out = files_.filePath(QStringLiteral("out-") + option.mid(9));
        const ChildRun run = runProgram(QStringLiteral(VESPRAL_PROGRAM),
                                        {dataBase ? option.chopped(4) : option, out, dataBase ? cut() : cutProject()},
                                        childEnvironment(config_.path()));
        // Checked first, as an exit code says something only of a program that ended.
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.output.contains("The data base ends after row 2 of 4; the rest is missing."), run.output.constData());
        // An output directory made before the failure is accepted as long as it is empty.
        QVERIFY(!QFileInfo::exists(out) || QDir(out).isEmpty());
    }
};

QTEST_MAIN(TestDamagedOpen)
#include "tst_damagedopen.moc"
