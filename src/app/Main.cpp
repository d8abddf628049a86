#include "app/Main.h"
#include "app/SpectrumTab.h"

#include "app/About.h"
#include "app/ActionBinding.h"
#include "core/base/AppError.h"
#include "app/ChartLayout.h"
#include "app/ChartSetup.h"
#include "app/CommandLine.h"
#include "app/FileDialogs.h"
#include "app/HandlerWiring.h"
#include "app/LabelColumn.h"
#include "app/MessageBoxes.h"
#include "app/Options.h"
#include "app/Pictures.h"
#include "app/RunLock.h"
#include "app/SettingsStore.h"
#include "app/ShortcutPriority.h"
#include "app/UnsavedChanges.h"
#include "app/UpDown.h"
#include "app/WidgetFactory.h"
#include "app/WindowPlacement.h"
#include "app/StringGrid.h"
#include "core/base/RegularFile.h"
#include "core/OpenRule.h"
#include "core/data/DataBaseText.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using WidgetFactory::place;

TForm1 *Form1 = nullptr;

namespace {

// The width of the delay portrait's estimate plots.
constexpr int kEstimatesWidth = ChartLayout::kEstimatesWidth;

QLabel *label(QWidget *parent, const char *name, int left, int top, const QString &text, int width = 0)
{
    auto *l = place<QLabel>(parent, name, left, top, width > 0 ? width : 10, 14, text);
    if (width <= 0)
        l->adjustSize();
    return l;
}

QSlider *trackBar(QWidget *parent, const char *name, int left, int top, int width, int height)
{
    auto *slider = place<QSlider>(parent, name, left, top, width, height);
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
    return WidgetFactory::chooser(parent, name, left, top, width, height);
}

QGroupBox *groupBox(QWidget *parent, const char *name, int left, int top, int width, int height,
                    const QString &title = {})
{
    auto *box = place<QGroupBox>(parent, name, left, top, width, height);
    box->setTitle(title);
    return box;
}

QFileDialog *fileDialog(QWidget *parent, const char *name, const QString &title, const QStringList &filters,
                        QFileDialog::AcceptMode mode)
{
    auto *dialog = new QFileDialog(parent, title);
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(mode);
    dialog->setNameFilters(filters);
    if (mode == QFileDialog::AcceptSave) {
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
        dialog->setFileMode(QFileDialog::AnyFile);
    } else {
        // A typed name that does not exist is accepted: the opening itself reports it.
        dialog->setFileMode(QFileDialog::AnyFile);
    }
    FileDialogs::keepFolder(dialog);
    FileDialogs::closeCompletionOnFinish(dialog);
    return dialog;
}

// A white page of the tab control.
QWidget *tabSheet(QTabWidget *pages, const char *name, const QString &caption)
{
    auto *sheet = new QWidget;
    sheet->setObjectName(QString::fromLatin1(name));
    WidgetFactory::makeWhite(sheet);
    pages->addTab(sheet, caption);
    return sheet;
}

// A portrait's chart, with the two labels over it that name its axes.
VespralChart *portraitChart(QWidget *tab, const char *name, const char *topName, QLabel *&top, const char *leftName,
                            QLabel *&left)
{
    auto *chart = place<VespralChart>(tab, name, 141, 0, 785, 591);
    top = label(chart, topName, 386, 26, QString(), 200);
    left = label(chart, leftName, 34, 291, QString(), 200);
    return chart;
}

// A control's name and designed place; a label's height is its own.
struct Spot
{
    const char *name;
    int left, top, width, height = 0;
};

// The run group of a portrait tab: Construct, Abort and Stop, the least-squares degree, Animate
// with its speed, and the run's progress, each tab with its own designed places.
struct RunGroupPlan
{
    Spot construct, abort, stop, degreeCaption, degree, upDown, animate;
    const char *animateText;
    Spot speed, track, progress;
};

struct RunGroupControls
{
    QPushButton *&construct, *&abort, *&stop;
    QLabel *&degreeCaption, *&degree;
    UpDown *&upDown;
    QCheckBox *&animate;
    QLabel *&speed;
    QSlider *&track;
    QProgressBar *&progress;
};

void buildRunGroup(QWidget *box, const RunGroupPlan &plan, const RunGroupControls &controls)
{
    const auto placed = [box](auto make, const Spot &spot) {
        return make(box, spot.name, spot.left, spot.top, spot.width, spot.height);
    };
    const auto button = [box](const Spot &spot, const char *text) {
        return place<QPushButton>(box, spot.name, spot.left, spot.top, spot.width, spot.height,
                                  QString::fromLatin1(text));
    };
    const auto text = [box](const Spot &spot, const char *caption) {
        return label(box, spot.name, spot.left, spot.top, QString::fromLatin1(caption), spot.width);
    };
    controls.construct = button(plan.construct, "Construct");
    // Abort and Stop wait for a run; the run lock enables Construct.
    controls.abort = button(plan.abort, "Abort");
    controls.stop = button(plan.stop, "Stop");
    controls.abort->setEnabled(false);
    controls.stop->setEnabled(false);
    controls.degreeCaption = text(plan.degreeCaption, "LSM degree =");
    controls.degree = text(plan.degree, "7");
    controls.upDown = placed(upDown, plan.upDown);
    controls.animate = place<QCheckBox>(box, plan.animate.name, plan.animate.left, plan.animate.top, plan.animate.width,
                                        plan.animate.height, QString::fromLatin1(plan.animateText));
    controls.speed = text(plan.speed, "50 ms/p");
    controls.track = placed(trackBar, plan.track);
    controls.progress = placed(progressBar, plan.progress);
}

} // namespace

