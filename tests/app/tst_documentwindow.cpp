// The window over the document: what a failed construction or opening gives back, each tab's
// abort touching only its own chart, and the caption after Save project as.
#include "AppTestMain.h"
#include "GraphWindowFixture.h"
#include "TestSupport.h"

#include "app/Options.h"
#include "app/UpDown.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

// Drives the main window through its controls and action methods, then checks what is left after a
// refused, aborted or completed action. Each test creates a MessageRecorder and then a GraphWindow
// over the same three columns, whose w is the TForm1 under test. File dialogs are answered in
// advance, because the action itself runs the dialog, and calls expected to report an error go
// through runGuarded so that the recorded message can be compared afterwards. The tests share only
// the temporary folder, whose files stay until the test object is destroyed.
class TestDocumentWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;

    static QList<GraphColumn> columns()
    {
        // The order matters, since the tests choose columns by index: 1 is 'Value', which holds
        // one text that is no number, and 2 is 'x', thirty points of a sine that can be drawn.
        return {{QStringLiteral("t"), numberTexts(30, [](int i) { return double(i); })},
                {QStringLiteral("Value"), {"1", "2", "3", "5Mar2024", "5"}},
                {QStringLiteral("x"), numberTexts(30, [](int i) { return std::sin(i * 0.2); })}};
    }

    static void smoothingGivenBack(TForm1 &w)
    {
        // A failing QVERIFY returns from this helper only; the test is marked as failed, but its
        // caller goes on with the next check.
        QVERIFY(w.RadioButton1->isEnabled() && w.RadioButton2->isEnabled() && w.RadioButton3->isEnabled());
        QVERIFY(Form4->GroupBox3->isEnabled());
    }

