#pragma once
// Creating a control at its designed place, named, with its text: the forms are laid out by
// position, as designed, not by layouts.

#include <QString>
#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QSlider;
class QTabWidget;
class UpDown;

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

// The form's font: Liberation Sans, Arial's metrics, 11 pixels high as the designed 8 points.
QFont formFont(int pixelHeight = 11);

// The designed controls of the tabs, each at its place. A label without width takes its text's.
QLabel *label(QWidget *parent, const char *name, int left, int top, const QString &text, int width = 0);
// A speed track bar, 1..100 at 50.
QSlider *trackBar(QWidget *parent, const char *name, int left, int top, int width, int height);
QProgressBar *progressBar(QWidget *parent, const char *name, int left, int top, int width, int height);
// A degree up-down, 1..10 at 7.
UpDown *upDown(QWidget *parent, const char *name, int left, int top, int width, int height);
// A column chooser: editable, and a chosen name longer than the box shows its beginning.
QComboBox *chooser(QWidget *parent, const char *name, int left, int top, int width, int height);
QGroupBox *groupBox(QWidget *parent, const char *name, int left, int top, int width, int height,
                    const QString &title = {});
// A white page, the window's child until the tab control takes it.
QWidget *tabSheet(QWidget *window, const char *name);

// The designed look of group boxes (caption on the frame line) and compact check marks, over
// the given background colour.
QString formStyleSheet(const QString &background);

// A white panel-like group box without caption.
void makeWhite(QWidget *widget);

} // namespace WidgetFactory
