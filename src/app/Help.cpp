#include "app/Main.h"

#include "app/About.h"
#include "app/HelpPage.h"
#include "app/Options.h"
#include "core/base/AppError.h"

#include <QPushButton>

void TForm1::HelpActionExecute()
{
    // The language of the page is that of the Construct caption.
    const bool russian = consGraph->text() == QStringLiteral("Построить");
    const QString path = HelpPage::find(russian);
    // Without a program for HTML pages F1 would do nothing at all; the page can still be opened by hand.
    if (!path.isEmpty() && !HelpPage::open(path, russian))
        Messages::show(Messages::Kind::Warning, HelpPage::noViewerMessage(path));
}

void TForm1::AboutActionExecute() { AboutBox->exec(); }

void TForm1::OptionsActionExecute()
{
    // Centred on the main window.
    Form4->move(frameGeometry().center() - Form4->rect().center());
    Form4->exec();
}
