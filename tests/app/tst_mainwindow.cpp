/*
 * Drives the program's main window as a user would and checks what it shows afterwards. A window
 * is built before a test and destroyed after it, so no table stays in it from one test to the
 * next. The opening tests write or pick a file, arm an answer for the file dialog, run the open
 * action and then compare the caption, buttons, choosers, grid and State with the table. The
 * answer has to be armed first, because the action does not return until its dialog is closed. A
 * MessageRecorder collects the messages, which tells a quiet opening from a reported failure.
 */
#include "AppTestMain.h"
#include "TestSupport.h"

#include "app/Main.h"
#include "app/Options.h"
#include "app/StringGrid.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

// QtTest runs the private slots as tests. A slot whose name ends in _data supplies the rows for
// the test of the same name, and init and cleanup surround the run of a row too, so rows do not
// share a window.
class TestMainWindow : public QObject
{
    Q_OBJECT

    TForm1 *window_ = nullptr;

private Q_SLOTS:
    // Called by QtTest before a test function runs. The tests use window_ without a null check and
    // rely on this.
    void init() { window_ = new TForm1; }
    void cleanup()
    {
        // A failing QCOMPARE or QVERIFY returns from the test at once, so the window is deleted
        // here, where QtTest comes after a failure as well, and not at the end of the tests.
        delete window_;
        window_ = nullptr;
    }

    // One window for all the names: building it is what takes the time.
    void everyNamedPartExists()
    {
        // Missing names are gathered and checked once at the end, so a single run reports the
        // whole list and does not stop at the first gap.
        QStringList missing;
        // The lookup goes by Qt object name through the whole tree of children, not by C++ member.
        // A part that exists but has lost its object name or its parent counts as missing.
        for (const char *name :
             {"OpenAction", "SaveToBitmapAction", "ExitAction", "PrintAction", "AboutAction", "OptionsAction",
              "ClearAction", "AbortAction", "SSAction", "Showaction", "HelpAction", "OpenProjectAction",
              "SaveProjectasAction", "SaveProjectAction", "UndoAction", "RedoAction", "MainMenu1", "File1", "Edit7",
              "Servise1", "Help2", "Open1", "Openproject1", "Saveproject2", "Saveproject1", "Save1", "Print1", "N1",
              "Exit1", "Undo1", "re1", "Options1", "VESPRALsystemhelp1", "Help1", "PopupMenu1", "Undo2", "re2",
              "Clear1", "Abort1", "Stop1", "ToolBar1", "ToolButton1", "ToolButton3", "ToolButton10", "ToolButton6",
              "ToolButton4", "ToolButton2", "ToolButton5", "ToolButton8", "ToolButton9", "OpenDialog1",
              "SaveDialog1", "OpenDialog2", "SaveDialog2", "Timer1", "Timer2", "Timer3", "TabSheet1", "TabSheet2",
              "TabSheet3", "TabSheet4", "StringGrid1", "ComboBox1", "GroupBox5", "RadioButton3", "RadioButton1",
              "RadioButton2", "GroupBox2", "consGraph", "BClear", "Button1", "BStartStop", "CheckBox5", "Label11",
              "UpDown2", "CheckBox1", "Label12", "TrackBar1", "ProgressBar1", "GroupBox3", "Label4", "Label5",
              "Chart1", "Series1", "Series7", "Series2", "Series3", "Series4", "Series5", "ComboBox2", "GroupBox6",
              "RadioButton4", "RadioButton5", "GroupBox1", "Button5", "Button4", "Button3", "Label3", "Label13",
              "UpDown3", "CheckBox2", "Label14", "TrackBar2", "ProgressBar2", "Chart2", "Label1", "Label2",
              "Series6", "Label9", "ComboBox3", "Label10", "ComboBox4", "GroupBox7", "RadioButton6", "RadioButton7",
              "GroupBox4", "Button6", "Button7", "Button8", "Label8", "Label15", "UpDown1", "CheckBox3", "Label16",
              "TrackBar3", "ProgressBar3", "Chart3", "Label6", "Label7", "LineSeries1", "TabSheet5", "ComboBox5",
              "GroupBox8", "RadioButton8", "RadioButton9", "RadioButton10", "GroupBox9", "CheckBox6", "SpinEdit1",
              "ComboBox6", "Button9", "Button10", "Button11", "Label17", "Label18", "UpDown4", "CheckBox4", "Label19",
              "TrackBar4", "ProgressBar4", "Timer4", "Chart4", "LineSeries2"})
            if (!window_->findChild<QObject *>(QString::fromLatin1(name)))
                missing << QString::fromLatin1(name);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    }

