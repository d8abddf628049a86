#pragma once
// The main window. It owns the document and shows it: its handlers read the controls into a
// choice, the document computes, the Graph tab and the two portrait tabs draw.

#include "core/AnalysisState.h"
#include "core/Document.h"
#include "app/VespralChart.h"
#include "app/WindowSettings.h"

#include <QAction>
#include <QHash>
#include <QMainWindow>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;
class QWidget;
class StringGrid;
class UpDown;
class TForm4;
class TAboutBox;
class AnimationRun;
class GraphTab;
class PortraitTab;
class DelayPortraitTab;
class SpectrumTab;
class TimeWindowView;
class InvariantsTab;
class RecurrenceTab;
class RunLock;
class WindowTab;
class DocumentFiles;
class ChartOutput;
class QSpinBox;
class QCustomPlot;

class TForm1 : public QMainWindow
{
    Q_OBJECT
    // First members: State and LanguageCode refer into them.
    Document document_;
    WindowSettings windowSettings_;

public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // The caption before any file is opened.
    static QString startCaption();

    // Executes an action from code: runs its handler only while it is enabled.
    void executeAction(QAction *action);

    // Adds a tab, built by its class on the window's TabContext, after the ones added before;
    // the window hands it the columns of every table opened, its size, and the end of runs.
    void addTab(WindowTab *tab);

    Document &document() { return document_; }
    // The document's state record.
    AnalysisState &State;
    // "Rus" or "Eng" as last read from or written to the settings; empty when none was stored.
    QString &LanguageCode;
    GraphTab *graphTab() const { return graphTab_; }
    PortraitTab *phaseTab() const { return phaseTab_; }
    PortraitTab *pseudoPhaseTab() const { return pseudoPhaseTab_; }
    DelayPortraitTab *delayPortraitTab() const { return delayPortraitTab_; }
    SpectrumTab *spectrumTab() const { return spectrumTab_; }
    // The document's time window as every chart shows and sets it.
    TimeWindowView *timeWindowView() const { return timeWindowView_; }
    InvariantsTab *invariantsTab() const { return invariantsTab_; }
    RecurrenceTab *recurrenceTab() const { return recurrenceTab_; }
    // What may be started or changed now: the Construct buttons, Undo, Redo, Clear, Save and the
    // Language group follow it.
    RunLock &runLock() const { return *runLock_; }
    // Opening and saving the document; the chart output.
    DocumentFiles &files() const { return *files_; }
    ChartOutput &chartOutput() const { return *chartOutput_; }

    // ---- Window, actions, menus, tool bar ----
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr;
    QWidget *TabSheet2 = nullptr;
    QWidget *TabSheet3 = nullptr;
    QWidget *TabSheet4 = nullptr;
    QWidget *TabSheet5 = nullptr;
    QWidget *TabSheet8 = nullptr; // Spectrum, after the analysis tabs
    QWidget *TabSheet6 = nullptr;

    QAction *OpenAction = nullptr;
    QAction *SaveToBitmapAction = nullptr;
    QAction *ExitAction = nullptr;
    QAction *PrintAction = nullptr;
    QAction *AboutAction = nullptr;
    QAction *OptionsAction = nullptr;
    QAction *ClearAction = nullptr;
    QAction *AbortAction = nullptr;
    QAction *SSAction = nullptr;
    QAction *Showaction = nullptr;
    QAction *HelpAction = nullptr;
    QAction *OpenProjectAction = nullptr;
    QAction *SaveProjectasAction = nullptr;
    QAction *SaveProjectAction = nullptr;
    QAction *UndoAction = nullptr;
    QAction *RedoAction = nullptr;

