/*
 * Declares a dialog whose labels and button are public, null until the constructor places them,
 * along with one global pointer to such a box.
 */
#pragma once
// The About box.

#include <QDialog>

class QLabel;
class QPushButton;

class TAboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *parent = nullptr);

    QLabel *Image1 = nullptr;
    QLabel *ProductName = nullptr;
    QLabel *Lab10 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QPushButton *OKButton = nullptr;

    void OKButtonClick();
};

extern TAboutBox *AboutBox;