TForm1::TForm1(QWidget *parent) : QMainWindow(parent), State(document_.state())
{
    Form1 = this;
    MessageBoxes::install();
    setAcceptDrops(true);
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(startCaption());
    setWindowIcon(Pictures::applicationIcon());
    setFont(WidgetFactory::formFont());
    WidgetFactory::makeWhite(this);
    setStyleSheet(WidgetFactory::formStyleSheet(QStringLiteral("white")));

    createActions();
    createMenus();
    createToolBar();
    createDialogs();

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    setCentralWidget(PageControl1);
    createDataBaseTab();
    createGraphTab();
    createPhaseTab();
    createPseudoPhaseTab();
    createDelayPortraitTab();
    createSpectrumTab();
    setUpCharts();
    createChartExport();
    createOpeningMenus();
    PageControl1->setCurrentWidget(TabSheet2);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(0);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(1000);
    Timer3 = new QTimer(this);
    Timer3->setObjectName(QStringLiteral("Timer3"));
    Timer3->setInterval(1);

    createTabs();
    connectHandlers();

    resize(ChartLayout::kOpeningClient + QSize(0, menuBar()->sizeHint().height()));

    if (!Form4) {
        Form4 = new TForm4;
        ownsForm4_ = true;
    }
    if (!AboutBox) {
        AboutBox = new TAboutBox;
        ownsAboutBox_ = true;
    }
    runGuarded([this] { FormCreate(); });
}

TForm1::~TForm1()
{
    for (QTimer *timer : {Timer1, Timer2, Timer3})
        timer->stop();
    if (ownsForm4_) {
        delete Form4;
        Form4 = nullptr;
    }
    if (ownsAboutBox_) {
        delete AboutBox;
        AboutBox = nullptr;
    }
    if (Form1 == this)
        Form1 = nullptr;
}

QString TForm1::startCaption() { return QStringLiteral("\"VESPRAL\" system"); }

void TForm1::bindAction(QAction *action, std::function<void()> handler)
{
    actionHandlers_.insert(action, handler);
    connect(action, &QAction::triggered, this, [handler] { runGuarded(handler); });
}

void TForm1::executeAction(QAction *action)
{
    if (!action->isEnabled())
        return;
    const auto handler = actionHandlers_.value(action);
    if (handler)
        handler();
}

void TForm1::createActions()
{
    struct Spec
    {
        QAction **target;
        const char *name;
        QString caption;
        QString hint;
        QKeySequence shortcut;
        int picture;
        bool enabled;
    };
    const QList<Spec> specs = {
        {&OpenAction, "OpenAction", "&Open data base", "Open data base", QKeySequence(Qt::CTRL | Qt::Key_O), 0, true},
        {&SaveToBitmapAction, "SaveToBitmapAction", "&Save to file", "Save as a picture",
         QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_S), 1, true},
        {&ExitAction, "ExitAction", "E&xit", "Exit", QKeySequence(Qt::ALT | Qt::Key_F4), 6, true},
        {&PrintAction, "PrintAction", "&Print", "Print", QKeySequence(Qt::CTRL | Qt::Key_P), 2, true},
        {&AboutAction, "AboutAction", "&About", "About", QKeySequence(Qt::CTRL | Qt::Key_A), 5, true},
        {&OptionsAction, "OptionsAction", "Options", "Options", QKeySequence(Qt::SHIFT | Qt::Key_F1), 3, true},
        {&ClearAction, "ClearAction", "Clear", {}, {}, -1, false},
        {&AbortAction, "AbortAction", "Abort", {}, {}, -1, false},
        {&SSAction, "SSAction", "Stop", {}, {}, -1, false},
        {&Showaction, "Showaction", {}, {}, {}, -1, true},
        {&HelpAction, "HelpAction", "VESPRAL system help", "Help", QKeySequence(Qt::Key_F1), 4, true},
        {&OpenProjectAction, "OpenProjectAction", "Open project", "Open project",
         QKeySequence(Qt::CTRL | Qt::Key_F11), 7, true},
        {&SaveProjectasAction, "SaveProjectasAction", "Save project as", "Save project as",
         QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S), 9, false},
        {&SaveProjectAction, "SaveProjectAction", "Save project", "Save project", QKeySequence(Qt::CTRL | Qt::Key_S),
         8, false},
        {&UndoAction, "UndoAction", "Undo", {}, QKeySequence(Qt::CTRL | Qt::Key_Z), 10, false},
        {&RedoAction, "RedoAction", "Redo", {}, QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Z), 11, false},
    };
    for (const Spec &spec : specs) {
        auto *action = new QAction(this);
        action->setObjectName(QString::fromLatin1(spec.name));
        action->setText(spec.caption);
        action->setToolTip(spec.hint);
        action->setStatusTip(spec.hint);
        if (!spec.shortcut.isEmpty()) {
            action->setShortcut(spec.shortcut);
            action->setShortcutContext(Qt::WindowShortcut);
        }
        if (spec.picture >= 0)
            action->setIcon(Pictures::actionIcon(spec.picture));
        action->setEnabled(spec.enabled);
        // The window listens for the shortcuts itself, so they work with the tool bar hidden.
        addAction(action);
        *spec.target = action;
    }
    ShortcutPriority::install(this);
}

