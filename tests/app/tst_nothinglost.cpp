// Nothing the user has is lost: a save that cannot finish leaves the previous project whole,
// and a data base saved as a project and opened again gives back the same cells, byte for byte.
#include "AppTestMain.h"
#include "ChildProcess.h"
#include "TestSupport.h"

#include "app/Main.h"
#include "core/base/NumberText.h"
#include "app/StringGrid.h"
#include "core/base/TextFileDecoding.h"

#include <QAction>
#include <QComboBox>
#include <QCryptographicHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The dialog's answer is armed before the action, which blocks until the dialog closes. A failure
// under runGuarded ends as a message, so callers judge success by counting what their
// MessageRecorder holds.
void openDataBase(TForm1 &w, const QString &path)
{
    answerNextFileDialog(path, 1);
    runGuarded([&w] { w.OpenActionExecute(); });
}

// `replacing`: the file is there, and the question before replacing it is answered Yes.
void saveProjectAs(TForm1 &w, const QString &path, bool replacing = false)
{
    answerNextFileDialog(path, -1, [replacing] {
        if (replacing)
            answerNextMessageBox(QMessageBox::Yes);
    });
    runGuarded([&w] { w.SaveProjectasActionExecute(); });
}

void openProject(TForm1 &w, const QString &path)
{
    answerNextFileDialog(path);
    runGuarded([&w] { w.OpenProjectActionExecute(); });
}

// Child processes: "save <data base> <project> full|readonly" saves into a project that
// cannot be written and prints the message; "hold <file>" keeps the file open, and once told
// on its input, prints the hash of what it reads through its descriptor.
int runChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The holder opens the file before the save and reads nothing until told, so its hash covers
    // what the old descriptor yields after the save.
    if (args.value(1) == QLatin1String("hold")) {
        QFile file(args.value(2));
        if (!file.open(QIODevice::ReadOnly))
            return 2;
        std::printf("ready\n");
        // Output to a pipe is buffered, so without the flush the parent would wait for "ready"
        // while this process waits for its input.
        std::fflush(stdout);
        char line[16];
        if (!std::fgets(line, sizeof line, stdin))
            return 3;
        std::printf("%s\n", QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex().constData());
        return 0;
    }
    MessageRecorder messages;
    TForm1 w;
    openDataBase(w, args.value(2));
    w.ComboBox1->setCurrentIndex(1);
    w.consGraphClick();
    // The name is set by hand so that the save goes straight to this file; no dialog answer is
    // armed here.
    w.State.ProjectFileName = args.value(3);
    if (args.value(4) == QLatin1String("full")) {
        // A full disk: writes past a few kilobytes fail with EFBIG instead of ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        // Set only after the data base is open, so just the save meets it. The old project is 18 *
        // 2000 = 36000 bytes, well above the 8192 a file may now reach.
        const rlimit small{8192, 8192};
        setrlimit(RLIMIT_FSIZE, &small);
    } else if (!dropPermissionOverride()) {
        // A process that may ignore file permissions, as root may, would write into the read-only
        // folder and prove nothing. The exit code 4 fails the parent's comparison with 0.
        return 4;
    }
    runGuarded([&w] { w.executeAction(w.SaveProjectAction); });
    // The parent looks these lines up by the name before the equals sign.
    std::printf("messages=%d\n", static_cast<int>(messages.shown.size()));
    std::printf("message=%s\n", messages.last().toUtf8().constData());
    return 0;
}

