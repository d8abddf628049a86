/*
 * Builds the main window and routes what the user does to the objects that do the work. The
 * constructor sets up actions, menus, tool bar, dialogs and tabs in a fixed order, because each
 * step uses pointers filled by the one before. After that the handlers are mostly one-line
 * forwards: charts and animations go to the tabs, opening and saving to files_, pictures and
 * printing to chartOutput_, and options to windowSettings_. The tabs, the files object and the
 * window share document_, while runLock_ is given the actions and the options group it works on.
 * The window also answers its own events: it fits the tabs on a resize, loads the settings at the
 * first show, and stores them once a close is agreed.
 */
#include "app/Main.h"

#include "app/About.h"
#include "app/ActionBinding.h"
#include "core/base/AppError.h"
#include "app/ChartLayout.h"
#include "app/ChartSetup.h"
#include "app/ChartExport.h"
#include "app/ChartOutput.h"
#include "app/CommandLine.h"
#include "app/DelayPortraitTab.h"
#include "app/DocumentFiles.h"
#include "app/GraphTab.h"
#include "app/Localisation.h"
#include "app/PortraitTab.h"
#include "app/RecurrenceTab.h"
#include "app/SpectrumTab.h"
#include "app/TimeWindowView.h"
#include "core/analysis/CurvePoints.h"
#include "app/FileDialogs.h"
#include "app/FitRangeChart.h"
#include "app/HandlerWiring.h"
#include "app/InvariantsTab.h"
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
#include "app/WindowTab.h"
#include "app/ColumnNote.h"
#include "app/EmptyCellsOption.h"
#include "app/StringGrid.h"
#include "core/base/RegularFile.h"
#include "core/OpenRule.h"
#include "core/data/DataBaseText.h"
#include "core/data/ShownText.h"
#include "core/data/WorkbookImport.h"
#include "app/HelpPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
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

// Set at the start of the constructor and cleared by the destructor, so it is null while no main
// window exists.
TForm1 *Form1 = nullptr;