    // Fixes the state before anything is opened: what needs a table or a running calculation is
    // disabled, what can start work is enabled, and the timers stand still.
    void startsIdle()
    {
        QCOMPARE(window_->windowTitle(), QStringLiteral("\"VESPRAL\" system"));
        QCOMPARE(window_->PageControl1->currentWidget(), window_->TabSheet2);
        // The object name is the failure text, since the loop would otherwise not tell which
        // button was wrong.
        for (QPushButton *button : {window_->consGraph, window_->Button5, window_->Button6, window_->Button3,
                                    window_->Button4, window_->Button7, window_->Button8, window_->BClear,
                                    window_->Button9, window_->Button10, window_->Button11})
            QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
        for (QAction *action : {window_->ClearAction, window_->AbortAction, window_->SSAction,
                                window_->SaveProjectasAction, window_->SaveProjectAction, window_->UndoAction,
                                window_->RedoAction})
            QVERIFY2(!action->isEnabled(), qPrintable(action->objectName()));
        for (QAction *action : {window_->OpenAction, window_->SaveToBitmapAction, window_->ExitAction,
                                window_->PrintAction, window_->AboutAction, window_->OptionsAction,
                                window_->HelpAction, window_->OpenProjectAction})
            QVERIFY2(action->isEnabled(), qPrintable(action->objectName()));
        // Menu items follow their actions.
        QVERIFY(!window_->Undo1->isEnabled());
        // One change to the action has to reach both the main menu item and the popup menu item.
        // They were not touched directly, so a copy of the state made at construction would fail
        // here.
        window_->UndoAction->setEnabled(true);
        QVERIFY(window_->Undo1->isEnabled() && window_->Undo2->isEnabled());
        // The menu item and the action have different captions, so a link that copies the action's
        // text along with its enabled state would break this.
        QCOMPARE(window_->Save1->text(), QStringLiteral("&Save as a picture"));
        QCOMPARE(window_->SaveToBitmapAction->text(), QStringLiteral("&Save to file"));
        QCOMPARE(window_->BStartStop->text(), QStringLiteral("Stop"));
        // In Qt an interval of 0 means a timeout on each pass of the event loop once the timer is
        // started, so this timer must not be active in an idle window.
        QCOMPARE(window_->Timer1->interval(), 0);
        QCOMPARE(window_->Timer2->interval(), 1000);
        QVERIFY(!window_->Timer1->isActive() && !window_->Timer2->isActive() && !window_->Timer3->isActive());
        QCOMPARE(window_->State.SeriesCount, 0);
        QVERIFY(!window_->State.DbLoaded);
    }

    void layoutFollowsTheWindow()
    {
        window_->show();
        // The frame's size is dependable only after the window system has shown the window, and
        // the sizes below are computed from it.
        QVERIFY(QTest::qWaitForWindowExposed(window_));
        window_->resize(1000, 700);
        QCoreApplication::processEvents();
        // Two measures are in use. W and H include the window frame, while CW and CH are the inner
        // area, with the menu bar's height taken off CH. Chart1 follows the inner pair, Chart2,
        // Chart3 and the labels the outer one.
        const int W = window_->frameGeometry().width();
        const int H = window_->frameGeometry().height();
        const int CW = window_->width();
        const int CH = window_->height() - window_->menuBar()->height();
        // With an inner width of 1000 the chart is 850 wide.
        QCOMPARE(window_->Chart1->width(), CW - 150);
        QCOMPARE(window_->Chart1->height(), CH - 50);
        QCOMPARE(window_->Chart2->size(), QSize(W - 160, H - 110));
        QCOMPARE(window_->Chart3->size(), QSize(W - 160, H - 110));
        // Integer division: a frame 1000 wide puts the label at 500 - 60 = 440.
        QCOMPARE(window_->Label1->x(), W / 2 - 60);
        QCOMPARE(window_->Label2->y(), H / 2 - 60);

        window_->ToolBar1->hide();
        // Hiding the tool bar leaves the window's own size alone, so the layout is asked for
        // directly. The charts gain 38 pixels in height: the margin goes from 50 to 12 for Chart1
        // and from 110 to 72 for Chart2.
        window_->FormResize();
        QCOMPARE(window_->Chart1->height(), CH - 12);
        QCOMPARE(window_->Chart2->height(), H - 72);
        window_->ToolBar1->show();
        window_->FormResize();
        QCOMPARE(window_->Chart1->height(), CH - 50);
    }

