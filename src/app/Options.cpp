/*
 * Builds a fixed-size options dialog in code and passes on each change as it is made, without
 * waiting for OK. The constructor places the widgets first and connects them afterwards, so the
 * initial checks reach no handler. Chart, tool bar and language choices leave as signals; the
 * import and help choices go straight into their stored settings; the empty cells choice does
 * both. showEvent() reads the three stored choices back into their boxes each time the dialog
 * appears.
 */
#include "app/Options.h"

#include "core/base/AppError.h"
#include "app/EmptyCellsOption.h"
#include "app/HandlerWiring.h"
#include "app/Pictures.h"
#include "app/HelpPage.h"
#include "app/WidgetFactory.h"
#include "core/data/TextImportMemory.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

using WidgetFactory::place;

// The constructor does not assign this pointer. OpenDataBaseFile() goes through Form4->GroupBox3
// without a null check, so the dialog has to exist before a data base is opened.
TForm4 *Form4 = nullptr;

TForm4::TForm4(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Options"));
    setWindowIcon(Pictures::actionIcon(3));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setFont(WidgetFactory::formFont());
    setFixedSize(405, 251);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(0xE3, 0xF2, 0xFB));
    setPalette(background);
    setAutoFillBackground(true);
    setStyleSheet(WidgetFactory::formStyleSheet(QStringLiteral("#E3F2FB")));

    // The position is relative to the given parent, so boxes nested in another box count from that
    // box's corner.
    auto box = [](QWidget *parent, const char *name, int l, int t, int w, int h, const char *title) {
        auto *b = place<QGroupBox>(parent, name, l, t, w, h);
        b->setTitle(QString::fromUtf8(title));
        return b;
    };
    GroupBox8 = box(this, "GroupBox8", 8, 8, 201, 82, "General");
    // Both language buttons are children of this box, so enabling or disabling it covers them
    // together; OpenDataBaseFile() enables it once a file is loaded.
    GroupBox3 = box(GroupBox8, "GroupBox3", 3, 13, 85, 66, "Language");
    RadioButton3 = place<QRadioButton>(GroupBox3, "RadioButton3", 4, 16, 78, 17, QStringLiteral("English"));
    RadioButton3->setChecked(true);
    RadioButton4 = place<QRadioButton>(GroupBox3, "RadioButton4", 4, 39, 78, 17, QStringLiteral("Russian"));
    GroupBox7 = box(GroupBox8, "GroupBox7", 94, 13, 105, 66, "Menu");
    CheckBox3 = place<QCheckBox>(GroupBox7, "CheckBox3", 4, 16, 100, 17, QStringLiteral("Hide Toolbar"));

    GroupBox4 = box(this, "GroupBox4", 215, 8, 175, 81, "Graph");
    GroupBox1 = box(GroupBox4, "GroupBox1", 3, 13, 82, 65, "Visual");
    CheckBox2 = place<QCheckBox>(GroupBox1, "CheckBox2", 4, 16, 68, 17, QStringLiteral("Legend"));
    // The graph's legend box starts checked while the two portrait legend boxes start clear. The
    // legend signal carries no state, so each box has to start in agreement with its chart.
    CheckBox2->setChecked(true);
    CheckBox1 = place<QCheckBox>(GroupBox1, "CheckBox1", 4, 39, 33, 17, QStringLiteral("3D"));
    // Qt makes radio buttons exclusive among siblings. Each Thin and Fat pair therefore needs a
    // parent of its own; in a shared one, choosing a width for one chart would uncheck another
    // chart's button.
    GroupBox2 = box(GroupBox4, "GroupBox2", 90, 13, 82, 65, "Line type");
    RadioButton1 = place<QRadioButton>(GroupBox2, "RadioButton1", 4, 16, 74, 17, QStringLiteral("Thin"));
    RadioButton1->setChecked(true);
    RadioButton2 = place<QRadioButton>(GroupBox2, "RadioButton2", 4, 39, 74, 17, QStringLiteral("Fat"));

    GroupBox5 = box(this, "GroupBox5", 8, 96, 175, 81, "Phase portrait");
    GroupBox9 = box(GroupBox5, "GroupBox9", 3, 13, 82, 65, "Visual");
    CheckBox4 = place<QCheckBox>(GroupBox9, "CheckBox4", 4, 16, 76, 17, QStringLiteral("Legend"));
    GroupBox6 = box(GroupBox5, "GroupBox6", 89, 13, 82, 65, "Line type");
    RadioButton5 = place<QRadioButton>(GroupBox6, "RadioButton5", 4, 16, 70, 17, QStringLiteral("Thin"));
    RadioButton5->setChecked(true);
    RadioButton6 = place<QRadioButton>(GroupBox6, "RadioButton6", 4, 39, 70, 17, QStringLiteral("Fat"));

    GroupBox10 = box(this, "GroupBox10", 189, 96, 175, 81, "Pseudo-phase portait");
    GroupBox12 = box(GroupBox10, "GroupBox12", 3, 13, 82, 65, "Visual");
    CheckBox5 = place<QCheckBox>(GroupBox12, "CheckBox5", 4, 16, 75, 17, QStringLiteral("Legend"));
    GroupBox11 = box(GroupBox10, "GroupBox11", 90, 13, 82, 65, "Line type");
    RadioButton7 = place<QRadioButton>(GroupBox11, "RadioButton7", 4, 16, 77, 17, QStringLiteral("Thin"));
    RadioButton7->setChecked(true);
    RadioButton8 = place<QRadioButton>(GroupBox11, "RadioButton8", 4, 39, 77, 17, QStringLiteral("Fat"));

    // The text import dialog's "don't ask again", offered here as well, under its own heading.
    ImportGroup = box(this, "ImportGroup", 8, 182, 220, 42, "Text import");
    DontAskBox = place<QCheckBox>(ImportGroup, "DontAskBox", 4, 16, 212, 17,
                                  QStringLiteral("Don't ask again for files like this"));
    HelpGroup = box(this, "HelpGroup", 234, 182, 156, 42, "Help");
    HelpInBrowserBox = place<QCheckBox>(HelpGroup, "HelpInBrowserBox", 4, 16, 150, 17,
                                        QStringLiteral("Open in the browser"));

    ColumnsGroup = box(this, "ColumnsGroup", 8, 228, 382, 42, "Columns");
    SkipEmptyCellsBox = place<QCheckBox>(ColumnsGroup, "SkipEmptyCellsBox", 4, 16, 374, 17,
                                         QStringLiteral("Skip empty cells in columns"));
    // Adds room for the Columns row: 251 + 46 = 297. The row spans 228 to 270, and the OK button,
    // moved down by the same 46, spans 272 to 294.
    setFixedSize(width(), height() + 46);

    Button1 = place<QPushButton>(this, "Button1", 316, 226 + 46, 74, 22, QStringLiteral("OK"));
    // Has to follow the setChecked() calls above; connected earlier, they would send line width,
    // legend and language signals while the dialog is still being built.
    connectHandlers();
    const Localisation::Switch &languages = Localisation::Switch::instance();
    // Passing this as the context object ends the connection when the dialog is destroyed, so the
    // lambda cannot run on a deleted dialog.
    connect(&languages, &Localisation::Switch::languageChanged, this, [this](Localisation::Language language) {
        Localisation::applyTo(Localisation::Window::Options, this, language);
        // The Russian texts also select the "Russian" button.
        if (language == Localisation::Language::Russian)
            RadioButton4->setChecked(true);
    });
    connect(&languages, &Localisation::Switch::hintsChanged, this, [this](Localisation::Language language) {
        Localisation::applyHintsTo(Localisation::Window::Options, this, language);
        Localisation::fitCaptionsOf(Localisation::Window::Options, this);
    });
}

