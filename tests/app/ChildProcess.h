#pragma once
// Suites that run this test program again as a child process: for a fresh start with a command
// line, for a process that may end badly, or for one without root's permission override.

#include <QCoreApplication>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// What a child printed as "name=value" lines.
inline QMap<QString, QString> printedValues(const QByteArray &output)
{
    QMap<QString, QString> printed;
    for (const QString &line : QString::fromUtf8(output).split(QLatin1Char('\n'))) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0)
            printed.insert(line.left(equals), line.mid(equals + 1).remove(QLatin1Char('\r')));
    }
    return printed;
}

// The child's environment: this one's, marked as a child, its settings in configHome.
inline QProcessEnvironment childEnvironment(const QString &configHome, const QMap<QString, QString> &extra = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VESPRAL_TEST_CHILD"), QStringLiteral("1"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (auto it = extra.begin(); it != extra.end(); ++it)
        environment.insert(it.key(), it.value());
    return environment;
}

struct ChildRun
{
    bool finished = false;
    int exitCode = -1;
    QByteArray output; // standard output, then standard error
    QMap<QString, QString> printed; // from standard output
};

// Runs a program with the arguments in the given environment and waits for its end.
inline ChildRun runProgram(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
                           int timeoutMs = 120000)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(program, arguments);
    ChildRun run;
    run.finished = child.waitForFinished(timeoutMs);
    run.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    const QByteArray printed = child.readAllStandardOutput();
    run.printed = printedValues(printed);
    run.output = printed + child.readAllStandardError();
    return run;
}

// Runs this program with the arguments in the given environment and waits for its end.
inline ChildRun runThisProgram(const QStringList &arguments, const QProcessEnvironment &environment, int timeoutMs = 120000)
{
    return runProgram(QCoreApplication::applicationFilePath(), arguments, environment, timeoutMs);
}

// Root passes every permission check; without these capabilities it meets them like the
// owner of the files does. Capabilities belong to the thread: call it on the thread that works.
inline bool dropPermissionOverride()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
        data[0].effective &= ~(1u << capability);
    return syscall(SYS_capset, &header, data) == 0;
}

// For a test that needs permissions to bind: run as root, it runs the current test function
// (and data row) again in a child without the override and passes when the child does; in that
// child, it drops the override and the test goes on.
#define RUN_WITHOUT_PERMISSION_OVERRIDE()                                                                              \
    do {                                                                                                               \
        if (qEnvironmentVariableIsSet("VESPRAL_NO_PERMISSION_OVERRIDE")) {                                             \
            QVERIFY(dropPermissionOverride());                                                                        \
        } else if (::geteuid() == 0) {                                                                                 \
            QString test_ = QString::fromLatin1(QTest::currentTestFunction());                                         \
            if (QTest::currentDataTag())                                                                               \
                test_ += QLatin1Char(':') + QString::fromLocal8Bit(QTest::currentDataTag());                          \
            QProcessEnvironment environment_ = QProcessEnvironment::systemEnvironment();                               \
            environment_.insert(QStringLiteral("VESPRAL_NO_PERMISSION_OVERRIDE"), QStringLiteral("1"));               \
            const ChildRun child_ = runThisProgram({test_}, environment_);                                                   \
            QVERIFY2(child_.finished && child_.exitCode == 0, child_.output.constData());                              \
            QVERIFY2(child_.output.contains(QByteArray("PASS   : ")), child_.output.constData());                                  \
            return;                                                                                                    \
        }                                                                                                              \
    } while (false)
