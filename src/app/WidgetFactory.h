#pragma once
// Creating a control at its designed place, named, with its text: the forms are laid out by
// position, as designed, not by layouts.

#include <QString>
#include <QWidget>

class QComboBox;

namespace WidgetFactory {

template <class T>
T *place(QWidget *parent, const char *name, int left, int top, int width, int height)
{
    auto *widget = new T(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

template <class T>
T *place(QWidget *parent, const char *name, int left, int top, int width, int height, const QString &text)
{
    auto *widget = place<T>(parent, name, left, top, width, height);
    widget->setText(text);
    return widget;
}

// A column chooser: editable, adds nothing typed, and shows the beginning of a long name.
QComboBox *chooser(QWidget *parent, const char *name, int left, int top, int width, int height);

// The form's font: Tahoma 8 points is not here; Liberation Sans has Arial's metrics.
QFont formFont(int pixelHeight = 11);

// The designed look of group boxes (caption on the frame line) and compact check marks, over
// the given background colour.
QString formStyleSheet(const QString &background);

// A white panel-like group box without caption.
void makeWhite(QWidget *widget);

} // namespace WidgetFactory
