#pragma once
// The options dialog: every change is told at once, and the main window applies it.

#include "app/Localisation.h"

#include "core/data/ColumnCut.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

class TForm4 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm4(QWidget *parent = nullptr);

    QGroupBox *GroupBox8 = nullptr;
    QGroupBox *GroupBox3 = nullptr;
    QRadioButton *RadioButton3 = nullptr;
    QRadioButton *RadioButton4 = nullptr;
    QGroupBox *GroupBox7 = nullptr;
    QCheckBox *CheckBox3 = nullptr;
    QGroupBox *GroupBox4 = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QCheckBox *CheckBox2 = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QGroupBox *GroupBox2 = nullptr;
    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;
    QGroupBox *GroupBox5 = nullptr;
    QGroupBox *GroupBox9 = nullptr;
    QCheckBox *CheckBox4 = nullptr;
    QGroupBox *GroupBox6 = nullptr;
    QRadioButton *RadioButton5 = nullptr;
    QRadioButton *RadioButton6 = nullptr;
    QGroupBox *GroupBox10 = nullptr;
    QGroupBox *GroupBox12 = nullptr;
    QCheckBox *CheckBox5 = nullptr;
    QGroupBox *GroupBox11 = nullptr;
    QRadioButton *RadioButton7 = nullptr;
    QRadioButton *RadioButton8 = nullptr;
    // Beyond the chart options: how files are imported, how help is shown.
    QGroupBox *ImportGroup = nullptr;
    QCheckBox *DontAskBox = nullptr;
    QGroupBox *HelpGroup = nullptr;
    QCheckBox *HelpInBrowserBox = nullptr;
    // How a column with empty cells between its values is read.
    QGroupBox *ColumnsGroup = nullptr;
    QCheckBox *SkipEmptyCellsBox = nullptr;
    QPushButton *Button1 = nullptr;

    // Which chart an option concerns.
    enum class Chart { Graph, Phase, PseudoPhase };

    // Handlers: each tells its change.
    void CheckBox1Click();
    void CheckBox2Click();
    void CheckBox3Click();
    void CheckBox4Click();
    void CheckBox5Click();
    void RadioButton1Click();
    void RadioButton2Click();
    void RadioButton5Click();
    void RadioButton6Click();
    void RadioButton7Click();
    void RadioButton8Click();
    void RadioButton3Click();
    void RadioButton4Click();
    void DontAskBoxClick();
    void HelpInBrowserBoxClick();
    void SkipEmptyCellsBoxClick();
    void Button1Click();

Q_SIGNALS:
    void view3DFlipped();
    void legendFlipped(TForm4::Chart chart);
    void lineWidthChosen(TForm4::Chart chart, int width);
    void toolBarFlipped();
    // The user chose the language; the window stores it and shows it.
    void languageChosen(Localisation::Language language);
    // "Skip empty cells in columns" changed (and is stored).
    void emptyCellsChosen(EmptyCells emptyCells);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Called once, at the end of the constructor, when the pointers above are set.
    void connectHandlers();
};

extern TForm4 *Form4;
