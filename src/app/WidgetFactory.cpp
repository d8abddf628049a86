#include "app/WidgetFactory.h"

#include <QComboBox>
#include <QFont>
#include <QLineEdit>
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
    widget->setAutoFillBackground(true);
}

QComboBox *chooser(QWidget *parent, const char *name, int left, int top, int width, int height)
{
    auto *combo = place<QComboBox>(parent, name, left, top, width, height);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    // A chosen name longer than the box shows its beginning, not its end.
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [combo] {
        if (QLineEdit *edit = combo->lineEdit())
            edit->setCursorPosition(0);
    });
    return combo;
}

} // namespace WidgetFactory