namespace {

// Makes one of the window's file dialogs. The parent owns it, so it is built once and reused, and
// it needs no delete.
QFileDialog *fileDialog(QWidget *parent, const char *name, const QString &title, const QStringList &filters,
                        QFileDialog::AcceptMode mode)
{
    auto *dialog = new QFileDialog(parent, title);
    dialog->setObjectName(QString::fromLatin1(name));
    // Qt draws the dialog itself instead of calling the platform's, so it is made of ordinary
    // widgets on every platform.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(mode);
    dialog->setNameFilters(filters);
    if (mode == QFileDialog::AcceptSave) {
        // The dialog takes the name of an existing file without a question, so asking about
        // overwriting is left to the code that saves.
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

} // namespace

// The initialisers call into document_ and windowSettings_, so those two members must be declared
// ahead of State and LanguageCode in the class: members are built in the order of declaration, not
// in the order written here.
TForm1::TForm1(QWidget *parent)
    : QMainWindow(parent), State(document_.state()), LanguageCode(windowSettings_.languageCode)
{
    // Set before anything else is built, so that code run during the construction can already
    // reach the window through the global.
    Form1 = this;
    // The window shows its form texts, in English, until the settings say otherwise; it sets its
    // own texts when the language changes, before the tabs set theirs.
    Localisation::Switch::instance().reset();
    const Localisation::Switch &languages = Localisation::Switch::instance();
    // Qt calls slots in the order they were connected. Making these connections before
    // createTabs() is what lets the window set its texts ahead of listeners that the tabs connect;
    // moving them further down would turn that order round.
    connect(&languages, &Localisation::Switch::languageChanged, this, &TForm1::retranslate);
    // This signal leaves the captions as the form gave them; hints are set and captions are fitted
    // to their controls, which a full change of language handles in retranslate() and the tabs'
    // own listeners.
    connect(&languages, &Localisation::Switch::hintsChanged, this, [this](Localisation::Language language) {
        Localisation::applyHintsTo(Localisation::Window::Main, this, language);
        Localisation::fitCaptionsOf(Localisation::Window::Main, this);
    });
    MessageBoxes::install();
    setAcceptDrops(true);
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(startCaption());
    setWindowIcon(Pictures::applicationIcon());
    setFont(WidgetFactory::formFont());
    WidgetFactory::makeWhite(this);
    setStyleSheet(WidgetFactory::formStyleSheet(QStringLiteral("white")));

    // The actions come first, because the menu items and tool buttons take the action pointers as
    // arguments and would otherwise receive pointers not yet set.
    createActions();
    createMenus();
    createToolBar();
    // The dialogs have to exist before createFilesAndOutput(), which passes them on to the files
    // and output objects.
    createDialogs();

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    setCentralWidget(PageControl1);
    // Added ahead of the other tabs, so the data base page has index 0 in the tab control.
    createDataBaseTab();
    createTabs();
    // Fills the window's pointers to the tabs' controls. It needs the tabs built, and both
    // createFilesAndOutput() and connectHandlers() read those pointers, so it stands between them.
    referToTabControls();
    createFilesAndOutput();
    // The data base page is current until now, as it was added first. The change raises
    // currentChanged, so the graph tab's pageShown() already runs here, inside the constructor.
    PageControl1->setCurrentWidget(TabSheet2);
    connectHandlers();

    // The size of a main window includes its menu bar, so the bar's height is added to keep the
    // whole opening area for the content beneath it.
    resize(ChartLayout::kOpeningClient + QSize(0, menuBar()->sizeHint().height()));

    // An options dialog that already exists is used as it is. The flag records that this window
    // made the dialog and therefore has to delete it.
    if (!Form4) {
        Form4 = new TForm4;
        ownsForm4_ = true;
    }
    if (!AboutBox) {
        AboutBox = new TAboutBox;
        ownsAboutBox_ = true;
    }
    // Connects to signals of Form4, so it has to follow the block that makes sure the dialog
    // exists.
    connectOptions();
    // Comes last because it may open the file named on the command line, and that needs the tabs,
    // the files object and the connections in place.
    runGuarded([this] { FormCreate(); });
}

// Undoes what the window does not own through Qt's parent and child tree: the two global dialogs
// and the global pointer to itself. Child widgets go later, in the base class destructor.
TForm1::~TForm1()
{
    // The timers sit below the tabs' sheets and outlive this body, since Qt destroys children in
    // the base class. Stopping them here means they no longer run while the window's own members
    // are taken down.
    for (QTimer *timer : {Timer1, Timer2, Timer3, Timer4})
        timer->stop();
    // A dialog found at construction is left to its owner. The global is nulled after the delete
    // because others test it, such as the languageGroup function given to the run lock.
    if (ownsForm4_) {
        delete Form4;
        Form4 = nullptr;
    }
    if (ownsAboutBox_) {
        delete AboutBox;
        AboutBox = nullptr;
    }
    // A window built later has already put itself into Form1; the comparison keeps this destructor
    // from wiping out that newer pointer.
    if (Form1 == this)
        Form1 = nullptr;
}

QString TForm1::startCaption() { return DocumentFiles::startCaption(); }

// Gives an action its handler in two ways: through the triggered signal, and in a map that
// executeAction() reads. An action connected without this function would work from the menu but do
// nothing when executed from code.
void TForm1::bindAction(QAction *action, std::function<void()> handler)
{
    actionHandlers_.insert(action, handler);
    // A click runs the handler inside runGuarded, whereas executeAction() calls it bare, so
    // whatever the handler throws there goes to the caller.
    connect(action, &QAction::triggered, this, [handler] { runGuarded(handler); });
}

// Runs an action's handler directly, without raising triggered. A disabled action does nothing,
// just as it would for a click.
void TForm1::executeAction(QAction *action)
{
    if (!action->isEnabled())
        return;
    // For an action that was never bound, value() returns an empty function. Calling that would
    // throw, hence the test before the call.
    const auto handler = actionHandlers_.value(action);
    if (handler)
        handler();
}

// Creates the window's actions from one table. Handlers are not attached here but in
// connectHandlers(), once the tabs and the files object exist.
void TForm1::createActions()
{
    struct Spec
    {
        // The address of the window's member, through which the loop stores the new action. A new
        // row therefore needs a member declared for it.
        QAction **target;
        const char *name;
        QString caption;
        // Used as tool tip and status tip. When it is empty, Qt falls back to the action's text
        // for the tool tip, so an empty hint alone does not silence a tool button.
        QString hint;
        QKeySequence shortcut;
        // The index of the picture, or -1 for none. 0 is a real index, used by OpenAction.
        int picture;
        // The state at start. Saving, clearing, undo and redo begin disabled, as there is nothing
        // yet for them to work on.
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
        // Rows with an empty key sequence, such as AbortAction, are left without a shortcut.
        if (!spec.shortcut.isEmpty()) {
            action->setShortcut(spec.shortcut);
            // The shortcut works while this window is active, whichever of its controls has the
            // focus.
            action->setShortcutContext(Qt::WindowShortcut);
        }
        // Tests for a negative index and not for zero, since picture 0 belongs to the first
        // action.
        if (spec.picture >= 0)
            action->setIcon(Pictures::actionIcon(spec.picture));
        action->setEnabled(spec.enabled);
        // The window listens for the shortcuts itself, so they work with the tool bar hidden.
        addAction(action);
        *spec.target = action;
    }
    // Installed after the loop, when the window already holds its actions and their shortcuts.
    ShortcutPriority::install(this);
}

// Builds the menu bar and the chart's context menu. Each entry is an item of its own tied to an
// action, so the same action can appear under different captions and in several menus, as Undo
// does in Undo1 and Undo2.
void TForm1::createMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    // Keeps the bar inside the window even on platforms that would move it to the top of the
    // screen. The constructor and FormResize() both count its height as part of the window.
    bar->setNativeMenuBar(false);

    File1 = new ActionBinding::ActionMenu(QStringLiteral("File"), bar);
    bar->addMenu(File1);
    File1->setObjectName(QStringLiteral("File1"));
    // The items made with true as the last argument are exactly those given their own caption
    // here. Save1, for example, reads "Save as a picture" while its action says "Save to file".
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
    // The separator is kept in a member because createFilesAndOutput() passes it to
    // files_->addMenus() together with the File menu.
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

    // This menu has no title since it is not on the bar: Chart1's handler in connectHandlers()
    // pops it up at the mouse. chartOutput_ receives it later in addMenus().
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
    // Returning true ends the handling of the event, so the tool tip never opens. Other events
    // return false and reach the button as usual.
    bool eventFilter(QObject *, QEvent *event) override { return event->type() == QEvent::ToolTip; }
};

} // namespace