void TForm4::connectHandlers()
{
    // A check box's click handler runs whenever its state changes.
    HandlerWiring::on<TForm4, QCheckBox>(this, &QCheckBox::toggled,
                                         {{CheckBox1, &TForm4::CheckBox1Click},
                                          {CheckBox2, &TForm4::CheckBox2Click},
                                          {CheckBox3, &TForm4::CheckBox3Click},
                                          {CheckBox4, &TForm4::CheckBox4Click},
                                          {CheckBox5, &TForm4::CheckBox5Click},
                                          {DontAskBox, &TForm4::DontAskBoxClick},
                                          {HelpInBrowserBox, &TForm4::HelpInBrowserBoxClick},
                                          {SkipEmptyCellsBox, &TForm4::SkipEmptyCellsBoxClick}});
    // Radio buttons are wired apart from the check boxes because toggled fires twice for one
    // choice: once for the button that gains the check and once for the one that loses it.
    HandlerWiring::onSelected<TForm4>(
        this, {{RadioButton1, &TForm4::RadioButton1Click}, {RadioButton2, &TForm4::RadioButton2Click},
               {RadioButton5, &TForm4::RadioButton5Click}, {RadioButton6, &TForm4::RadioButton6Click},
               {RadioButton7, &TForm4::RadioButton7Click}, {RadioButton8, &TForm4::RadioButton8Click},
               {RadioButton3, &TForm4::RadioButton3Click}, {RadioButton4, &TForm4::RadioButton4Click}});
    HandlerWiring::on(this, Button1, &QPushButton::clicked, &TForm4::Button1Click);
}

