// Stored options: created at the first show, read by the show step through the option
// controls' handlers, written by the close step; missing and mistyped values read as defaults.

#include "AppTestMain.h"
#include "ChildProcess.h"
#include "TestSupport.h"
#include "app/Main.h"
#include "app/Options.h"
#include "app/SettingsStore.h"
#include "app/WidgetFactory.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>
#include <memory>
#include <unistd.h>

namespace {

using Values = QMap<QString, QVariant>;

// Every visual option away from its form default.
Values nonDefaults()
{
    // HT is 1 for a hidden tool bar, and of each Thin and Fat pair exactly one is 1. Every value
    // is the opposite of the one in formDefaults(), so a test can tell an option that was read
    // from one left at its default.
    return {{"HT", 1},          {"GraphLegend", 0},       {"Graph3D", 1},        {"PPLegend", 1},
            {"PPPLegend", 1},   {"GraphLineTypeThin", 0}, {"GraphLineTypeFat", 1}, {"PPLineTypeThin", 0},
            {"PPLineTypeFat", 1}, {"PPPLineTypeThin", 0}, {"PPPLineTypeFat", 1}};
}

// The form defaults of the options dialog: legend of the Graph shown, thin lines, tool bar
// shown, no 3D, no portrait legends.
Values formDefaults()
{
    return {{"HT", 0},          {"GraphLegend", 1},       {"Graph3D", 0},          {"PPLegend", 0},
            {"PPPLegend", 0},   {"GraphLineTypeThin", 1}, {"GraphLineTypeFat", 0}, {"PPLineTypeThin", 1},
            {"PPLineTypeFat", 0}, {"PPPLineTypeThin", 1}, {"PPPLineTypeFat", 0}};
}

// The pen is 1 wide for a thin line and 2 for a fat one; slots run from 0 to 5.
int graphWidth(const TForm1 &w, int slot) { return w.graphSeries(slot)->pen().width(); }

} // namespace

// Tests the round trip of the options between the settings file and the window. A test usually
// prepares the file with store(), shows a window with start(), looks at the charts and at the
// controls of Form4, and may close the window and read the file back with stored(). init() removes
// the file before each test, so a test that stores nothing sees a first show.
class TestSettings : public QObject
{
    Q_OBJECT

private:
    // Assigning a new window builds it before the old one is destroyed, so a test that starts
    // twice calls closeWindow() in between.
    std::unique_ptr<TForm1> window_;

    static QString settingsFile() { return SettingsStore::open()->fileName(); }
    // Writes a key holding exactly these values (an invalid value is left out).
    static void store(const Values &values)
    {
        // Removing the file first keeps keys of an earlier store out. The language is written
        // whatever the values, so store({}) leaves a file that has a language and no options.
        QFile::remove(settingsFile());
        auto settings = SettingsStore::open();
        settings->setValue(QStringLiteral("Languages"), QStringLiteral("Eng"));
        for (auto it = values.begin(); it != values.end(); ++it) {
            if (it.value().isValid())
                settings->setValue(it.key(), it.value());
        }
        // Writes the file out before a window opens the store for itself.
        settings->sync();
    }
    static QVariant stored(const QString &name) { return SettingsStore::open()->value(name); }
    TForm1 *start()
    {
        window_ = std::make_unique<TForm1>();
        window_->show();
        return window_.get();
    }
    void closeWindow()
    {
        // close() runs the close step, which writes the options; destroying the window alone, as
        // cleanup() does, does not call it.
        window_->close();
        window_.reset();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The tests delete and overwrite this file, so it must lie in the test's own configuration
        // directory. When initTestCase() fails, Qt Test runs none of the test functions, and the
        // user's settings stay untouched.
        QVERIFY(settingsFile().startsWith(AppTest::configHome()));
    }
    void init() { QFile::remove(settingsFile()); }
    void cleanup() { window_.reset(); }

