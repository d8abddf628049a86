/*
 * Builds the About dialog at fixed coordinates and keeps its texts in step with the program's
 * language. The constructor places the widgets, applies the English texts once, then listens to
 * the shared language switch, whose two signals renew either the texts or the hints alone. The OK
 * button closes the dialog with an accepted result.
 */
#include "app/About.h"

#include "app/Localisation.h"
#include "app/Pictures.h"
#include "app/WidgetFactory.h"

#include <QLabel>
#include <QPushButton>

using WidgetFactory::place;

TAboutBox *AboutBox = nullptr;

TAboutBox::TAboutBox(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(WidgetFactory::formFont());
    // The size is fixed because the children stand at absolute positions and no layout would move
    // them.
    setFixedSize(340, 181);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(0xDF, 0xF4, 0xFD));
    setPalette(background);
    setAutoFillBackground(true);

    Image1 = place<QLabel>(this, "Image1", 8, 8, 128, 128);
    Image1->setScaledContents(true);
    Image1->setPixmap(Pictures::about());
    ProductName = place<QLabel>(this, "ProductName", 142, 8, 190, 26, QStringLiteral("VESPRAL system"));
    ProductName->setFont(WidgetFactory::formFont(19));
    // Tops step by 19 and each line is 16 high, leaving 3 pixels between lines. Member numbers do
    // not follow the order on screen.
    auto line = [this](const char *name, int top) { return place<QLabel>(this, name, 142, top, 196, 16); };
    Lab10 = line("Lab10", 43);
    Label2 = line("Label2", 62);
    Label1 = line("Label1", 81);
    Label5 = line("Label5", 100);
    Label3 = line("Label3", 119);
    Label4 = line("Label4", 138);
    OKButton = place<QPushButton>(this, "OKButton", 35, 148, 75, 25, QStringLiteral("OK"));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    // The credit lines live with the other texts of both languages.
    Localisation::applyTo(Localisation::Window::About, this, Localisation::Language::English);
    // Both connections have this dialog as their context, so Qt drops them when it is destroyed.
    const Localisation::Switch &languages = Localisation::Switch::instance();
    connect(&languages, &Localisation::Switch::languageChanged, this,
            [this](Localisation::Language language) { Localisation::applyTo(Localisation::Window::About, this, language); });
    connect(&languages, &Localisation::Switch::hintsChanged, this, [this](Localisation::Language language) {
        Localisation::applyHintsTo(Localisation::Window::About, this, language);
        Localisation::fitCaptionsOf(Localisation::Window::About, this);
    });
}

void TAboutBox::OKButtonClick() { accept(); }