void TForm1::createMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    bar->setNativeMenuBar(false);

    File1 = new ActionBinding::ActionMenu(QStringLiteral("File"), bar);
    bar->addMenu(File1);
    File1->setObjectName(QStringLiteral("File1"));
    Open1 = ActionBinding::makeMenuItem(OpenAction, QStringLiteral("Open1"), File1, true);
    Open1->setText(QStringLiteral("&Open data base"));
    Openproject1 = ActionBinding::makeMenuItem(OpenProjectAction, QStringLiteral("Openproject1"), File1);
    Saveproject2 = ActionBinding::makeMenuItem(SaveProjectAction, QStringLiteral("Saveproject2"), File1);
    Saveproject1 = ActionBinding::makeMenuItem(SaveProjectasAction, QStringLiteral("Saveproject1"), File1);
    Save1 = ActionBinding::makeMenuItem(SaveToBitmapAction, QStringLiteral("Save1"), File1, true);
    Save1->setText(QStringLiteral("&Save as a picture"));
    Print1 = ActionBinding::makeMenuItem(PrintAction, QStringLiteral("Print1"), File1, true);
    Print1->setText(QStringLiteral("&Print"));
    Exit1 = ActionBinding::makeMenuItem(ExitAction, QStringLiteral("Exit1"), File1, true);
    Exit1->setText(QStringLiteral("E&xit"));
    File1->addActions({Open1, Openproject1, Saveproject2, Saveproject1, Save1, Print1});
    N1 = File1->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    File1->addAction(Exit1);

    Edit7 = new ActionBinding::ActionMenu(QStringLiteral("Edit"), bar);
    bar->addMenu(Edit7);
    Edit7->setObjectName(QStringLiteral("Edit7"));
    Undo1 = ActionBinding::makeMenuItem(UndoAction, QStringLiteral("Undo1"), Edit7);
    re1 = ActionBinding::makeMenuItem(RedoAction, QStringLiteral("re1"), Edit7);
    Edit7->addActions({Undo1, re1});

    Servise1 = new ActionBinding::ActionMenu(QStringLiteral("Service"), bar);
    bar->addMenu(Servise1);
    Servise1->setObjectName(QStringLiteral("Servise1"));
    Options1 = ActionBinding::makeMenuItem(OptionsAction, QStringLiteral("Options1"), Servise1, true);
    Options1->setText(QStringLiteral("Options"));
    Servise1->addAction(Options1);

    Help2 = new ActionBinding::ActionMenu(QStringLiteral("Help"), bar);
    bar->addMenu(Help2);
    Help2->setObjectName(QStringLiteral("Help2"));
    VESPRALsystemhelp1 = ActionBinding::makeMenuItem(HelpAction, QStringLiteral("VESPRALsystemhelp1"), Help2);
    Help1 = ActionBinding::makeMenuItem(AboutAction, QStringLiteral("Help1"), Help2, true);
    Help1->setText(QStringLiteral("&About"));
    Help2->addActions({VESPRALsystemhelp1, Help1});

    PopupMenu1 = new ActionBinding::ActionMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Undo2 = ActionBinding::makeMenuItem(UndoAction, QStringLiteral("Undo2"), PopupMenu1);
    re2 = ActionBinding::makeMenuItem(RedoAction, QStringLiteral("re2"), PopupMenu1);
    Clear1 = ActionBinding::makeMenuItem(ClearAction, QStringLiteral("Clear1"), PopupMenu1);
    Abort1 = ActionBinding::makeMenuItem(AbortAction, QStringLiteral("Abort1"), PopupMenu1);
    Stop1 = ActionBinding::makeMenuItem(SSAction, QStringLiteral("Stop1"), PopupMenu1);
    PopupMenu1->addActions({Undo2, re2, Clear1, Abort1, Stop1});
}