// Builds the fixed tool bar out of buttons and spacers, named so that they can be found by object
// name.
void TForm1::createToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(QSize(32, 32));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar1->setFixedHeight(38);
    // Disables Qt's own command for hiding the bar. Here the bar is shown and hidden through the
    // options dialog, which also fits the charts anew; Qt's command would change only the bar.
    ToolBar1->toggleViewAction()->setEnabled(false);
    // With this policy a right click on the bar stops here. Otherwise it would go on to the main
    // window, which offers a menu of its tool bars.
    ToolBar1->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, ToolBar1);

    auto button = [this](const char *name, QAction *action) {
        auto *b = new QToolButton(ToolBar1);
        b->setObjectName(QString::fromLatin1(name));
        // The default action ties the button to the action: a click triggers it, and the button
        // greys out with it, as the save button does at start.
        b->setDefaultAction(action);
        b->setAutoRaise(true);
        b->setFixedSize(36, 36);
        b->setIconSize(QSize(32, 32));
        b->setIcon(action->icon());
        ToolBar1->addWidget(b);
        return b;
    };
    // Makes a gap of 8 pixels from an empty widget instead of a Qt separator, so its width does
    // not depend on the style. The returned action stands for the widget in the bar, and both
    // carry the same name.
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
    // An empty hint is not enough, as Qt would show the action's text instead, so the event itself
    // is stopped. The filter is a child of the button and is destroyed with it.
    ToolButton6->installEventFilter(new NoToolTip(ToolButton6));
    ToolButton4 = button("ToolButton4", SaveToBitmapAction);
    ToolButton2 = button("ToolButton2", PrintAction);
    ToolButton5 = separator("ToolButton5");
    ToolButton8 = button("ToolButton8", OptionsAction);
    ToolButton9 = button("ToolButton9", HelpAction);
}

// Creates the four file dialogs once. Each keeps its own state between uses, which a dialog made
// anew for every call would lose.
void TForm1::createDialogs()
{
    // The open rule gives Open data base its filters and reads a file by the one chosen.
    const QStringList openFilters = OpenRule::openDialogFilters();
    // The project dialog borrows the last filter of the open rule as its entry for all files. The
    // rule must therefore return a list that is not empty and keep that filter at its end.
    const QString allFiles = openFilters.constLast();
    const QString project = QStringLiteral("VESPRAL system project(*.vpr)");
    OpenDialog1 = fileDialog(this, "OpenDialog1", QStringLiteral("Open"), openFilters, QFileDialog::AcceptOpen);
    SaveDialog1 = fileDialog(this, "SaveDialog1", QStringLiteral("Save"), {QStringLiteral("bitmap file(*.bmp)")},
                             QFileDialog::AcceptSave);
    OpenDialog2 = fileDialog(this, "OpenDialog2", QStringLiteral("Open project"), {project, allFiles},
                             QFileDialog::AcceptOpen);
    SaveDialog2 = fileDialog(this, "SaveDialog2", QStringLiteral("Save project as"), {project},
                             QFileDialog::AcceptSave);
    // A name typed without an extension receives this one: "run" is returned as "run.vpr".
    SaveDialog2->setDefaultSuffix(QStringLiteral("vpr"));
}

void TForm1::createDataBaseTab()
{
    TabSheet1 = WidgetFactory::tabSheet(this, "TabSheet1");
    PageControl1->addTab(TabSheet1, QStringLiteral("Data Base"));
    auto *layout = new QVBoxLayout(TabSheet1);
    layout->setContentsMargins(0, 0, 0, 0);
    StringGrid1 = new StringGrid(document_.cells(), TabSheet1);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    // A column's tip tells what a curve of it would leave out or skip.
    StringGrid1->setColumnNote([this](std::int64_t column) {
        // The cells, the rule for empty cells and the language are read each time a tip is asked
        // for, so a change of any of them shows in the next tip without setting the function
        // again.
        return ColumnNote::text(inspectColumn(document_.cells(), column, document_.emptyCells()),
                                Localisation::current());
    });
    // The stored rule is in the document before FormCreate() can open a file, so columns read from
    // that file already follow it.
    document_.setEmptyCells(EmptyCellsOption::stored());
    layout->addWidget(StringGrid1);
}

// Connects controls to handlers. It reads the members filled by createActions(),
// referToTabControls() and createFilesAndOutput(), so it has to run after all three.
void TForm1::connectHandlers()
{
    connect(Chart1, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The output object learns which chart the menu belongs to before the menu opens, so that
        // a command chosen from it finds the chart already set.
        chartOutput_->setContextChart(Chart1);
        // The signal gives the position within the chart, while popup() wants it on the screen.
        PopupMenu1->popup(Chart1->mapToGlobal(pos));
    });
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
    // The tables here cover controls of the graph, phase and pseudo-phase tabs. Button9,
    // TrackBar4, UpDown4, Timer4 and the other controls of the delay portrait are not connected in
    // this function.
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
    // A tick travels from the timer through the window to its tab: Timer1 calls Timer1Timer(),
    // which calls graphTab_->tick().
    on<TForm1, QTimer>(this, &QTimer::timeout,
                       {{Timer1, &TForm1::Timer1Timer}, {Timer2, &TForm1::Timer2Timer}, {Timer3, &TForm1::Timer3Timer}});
    // Zooming and undoing the zoom come in pairs with opposite effect: for Chart1 the first calls
    // showTimeAxis(false) and the second showTimeAxis(true).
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

void TForm1::setEmptyCells(EmptyCells emptyCells) { document_.setEmptyCells(emptyCells); }

