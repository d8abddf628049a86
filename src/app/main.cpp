#include "app/CommandLine.h"
#include "app/CommandLineExport.h"
#include "app/Main.h"
#include "app/Unit2.h"
#include "app/WidgetFactory.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

namespace {

QStringList argumentList(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

int showWindow()
{
    // The splash is on the screen before the slow work begins.
    Form2 = new TForm2;
    Form2->show();
    Form2->repaint();
    QApplication::processEvents();

    // The main window's creation step may open the file named on the command line; it also
    // creates the About box and the options dialog.
    auto *mainWindow = new TForm1;

    // At least five seconds of splash; its timers fire while we wait.
    while (Form2->Timer1->isActive())
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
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
    // The platform is chosen before the application starts: an export needs no display.
    const CommandLineRequest request = CommandLine::parse(argumentList(argc, argv));
    CommandLine::choosePlatform(request);

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("SoftWare"));
    QApplication::setApplicationName(QStringLiteral("Vespral System"));
    QApplication::setApplicationVersion(QStringLiteral(VESPRAL_VERSION));
    QApplication::setFont(WidgetFactory::formFont());

    if (!request.error.isEmpty()) {
        std::fprintf(stderr, "%s\n\n%s", request.error.toLocal8Bit().constData(),
                     CommandLine::usage().toLocal8Bit().constData());
        return CommandLine::WrongArguments;
    }
    switch (request.mode) {
    case CommandLineRequest::Mode::Help:
        std::printf("%s", CommandLine::usage().toLocal8Bit().constData());
        return CommandLine::Success;
    case CommandLineRequest::Mode::Version:
        std::printf("%s %s\n", "vespral", VESPRAL_VERSION);
        return CommandLine::Success;
    case CommandLineRequest::Mode::ExportPictures:
    case CommandLineRequest::Mode::ExportCurves:
        return CommandLineExport::run(request);
    case CommandLineRequest::Mode::Window:
        break;
    }
    return showWindow();
}
