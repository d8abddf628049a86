#pragma once
// For the fuzz targets that run the window's code: one application object for the whole run.

#include <QApplication>
#include <QTemporaryDir>
#include <string>

namespace Fuzz {

// Starts the application offscreen, its settings in a folder of their own. It gets no command line
// of the fuzzer's: the window would open it as a project.
inline void startWindowApplication(const char *name)
{
    static QTemporaryDir config;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    static std::string program = name;
    static int argc = 1;
    static char *argv[] = {program.data(), nullptr};
    static QApplication app(argc, argv);
}

} // namespace Fuzz