// Runs at the end of the constructor, before the window is shown. Without a file argument it
// leaves the window as it was built.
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

void TForm1::openStartFile(const QString &path) { files_->openStartFile(path); }

// Works out the chart sizes once from the whole window and hands the same result to every tab, so
// hidden pages are fitted as well and need no work when they come to the front.
void TForm1::FormResize()
{
    const QRect frame = frameGeometry();
    WindowSize fit;
    fit.frame = frame.size();
    // The two bars are tested differently. isVisible() is false until the window is shown, so the
    // menu bar counts as 0 before that; isHidden() tells only whether the tool bar itself was
    // hidden. The first show therefore has to fit once more.
    fit.charts = ChartLayout::forWindow(frame.size(), size(), menuBar()->isVisible() ? menuBar()->height() : 0,
                                        !ToolBar1->isHidden());
    // as_const keeps the loop from making a copy of the shared Qt list.
    for (WindowTab *tab : std::as_const(tabs_))
        tab->fitTo(fit);
}

// Leaves through close(), so the exit command passes closeEvent() and its question about unsaved
// work like the window's own close button.
void TForm1::ExitActionExecute() { close(); }

void TForm1::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    runGuarded([this] { FormResize(); });
}

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Qt sends a show event again whenever a hidden window is shown, while the placement and the
    // loading of settings belong to the first time alone.
    if (shown_)
        return;
    // Set before the steps below, so a further show event raised by one of them returns at once.
    shown_ = true;
    // May change the window's size, so it goes before the fitting of the tabs.
    WindowPlacement::fitOnScreen(this);
    runGuarded([this] { FormResize(); });
    // Showaction's handler loads the settings. It runs once the window is on the screen and its
    // tabs are fitted, so settings that change the layout start from real sizes.
    executeAction(Showaction);
}

// Asks about unsaved work first and stores the settings afterwards. Ignoring the event keeps the
// window open, and in that case nothing is stored.
void TForm1::closeEvent(QCloseEvent *event)
{
    if (!mayDropUnsavedWork()) {
        event->ignore();
        return;
    }
    runGuarded([this] { FormClose(); });
    event->accept();
}

bool TForm1::mayDropUnsavedWork() { return files_->mayDropUnsavedWork(); }

// ---- Help, About and Options ----

void TForm1::HelpActionExecute()
{
    // The language of the page is that of the Construct caption.
    const bool russian = consGraph->text() == QStringLiteral("Построить");
    const QString path = HelpPage::find(russian);
    // Without a program for HTML pages F1 would do nothing at all; the page can still be opened by hand.
    if (!path.isEmpty() && !HelpPage::open(path, russian))
        Messages::show(Messages::Kind::Warning, HelpPage::noViewerMessage(path));
}

void TForm1::AboutActionExecute() { AboutBox->exec(); }

// Moves the dialog so that both centres meet. With the frame's centre at (800, 500) and a dialog
// of 400 by 300, its own centre is (199, 149), which puts its top left corner at (601, 351).
void TForm1::OptionsActionExecute()
{
    // Centred on the main window.
    Form4->move(frameGeometry().center() - Form4->rect().center());
    // Waits until the dialog is closed. The dialog's signals still reach the slots of
    // connectOptions() meanwhile, so a choice can take effect while it is open.
    Form4->exec();
}

// Enters a tab in the list that FormResize() and the files object go through, and puts its sheet
// into the tab control.
void TForm1::addTab(WindowTab *tab)
{
    tabs_.append(tab);
    PageControl1->addTab(tab->sheet(), tab->caption());
    // Every tab hears of each page change, and only the one whose sheet is now in front acts. With
    // the tab as context object the connection ends when the tab is destroyed.
    connect(PageControl1, &QTabWidget::currentChanged, tab, [this, tab] {
        if (PageControl1->currentWidget() == tab->sheet())
            tab->pageShown();
    });
}

namespace {

// The window's name for a control of a tab: the control of that object name on the tab's sheet.
template <class Control>
void refer(Control *&member, const QWidget *sheet, const char *name)
{
    // The class to look for follows from the member's type, so a control with the right name but
    // another class is not found. The search goes through nested children too, which finds
    // controls inside group boxes.
    member = sheet->findChild<Control *>(QString::fromLatin1(name));
    // Stops a debug build with the name of the missing control. In a release build the check is
    // compiled out and the member stays null.
    Q_ASSERT_X(member, "TForm1", name);
}

} // namespace

// Turns the member's name into the object name as well: VESPRAL_REFER(Label4) becomes
// refer(Label4, sheet, "Label4"). Renaming a member or an object on its own breaks the lookup. The
// macro also expects a local variable called sheet.
#define VESPRAL_REFER(member) refer(member, sheet, #member)