namespace {

// Keeps a tool button's tooltip from showing: ToolButton6 has no hint of its own.
class NoToolTip : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *, QEvent *event) override { return event->type() == QEvent::ToolTip; }
};

} // namespace

void TForm1::createToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(QSize(32, 32));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar1->setFixedHeight(38);
    ToolBar1->toggleViewAction()->setEnabled(false);
    ToolBar1->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, ToolBar1);

    auto button = [this](const char *name, QAction *action) {
        auto *b = new QToolButton(ToolBar1);
        b->setObjectName(QString::fromLatin1(name));
        b->setDefaultAction(action);
        b->setAutoRaise(true);
        b->setFixedSize(36, 36);
        b->setIconSize(QSize(32, 32));
        b->setIcon(action->icon());
        ToolBar1->addWidget(b);
        return b;
    };
    auto separator = [this](const char *name) {
        auto *spacer = new QWidget(ToolBar1);
        spacer->setFixedWidth(8);
        QAction *a = ToolBar1->addWidget(spacer);
        a->setObjectName(QString::fromLatin1(name));
        spacer->setObjectName(QString::fromLatin1(name));
        return a;
    };
    ToolButton1 = button("ToolButton1", OpenAction);
    ToolButton3 = button("ToolButton3", OpenProjectAction);
    ToolButton10 = separator("ToolButton10");
    ToolButton6 = button("ToolButton6", SaveProjectAction);
    ToolButton6->installEventFilter(new NoToolTip(ToolButton6));
    ToolButton4 = button("ToolButton4", SaveToBitmapAction);
    ToolButton2 = button("ToolButton2", PrintAction);
    ToolButton5 = separator("ToolButton5");
    ToolButton8 = button("ToolButton8", OptionsAction);
    ToolButton9 = button("ToolButton9", HelpAction);
}

void TForm1::createDialogs()
{
    // The open rule gives Open data base its filters and reads a file by the one chosen.
    const QStringList openFilters = OpenRule::openDialogFilters();
    const QString allFiles = openFilters.constLast();
    const QString project = QStringLiteral("VESPRAL system project(*.vpr)");
    OpenDialog1 = fileDialog(this, "OpenDialog1", QStringLiteral("Open"), openFilters, QFileDialog::AcceptOpen);
    SaveDialog1 = fileDialog(this, "SaveDialog1", QStringLiteral("Save"), {QStringLiteral("bitmap file(*.bmp)")},
                             QFileDialog::AcceptSave);
    OpenDialog2 = fileDialog(this, "OpenDialog2", QStringLiteral("Open project"), {project, allFiles},
                             QFileDialog::AcceptOpen);
    SaveDialog2 = fileDialog(this, "SaveDialog2", QStringLiteral("Save project as"), {project},
                             QFileDialog::AcceptSave);
    SaveDialog2->setDefaultSuffix(QStringLiteral("vpr"));
}

void TForm1::createDataBaseTab()
{
    TabSheet1 = tabSheet(PageControl1, "TabSheet1", QStringLiteral("Data Base"));
    auto *layout = new QVBoxLayout(TabSheet1);
    layout->setContentsMargins(0, 0, 0, 0);
    StringGrid1 = new StringGrid(document_.cells(), TabSheet1);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    layout->addWidget(StringGrid1);
}

