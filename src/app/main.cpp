#include "app/Main.h"
#include "app/Unit2.h"
#include "app/WidgetFactory.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("SoftWare"));
    QApplication::setApplicationName(QStringLiteral("Vespral System"));
    QApplication::setFont(WidgetFactory::formFont());

    // The splash is on the screen before the slow work begins.
    Form2 = new TForm2;
    Form2->show();
    Form2->repaint();
    QApplication::processEvents();

    // The main window's creation step may open the file named on the command line; it also
    // creates the About box and the options dialog.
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