    QMenu *File1 = nullptr;
    QMenu *Edit7 = nullptr;
    QMenu *Servise1 = nullptr;
    QMenu *Help2 = nullptr;
    QAction *Open1 = nullptr;
    QAction *Openproject1 = nullptr;
    QAction *Saveproject2 = nullptr;
    QAction *Saveproject1 = nullptr;
    QAction *Save1 = nullptr;
    QAction *Print1 = nullptr;
    // File → Export charts…; the charts' context menus: Copy picture.
    QAction *ExportChartsAction = nullptr;
    QAction *PasteTableAction = nullptr;
    QMenu *Recent1 = nullptr;
    QAction *CopyPictureAction = nullptr;
    QMenu *ChartMenu1 = nullptr;
    QAction *N1 = nullptr;
    QAction *Exit1 = nullptr;
    QAction *Undo1 = nullptr;
    QAction *re1 = nullptr;
    QAction *Options1 = nullptr;
    QAction *VESPRALsystemhelp1 = nullptr;
    QAction *Help1 = nullptr;

    QMenu *PopupMenu1 = nullptr;
    QAction *Undo2 = nullptr;
    QAction *re2 = nullptr;
    QAction *Clear1 = nullptr;
    QAction *Abort1 = nullptr;
    QAction *Stop1 = nullptr;

    QToolBar *ToolBar1 = nullptr;
    QToolButton *ToolButton1 = nullptr;
    QToolButton *ToolButton3 = nullptr;
    QAction *ToolButton10 = nullptr;
    QToolButton *ToolButton6 = nullptr;
    QToolButton *ToolButton4 = nullptr;
    QToolButton *ToolButton2 = nullptr;
    QAction *ToolButton5 = nullptr;
    QToolButton *ToolButton8 = nullptr;
    QToolButton *ToolButton9 = nullptr;

    QFileDialog *OpenDialog1 = nullptr;
    QFileDialog *SaveDialog1 = nullptr;
    QFileDialog *OpenDialog2 = nullptr;
    QFileDialog *SaveDialog2 = nullptr;

    QTimer *Timer1 = nullptr;
    QTimer *Timer2 = nullptr;
    QTimer *Timer3 = nullptr;

    // ---- Data Base tab ----
    StringGrid *StringGrid1 = nullptr;

    // ---- The tabs' controls, by their object names ----
    // Each tab builds, owns and writes its controls; the window and its handlers refer to them by
    // these names and leave changing them to the tab.

    // ---- Graph tab ----
    QComboBox *ComboBox1 = nullptr;
    QGroupBox *GroupBox5 = nullptr;
    QRadioButton *RadioButton3 = nullptr;
    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;
    QGroupBox *GroupBox2 = nullptr;
    QPushButton *consGraph = nullptr;
    QPushButton *BClear = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *BStartStop = nullptr;
    QCheckBox *CheckBox5 = nullptr;
    QLabel *Label11 = nullptr;
    UpDown *UpDown2 = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QLabel *Label12 = nullptr;
    QSlider *TrackBar1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QGroupBox *GroupBox3 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label5 = nullptr;
    VespralChart *Chart1 = nullptr;
    // Slots 0..5 in chart order: Series1, Series7, Series2, Series3, Series4, Series5.
    FastGraph *Series1 = nullptr;
    FastGraph *Series7 = nullptr;
    FastGraph *Series2 = nullptr;
    FastGraph *Series3 = nullptr;
    FastGraph *Series4 = nullptr;
    FastGraph *Series5 = nullptr;
    FastGraph *graphSeries(int slot) const;

    // ---- Phase portrait tab ----
    QComboBox *ComboBox2 = nullptr;
    QGroupBox *GroupBox6 = nullptr;
    QRadioButton *RadioButton4 = nullptr;
    QRadioButton *RadioButton5 = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QPushButton *Button5 = nullptr;
    QPushButton *Button4 = nullptr;
    QPushButton *Button3 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label13 = nullptr;
    UpDown *UpDown3 = nullptr;
    QCheckBox *CheckBox2 = nullptr;
    QLabel *Label14 = nullptr;
    QSlider *TrackBar2 = nullptr;
    QProgressBar *ProgressBar2 = nullptr;
    VespralChart *Chart2 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    FastCurve *Series6 = nullptr;