// A random data base that a project gives back unchanged: every column named by a text that
// is not a number, values written with a decimal point, no empty cell between them.
QList<QStringList> randomDataBase(QRandomGenerator &random)
{
    static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCXYZ абвгдежзАБВЯ,;%()°_-");
    QList<QStringList> columns;
    const int cols = 1 + random.bounded(8);
    const int rows = 1 + random.bounded(300);
    for (int c = 0; c < cols; ++c) {
        QString name;
        // A name starts with one of the first 26 characters, a to z, and gains up to 19 from the
        // whole set, separators and Cyrillic included. It is drawn again while it reads as a
        // number.
        do {
            name = letters.at(random.bounded(26));
            for (int i = random.bounded(20); i > 0; --i)
                name += letters.at(random.bounded(letters.size()));
        } while (NumberText::isValue(name));
        QStringList column{name};
        // Columns differ in length. The counter starts between 1 and rows and stops at 1, so 0 to
        // rows - 1 values follow: with rows = 5 at most 4, and a draw of 1 leaves the name alone.
        for (int r = 1 + random.bounded(rows); r > 1; --r) {
            // The factor lies from -0.5 up to 0.5 and the exponent from -9 to 11, so values stay
            // within 5e10 either way and the cast to long long below cannot overflow.
            const double value = (random.generateDouble() - 0.5) * std::pow(10.0, random.bounded(-9, 12));
            switch (random.bounded(4)) {
            case 0:
                column << NumberText::formatGeneral(value, QLatin1Char('.'));
                break;
            case 1:
                column << QString::number(static_cast<long long>(value));
                break;
            case 2:
                column << QString::number(value, 'e', random.bounded(1, 16));
                break;
            default:
                column << QString::number(value, 'f', random.bounded(0, 6));
                break;
            }
        }
        columns << column;
    }
    return columns;
}

} // namespace

// The saves that must fail run in a child process, since a lowered hard limit or a dropped right
// would stay with this one for the remaining tests.
class TestNothingLost : public QObject
{
    Q_OBJECT

    static QByteArray oldProject() { return QByteArray("old project line\r\n").repeated(2000); }

    // Hidden files are listed too, so a temporary file left behind by a save shows up whatever its
    // name.
    static QStringList entries(const QString &folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Saves as a project, opens it in another window, and checks the cells and the bytes.
    void roundTrip(const QString &dataBase, const QString &folder)
    {
        // A failed comparison returns from this function only, not from the test that called it,
        // so the tests call it as their last step.
        MessageRecorder messages;
        const QString project = QDir(folder).filePath(QStringLiteral("round.vpr"));
        TForm1 first;
        openDataBase(first, dataBase);
        saveProjectAs(first, project);
        // A second window holds nothing from the first, so its cells can only come from the
        // project file.
        TForm1 second;
        openProject(second, project);
        QCOMPARE(messages.shown.size(), 0);

        const CellStore &before = first.StringGrid1->cells();
        const CellStore &after = second.StringGrid1->cells();
        QCOMPARE(second.State.DbColCount, first.State.DbColCount);
        QCOMPARE(second.State.DbRowCount, first.State.DbRowCount);
        for (std::int64_t c = 0; c < first.State.DbColCount; ++c)
            for (std::int64_t r = 0; r < first.State.DbRowCount; ++r)
                QCOMPARE(after.cell(c, r), before.cell(c, r));
        // The cell lines of the project are the data base's own.
        const QList<QByteArray> original = TextFile::readBytes(dataBase).split('\n').mid(33);
        // The first 33 lines are skipped in both files and may differ. Splitting at the line feed
        // keeps a carriage return in the line, so a change of line endings fails here too.
        const QList<QByteArray> saved = TextFile::readBytes(project).split('\n').mid(33);
        QCOMPARE(saved, original);
    }

private Q_SLOTS:
    void failedSaveKeepsThePreviousFile_data()
    {
        QTest::addColumn<QString>("restriction");
        QTest::addColumn<QString>("reason");
        // The reason is the system's own text for the error that the restriction provokes, and it
        // is expected word for word in the message.
        QTest::newRow("the disk fills up") << "full" << "File too large";
        QTest::newRow("the folder is read-only") << "readonly" << "Permission denied";
    }
    void failedSaveKeepsThePreviousFile()
    {
        QFETCH(QString, restriction);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        const QString project = folder.filePath(QStringLiteral("kept.vpr"));
        {
            // The inner block closes the file, which flushes it before the child starts.
            QFile file(project);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(oldProject());
        }
        // Without the write right on the folder no entry can be created or replaced in it, while
        // the old project stays readable.
        if (restriction == QLatin1String("readonly"))
            QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner));