void TForm1::createGraphTab()
{
    TabSheet2 = tabSheet(PageControl1, "TabSheet2", QStringLiteral("Graph"));
    QWidget *tab = TabSheet2;

    ComboBox1 = chooser(tab, "ComboBox1", 3, 5, 137, 21);
    GroupBox5 = groupBox(tab, "GroupBox5", 3, 32, 137, 35, QStringLiteral("Smoothing"));
    RadioButton3 = place<QRadioButton>(GroupBox5, "RadioButton3", 3, 13, 38, 17, QStringLiteral("No"));
    RadioButton3->setChecked(true);
    RadioButton1 = place<QRadioButton>(GroupBox5, "RadioButton1", 40, 13, 40, 17, QStringLiteral("LSM"));
    RadioButton2 = place<QRadioButton>(GroupBox5, "RadioButton2", 82, 13, 52, 17, QStringLiteral("Spline"));

    GroupBox2 = groupBox(tab, "GroupBox2", 3, 71, 137, 102);
    WidgetFactory::makeWhite(GroupBox2);
    consGraph = place<QPushButton>(GroupBox2, "consGraph", 3, 3, 65, 21, QStringLiteral("Construct"));
    consGraph->setCursor(Qt::PointingHandCursor);
    BClear = place<QPushButton>(GroupBox2, "BClear", 69, 3, 65, 21);
    BClear->setCursor(Qt::PointingHandCursor);
    ActionBinding::bindButton(BClear, ClearAction);
    Button1 = place<QPushButton>(GroupBox2, "Button1", 3, 30, 65, 21);
    ActionBinding::bindButton(Button1, AbortAction);
    BStartStop = place<QPushButton>(GroupBox2, "BStartStop", 69, 30, 65, 21);
    ActionBinding::bindButton(BStartStop, SSAction);
    CheckBox5 = place<QCheckBox>(GroupBox2, "CheckBox5", 3, 57, 82, 17, QStringLiteral("Derivative"));
    CheckBox5->setEnabled(false);
    Label11 = label(GroupBox2, "Label11", 100, 58, QStringLiteral("7"), 14);
    QPalette grey = Label11->palette();
    grey.setColor(QPalette::WindowText, QColor(128, 128, 128));
    Label11->setPalette(grey);
    UpDown2 = upDown(GroupBox2, "UpDown2", 115, 54, 17, 21);
    UpDown2->setEnabled(false);
    CheckBox1 = place<QCheckBox>(GroupBox2, "CheckBox1", 3, 80, 74, 17, QStringLiteral("Animate:"));
    Label12 = label(GroupBox2, "Label12", 90, 81, QStringLiteral("50 ms/p"), 46);
    TrackBar1 = trackBar(GroupBox2, "TrackBar1", 2, 103, 132, 23);
    ProgressBar1 = progressBar(GroupBox2, "ProgressBar1", 3, 127, 131, 17);

    GroupBox3 = groupBox(tab, "GroupBox3", 3, 175, 137, 53, QStringLiteral("Graph info"));
    WidgetFactory::makeWhite(GroupBox3);
    Label4 = label(GroupBox3, "Label4", 3, 14, QString(), 132);
    Label5 = label(GroupBox3, "Label5", 3, 33, QString(), 132);
    LabelColumn::install(GroupBox3, {Label4, Label5});

    Chart1 = place<VespralChart>(tab, "Chart1", 143, 0, 723, 554);
}

void TForm1::createPhaseTab()
{
    TabSheet3 = tabSheet(PageControl1, "TabSheet3", QStringLiteral("Phase portrait"));
    QWidget *tab = TabSheet3;

    ComboBox2 = chooser(tab, "ComboBox2", 2, 3, 137, 21);
    GroupBox6 = groupBox(tab, "GroupBox6", 1, 26, 137, 35, QStringLiteral("Smoothing"));
    RadioButton4 = place<QRadioButton>(GroupBox6, "RadioButton4", 8, 13, 38, 17, QStringLiteral("LSM"));
    RadioButton4->setChecked(true);
    RadioButton5 = place<QRadioButton>(GroupBox6, "RadioButton5", 70, 13, 53, 17, QStringLiteral("Spline"));

    GroupBox1 = groupBox(tab, "GroupBox1", 1, 67, 137, 94);
    WidgetFactory::makeWhite(GroupBox1);
    buildRunGroup(GroupBox1,
                  {{"Button5", 3, 3, 132, 21}, {"Button4", 3, 28, 65, 21}, {"Button3", 69, 28, 65, 21},
                   {"Label3", 3, 55, 95}, {"Label13", 100, 56, 14}, {"UpDown3", 117, 52, 17, 21},
                   {"CheckBox2", 3, 74, 76, 17}, "Animate:", {"Label14", 87, 75, 46},
                   {"TrackBar2", 3, 97, 131, 21}, {"ProgressBar2", 4, 120, 130, 17}},
                  {Button5, Button4, Button3, Label3, Label13, UpDown3, CheckBox2, Label14, TrackBar2, ProgressBar2});

    Chart2 = portraitChart(tab, "Chart2", "Label1", Label1, "Label2", Label2);
}

void TForm1::createPseudoPhaseTab()
{
    TabSheet4 = tabSheet(PageControl1, "TabSheet4", QStringLiteral("Pseudo-phase portait"));
    QWidget *tab = TabSheet4;

    Label9 = label(tab, "Label9", 3, 5, QStringLiteral("X - "));
    ComboBox3 = chooser(tab, "ComboBox3", 25, 3, 115, 21);
    Label10 = label(tab, "Label10", 3, 32, QStringLiteral("Y - "));
    ComboBox4 = chooser(tab, "ComboBox4", 25, 30, 115, 21);
    GroupBox7 = groupBox(tab, "GroupBox7", 1, 51, 137, 35, QStringLiteral("Smoothing"));
    RadioButton6 = place<QRadioButton>(GroupBox7, "RadioButton6", 8, 13, 53, 17, QStringLiteral("LSM"));
    RadioButton6->setChecked(true);
    RadioButton7 = place<QRadioButton>(GroupBox7, "RadioButton7", 70, 13, 48, 17, QStringLiteral("Spline"));

    GroupBox4 = groupBox(tab, "GroupBox4", 1, 87, 137, 93);
    buildRunGroup(GroupBox4,
                  {{"Button6", 3, 3, 131, 21}, {"Button7", 3, 28, 65, 21}, {"Button8", 69, 28, 65, 21},
                   {"Label8", 3, 55, 95}, {"Label15", 101, 55, 14}, {"UpDown1", 117, 50, 17, 21},
                   {"CheckBox3", 3, 74, 76, 17}, "Animate", {"Label16", 85, 75, 46},
                   {"TrackBar3", 3, 94, 131, 25}, {"ProgressBar3", 3, 116, 131, 17}},
                  {Button6, Button7, Button8, Label8, Label15, UpDown1, CheckBox3, Label16, TrackBar3, ProgressBar3});

    Chart3 = portraitChart(tab, "Chart3", "Label6", Label6, "Label7", Label7);
}