void TForm1::createTabs()
{
    RunLock::Controls locked;
    locked.undo = UndoAction;
    locked.redo = RedoAction;
    locked.clear = ClearAction;
    locked.save = SaveProjectAction;
    locked.saveAs = SaveProjectasAction;
    // A function rather than a pointer, because Form4 may not exist yet: the constructor makes it
    // after the tabs. It is looked up at each call and may yield null.
    locked.languageGroup = []() -> QWidget * { return Form4 ? Form4->GroupBox3 : nullptr; };
    // Made before the tabs, since their shared context holds a reference to it.
    runLock_ = new RunLock(document_, std::move(locked), this);

    // The tabs in their order in the tab control; a new tab is one more line here.
    const TabContext context{this, document_, *runLock_};
    graphTab_ = new GraphTab(context, {ClearAction, AbortAction, SSAction});
    addTab(graphTab_);
    phaseTab_ = PortraitTab::phase(context);
    addTab(phaseTab_);
    pseudoPhaseTab_ = PortraitTab::pseudoPhase(context);
    addTab(pseudoPhaseTab_);
    // Has to be built before the invariants and recurrence tabs, which both take a reference to
    // it. Changing the order here would dereference a pointer not yet set.
    delayPortraitTab_ = DelayPortraitTab::create(context);
    addTab(delayPortraitTab_);
    invariantsTab_ = new InvariantsTab(context, *delayPortraitTab_);
    addTab(invariantsTab_);
    recurrenceTab_ = new RecurrenceTab(context, *delayPortraitTab_);
    addTab(recurrenceTab_);
    spectrumTab_ = new SpectrumTab(WidgetFactory::tabSheet(this, "TabSheet8"), document_, this);
    // This tab is built without the shared context, so it gets the run lock in a separate call,
    // before it is added to the window.
    spectrumTab_->useRunLock(*runLock_);
    addTab(spectrumTab_);
}

// Copies the tabs' controls into the window's own members, so the handlers and the wiring can name
// them directly. The tabs remain the ones that create them.
void TForm1::referToTabControls()
{
    const QWidget *sheet = graphTab_->sheet();
    TabSheet2 = graphTab_->sheet();
    VESPRAL_REFER(ComboBox1);
    VESPRAL_REFER(GroupBox5);
    VESPRAL_REFER(RadioButton3);
    VESPRAL_REFER(RadioButton1);
    VESPRAL_REFER(RadioButton2);
    VESPRAL_REFER(GroupBox2);
    VESPRAL_REFER(consGraph);
    VESPRAL_REFER(BClear);
    VESPRAL_REFER(Button1);
    VESPRAL_REFER(BStartStop);
    VESPRAL_REFER(CheckBox5);
    VESPRAL_REFER(Label11);
    VESPRAL_REFER(UpDown2);
    VESPRAL_REFER(CheckBox1);
    VESPRAL_REFER(Label12);
    VESPRAL_REFER(TrackBar1);
    VESPRAL_REFER(ProgressBar1);
    VESPRAL_REFER(GroupBox3);
    VESPRAL_REFER(Label4);
    VESPRAL_REFER(Label5);
    VESPRAL_REFER(Timer1);
    // The chart and its series come from the tab's accessors instead of a search by name.
    Chart1 = graphTab_->chart();
    Series1 = graphTab_->series(0);
    // The slots do not follow the names: Series7 is slot 1, between Series1 in slot 0 and Series2
    // in slot 2. Code that picks a series by slot, like graphSeries(), must go by this order.
    Series7 = graphTab_->series(1);
    Series2 = graphTab_->series(2);
    Series3 = graphTab_->series(3);
    Series4 = graphTab_->series(4);
    Series5 = graphTab_->series(5);

    // The macro searches whatever sheet points to, so it is moved on before each group. A control
    // listed under the wrong sheet would not be found.
    sheet = TabSheet3 = phaseTab_->sheet();
    VESPRAL_REFER(ComboBox2);
    VESPRAL_REFER(GroupBox6);
    VESPRAL_REFER(RadioButton4);
    VESPRAL_REFER(RadioButton5);
    VESPRAL_REFER(GroupBox1);
    VESPRAL_REFER(Button5);
    VESPRAL_REFER(Button4);
    VESPRAL_REFER(Button3);
    VESPRAL_REFER(Label3);
    VESPRAL_REFER(Label13);
    VESPRAL_REFER(UpDown3);
    VESPRAL_REFER(CheckBox2);
    VESPRAL_REFER(Label14);
    VESPRAL_REFER(TrackBar2);
    VESPRAL_REFER(ProgressBar2);
    VESPRAL_REFER(Chart2);
    VESPRAL_REFER(Label1);
    VESPRAL_REFER(Label2);
    VESPRAL_REFER(Series6);
    VESPRAL_REFER(Timer2);

    sheet = TabSheet4 = pseudoPhaseTab_->sheet();
    VESPRAL_REFER(Label9);
    VESPRAL_REFER(ComboBox3);
    VESPRAL_REFER(Label10);
    VESPRAL_REFER(ComboBox4);
    VESPRAL_REFER(GroupBox7);
    VESPRAL_REFER(RadioButton6);
    VESPRAL_REFER(RadioButton7);
    VESPRAL_REFER(GroupBox4);
    VESPRAL_REFER(Button6);
    VESPRAL_REFER(Button7);
    VESPRAL_REFER(Button8);
    VESPRAL_REFER(Label8);
    VESPRAL_REFER(Label15);
    VESPRAL_REFER(UpDown1);
    VESPRAL_REFER(CheckBox3);
    VESPRAL_REFER(Label16);
    VESPRAL_REFER(TrackBar3);
    VESPRAL_REFER(ProgressBar3);
    VESPRAL_REFER(Chart3);
    VESPRAL_REFER(Label6);
    VESPRAL_REFER(Label7);
    VESPRAL_REFER(LineSeries1);
    VESPRAL_REFER(Timer3);

    sheet = TabSheet5 = delayPortraitTab_->sheet();
    VESPRAL_REFER(ComboBox5);
    VESPRAL_REFER(GroupBox8);
    VESPRAL_REFER(RadioButton8);
    VESPRAL_REFER(RadioButton9);
    VESPRAL_REFER(RadioButton10);
    VESPRAL_REFER(GroupBox9);
    VESPRAL_REFER(Label20);
    VESPRAL_REFER(CheckBox6);
    VESPRAL_REFER(SpinEdit1);
    VESPRAL_REFER(Label21);
    VESPRAL_REFER(ComboBox6);
    VESPRAL_REFER(Button9);
    VESPRAL_REFER(Button10);
    VESPRAL_REFER(Button11);
    VESPRAL_REFER(Label17);
    VESPRAL_REFER(Label18);
    VESPRAL_REFER(UpDown4);
    VESPRAL_REFER(CheckBox4);
    VESPRAL_REFER(Label19);
    VESPRAL_REFER(TrackBar4);
    VESPRAL_REFER(ProgressBar4);
    VESPRAL_REFER(Timer4);
    VESPRAL_REFER(Label22);
    VESPRAL_REFER(GroupBox10);
    VESPRAL_REFER(RadioButton11);
    VESPRAL_REFER(RadioButton12);
    VESPRAL_REFER(Label23);
    VESPRAL_REFER(SpinEdit2);
    VESPRAL_REFER(Chart5);
    VESPRAL_REFER(Chart6);
    VESPRAL_REFER(Chart4);
    VESPRAL_REFER(LineSeries2);
    // For these two tabs just the sheet is kept; the window reaches their charts through the tab
    // objects.
    TabSheet6 = invariantsTab_->sheet();
    TabSheet8 = spectrumTab_->sheet();

    // The recurrence window chosen is marked on the Graph.
    connect(recurrenceTab_, &RecurrenceTab::spanChosen, graphTab_, &GraphTab::markSpan);
    // Uses the chart and series pointers filled above, so it has to stay at the end of this
    // function.
    const TimeWindowView::Charts charts{*graphTab_, Chart2, Series6,       Chart3,       LineSeries1,
                                        *delayPortraitTab_, Chart4, LineSeries2, *spectrumTab_};
    timeWindowView_ = new TimeWindowView(charts, document_.timeWindow(), this);
}

