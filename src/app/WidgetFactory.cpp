/*
 * Builds form controls at fixed pixel positions and hands them back already configured. Most
 * builders go through the place template, which creates the widget under its parent, names it and
 * sets its geometry; the builder then adds ranges, values or behaviour. The Qt parent owns the
 * result, so callers keep the plain pointer without deleting it.
 */
#include "app/WidgetFactory.h"

#include "app/UpDown.h"

#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QProgressBar>
#include <QSlider>

namespace WidgetFactory {

QFont formFont(int pixelHeight)
{
    QFont font(QStringLiteral("Liberation Sans"));
    // Sized in pixels, not points: a point size would vary with the screen's DPI, while the
    // controls' positions and sizes are fixed.
    font.setPixelSize(pixelHeight);
    return font;
}

// The background fills the caption's box, which hides the stretch of frame line running behind the
// text.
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
    // A plain child QWidget does not paint its Window colour by itself; without this the palette
    // change would stay invisible.
    widget->setAutoFillBackground(true);
}

QLabel *label(QWidget *parent, const char *name, int left, int top, const QString &text, int width)
{
    // With width 0 the label starts 10 wide and adjustSize then fits it to its text, keeping left
    // and top. With width 60 it stays 60 by 14, whatever the text.
    auto *l = place<QLabel>(parent, name, left, top, width > 0 ? width : 10, 14, text);
    if (width <= 0)
        l->adjustSize();
    return l;
}

QSlider *trackBar(QWidget *parent, const char *name, int left, int top, int width, int height)
{
    auto *slider = place<QSlider>(parent, name, left, top, width, height);
    // QSlider is vertical unless told otherwise.
    slider->setOrientation(Qt::Horizontal);
    slider->setRange(1, 100);
    slider->setValue(50);
    slider->setTickPosition(QSlider::NoTicks);
    return slider;
}

QProgressBar *progressBar(QWidget *parent, const char *name, int left, int top, int width, int height)
{
    auto *bar = place<QProgressBar>(parent, name, left, top, width, height);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    return bar;
}

UpDown *upDown(QWidget *parent, const char *name, int left, int top, int width, int height)
{
    auto *control = place<UpDown>(parent, name, left, top, width, height);
    control->setRange(1, 10);
    control->setPosition(7);
    return control;
}

QComboBox *chooser(QWidget *parent, const char *name, int left, int top, int width, int height)
{
    auto *combo = place<QComboBox>(parent, name, left, top, width, height);
    combo->setEditable(true);
    // Text typed and confirmed with Enter is not added to the list, which keeps holding just what
    // the program put there.
    combo->setInsertPolicy(QComboBox::NoInsert);
    // Moving the cursor to the start scrolls a long name back to its beginning. The combo is also
    // the connection's context, so the captured pointer cannot outlive it.
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [combo] {
        if (QLineEdit *edit = combo->lineEdit())
            edit->setCursorPosition(0);
    });
    return combo;
}

QGroupBox *groupBox(QWidget *parent, const char *name, int left, int top, int width, int height, const QString &title)
{
    auto *box = place<QGroupBox>(parent, name, left, top, width, height);
    box->setTitle(title);
    return box;
}

QWidget *tabSheet(QWidget *window, const char *name)
{
    auto *sheet = new QWidget(window);
    sheet->setObjectName(QString::fromLatin1(name));
    makeWhite(sheet);
    return sheet;
}

} // namespace WidgetFactory
