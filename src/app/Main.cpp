#include "app/Main.h"

#include "app/About.h"
#include "app/ActionBinding.h"
#include "core/base/AppError.h"
#include "app/ChartLayout.h"
#include "app/ChartSetup.h"
#include "app/CommandLine.h"
#include "app/FileDialogs.h"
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
#include "app/HelpPage.h"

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
    createTabs();
    invariantsTab_ = new InvariantsTab(*this, document_, PageControl1);
    TabSheet6 = invariantsTab_;
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (PageControl1->currentWidget() == TabSheet6)
            invariantsTab_->followDelayPortrait();
    });
    createChartExport();
    createOpeningMenus();
    PageControl1->setCurrentWidget(TabSheet2);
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
    for (QTimer *timer : {Timer1, Timer2, Timer3, Timer4})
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
    TabSheet1 = WidgetFactory::tabSheet(this, "TabSheet1");
    PageControl1->addTab(TabSheet1, QStringLiteral("Data Base"));
    auto *layout = new QVBoxLayout(TabSheet1);
    layout->setContentsMargins(0, 0, 0, 0);
    StringGrid1 = new StringGrid(document_.cells(), TabSheet1);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    // A column's tip tells what a curve of it would leave out or skip.
    StringGrid1->setColumnNote([this](std::int64_t column) {
        return ColumnNote::text(inspectColumn(document_.cells(), column, document_.emptyCells()),
                                Localisation::current());
    });
    document_.setEmptyCells(EmptyCellsOption::stored());
    layout->addWidget(StringGrid1);
}

void TForm1::connectHandlers()
{
    connect(Chart1, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        contextChart_ = Chart1;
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

void TForm1::setEmptyCells(EmptyCells emptyCells) { document_.setEmptyCells(emptyCells); }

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
    // The choosers are filled afresh: a window that opens start files again would otherwise
    // list every earlier table's columns too.
    if (decision.replays()) {
        OpenedTable table = Document::readTable(info.absoluteFilePath(), OpenedTable::Kind::Project);
        if (!Document::mayOpen(table))
            return;
        clearChoosers();
        const QString notes = table.notes;
        replayProject(std::move(table));
        // The project as opened is what the file holds.
        runLock_->offerSave(false);
        if (!notes.isEmpty())
            Messages::show(Messages::Kind::Warning, notes);
    } else {
        // A text table's options are guessed: no dialog at start.
        OpenedTable table = Document::readTable(info.absoluteFilePath(), decision.reader);
        if (!Document::mayOpen(table))
            return;
        clearChoosers();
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
    WindowSize fit;
    fit.frame = frame.size();
    fit.charts = ChartLayout::forWindow(frame.size(), size(), menuBar()->isVisible() ? menuBar()->height() : 0,
                                        !ToolBar1->isHidden());
    for (WindowTab *tab : std::as_const(tabs_))
        tab->fitTo(fit);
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

void TForm1::OptionsActionExecute()
{
    // Centred on the main window.
    Form4->move(frameGeometry().center() - Form4->rect().center());
    Form4->exec();
}
