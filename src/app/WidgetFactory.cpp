/*
 * Supplies the shared look of the forms: a font sized in pixels, a style sheet for group boxes and
 * check marks, and a white background set through the palette.
 */
#include "app/WidgetFactory.h"

#include <QFont>
#include <QPalette>

namespace WidgetFactory {

QFont formFont(int pixelHeight)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixelHeight);
    return font;
}

QString formStyleSheet(const QString &background)
{
    // The caption is filled with the form's colour, so the frame line does not run through its
    // text.
    return QStringLiteral("QGroupBox { border: 1px solid #b4b4b4; border-radius: 2px; margin-top: 6px; }"
                          "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
                          " left: 6px; padding: 0px 2px; background: %1; }"
                          "QRadioButton, QCheckBox { spacing: 3px; }"
                          "QRadioButton::indicator, QCheckBox::indicator { width: 13px; height: 13px; }")
        .arg(background);
}

void makeWhite(QWidget *widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::white);
    widget->setPalette(palette);
    // Without this a plain child widget leaves its Window colour unpainted.
    widget->setAutoFillBackground(true);
}

} // namespace WidgetFactory