void TForm1::createDelayPortraitTab()
{
    TabSheet5 = tabSheet(PageControl1, "TabSheet5", QStringLiteral("Delay portrait"));
    QWidget *tab = TabSheet5;

    ComboBox5 = chooser(tab, "ComboBox5", 2, 3, 137, 21);
    GroupBox8 = groupBox(tab, "GroupBox8", 1, 27, 137, 35, QStringLiteral("Smoothing"));
    RadioButton8 = place<QRadioButton>(GroupBox8, "RadioButton8", 4, 13, 40, 17, QStringLiteral("No"));
    RadioButton9 = place<QRadioButton>(GroupBox8, "RadioButton9", 44, 13, 45, 17, QStringLiteral("LSM"));
    RadioButton9->setChecked(true);
    RadioButton10 = place<QRadioButton>(GroupBox8, "RadioButton10", 89, 13, 47, 17, QStringLiteral("Spline"));

    GroupBox9 = groupBox(tab, "GroupBox9", 1, 63, 137, 140);
    Label20 = label(GroupBox9, "Label20", 3, 6, QStringLiteral("Delay:"), 46);
    CheckBox6 = place<QCheckBox>(GroupBox9, "CheckBox6", 48, 4, 44, 17, QStringLiteral("Auto"));
    CheckBox6->setChecked(true);
    SpinEdit1 = place<QSpinBox>(GroupBox9, "SpinEdit1", 92, 2, 42, 20);
    SpinEdit1->setRange(1, 1);
    SpinEdit1->setEnabled(false);
    Label21 = label(GroupBox9, "Label21", 3, 29, QStringLiteral("Dimension:"), 75);
    ComboBox6 = place<QComboBox>(GroupBox9, "ComboBox6", 92, 26, 42, 20);
    ComboBox6->addItems({QStringLiteral("2"), QStringLiteral("3")});
    buildRunGroup(GroupBox9,
                  {{"Button9", 3, 50, 131, 21}, {"Button11", 3, 74, 65, 21}, {"Button10", 69, 74, 65, 21},
                   {"Label17", 3, 101, 95}, {"Label18", 101, 101, 14}, {"UpDown4", 117, 96, 17, 21},
                   {"CheckBox4", 3, 120, 76, 17}, "Animate", {"Label19", 85, 121, 46},
                   {"TrackBar4", 3, 140, 131, 21}, {"ProgressBar4", 3, 163, 131, 17}},
                  {Button9, Button11, Button10, Label17, Label18, UpDown4, CheckBox4, Label19, TrackBar4, ProgressBar4});
    GroupBox10 = groupBox(tab, "GroupBox10", 1, 206, 137, 62);
    RadioButton11 = place<QRadioButton>(GroupBox10, "RadioButton11", 4, 5, 130, 17, QStringLiteral("Portrait"));
    RadioButton11->setChecked(true);
    RadioButton12 = place<QRadioButton>(GroupBox10, "RadioButton12", 4, 22, 130, 17, QStringLiteral("Recurrence plot"));
    Label23 = label(GroupBox10, "Label23", 4, 43, QStringLiteral("ε, % ="), 60);
    SpinEdit2 = place<QSpinBox>(GroupBox10, "SpinEdit2", 70, 40, 64, 20);
    SpinEdit2->setRange(1, 100);
    SpinEdit2->setValue(10);
    Label22 = label(tab, "Label22", 3, 272, QString(), 135);
    Label22->setWordWrap(true);
    Label22->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label22->resize(135, 80);

    Timer4 = new QTimer(this);
    Timer4->setObjectName(QStringLiteral("Timer4"));
    Timer4->setInterval(50);

    Chart4 = place<VespralChart>(tab, "Chart4", 141, 0, 785 - kEstimatesWidth, 591);
    Chart5 = place<QCustomPlot>(tab, "Chart5", 926 - kEstimatesWidth, 0, kEstimatesWidth, 295);
    Chart6 = place<QCustomPlot>(tab, "Chart6", 926 - kEstimatesWidth, 295, kEstimatesWidth, 296);
}