// The flip signals say that something changed, not what it is now, so a receiver can just invert
// its own state. A setChecked() from code that changes the box counts as a flip too.
void TForm4::CheckBox1Click() { Q_EMIT view3DFlipped(); }
void TForm4::CheckBox2Click() { Q_EMIT legendFlipped(Chart::Graph); }
void TForm4::CheckBox4Click() { Q_EMIT legendFlipped(Chart::Phase); }
void TForm4::CheckBox5Click() { Q_EMIT legendFlipped(Chart::PseudoPhase); }
void TForm4::CheckBox3Click() { Q_EMIT toolBarFlipped(); }
// Thin is width 1 and Fat is width 2, for each of the three charts.
void TForm4::RadioButton1Click() { Q_EMIT lineWidthChosen(Chart::Graph, 1); }
void TForm4::RadioButton2Click() { Q_EMIT lineWidthChosen(Chart::Graph, 2); }
void TForm4::RadioButton5Click() { Q_EMIT lineWidthChosen(Chart::Phase, 1); }
void TForm4::RadioButton6Click() { Q_EMIT lineWidthChosen(Chart::Phase, 2); }
void TForm4::RadioButton7Click() { Q_EMIT lineWidthChosen(Chart::PseudoPhase, 1); }
void TForm4::RadioButton8Click() { Q_EMIT lineWidthChosen(Chart::PseudoPhase, 2); }
// Choosing a language changes nothing in this dialog directly; its texts follow through the
// languageChanged connection made in the constructor.
void TForm4::RadioButton3Click() { Q_EMIT languageChosen(Localisation::Language::English); }
void TForm4::RadioButton4Click() { Q_EMIT languageChosen(Localisation::Language::Russian); }

// Written to the setting at once and not signalled, so other code learns of it by asking
// TextImportMemory.
void TForm4::DontAskBoxClick() { TextImportMemory::setDontAskAgain(DontAskBox->isChecked()); }

void TForm4::HelpInBrowserBoxClick() { HelpPage::setInBrowser(HelpInBrowserBox->isChecked()); }

void TForm4::SkipEmptyCellsBoxClick()
{
    // A checked box means Skip, an unchecked one EndColumn; showEvent() applies the same mapping
    // in reverse. The choice is stored before the signal goes out, so a receiver that reads the
    // stored option already finds the new value.
    const EmptyCells emptyCells = SkipEmptyCellsBox->isChecked() ? EmptyCells::Skip : EmptyCells::EndColumn;
    EmptyCellsOption::store(emptyCells);
    Q_EMIT emptyCellsChosen(emptyCells);
}

void TForm4::showEvent(QShowEvent *event)
{
    // The import dialog sets this choice too: the box shows what is stored now.
    const QSignalBlocker quiet(DontAskBox);
    DontAskBox->setChecked(TextImportMemory::dontAskAgain());
    // Without the blockers, setChecked() would run the click handlers whenever the stored value
    // differs from the box. Merely showing the dialog would then write settings again and, for the
    // empty cells box, emit emptyCellsChosen. Each blocker lasts until the function returns.
    const QSignalBlocker quietHelp(HelpInBrowserBox);
    HelpInBrowserBox->setChecked(HelpPage::inBrowser());
    const QSignalBlocker quietColumns(SkipEmptyCellsBox);
    SkipEmptyCellsBox->setChecked(EmptyCellsOption::stored() == EmptyCells::Skip);
    QDialog::showEvent(event);
}

// There is nothing left to apply, since every change has already gone out. Closing the dialog
// another way does not undo changes either.
void TForm4::Button1Click() { accept(); }
