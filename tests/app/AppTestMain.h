#pragma once
// The setting every window suite runs in, made once before its first test, as the program's main
// routine makes it: the settings in a temporary folder of their own (XDG_CONFIG_HOME), the C
// locale, and the form font on the application. VESPRAL_APP_TEST_MAIN(Suite) is the suite's
// main; VESPRAL_APP_TEST_MAIN_WITH_CHILD(Suite, runChild) also runs the suite's child process
// when the suite starts itself again (the child keeps its parent's settings folder).

#include "app/Main.h"
#include "app/WidgetFactory.h"

#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace AppTest {

class Environment
{
public:
    Environment()
    {
        if (!config_.isValid())
            qFatal("No temporary folder for the settings");
        qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
        QLocale::setDefault(QLocale::c());
        instance() = this;
    }
    ~Environment() { instance() = nullptr; }
    Environment(const Environment &) = delete;
    Environment &operator=(const Environment &) = delete;

    static Environment *&instance()
    {
        static Environment *current = nullptr;
        return current;
    }
    QString configHome() const { return config_.path(); }

private:
    QTemporaryDir config_;
};

// The settings folder of the running suite.
inline QString configHome() { return Environment::instance()->configHome(); }

// A new main window with the file opened as at start, by the open rule.
inline std::unique_ptr<TForm1> windowWith(const QString &path)
{
    auto window = std::make_unique<TForm1>();
    window->openStartFile(QFileInfo(path).absoluteFilePath());
    return window;
}

template <class Suite>
int run(int argc, char **argv)
{
    Environment environment;
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    QApplication::setFont(WidgetFactory::formFont());
    Suite suite;
    return QTest::qExec(&suite, argc, argv);
}

} // namespace AppTest

#define VESPRAL_APP_TEST_MAIN(Suite)                                                                                  \
    int main(int argc, char **argv)                                                                                   \
    {                                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                    \
        return AppTest::run<Suite>(argc, argv);                                                                       \
    }

#define VESPRAL_APP_TEST_MAIN_WITH_CHILD(Suite, runChild)                                                             \
    int main(int argc, char **argv)                                                                                   \
    {                                                                                                                 \
        if (qEnvironmentVariableIsSet("VESPRAL_TEST_CHILD"))                                                          \
            return runChild(argc, argv);                                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                    \
        return AppTest::run<Suite>(argc, argv);                                                                       \
    }