void TForm1::createSpectrumTab()
{
    TabSheet8 = tabSheet(PageControl1, "TabSheet8", QStringLiteral("Spectrum"));
    spectrumTab_ = new SpectrumTab(TabSheet8, document_, this);
}

void TForm1::setUpCharts()
{
    ChartSetup::setUpTimeGraph(Chart1);
    const std::array<FastGraph *, 6> graphSeries = ChartSetup::addGraphSeries(Chart1);
    Series1 = graphSeries[0];
    Series7 = graphSeries[1];
    Series2 = graphSeries[2];
    Series3 = graphSeries[3];
    Series4 = graphSeries[4];
    Series5 = graphSeries[5];
    Chart1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Chart1, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        contextChart_ = Chart1;
        PopupMenu1->popup(Chart1->mapToGlobal(pos));
    });

    ChartSetup::setUpPortrait(Chart2);
    ChartSetup::setUpPortrait(Chart3);
    ChartSetup::setUpPortrait(Chart4);
    ChartSetup::keepAxisNamesClear(Chart2, Label1, Label2);
    ChartSetup::keepAxisNamesClear(Chart3, Label6, Label7);
    Series6 = ChartSetup::addPortraitCurve(Chart2, "Series6");
    LineSeries1 = ChartSetup::addPortraitCurve(Chart3, "LineSeries1");
    LineSeries2 = ChartSetup::addPortraitCurve(Chart4, "LineSeries2");
}

FastGraph *TForm1::graphSeries(int slot) const
{
    switch (slot) {
    case 0: return Series1;
    case 1: return Series7;
    case 2: return Series2;
    case 3: return Series3;
    case 4: return Series4;
    case 5: return Series5;
    default: return nullptr;
    }
}

void TForm1::connectHandlers()
{
    bindAction(OpenAction, [this] { OpenActionExecute(); });
    bindAction(SaveToBitmapAction, [this] { SaveToBitmapActionExecute(); });
    bindAction(ExitAction, [this] { ExitActionExecute(); });
    bindAction(PrintAction, [this] { PrintActionExecute(); });
    bindAction(AboutAction, [this] { AboutActionExecute(); });
    bindAction(OptionsAction, [this] { OptionsActionExecute(); });
    bindAction(ClearAction, [this] { ClearActionExecute(); });
    bindAction(AbortAction, [this] { AbortActionExecute(); });
    bindAction(SSAction, [this] { SSActionExecute(); });
    bindAction(Showaction, [this] { ShowactionExecute(); });
    bindAction(HelpAction, [this] { HelpActionExecute(); });
    bindAction(OpenProjectAction, [this] { OpenProjectActionExecute(); });
    bindAction(SaveProjectasAction, [this] { SaveProjectasActionExecute(); });
    bindAction(SaveProjectAction, [this] { SaveProjectActionExecute(); });
    bindAction(UndoAction, [this] { UndoActionExecute(); });
    bindAction(RedoAction, [this] { RedoActionExecute(); });

    using HandlerWiring::on;
    using Handler = void (TForm1::*)();
    on<TForm1, QPushButton>(this, &QPushButton::clicked,
                            {{consGraph, &TForm1::consGraphClick}, {Button5, &TForm1::Button5Click},
                             {Button3, &TForm1::Button3Click}, {Button4, &TForm1::Button4Click},
                             {Button6, &TForm1::Button6Click}, {Button8, &TForm1::Button8Click},
                             {Button7, &TForm1::Button7Click}});
    HandlerWiring::onSelected<TForm1>(
        this, {{RadioButton1, &TForm1::RadioButton1Click}, {RadioButton2, &TForm1::RadioButton2Click},
               {RadioButton3, &TForm1::RadioButton3Click}, {RadioButton4, &TForm1::RadioButton4Click},
               {RadioButton5, &TForm1::RadioButton5Click}, {RadioButton6, &TForm1::RadioButton6Click},
               {RadioButton7, &TForm1::RadioButton7Click}});
    // A check box's click handler runs whenever its state changes.
    on<TForm1, QCheckBox>(this, &QCheckBox::toggled,
                          {{CheckBox1, &TForm1::CheckBox1Click}, {CheckBox2, &TForm1::CheckBox2Click},
                           {CheckBox3, &TForm1::CheckBox3Click}});
    on<TForm1, QSlider>(this, &QSlider::valueChanged,
                        {{TrackBar1, &TForm1::TrackBar1Change}, {TrackBar2, &TForm1::TrackBar2Change},
                         {TrackBar3, &TForm1::TrackBar3Change}});
    on<TForm1, UpDown>(this, &UpDown::mouseDown,
                       {{UpDown2, &TForm1::UpDown2MouseDown}, {UpDown3, &TForm1::UpDown3MouseDown},
                        {UpDown1, &TForm1::UpDown1MouseDown}});
    on<TForm1, QTimer>(this, &QTimer::timeout,
                       {{Timer1, &TForm1::Timer1Timer}, {Timer2, &TForm1::Timer2Timer}, {Timer3, &TForm1::Timer3Timer}});
    const struct
    {
        VespralChart *chart;
        Handler zoom;
        Handler unzoom;
    } zooms[] = {{Chart1, &TForm1::Chart1Zoom, &TForm1::Chart1UndoZoom},
                 {Chart2, &TForm1::Chart2Zoom, &TForm1::Chart2UndoZoom},
                 {Chart3, &TForm1::Chart3Zoom, &TForm1::Chart3UndoZoom}};
    for (const auto &z : zooms) {
        on(this, z.chart, &VespralChart::zoomed, z.zoom);
        on(this, z.chart, &VespralChart::unzoomed, z.unzoom);
    }
}

