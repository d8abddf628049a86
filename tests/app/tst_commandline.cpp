// The command line is read once per process, so each case starts this program again as a child
// that opens the window with the given argument and prints what it shows.
#include "AppTestMain.h"
#include "ChildProcess.h"
#include "TestSupport.h"

#include "app/Main.h"
#include "app/StringGrid.h"

#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <sys/stat.h>

namespace {

int runChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    MessageRecorder messages;
    TForm1 window;
    std::printf("caption=%s\n", window.windowTitle().toUtf8().constData());
    std::printf("construct=%d\n", window.consGraph->isEnabled() ? 1 : 0);
    std::printf("portraits=%d\n", window.Button5->isEnabled() && window.Button6->isEnabled() ? 1 : 0);
    std::printf("cols=%lld\n", static_cast<long long>(window.State.DbColCount));
    std::printf("loaded=%d\n", window.State.DbLoaded ? 1 : 0);
    std::printf("project=%s\n", window.State.ProjectFileName.toUtf8().constData());
    std::printf("message=%s\n", messages.last().toUtf8().constData());
    return 0;
}

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

    QMap<QString, QString> start(const QString &argument)
    {
        return runThisProgram({argument}, childEnvironment(AppTest::configHome()), 60000).printed;
    }

private Q_SLOTS:
    void missingFileStartsEmpty()
    {
        const auto shown = start(QStringLiteral("/nonexistent-folder/project.vpr"));
        QCOMPARE(shown.value("caption"), QStringLiteral("\"VESPRAL\" system"));
        QCOMPARE(shown.value("construct"), QStringLiteral("0"));
        QCOMPARE(shown.value("loaded"), QStringLiteral("0"));
        QCOMPARE(shown.value("message"), QString());
    }

    void dataBaseOpensThroughTheProjectReplay()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("base.vdb"));
        writeLinesFile(path, dataBaseLines({{"t", "1", "2"}, {"u", "3", "4"}, {"v", "5", "6"}}));
        const auto shown = start(path);
        QCOMPARE(shown.value("caption"), QStringLiteral("\"VESPRAL\" system - base.vdb"));
        QCOMPARE(shown.value("construct"), QStringLiteral("1"));
        QCOMPARE(shown.value("portraits"), QStringLiteral("1"));
        QCOMPARE(shown.value("loaded"), QStringLiteral("1"));
        QCOMPARE(shown.value("project"), path);
    }

    // A FIFO would block the start in open(): refused at once, before anything is loaded.
    void fifoIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("as a project") << "x.vpr";
        QTest::newRow("as a workbook") << "x.xls";
        QTest::newRow("as a text table") << "x.csv";
    }
    void fifoIsRefused()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        const auto shown = start(path);
        QCOMPARE(shown.value("message"), QStringLiteral("Cannot open file \"%1\". It is not a regular file.").arg(path));
        QCOMPARE(shown.value("loaded"), QStringLiteral("0"));
        QCOMPARE(shown.value("caption"), QStringLiteral("\"VESPRAL\" system"));
    }

    // A start file that is no workbook or table by its name is replayed as a project: a damaged
    // workbook under a project's name fails on its first line as a count.
    void otherNamesAreProjects()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("book.xlsx.bak"));
        writeLinesFile(path, {QStringLiteral("PK-not-a-count"), QStringLiteral("1")});
        const auto shown = start(path);
        QCOMPARE(shown.value("message"), QStringLiteral("'PK-not-a-count' is not a valid integer value"));
        QCOMPARE(shown.value("caption"), QStringLiteral("\"VESPRAL\" system"));
    }
};

VESPRAL_APP_TEST_MAIN_WITH_CHILD(TestCommandLine, runChild)

#include "tst_commandline.moc"