private Q_SLOTS:
    // Runs once before the first test, so that number texts do not depend on the regional settings
    // of the machine.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void failedConstructionGivesTheChoiceBack_data()
    {
        QTest::addColumn<int>("tab");
        QTest::newRow("graph") << 0;
        QTest::newRow("phase") << 1;
        QTest::newRow("pseudo-phase") << 2;
    }
    void failedConstructionGivesTheChoiceBack()
    {
        QFETCH(int, tab);
        MessageRecorder messages;
        GraphWindow g(columns());
        TForm1 &w = *g.w;
        // All three tabs are set up whichever one is run, each with 'Value' among its choices. The
        // pseudo-phase tab gets the good column 'x' in ComboBox3 and the bad one in ComboBox4, so
        // there the error comes from the second column.
        w.RadioButton1->setChecked(true);
        w.ComboBox1->setCurrentIndex(1);
        w.ComboBox2->setCurrentIndex(1);
        w.ComboBox3->setCurrentIndex(2);
        w.ComboBox4->setCurrentIndex(1);
        runGuarded([&] {
            if (tab == 0)
                w.consGraphClick();
            else if (tab == 1)
                w.Button5Click();
            else
                w.Button6Click();
        });
        // Rows are counted from one without the heading: '5Mar2024' has index 3 in the list and is
        // reported as row 4.
        QCOMPARE(messages.last(), QStringLiteral("Row 4 of column 'Value': '5Mar2024' is not a valid floating point value"));
        if (tab == 0) {
            smoothingGivenBack(w);
            QVERIFY(w.UpDown2->isEnabled() && w.CheckBox5->isEnabled() && w.ClearAction->isEnabled());
        } else if (tab == 1) {
            QVERIFY(w.RadioButton4->isEnabled() && w.RadioButton5->isEnabled());
            QVERIFY(Form4->GroupBox3->isEnabled());
        } else {
            QVERIFY(w.RadioButton6->isEnabled() && w.RadioButton7->isEnabled() && w.Button6->isEnabled());
            QVERIFY(w.consGraph->isEnabled() && Form4->GroupBox3->isEnabled());
        }
        // A refused construction must add neither a series nor a step to undo.
        QCOMPARE(w.State.SeriesCount, 0);
        QVERIFY(w.State.History.isEmpty());
    }

    void abortingTheGraphRunKeepsThePortraitAxisNames()
    {
        MessageRecorder messages;
        GraphWindow g(columns());
        TForm1 &w = *g.w;
        // The portrait is drawn first, so that its axis names and its curve exist before the graph
        // run that is aborted.
        w.ComboBox2->setCurrentIndex(2);
        w.Button5Click();
        QCOMPARE(w.Label2->text(), QStringLiteral("x"));
        w.RadioButton3->setChecked(true);
        w.CheckBox1->setChecked(true);
        w.ComboBox1->setCurrentIndex(2);
        w.consGraphClick();
        // Without a run in progress the abort below would have nothing to stop and the later
        // checks would prove little.
        QVERIFY(w.graphAnimationActive());
        w.AbortActionExecute();
        QVERIFY(!w.graphAnimationActive());
        QCOMPARE(w.Series1->dataCount(), 0);
        // Only Series1 is emptied by the abort; the names on Label1 and Label2 and the points of
        // Series6 belong to the portrait and must survive.
        QCOMPARE(w.Label1->text(), QStringLiteral("d(x)"));
        QCOMPARE(w.Label2->text(), QStringLiteral("x"));
        QVERIFY(w.Series6->dataCount() > 0);
    }

    void saveAsNamesTheNewFileInTheCaption()
    {
        MessageRecorder messages;
        GraphWindow g(columns());
        TForm1 &w = *g.w;
        w.RadioButton3->setChecked(true);
        g.construct(2);
        const QString path = dir_.filePath(QStringLiteral("named.vpr"));
        answerNextFileDialog(path);
        runGuarded([&] { w.SaveProjectasActionExecute(); });
        QCOMPARE(w.State.ProjectFileName, path);
        // The state keeps the full path, while the caption shows the file name alone.
        QCOMPARE(w.windowTitle(), TForm1::startCaption() + QStringLiteral(" - named.vpr"));
        QVERIFY(!w.document().isModified());
        QCOMPARE(messages.shown.size(), 0);
    }

    void failedOpenLeavesTheWindowAsItWas_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("project");
        QTest::newRow("damaged data base") << QStringLiteral("damaged.vdb") << false;
        QTest::newRow("missing project") << QStringLiteral("none.vpr") << true;
    }
    void failedOpenLeavesTheWindowAsItWas()
    {
        QFETCH(QString, path);
        QFETCH(bool, project);
        // The damaged file is written for both rows, but none.vpr is never created, which makes
        // the second row a missing file.
        writeLinesFile(dir_.filePath(QStringLiteral("damaged.vdb")), {"2", "x"});
        MessageRecorder messages;
        GraphWindow g(columns());
        TForm1 &w = *g.w;
        w.RadioButton3->setChecked(true);
        g.construct(2);
        w.ComboBox2->setCurrentIndex(2);
        w.Button5Click();
        // Caption and chooser count are taken after both charts are drawn and before the opening,
        // so any difference later comes from the failed opening.
        const QString caption = w.windowTitle();
        const int choosers = w.ComboBox1->count();
        // The second argument is the index of a name filter: 1 picks the data base filter of the
        // open dialog, and the project row passes -1 instead of an index.
        answerNextFileDialog(dir_.filePath(path), project ? -1 : 1);
        runGuarded([&] {
            if (project)
                w.OpenProjectActionExecute();
            else
                w.OpenActionExecute();
        });
        QCOMPARE(messages.shown.size(), 1);
        // The old graph, portrait, table and undo steps must all still be there, so a file has to
        // be found good before anything of the current document is replaced.
        QCOMPARE(w.State.SeriesCount, 1);
        QVERIFY(w.Series1->dataCount() > 0);
        QVERIFY(w.Series6->dataCount() > 0);
        QCOMPARE(w.Label2->text(), QStringLiteral("x"));
        QCOMPARE(w.State.History.size(), 4);
        QCOMPARE(w.StringGrid1->cell(1, 0), QStringLiteral("Value"));
        QCOMPARE(w.ComboBox1->count(), choosers);
        QCOMPARE(w.windowTitle(), caption);
        QVERIFY(w.UndoAction->isEnabled() && w.ClearAction->isEnabled());
    }
};

VESPRAL_APP_TEST_MAIN(TestDocumentWindow)
#include "tst_documentwindow.moc"