void TForm1::FormCreate()
{
    // Portrait series keep their points in insertion order: QCPCurve does by construction.
    // Only a plain file argument opens here; the exports of the command line open their file
    // themselves.
    const CommandLine::Request request = CommandLine::parse(QCoreApplication::arguments());
    if (request.command == CommandLine::Command::Window && !request.file.isEmpty()) {
        // A missing name or a folder opens nothing; anything else is read (and a FIFO refused).
        const QFileInfo info(request.file);
        if (info.exists() && !info.isDir())
            openStartFile(request.file);
    }
}

void TForm1::openStartFile(const QString &path)
{
    const QFileInfo info(path);
    // A FIFO or device is refused before anything changes, not waited on.
    RegularFile::require(info.absoluteFilePath());

    const OpenRule::Decision decision = OpenRule::decide({info.absoluteFilePath(), OpenRule::Route::StartFile});
    if (decision.replays()) {
        replayProject(Document::readTable(info.absoluteFilePath(), OpenedTable::Kind::Project));
        // The project as opened is what the file holds.
        runLock_->offerSave(false);
    } else {
        // A text table's options are guessed: no dialog at start.
        OpenedTable table = Document::readTable(info.absoluteFilePath(), decision.reader);
        const QString notes = table.notes;
        showAdopted(std::move(table));
        if (!notes.isEmpty())
            Messages::show(Messages::Kind::Warning, notes);
    }
    showFileCaption(info.absoluteFilePath());
}

void TForm1::FormResize()
{
    const QRect frame = frameGeometry();
    const int W = frame.width();
    const int H = frame.height();
    const bool toolBarShown = !ToolBar1->isHidden();

    Label1->move(W / 2 - 60, Label1->y());
    Label2->move(Label2->x(), H / 2 - 60);
    const ChartLayout::Sizes sizes = ChartLayout::forWindow(
        frame.size(), size(), menuBar()->isVisible() ? menuBar()->height() : 0, toolBarShown);
    Chart1->resize(sizes.graph);
    Chart2->resize(sizes.portrait);
    Chart3->resize(sizes.portrait);
    Chart4->resize(sizes.delayPortrait);
    // The spectrum has the portraits' place beside its controls.
    spectrumTab_->chart()->resize(sizes.portrait);
    const int portraitHeight = sizes.delayPortrait.height();
    Chart5->setGeometry(Chart4->x() + Chart4->width(), 0, kEstimatesWidth, portraitHeight / 2);
    Chart6->setGeometry(Chart5->x(), portraitHeight / 2, kEstimatesWidth, portraitHeight - portraitHeight / 2);
}

void TForm1::ExitActionExecute() { close(); }

void TForm1::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    runGuarded([this] { FormResize(); });
}

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    WindowPlacement::fitOnScreen(this);
    runGuarded([this] { FormResize(); });
    executeAction(Showaction);
}

void TForm1::closeEvent(QCloseEvent *event)
{
    if (!mayDropUnsavedWork()) {
        event->ignore();
        return;
    }
    runGuarded([this] { FormClose(); });
    event->accept();
}

bool TForm1::mayDropUnsavedWork()
{
    const UnsavedChanges::Asker &ask = UnsavedChanges::asker();
    if (!document_.isModified() || !ask)
        return true;
    switch (ask(this, LanguageCode == QLatin1String(SettingsStore::russian))) {
    case UnsavedChanges::Answer::Discard: return true;
    case UnsavedChanges::Answer::Cancel: return false;
    case UnsavedChanges::Answer::Save: break;
    }
    // A save that fails or whose dialog is cancelled keeps the work, and the window.
    runGuarded([this] {
        if (State.ProjectFileName.isEmpty())
            SaveProjectasActionExecute();
        else
            SaveProjectActionExecute();
    });
    return !document_.isModified();
}
