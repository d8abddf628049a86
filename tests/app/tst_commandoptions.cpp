// The options of the command line: what each line asks for, and the exit statuses of the
// answers given without a window.
#include "AppTestMain.h"
#include "app/CommandLine.h"
#include "app/HelpPage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using CommandLine::Command;

// parse() turns a list of arguments into a Request and answer() acts on it, returning the exit
// status. The tests call both directly, so no child process is needed.
class TestCommandOptions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Command>("command");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("unknownOption");
        QTest::newRow("nothing") << QStringList{} << Command::Window << QString() << false;
        QTest::newRow("a file") << QStringList{"a.vpr"} << Command::Window << "a.vpr" << false;
        // Further files are ignored and are not an error.
        QTest::newRow("the first file") << QStringList{"a.vpr", "b.vdb"} << Command::Window << "a.vpr" << false;
        QTest::newRow("a file after --") << QStringList{"--", "-a.vpr"} << Command::Window << "-a.vpr" << false;
        QTest::newRow("--version") << QStringList{"--version"} << Command::Version << QString() << false;
        QTest::newRow("-v") << QStringList{"-v"} << Command::Version << QString() << false;
        QTest::newRow("--help") << QStringList{"--help"} << Command::Help << QString() << false;
        QTest::newRow("--help-page") << QStringList{"--help-page", "rus"} << Command::HelpPage << QString() << false;
        // A wrong or absent language makes the line Wrong but leaves unknownOption false: the
        // option is known, its value is not.
        QTest::newRow("another language") << QStringList{"--help-page=fr"} << Command::Wrong << QString() << false;
        QTest::newRow("no language") << QStringList{"--help-page"} << Command::Wrong << QString() << false;
        QTest::newRow("unknown option") << QStringList{"--bogus", "a.vpr"} << Command::Wrong << QString() << true;
        // Qt's own options get no special treatment from the parser and count as unknown.
        QTest::newRow("Qt's option") << QStringList{"-style", "fusion", "a.vpr"} << Command::Wrong << QString() << true;
    }
    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(Command, command);
        QFETCH(QString, file);
        QFETCH(bool, unknownOption);
        // The first entry stands for the program's name, as in QCoreApplication::arguments(), and
        // is not taken for a file.
        const CommandLine::Request request = CommandLine::parse(QStringList{"vespral"} + arguments);
        QCOMPARE(request.command, command);
        QCOMPARE(request.unknownOption, unknownOption);
        // A wrong line must explain itself, and its file is not compared.
        if (command == Command::Wrong)
            QVERIFY(!request.error.isEmpty());
        else
            QCOMPARE(request.file, file);
    }

    void helpPageLanguage()
    {
        QVERIFY(CommandLine::parse({"vespral", "--help-page", "rus"}).russian);
        QVERIFY(!CommandLine::parse({"vespral", "--help-page", "eng"}).russian);
    }

    void exitStatuses()
    {
        QCOMPARE(CommandLine::answer(CommandLine::parse({"vespral", "--version"})), int(CommandLine::Success));
        QCOMPARE(CommandLine::answer(CommandLine::parse({"vespral", "--bogus"})), int(CommandLine::WrongUsage));
        QCOMPARE(CommandLine::answer(CommandLine::parse({"vespral", "--help-page", "de"})), int(CommandLine::WrongUsage));

        // The help page: found in the current folder, and a failure when there is none anywhere.
        const QString start = QDir::currentPath();
        QTemporaryDir current;
        QVERIFY(QDir::setCurrent(current.path()));
        // Declared after the temporary folder and so destroyed before it: the process has left the
        // folder by the time it is removed, also when a check fails or the test is skipped.
        const auto restore = qScopeGuard([&start] { QDir::setCurrent(start); });
        const CommandLine::Request request = CommandLine::parse({"vespral", "--help-page", "eng"});
        // A page found elsewhere would make the failure below impossible to bring about.
        if (!HelpPage::find(false).isEmpty())
            QSKIP("the test program's folders hold help pages");
        QCOMPARE(CommandLine::answer(request), int(CommandLine::Failure));
        const QString page = current.filePath(HelpPage::relativePath(false));
        QVERIFY(QDir().mkpath(QFileInfo(page).absolutePath()));
        QFile file(page);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // An empty file is enough, since success depends on finding the page.
        file.close();
        // The same request, parsed before the page existed, now succeeds: the page is looked for
        // when the request is answered, not when it is parsed.
        QCOMPARE(CommandLine::answer(request), int(CommandLine::Success));
    }
};

VESPRAL_APP_TEST_MAIN(TestCommandOptions)
#include "tst_commandoptions.moc"
