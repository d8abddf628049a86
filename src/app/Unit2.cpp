/*
 * Shows a frameless splash window in which Timer1 slides Image2 along the bottom while Timer2
 * measures the run. After 5 seconds Timer2 stops both timers, which ends the movement. Labels and
 * timers are children of the window and are deleted with it.
 */
#include "app/Unit2.h"

#include "app/Pictures.h"
#include "app/WindowPlacement.h"

#include <QLabel>
#include <QTimer>

TForm2 *Form2 = nullptr;

TForm2::TForm2(QWidget *parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Form2"));
    setFixedSize(831, 313);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(0x99, 0xBF, 0xED));
    setPalette(background);
    setAutoFillBackground(true);
    WindowPlacement::fitOnScreen(this);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 833, 262);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setPixmap(Pictures::splash());

    // Created after Image1, so it lies on top where the two overlap, from y = 260 to 262.
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(0, 260, 137, 53);
    Image2->setAttribute(Qt::WA_TranslucentBackground);
    Image2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image2->setPixmap(Pictures::splashRunner());

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1);
    connect(Timer1, &QTimer::timeout, this, &TForm2::Timer1Timer);
    Timer1->start();

    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(5000);
    connect(Timer2, &QTimer::timeout, this, &TForm2::Timer2Timer);
    Timer2->start();
}

void TForm2::Timer1Timer()
{
    // From 798 the next step gives 801, which is past the limit, so the picture starts again at 0.
    int left = Image2->x() + 3;
    if (left >= 800)
        left = 0;
    Image2->move(left, Image2->y());
}

void TForm2::Timer2Timer()
{
    Timer1->stop();
    // The timer repeats by default and would fire every 5 seconds if not stopped here.
    Timer2->stop();
}