    void firstShowCreatesTheKeyWithFormDefaults()
    {
        // Made before the window, so that messages during the start are recorded too.
        MessageRecorder messages;
        TForm1 *w = start();
        QVERIFY(QFile::exists(settingsFile()));
        QCOMPARE(stored("Languages").toString(), QStringLiteral("Eng"));
        QCOMPARE(w->LanguageCode, QStringLiteral("Eng"));
        const Values defaults = formDefaults();
        // A missing key would read as 0 through toInt() and pass for a default of 0, so its
        // presence is checked as well.
        for (auto it = defaults.begin(); it != defaults.end(); ++it)
            QVERIFY2(stored(it.key()).isValid() && stored(it.key()).toInt() == it.value().toInt(), qPrintable(it.key()));
        QVERIFY(Form4->RadioButton3->isEnabled() && Form4->RadioButton4->isEnabled());
        QVERIFY(!w->ToolBar1->isHidden());
        QVERIFY(w->Chart1->legend->visible());
        QVERIFY(!w->Chart2->legend->visible());
        QCOMPARE(graphWidth(*w, 0), 1);
        QVERIFY(messages.shown.isEmpty());
    }

    void storedOptionsReachTheCharts()
    {
        store(nonDefaults());
        TForm1 *w = start();
        QVERIFY(w->ToolBar1->isHidden());
        QVERIFY(!w->Chart1->legend->visible());
        QVERIFY(w->Chart1->view3D());
        QVERIFY(w->Chart2->legend->visible());
        QVERIFY(w->Chart3->legend->visible());
        // The one line type option of the Graph applies to all six curve slots, while Series6 and
        // LineSeries1 follow pairs of their own.
        for (int slot = 0; slot < 6; ++slot)
            QCOMPARE(graphWidth(*w, slot), 2);
        QCOMPARE(w->Series6->pen().width(), 2);
        QCOMPARE(w->LineSeries1->pen().width(), 2);
        QVERIFY(Form4->RadioButton2->isChecked() && !Form4->RadioButton1->isChecked());
        QVERIFY(Form4->RadioButton6->isChecked() && Form4->RadioButton8->isChecked());
        QVERIFY(Form4->CheckBox3->isChecked() && !Form4->CheckBox2->isChecked());
    }

    void hiddenToolBarGivesTheChartsItsHeight()
    {
        store({{"HT", 1}});
        TForm1 *w = start();
        QVERIFY(w->ToolBar1->isHidden());
        const int hiddenGraph = w->Chart1->height();
        const int hiddenPhase = w->Chart2->height();
        // Unticking the box brings the tool bar back while the window is open, and both charts
        // must shrink by the 38 pixels it takes.
        Form4->CheckBox3->setChecked(false);
        QVERIFY(!w->ToolBar1->isHidden());
        QCOMPARE(hiddenGraph - w->Chart1->height(), 38);
        QCOMPARE(hiddenPhase - w->Chart2->height(), 38);
    }

    // Registry names ignore case: the portrait legends are read as "PPlegend" and "PPPlegend".
    void valueNamesIgnoreCase()
    {
        // QSettings tells these spellings apart in an INI file on Unix, so finding them under
        // another case is the work of the program's own reading.
        store({{"pplegend", 1}, {"PPPLEGEND", 1}});
        TForm1 *w = start();
        QVERIFY(w->Chart2->legend->visible());
        QVERIFY(w->Chart3->legend->visible());
        closeWindow();
        auto settings = SettingsStore::open();
        QCOMPARE(settings->value("PPLegend").toInt(), 1);
        // Closing writes the options under their proper names and must leave no second entry in
        // the old spelling, which could later contradict the first.
        QVERIFY(!settings->contains("pplegend"));
        QVERIFY(!settings->contains("PPPLEGEND"));
    }