        const ChildRun child = runThisProgram(
            {QStringLiteral("save"), QStringLiteral(VESPRAL_SOURCE_DIR "/examples/sensors.vdb"), project, restriction},
            childEnvironment(AppTest::configHome()));
        QVERIFY(child.finished);
        // The rights come back before the next comparison, which may leave the test early; the
        // temporary folder could not be emptied without them.
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(child.exitCode, 0);

        const auto &printed = child.printed;
        QCOMPARE(printed.value("messages"), QStringLiteral("1"));
        const QString shown = printed.value("message");
        QVERIFY2(shown == QStringLiteral("Cannot create file \"%1\". %2").arg(project, reason), qPrintable(shown));
        QCOMPARE(TextFile::readBytes(project), oldProject());
        // Neither a partial nor a temporary file may remain beside the old project.
        QCOMPARE(entries(folder.path()), QStringList{"kept.vpr"});
    }

    void saveOverAFileHeldOpenLeavesTheHolderItsWholeFile()
    {
        QTemporaryDir folder;
        const QString project = folder.filePath(QStringLiteral("held.vpr"));
        {
            QFile file(project);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(oldProject());
        }
        QProcess holder;
        holder.setProcessEnvironment(childEnvironment(AppTest::configHome()));
        // The same executable serves as the holder, sent to runChild by its first argument.
        holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("hold"), project});
        // Waiting for "ready" makes sure that the file is open before it is replaced; otherwise
        // the holder might open the new one.
        QVERIFY(holder.waitForReadyRead(60000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("ready"));

        MessageRecorder messages;
        TForm1 w;
        openDataBase(w, QStringLiteral(VESPRAL_SOURCE_DIR "/examples/oscillations.vdb"));
        saveProjectAs(w, project, true);
        QCOMPARE(messages.shown.size(), 0);

        holder.write("read\n");
        QVERIFY(holder.waitForFinished(60000));
        // A save that truncated or rewrote the file in place would change what the open descriptor
        // reads, and so this hash. Replacing the folder entry leaves the old content to the
        // holder.
        QCOMPARE(holder.readAllStandardOutput().trimmed(),
                 QCryptographicHash::hash(oldProject(), QCryptographicHash::Sha256).toHex());
        // The new project stands whole beside it.
        const QStringList example = TextFile::readLines(QStringLiteral(VESPRAL_SOURCE_DIR "/examples/oscillations.vdb"));
        QCOMPARE(TextFile::readLines(project).mid(33), example.mid(33));
        QCOMPARE(entries(folder.path()), QStringList{"held.vpr"});
    }

    void exampleDataBasesComeBack_data()
    {
        QTest::addColumn<QString>("path");
        const QDir examples(QStringLiteral(VESPRAL_SOURCE_DIR "/examples"));
        // The rows come from the folder's content, so a data base added to the examples is tested
        // without a change here.
        for (const QString &name : examples.entryList({QStringLiteral("*.vdb")}, QDir::Files))
            QTest::newRow(qPrintable(name)) << examples.filePath(name);
    }
    void exampleDataBasesComeBack()
    {
        QFETCH(QString, path);
        QTemporaryDir folder;
        roundTrip(path, folder.path());
    }

    void randomDataBasesComeBack_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed = 1; seed <= 20; ++seed)
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    }
    void randomDataBasesComeBack()
    {
        QFETCH(quint32, seed);
        // The generator gives the same sequence for the same seed, so a failing row can be
        // repeated by its name. Adding or reordering draws in randomDataBase changes the tables
        // behind the seeds.
        QRandomGenerator random(seed);
        QTemporaryDir folder;
        const QString dataBase = folder.filePath(QStringLiteral("random.vdb"));
        writeLinesFile(dataBase, dataBaseLines(randomDataBase(random)));
        roundTrip(dataBase, folder.path());
    }
};

VESPRAL_APP_TEST_MAIN_WITH_CHILD(TestNothingLost, runChild)

#include "tst_nothinglost.moc"