    void openingADataBaseFillsTheWindow()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("measurements.vdb"));
        // The first text of a list is the column's name and the rest are its values.
        writeLinesFile(path, dataBaseLines({{"Time", "0", "0.5", "1"}, {"Voltage", "1.5", "2.5", "-3"}}));
        MessageRecorder messages;
        answerNextFileDialog(path, 1);
        window_->OpenActionExecute();
        QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.last()));
        QCOMPARE(window_->windowTitle(), QStringLiteral("\"VESPRAL\" system - measurements.vdb"));
        QCOMPARE(window_->State.DbColCount, 2);
        // The name takes row 0, so three values make four rows. Cells are addressed column first:
        // cell (1, 3) is the third value of Voltage, -3.
        QCOMPARE(window_->State.DbRowCount, 4);
        QCOMPARE(window_->StringGrid1->model()->columnCount(), 2);
        QCOMPARE(window_->StringGrid1->model()->rowCount(), 4);
        QCOMPARE(window_->StringGrid1->cell(1, 3), QStringLiteral("-3"));
        QCOMPARE(window_->ComboBox1->count(), 2);
        QCOMPARE(window_->ComboBox4->itemText(1), QStringLiteral("Voltage"));
        // With two columns this chooser starts on the second one. With a single column it has to
        // fall back to index 0, as the one-column test checks.
        QCOMPARE(window_->ComboBox2->currentIndex(), 1);
        QVERIFY(window_->consGraph->isEnabled() && window_->Button5->isEnabled() && window_->Button6->isEnabled());
        QVERIFY(window_->SaveProjectasAction->isEnabled());
        QVERIFY(window_->State.DbLoaded);
        QVERIFY(Form4->GroupBox3->isEnabled());

        // A second opening empties the previous data base first, also its cells outside the view.
        window_->StringGrid1->cells().setCell(0, 50, QStringLiteral("stale"));
        // This table is smaller both ways, one column by two rows, so leftovers of the first would
        // show: cell (1, 1) held 1.5 and must now be empty.
        const QString second = dir.filePath(QStringLiteral("second.vdb"));
        writeLinesFile(second, dataBaseLines({{"Only", "7"}}));
        answerNextFileDialog(second, 1);
        window_->OpenActionExecute();
        QCOMPARE(window_->State.DbColCount, 1);
        QCOMPARE(window_->StringGrid1->cell(0, 50), QString());
        QCOMPARE(window_->StringGrid1->cell(1, 1), QString());
        QCOMPARE(window_->ComboBox1->count(), 1);
        // The only column is chosen: no chooser is left blank.
        QCOMPARE(window_->ComboBox1->currentIndex(), 0);
        QVERIFY(!window_->RedoAction->isEnabled());
    }

    void openingAWorkbookFillsTheGrid_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("xlsx") << QStringLiteral("numeric.xlsx");
        QTest::newRow("xls") << QStringLiteral("numeric.xls");
        // The extension and the content disagree here, so a reader picked by the extension alone
        // would fail on this row.
        QTest::newRow("xlsx content named xls") << QStringLiteral("xlsx-content.xls");
    }
    void openingAWorkbookFillsTheGrid()
    {
        QFETCH(QString, file);
        MessageRecorder messages;
        answerNextFileDialog(QStringLiteral(VESPRAL_TEST_DATA "/workbooks/") + file, 0);
        window_->OpenActionExecute();
        QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.last()));
        // A1:C10: ten rows by three columns, and the grid two rows longer.
        QCOMPARE(window_->State.DbRowCount, 10);
        // Unlike a data base file, where the grid has exactly DbRowCount rows, a workbook leaves
        // the grid longer than the table. Code that walks the data must stop at DbRowCount.
        QCOMPARE(window_->State.DbColCount, 3);
        QCOMPARE(window_->StringGrid1->rowCount(), 12);
        QCOMPARE(window_->StringGrid1->model()->rowCount(), 12);
        QCOMPARE(window_->ComboBox1->count(), 3);
        QVERIFY(window_->consGraph->isEnabled());
        QCOMPARE(window_->windowTitle(), QStringLiteral("\"VESPRAL\" system - ") + file);
    }

    void aBrokenWorkbookIsReported()
    {
        MessageRecorder messages;
        answerNextFileDialog(QStringLiteral(VESPRAL_TEST_DATA "/workbooks/truncated.xlsx"), 0);
        // Triggering the action, not calling its handler, sends the failure along the path of a
        // user's click, which has to end in a message and not in an exception leaving the test.
        window_->OpenAction->trigger();
        QVERIFY(messages.last().startsWith(QStringLiteral("Cannot open file")));
        QVERIFY(!window_->consGraph->isEnabled());
    }

    void cancellingTheDialogChangesNothing()
    {
        // The caption is compared with startCaption because nothing was opened before, and a
        // cancelled dialog must not count as an opening without a name.
        cancelNextFileDialog();
        window_->OpenActionExecute();
        QCOMPARE(window_->windowTitle(), TForm1::startCaption());
        QVERIFY(!window_->consGraph->isEnabled());
    }

    void failuresReachTheErrorBox_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("message");
        // The first line of a data base is its column count, so "abc" fails at the first number
        // read. The second row gives a valid count of 2 and then ends before the row count.
        QTest::newRow("count not integer") << QStringList{"abc", "2"} << "'abc' is not a valid integer value";
        QTest::newRow("one line") << QStringList{"2"}
                                  << "Damaged file \"%1\". The data base ends after its column count on line 0; the row count is missing.";
    }
    void failuresReachTheErrorBox()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bad.vdb"));
        writeLinesFile(path, lines);
        MessageRecorder messages;
        answerNextFileDialog(path, 1);
        window_->OpenAction->trigger();
        // The path is known only at run time, so the row carries %1 in its place. The message
        // without that marker is compared as it stands, because QString::arg warns when there is
        // nothing to replace.
        QCOMPARE(messages.last(), message.contains(QLatin1String("%1")) ? message.arg(QDir::toNativeSeparators(path)) : message);
        // The opening ended at the failure: the caption and buttons keep their earlier states.
        QCOMPARE(window_->windowTitle(), TForm1::startCaption());
        QVERIFY(!window_->consGraph->isEnabled());
    }

    void missingFileNamesThePath()
    {
        MessageRecorder messages;
        answerNextFileDialog(QStringLiteral("/nonexistent-folder/none.vdb"), 1);
        window_->OpenAction->trigger();
        // Only the beginning is fixed; the text after the path may vary.
        QVERIFY2(messages.last().startsWith(QStringLiteral("Cannot open file \"/nonexistent-folder/none.vdb\".")),
                 qPrintable(messages.last()));
    }

    // A table of one column leaves no chooser blank: each shows that column and the Graph draws it
    // (before, the choosers stayed empty and Construct said "List index out of bounds (-1)").
    void oneColumnTableLeavesNoChooserBlank()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("one.vdb"));
        writeLinesFile(path, dataBaseLines({{QStringLiteral("level"), QStringLiteral("1"), QStringLiteral("4"),
                                             QStringLiteral("2"), QStringLiteral("8")}}));
        MessageRecorder messages;
        // Opens by path without a dialog, so no answer is armed.
        runGuarded([&] { window_->openDataBaseFile(path, OpenedTable::Kind::DataBase); });
        QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.last()));
        for (QComboBox *chooser : {window_->ComboBox1, window_->ComboBox2, window_->ComboBox3, window_->ComboBox4}) {
            QCOMPARE(chooser->currentIndex(), 0);
            QCOMPARE(chooser->currentText(), QStringLiteral("level"));
        }
        // click() does nothing on a disabled button, so the count below also shows that opening
        // the table enabled it.
        window_->consGraph->click();
        QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.last()));
        // Five texts make four points, since the first is the column's name.
        QCOMPARE(window_->Series1->dataCount(), 4);
    }
};

VESPRAL_APP_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