    // ---- Pseudo-phase portrait tab ----
    QLabel *Label9 = nullptr;
    QComboBox *ComboBox3 = nullptr;
    QLabel *Label10 = nullptr;
    QComboBox *ComboBox4 = nullptr;
    QGroupBox *GroupBox7 = nullptr;
    QRadioButton *RadioButton6 = nullptr;
    QRadioButton *RadioButton7 = nullptr;
    QGroupBox *GroupBox4 = nullptr;
    QPushButton *Button6 = nullptr;
    QPushButton *Button7 = nullptr;
    QPushButton *Button8 = nullptr;
    QLabel *Label8 = nullptr;
    QLabel *Label15 = nullptr;
    UpDown *UpDown1 = nullptr;
    QCheckBox *CheckBox3 = nullptr;
    QLabel *Label16 = nullptr;
    QSlider *TrackBar3 = nullptr;
    QProgressBar *ProgressBar3 = nullptr;
    VespralChart *Chart3 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *Label7 = nullptr;
    FastCurve *LineSeries1 = nullptr;

    // ---- Delay portrait tab ----
    QComboBox *ComboBox5 = nullptr;
    QGroupBox *GroupBox8 = nullptr;
    QRadioButton *RadioButton8 = nullptr; // no smoothing
    QRadioButton *RadioButton9 = nullptr; // LSM
    QRadioButton *RadioButton10 = nullptr; // spline
    QGroupBox *GroupBox9 = nullptr;
    QLabel *Label20 = nullptr; // "Delay"
    QCheckBox *CheckBox6 = nullptr;
    QSpinBox *SpinEdit1 = nullptr;
    QLabel *Label21 = nullptr; // "Dimension"
    QComboBox *ComboBox6 = nullptr;
    QPushButton *Button9 = nullptr;
    QPushButton *Button10 = nullptr;
    QPushButton *Button11 = nullptr;
    QLabel *Label17 = nullptr;
    QLabel *Label18 = nullptr;
    UpDown *UpDown4 = nullptr;
    QCheckBox *CheckBox4 = nullptr;
    QLabel *Label19 = nullptr;
    QSlider *TrackBar4 = nullptr;
    QProgressBar *ProgressBar4 = nullptr;
    QTimer *Timer4 = nullptr;
    QLabel *Label22 = nullptr; // the estimates' note
    QGroupBox *GroupBox10 = nullptr; // the view: portrait or recurrence plot
    QRadioButton *RadioButton11 = nullptr;
    QRadioButton *RadioButton12 = nullptr;
    QLabel *Label23 = nullptr;
    QSpinBox *SpinEdit2 = nullptr; // epsilon, % of the attractor's diameter
    QCustomPlot *Chart5 = nullptr; // mutual information
    QCustomPlot *Chart6 = nullptr; // Cao's E1, E2
    VespralChart *Chart4 = nullptr;
    FastCurve *LineSeries2 = nullptr;

    // "Skip empty cells in columns": how the next construction reads its column, and what the
    // grid's column tips tell.
    void setEmptyCells(EmptyCells emptyCells);

    // ---- Start-up, layout, exit ----
    void FormCreate();
    // Opening files: see DocumentFiles.
    void openStartFile(const QString &path);
    void openDataBaseFile(const QString &path, OpenedTable::Kind kind);
    void openProjectFile(const QString &path);
    void openByKind(const OpenRule::Request &request);
    void adoptTable(OpenedTable &&table, const QString &caption);
    // Edit → Paste table: tab-separated text from the clipboard as a new data base.
    void PasteTableActionExecute();
    void updateRecentMenu();
    // The charts that pictures are made of, in order, and their file stems ("", "-pp", "-ppp", "-dp", "-sp").
    QList<VespralChart *> exportedCharts() const;
    QStringList chartStems() const;
    void FormResize();
    void ExitActionExecute();
    // Asks to save constructions made since the last save or open; false when the user keeps
    // them (Cancel, or a save that did not happen).
    bool mayDropUnsavedWork();

    // ---- Settings and language ----
    void ShowactionExecute();
    void FormClose();

    // ---- Help and About ----
    void HelpActionExecute();
    void AboutActionExecute();
    void OptionsActionExecute();