    void missingOrMistypedValueReadsAsDefault_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");
        // An invalid QVariant makes store() leave the key out, which is how a row asks for a
        // missing value.
        QTest::newRow("HT missing") << "HT" << QVariant();
        QTest::newRow("HT text") << "HT" << QVariant(QStringLiteral("yes"));
        QTest::newRow("GraphLegend list") << "GraphLegend" << QVariant(QStringList{"1", "0"});
        QTest::newRow("Graph3D missing") << "Graph3D" << QVariant();
        QTest::newRow("PPLegend empty") << "PPLegend" << QVariant(QString());
        // Cut down to an integer this would be 1 and show the legend; it has to count as mistyped
        // and give the default, 0.
        QTest::newRow("PPPLegend real") << "PPPLegend" << QVariant(QStringLiteral("1.5"));
        QTest::newRow("GraphLineTypeFat missing") << "GraphLineTypeFat" << QVariant();
        QTest::newRow("PPPLineTypeFat text") << "PPPLineTypeFat" << QVariant(QStringLiteral("Fat"));
    }
    void missingOrMistypedValueReadsAsDefault()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        // Only the named option is spoiled. The others hold non-default values, so the test also
        // shows that one bad value does not keep the rest from being read.
        Values values = nonDefaults();
        values[name] = value;
        store(values);
        TForm1 *w = start();
        const QMap<QString, QAbstractButton *> controls = {
            {"HT", Form4->CheckBox3},           {"GraphLegend", Form4->CheckBox2},
            {"Graph3D", Form4->CheckBox1},      {"PPLegend", Form4->CheckBox4},
            {"PPPLegend", Form4->CheckBox5},    {"GraphLineTypeThin", Form4->RadioButton1},
            {"GraphLineTypeFat", Form4->RadioButton2}, {"PPLineTypeThin", Form4->RadioButton5},
            {"PPLineTypeFat", Form4->RadioButton6},    {"PPPLineTypeThin", Form4->RadioButton7},
            {"PPPLineTypeFat", Form4->RadioButton8}};
        // For a Fat option this is the other button of its pair; for other names nothing is
        // replaced and partner equals name. The partner is left unchecked: with GraphLineTypeFat
        // missing, Thin is stored as 0 and Fat reads as 0, so the pair stays on Thin, against the
        // stored value.
        QString partner = name;
        partner.replace(QStringLiteral("Fat"), QStringLiteral("Thin"));
        for (auto it = controls.begin(); it != controls.end(); ++it) {
            if (it.key() == name)
                QVERIFY2(it.value()->isChecked() == formDefaults().value(name).toBool(), qPrintable(name));
            else if (it.key() != partner)
                QVERIFY2(it.value()->isChecked() == nonDefaults().value(it.key()).toBool(), qPrintable(it.key()));
        }
        if (name == "HT")
            QVERIFY(!w->ToolBar1->isHidden());
        if (name == "GraphLineTypeFat")
            QCOMPARE(graphWidth(*w, 3), 1);
    }

    // A pair stored false/false keeps its choice; true/true ends on Fat. Closing then stores a
    // sound pair.
    void unsoundLineTypePairs_data()
    {
        QTest::addColumn<int>("thin");
        QTest::addColumn<int>("fat");
        QTest::addColumn<int>("width");
        // Neither value selects a button, so the form's default, Thin, stands and the width is 1.
        QTest::newRow("both false") << 0 << 0 << 1;
        // Both buttons are asked for and Fat prevails, so the width is 2.
        QTest::newRow("both true") << 1 << 1 << 2;
    }
    void unsoundLineTypePairs()
    {
        QFETCH(int, thin);
        QFETCH(int, fat);
        QFETCH(int, width);
        store({{"GraphLineTypeThin", thin}, {"GraphLineTypeFat", fat}});
        TForm1 *w = start();
        QCOMPARE(graphWidth(*w, 0), width);
        QCOMPARE(Form4->RadioButton2->isChecked(), width == 2);
        QCOMPARE(Form4->RadioButton1->isChecked(), width == 1);
        closeWindow();
        // The close step stores what the buttons show, so exactly one of the two is now 1: after
        // "both true", Thin is 0 and Fat is 1.
        QCOMPARE(stored("GraphLineTypeThin").toInt(), width == 1 ? 1 : 0);
        QCOMPARE(stored("GraphLineTypeFat").toInt(), width == 2 ? 1 : 0);
    }

    void closeStoresTheOptions()
    {
        // With only the language stored, the window starts from the form defaults, and the options
        // found after closing must have been written by the close step.
        store({});
        TForm1 *w = start();
        // Every option away from its form default, as the user sets them in the dialog.
        Form4->RadioButton2->setChecked(true);
        // The handler acts at once: the last curve slot is already fat before anything is stored.
        QCOMPARE(graphWidth(*w, 5), 2);
        Form4->RadioButton6->setChecked(true);
        Form4->RadioButton8->setChecked(true);
        Form4->CheckBox3->setChecked(true);
        Form4->CheckBox2->setChecked(false);
        Form4->CheckBox1->setChecked(true);
        Form4->CheckBox4->setChecked(true);
        Form4->CheckBox5->setChecked(true);
        QVERIFY(w->Chart3->legend->visible());
        w->LanguageCode = QStringLiteral("Rus"); // the language is not written at close
        closeWindow();
        const Values expected = nonDefaults();
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QVERIFY2(stored(it.key()).toInt() == it.value().toInt(), qPrintable(it.key()));
        QCOMPARE(stored("Languages").toString(), QStringLiteral("Eng"));

        // The next start finds them kept.
        TForm1 *again = start();
        // Read from the file by a new window, which shows that the values written at close are
        // also ones the show step accepts.
        QVERIFY(again->ToolBar1->isHidden());
        QCOMPARE(graphWidth(*again, 0), 2);
        QVERIFY(again->Chart3->legend->visible());
        QVERIFY(again->Chart1->view3D());
    }

    void optionHandlersFlipTheirTargets()
    {
        store({});
        TForm1 *w = start();
        Form4->CheckBox1->setChecked(true);
        QVERIFY(w->Chart1->view3D());
        Form4->CheckBox4->setChecked(true);
        QVERIFY(w->Chart2->legend->visible());
        Form4->CheckBox4->setChecked(false);
        QVERIFY(!w->Chart2->legend->visible());
        Form4->RadioButton8->setChecked(true);
        QCOMPARE(w->LineSeries1->pen().width(), 2);
        Form4->RadioButton7->setChecked(true);
        QCOMPARE(w->LineSeries1->pen().width(), 1);
        // RadioButton7 and RadioButton8 govern LineSeries1 alone; Series6 belongs to the pair of
        // RadioButton5 and RadioButton6 and must not have moved.
        QCOMPARE(w->Series6->pen().width(), 1);
    }

    void refusedStoreIsReported()
    {
        // A settings file under a plain file cannot be written.
        QTemporaryDir dir;
        // The settings path runs through this file as if it were a folder, so the folder "sub"
        // cannot be made, whatever rights the user has.
        QFile blocker(dir.filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QSettings settings(dir.filePath("blocker/sub/settings.ini"), QSettings::IniFormat);
        // Stands outside the try block: the write itself is expected to pass, and the refusal to
        // come out of commit(), which names the value in its message.
        SettingsStore::writeBool(settings, "HT", true);
        try {
            SettingsStore::commit(settings, "HT");
            QFAIL("no failure");
        } catch (const AppError &error) {
            QCOMPARE(error.message(), QStringLiteral("Failed to set data for 'HT'"));
        }
    }

    void refusedCloseIsReportedOnceAndTheWindowCloses()
    {
        // The refusal below rests on permission bits, which do not bind root.
        RUN_WITHOUT_PERMISSION_OVERRIDE();
        store({{"HT", 0}});
        TForm1 *w = start();
        const QString path = settingsFile();
        const QString folder = QFileInfo(path).absolutePath();
        // The file and its folder are both made read-only, because in a writable folder a
        // read-only file can still be replaced by a new one of the same name.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        QFile::setPermissions(path, QFile::ReadOwner);
        MessageRecorder messages;
        // Gives the close step a value that differs from the stored 0, so that the last check can
        // tell whether anything was written.
        Form4->CheckBox3->setChecked(true);
        // The failure is reported as a message, yet the close is accepted: the user is not kept in
        // a window whose options cannot be saved.
        QVERIFY(w->close());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // Permissions go back before the comparisons, since a failing one leaves the function at
        // once and the folder would stay read-only.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        // One message for the whole close, although there are eleven options to store: the first
        // refusal, at HT, is the only one reported.
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.last(), QStringLiteral("Failed to set data for 'HT'"));
        QVERIFY2(text.contains("HT=0"), text.constData());
    }
};

VESPRAL_APP_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
