#include "app/CommandLine.h"
#include "app/CommandLineExport.h"
#include "app/Main.h"
#include "app/MessageBoxes.h"
#include "app/UnsavedChanges.h"
#include "app/Unit2.h"
#include "app/WidgetFactory.h"
#include "core/base/AppError.h"
#include "core/base/Version.h"

#include <QApplication>
#include <QTimer>

namespace {

QStringList argumentsOf(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

int runWindow()
{
    QApplication::setFont(WidgetFactory::formFont());
    // The desktop matches the window with its entry (and its icon) by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.vespral_system.Vespral"));

    UnsavedChanges::setAsker(UnsavedChanges::askWithMessageBox);
    Messages::setKeepAsker(MessageBoxes::askToKeepWhatWasRead);

    // The splash is on the screen before the slow work begins.
    Form2 = new TForm2;
    Form2->show();
    Form2->repaint();
    QApplication::processEvents();

    // The main window's creation step may open the file named on the command line (it reads
    // QCoreApplication::arguments() itself); it also creates the About box and the options dialog.
    auto *mainWindow = new TForm1;

    // At least five seconds of splash; its timers fire while we wait.
    Form2->waitUntilDone();
    delete Form2;
    Form2 = nullptr;

    mainWindow->show();
    const int result = QApplication::exec();
    delete mainWindow;
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setOrganizationName(QStringLiteral("SoftWare"));
    QCoreApplication::setApplicationName(QStringLiteral("Vespral System"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VESPRAL_VERSION));

    // A request without the window is answered before any window system is reached, so it works
    // without a display. Qt's own options (-style, -platform ...) are known only to QApplication:
    // a line with an unknown option is read again once QApplication has taken them out.
    // The exports draw charts, which need QApplication, but no display: without one they get the
    // offscreen platform, chosen before QApplication starts.
    const CommandLine::Request early = CommandLine::parse(argumentsOf(argc, argv));
    // Without any display an unknown option cannot be one of Qt's that opens a window.
    if (early.command != CommandLine::Command::Window && !early.isExport()
        && (!early.unknownOption || CommandLine::noDisplay())) {
        QCoreApplication app(argc, argv);
        return CommandLine::answer(early);
    }
    CommandLine::choosePlatform(early);

    QApplication app(argc, argv);
    const CommandLine::Request request = CommandLine::parse(QCoreApplication::arguments());
    if (request.isExport()) {
        QApplication::setFont(WidgetFactory::formFont());
        CommandLineExport::quietOffscreenWarnings();
        return CommandLineExport::run(request);
    }
    if (request.command != CommandLine::Command::Window)
        return CommandLine::answer(request);
    return runWindow();
}