void TForm1::createFilesAndOutput()
{
    // Hands over plain pointers to the window's parts, so the menus, dialogs and tabs must already
    // exist. The function at the end lets the files object empty the portraits without knowing the
    // window.
    DocumentFiles::Window opening{this,          StringGrid1, OpenDialog1,       OpenDialog2,
                                  SaveDialog2,   ClearAction, SaveProjectasAction, graphTab_,
                                  phaseTab_,     pseudoPhaseTab_, &tabs_,       [this] { ClearC2C3(); }};
    files_ = new DocumentFiles(document_, *runLock_, std::move(opening), this);
    files_->addMenus(Edit7, File1, N1);
    PasteTableAction = files_->pasteTableAction();
    Recent1 = files_->recentMenu();

    // The charts offered for output, in the order that is passed on. A chart that should be
    // exported or printed has to be entered here.
    ChartOutput::Window output{this, PageControl1, SaveDialog1,
                               {Chart1, Chart2, Chart3, Chart4, invariantsTab_->divergenceChart(),
                                invariantsTab_->dimensionChart(), spectrumTab_->chart()}};
    chartOutput_ = new ChartOutput(std::move(output), this);
    chartOutput_->addMenus(File1, Print1, PopupMenu1);
    ExportChartsAction = chartOutput_->exportChartsAction();
    CopyPictureAction = chartOutput_->copyPictureAction();
    ChartMenu1 = chartOutput_->chartMenu();
}

#undef VESPRAL_REFER

FastGraph *TForm1::graphSeries(int slot) const { return graphTab_->series(slot); }

// ---- Graph ----

void TForm1::consGraphClick() { graphTab_->construct(); }

// Adds one point to the curve now being drawn, in the series that State.SeriesCount selects. The
// key comes from the index i and the count n, the value from the column scaled with obmax.
void TForm1::postroenie(const TArray &mass, double obmax, std::int64_t i, std::int64_t n)
{
    // An index outside the column adds nothing: for 10 values, -1 and 10 both return here. The
    // size is cast to a signed type because a negative i would turn into a huge number in an
    // unsigned comparison.
    if (i < 0 || i >= static_cast<std::int64_t>(mass.size()))
        return;
    graphSeries(State.SeriesCount)->addData(curveKey(i, n), Normir(mass, static_cast<std::size_t>(i), obmax));
    Chart1->requestRepaint();
}

void TForm1::RadioButton1Click() { graphTab_->leastSquaresChosen(); }
void TForm1::RadioButton2Click() { graphTab_->splineChosen(); }
void TForm1::RadioButton3Click() { graphTab_->noSmoothingChosen(); }
void TForm1::UpDown2MouseDown() { graphTab_->degreeStepped(); }
void TForm1::Chart1Zoom() { graphTab_->showTimeAxis(false); }
void TForm1::Chart1UndoZoom() { graphTab_->showTimeAxis(true); }

AnimationRun *TForm1::graphAnimation() { return graphTab_->animation(); }
// Answers false as long as there is no graph tab, so the question can be asked before the tab is
// made. The other animation queries test their tabs in the same way.
bool TForm1::graphAnimationActive() const { return graphTab_ && graphTab_->animationActive(); }

void TForm1::abortAllAnimations() { files_->abortAllAnimations(); }