    // ---- Data base ----
    void OpenActionExecute();
    void LoadDataBaseText();
    bool ImportExcelWorkbook(StringGrid *grid, const QString &path);
    void ZapolnenieComboboxov();
    // Empties the five column choosers, which ZapolnenieComboboxov only appends to.
    void clearChoosers();
    void CM(std::int64_t Combo);

    // ---- Graph ----
    void consGraphClick();
    void postroenie(const TArray &mass, double obmax, std::int64_t i, std::int64_t n);
    void RadioButton1Click();
    void RadioButton2Click();
    void RadioButton3Click();
    void UpDown2MouseDown();
    void Chart1Zoom();
    void Chart1UndoZoom();
    void Timer1Timer();
    void timerend();
    void SSActionExecute();
    void AbortActionExecute();
    void ClearActionExecute();
    void TrackBar1Change();
    void CheckBox1Click();
    void mnk(int m);
    void spline();

    // ---- Graph animation helpers ----
    // The Graph tab's animated drawing; created on first use.
    AnimationRun *graphAnimation();
    // A Graph curve is being animated (running or paused).
    bool graphAnimationActive() const;
    // Ends every running or paused animation of the three charts as its Abort would; opening a
    // data base or project calls it first.
    void abortAllAnimations();

    // ---- Portrait animation helpers ----
    // Each portrait tab's animated drawing; created on first use.
    AnimationRun *phaseAnimation();
    AnimationRun *pseudoPhaseAnimation();
    // A portrait is being animated (running or paused).
    bool phaseAnimationActive() const;
    bool pseudoPhaseAnimationActive() const;
    bool delayPortraitAnimationActive() const;

    // ---- Phase portrait ----
    void Button5Click();
    void Timer2Timer();
    void Button3Click();
    void Button4Click();
    void CheckBox2Click();
    void TrackBar2Change();
    void UpDown3MouseDown();
    void RadioButton4Click();
    void RadioButton5Click();
    void Chart2Zoom();
    void Chart2UndoZoom();
    void ClearC2C3();

    // ---- Pseudo-phase portrait ----
    void Button6Click();
    void Timer3Timer();
    void Button8Click();
    void Button7Click();
    void CheckBox3Click();
    void TrackBar3Change();
    void UpDown1MouseDown();
    void RadioButton6Click();
    void RadioButton7Click();
    void Chart3Zoom();
    void Chart3UndoZoom();

    // ---- History, Undo, Redo ----
    void UndoActionExecute();
    void RedoActionExecute();

    // ---- Project file ----
    void SaveProjectActionExecute();
    void SaveProjectasActionExecute();
    void OpenProjectActionExecute();
    void OpenProjPostr();

    // ---- Output ----
    void SaveToBitmapActionExecute();
    void PrintActionExecute();
    void ExportChartsActionExecute();
    // Puts the chart's picture on the clipboard as an image.
    void copyChartPicture(VespralChart *chart);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void createActions();
    void createMenus();
    void createToolBar();
    void createDialogs();
    void createDataBaseTab();
    void createTabs();
    void referToTabControls();
    void createFilesAndOutput();
    void connectHandlers();
    void connectOptions();
    // The texts of the window's own targets in the language; the tabs set theirs.
    void retranslate(Localisation::Language language);
    void bindAction(QAction *action, std::function<void()> handler);

    QHash<QAction *, std::function<void()>> actionHandlers_;
    bool shown_ = false;
    bool ownsForm4_ = false;
    bool ownsAboutBox_ = false;
    GraphTab *graphTab_ = nullptr;
    PortraitTab *phaseTab_ = nullptr;
    PortraitTab *pseudoPhaseTab_ = nullptr;
    DelayPortraitTab *delayPortraitTab_ = nullptr;
    SpectrumTab *spectrumTab_ = nullptr;
    TimeWindowView *timeWindowView_ = nullptr;
    InvariantsTab *invariantsTab_ = nullptr;
    RecurrenceTab *recurrenceTab_ = nullptr;
    RunLock *runLock_ = nullptr;
    DocumentFiles *files_ = nullptr;
    ChartOutput *chartOutput_ = nullptr;
    QList<WindowTab *> tabs_;
};

extern TForm1 *Form1;
