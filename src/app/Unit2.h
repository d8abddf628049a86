#pragma once
// The splash window shown while the other windows are created.

#include <QWidget>

class QLabel;
class QTimer;

class TForm2 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm2(QWidget *parent = nullptr);

    QLabel *Image1 = nullptr;
    QLabel *Image2 = nullptr;
    QTimer *Timer1 = nullptr;
    QTimer *Timer2 = nullptr;

    void Timer1Timer();
    void Timer2Timer();

    // Start-up's wait: processes messages, asleep between them, until Timer2 has ended the
    // splash's run; at once when it already has.
    void waitUntilDone();
};

extern TForm2 *Form2;