void TForm1::Timer1Timer() { graphTab_->tick(); }
void TForm1::timerend() { graphTab_->runEnded(); }
void TForm1::SSActionExecute() { graphTab_->togglePause(); }
void TForm1::AbortActionExecute() { graphTab_->abort(); }
void TForm1::ClearActionExecute() { graphTab_->clear(); }

void TForm1::TrackBar1Change() { graphTab_->speedChanged(); }
void TForm1::CheckBox1Click() { graphTab_->setExpanded(); }

// Undo and redo go to the graph tab whichever page is in front.
void TForm1::UndoActionExecute() { graphTab_->undo(); }
void TForm1::RedoActionExecute() { graphTab_->redo(); }

// ---- Phase portrait ----

AnimationRun *TForm1::phaseAnimation() { return phaseTab_->animation(); }
bool TForm1::phaseAnimationActive() const { return phaseTab_ && phaseTab_->animationActive(); }
void TForm1::Button5Click() { phaseTab_->construct(); }
void TForm1::Timer2Timer() { phaseTab_->tick(); }
// Here Button3 pauses and Button4 aborts, while on the pseudo-phase tab Button8 pauses and Button7
// aborts, so the numbers do not run in parallel.
void TForm1::Button3Click() { phaseTab_->togglePause(); }
void TForm1::Button4Click() { phaseTab_->abort(); }
void TForm1::CheckBox2Click() { phaseTab_->setExpanded(); }
// A running animation takes the new speed at once.
void TForm1::TrackBar2Change() { phaseTab_->speedChanged(); }
void TForm1::UpDown3MouseDown() { phaseTab_->degreeStepped(); }
// One choice of smoothing shows the control for the degree and the other hides it; the
// pseudo-phase tab does the same with RadioButton6 and RadioButton7.
void TForm1::RadioButton4Click() { phaseTab_->showDegreeChoice(true); }
void TForm1::RadioButton5Click() { phaseTab_->showDegreeChoice(false); }
void TForm1::Chart2Zoom() { phaseTab_->showAxes(false); }
void TForm1::Chart2UndoZoom() { phaseTab_->showAxes(true); }

// Empties what is derived from the columns: the two portraits, the delay portrait and the
// invariants. The graph, recurrence and spectrum tabs are not touched here. The files object
// receives this function as its callback.
void TForm1::ClearC2C3()
{
    phaseTab_->empty();
    pseudoPhaseTab_->empty();
    delayPortraitTab_->empty();
    invariantsTab_->clear();
}

// ---- Pseudo-phase portrait ----

AnimationRun *TForm1::pseudoPhaseAnimation() { return pseudoPhaseTab_->animation(); }
bool TForm1::delayPortraitAnimationActive() const
{
    return delayPortraitTab_ && delayPortraitTab_->animationActive();
}
bool TForm1::pseudoPhaseAnimationActive() const { return pseudoPhaseTab_ && pseudoPhaseTab_->animationActive(); }
void TForm1::Button6Click() { pseudoPhaseTab_->construct(); }
void TForm1::Timer3Timer() { pseudoPhaseTab_->tick(); }
void TForm1::Button8Click() { pseudoPhaseTab_->togglePause(); }
void TForm1::Button7Click() { pseudoPhaseTab_->abort(); }
void TForm1::CheckBox3Click() { pseudoPhaseTab_->setExpanded(); }
// The new speed takes effect when the next tick sets the interval.
void TForm1::TrackBar3Change() { pseudoPhaseTab_->speedChanged(); }
void TForm1::UpDown1MouseDown() { pseudoPhaseTab_->degreeStepped(); }
void TForm1::RadioButton6Click() { pseudoPhaseTab_->showDegreeChoice(true); }
void TForm1::RadioButton7Click() { pseudoPhaseTab_->showDegreeChoice(false); }
void TForm1::Chart3Zoom() { pseudoPhaseTab_->showAxes(false); }
void TForm1::Chart3UndoZoom() { pseudoPhaseTab_->showAxes(true); }

// ---- Columns: the choosers are filled here; reading and smoothing a column is the document's ----

void TForm1::ZapolnenieComboboxov() { files_->fillChoosers(); }

void TForm1::clearChoosers() { files_->clearChoosers(); }

void TForm1::CM(std::int64_t Combo)
{
    // Taken before the reading starts, so the hold already applies while the column is being read.
    runLock_->holdLanguageForRead();
    document_.readColumn(Combo);
}

void TForm1::mnk(int m) { document_.smoothLeastSquares(m); }

void TForm1::spline() { document_.smoothSpline(); }

// ---- Opening and saving: the document's files ----

void TForm1::OpenActionExecute() { files_->openWithDialog(); }
void TForm1::openDataBaseFile(const QString &path, OpenedTable::Kind kind) { files_->openDataBaseFile(path, kind); }
void TForm1::openProjectFile(const QString &path) { files_->openProjectFile(path); }
void TForm1::openByKind(const OpenRule::Request &request) { files_->openByKind(request); }
// The table is moved on to the files object, so the caller must not count on its content
// afterwards.
void TForm1::adoptTable(OpenedTable &&table, const QString &caption) { files_->adoptTable(std::move(table), caption); }
void TForm1::PasteTableActionExecute() { files_->pasteTable(); }
void TForm1::updateRecentMenu() { files_->updateRecentMenu(); }
void TForm1::SaveProjectActionExecute() { files_->saveProject(); }
void TForm1::SaveProjectasActionExecute() { files_->saveProjectAs(); }
void TForm1::OpenProjectActionExecute() { files_->openProjectWithDialog(); }
void TForm1::OpenProjPostr() { files_->replayStateProject(); }

// Fills the document's cells from the stored lines, then gives the same counts to the state and to
// the grid. The two have to agree, so a change to one belongs in the other too.
void TForm1::LoadDataBaseText()
{
    const DataBaseCounts counts = loadDataBaseText(State.DbLines, document_.cells());
    State.DbColCount = counts.cols;
    State.DbRowCount = counts.rows;
    StringGrid1->setColCount(counts.cols);
    StringGrid1->setRowCount(counts.rows);
}

// Reads a workbook into the cells of the given grid, with numbers and dates taken by the
// application's default locale. The counts go into the window's state, whichever grid was passed.
bool TForm1::ImportExcelWorkbook(StringGrid *grid, const QString &path)
{
    const WorkbookImportResult result = importWorkbookInto(grid->cells(), path, QLocale());
    State.DbRowCount = result.rows;
    State.DbColCount = result.cols;
    // The import writes to the cells directly, so the grid has to be told afterwards that they
    // changed.
    grid->cellsChanged();
    return true;
}


namespace {

// The first local file of a drag, or nothing.
QString droppedFile(const QMimeData *data)
{
    // Covers a drag without data and one that carries only text; both give an empty path, which
    // the callers take as nothing to open.
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl &url : data->urls()) {
        // Links that are not local are skipped, so a web address followed by a file yields the
        // file. With several files the first one counts.
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return {};
}

} // namespace

void TForm1::dragEnterEvent(QDragEnterEvent *event)
{
    // Without this acceptance Qt sends no drop, and the pointer shows that the window does not
    // take the item.
    if (!droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent *event)
{
    const QString path = droppedFile(event->mimeData());
    if (path.isEmpty())
        return;
    // The drop is answered before the opening begins, so the reply to the source does not wait for
    // a long read or a message.
    event->acceptProposedAction();
    // The path is captured by value. The route tells the open rule that the file was dropped and
    // not chosen in a dialog.
    runGuarded([this, path] { files_->openByKind({path, OpenRule::Route::Drop}); });
}


// ---- Output ----

QList<VespralChart *> TForm1::exportedCharts() const { return chartOutput_->charts(); }
QStringList TForm1::chartStems() const { return ChartExport::chartStems(); }
void TForm1::SaveToBitmapActionExecute() { chartOutput_->saveToBitmap(); }
void TForm1::PrintActionExecute() { chartOutput_->print(); }
void TForm1::ExportChartsActionExecute() { chartOutput_->exportCharts(); }
void TForm1::copyChartPicture(VespralChart *chart) { ChartOutput::copyPicture(chart); }

// ---- Settings and language ----

void TForm1::ShowactionExecute() { windowSettings_.load(); }

void TForm1::FormClose() { windowSettings_.store(); }

// Sets the main window's own texts from the table, then the language of the charts' readouts,
// which the table does not cover. It runs ahead of the tabs, as its connection was made first.
void TForm1::retranslate(Localisation::Language language)
{
    Localisation::applyTo(Localisation::Window::Main, this, language);
    // The readout has a language type of its own, so the value is translated. Whatever is not
    // Russian becomes English.
    const auto readout = language == Localisation::Language::Russian ? ChartReadout::Language::Russian
                                                                     : ChartReadout::Language::English;
    for (VespralChart *chart : {Chart1, Chart2, Chart3, Chart4})
        chart->setReadoutLanguage(readout);
}

// Links the options dialog to the window. The connections that run a lambda name this window as
// context, so they end with it even if a dialog made elsewhere lives on.
void TForm1::connectOptions()
{
    windowSettings_.useOptions(Form4);
    connect(Form4, &TForm4::languageChosen, this,
            [this](Localisation::Language language) { windowSettings_.chooseLanguage(language); });
    connect(Form4, &TForm4::view3DFlipped, this, [this] { graphTab_->flipView3D(); });
    connect(Form4, &TForm4::legendFlipped, this, [this](TForm4::Chart chart) {
        // Each case forwards to the tab that owns the chart; a chart without a case here is left
        // as it is.
        switch (chart) {
        case TForm4::Chart::Graph: graphTab_->flipLegend(); break;
        case TForm4::Chart::Phase: phaseTab_->flipLegend(); break;
        case TForm4::Chart::PseudoPhase: pseudoPhaseTab_->flipLegend(); break;
        }
    });
    connect(Form4, &TForm4::lineWidthChosen, this, [this](TForm4::Chart chart, int width) {
        switch (chart) {
        case TForm4::Chart::Graph: graphTab_->setLineWidth(width); break;
        case TForm4::Chart::Phase: phaseTab_->setLineWidth(width); break;
        case TForm4::Chart::PseudoPhase: pseudoPhaseTab_->setLineWidth(width); break;
        }
    });
    connect(Form4, &TForm4::toolBarFlipped, this, [this] {
        // Flips the bar: hidden becomes shown and the other way round. isHidden() looks at the bar
        // alone, so the flip also works while the window itself is not on the screen, when
        // isVisible() would be false in both cases.
        ToolBar1->setVisible(ToolBar1->isHidden());
        // Showing or hiding the bar does not change the window's size, so no resize event follows
        // and the tabs have to be fitted here.
        FormResize();
    });
    connect(Form4, &TForm4::emptyCellsChosen, this, &TForm1::setEmptyCells);
}
