// The two languages: the text table on every target, the asymmetric switches, a missing choice.

#include "TestSupport.h"
#include "app/About.h"
#include "app/CaptionFit.h"
#include "app/Localisation.h"
#include "app/Main.h"
#include "app/Options.h"
#include "app/UpDown.h"
#include "app/SettingsStore.h"
#include "app/WidgetFactory.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <memory>

using Localisation::Language;

namespace {

// Reads back the text an object shows, so that it can be compared with the written one. The casts
// run from special to general: menus, boxes, buttons and labels are QWidgets too, so the general
// widget case has to come last. Form1 must exist by the time a tab page is asked for.
QString textOf(QObject *object, Localisation::Part part)
{
    // An action is not a QWidget, so its hint passes this test and is read in the next branch.
    if (auto *widget = qobject_cast<QWidget *>(object); widget && part == Localisation::Part::Hint)
        return widget->toolTip();
    if (auto *action = qobject_cast<QAction *>(object))
        return part == Localisation::Part::Hint ? action->toolTip() : action->text();
    // A menu is a popup and so counts as a window of its own. Without this branch the isWindow()
    // test below would return its window title in place of the menu title.
    if (auto *menu = qobject_cast<QMenu *>(object))
        return menu->title();
    if (auto *box = qobject_cast<QGroupBox *>(object))
        return box->title();
    if (auto *button = qobject_cast<QAbstractButton *>(object))
        return button->text();
    if (auto *label = qobject_cast<QLabel *>(object))
        return label->text();
    // What is left is a top-level window or a page of PageControl1, whose caption belongs to the
    // tab bar and not to the page. A widget that is no page has index -1, which gives an empty
    // text and so fails the comparison, since no row expects an empty one.
    auto *widget = qobject_cast<QWidget *>(object);
    if (widget && widget->isWindow())
        return widget->windowTitle();
    auto *tabs = Form1->PageControl1;
    return tabs->tabText(tabs->indexOf(widget));
}

// The global pointers are read at every call and not kept in the table. The table is static and
// outlives the window of each test, so a pointer stored there would dangle after cleanup().
QWidget *windowOf(Localisation::Window window)
{
    switch (window) {
    case Localisation::Window::Main: return Form1;
    case Localisation::Window::Options: return Form4;
    case Localisation::Window::About: return AboutBox;
    }
    // Reached only by a value outside the three cases. The switch has no default, so a compiler
    // that checks enum switches can point out an enumerator added later.
    return nullptr;
}

// Every target of the table shows the text of the given language.
void verifyAllTargets(Language language)
{
    for (const Localisation::Row &row : Localisation::table()) {
        for (const Localisation::Target &target : row.targets) {
            QObject *object = Localisation::find(windowOf(target.window), target.name);
            QVERIFY2(object, target.name);
            QCOMPARE(textOf(object, target.part), Localisation::text(row, language));
        }
    }
}

} // namespace

class TestLocalisation : public QObject
{
    Q_OBJECT

private:
    // Declared before window_, so it is destroyed after it, and the folder still exists while a
    // window is closing.
    QTemporaryDir configHome_;
    std::unique_ptr<TForm1> window_;

    // A null string means "no key at all". An empty but non-null string would take the other
    // branch and be stored as a value, which is a different case.
    void store(const QString &language)
    {
        auto settings = SettingsStore::open();
        // The defaults go in first and the language is changed on top of them, so the tests differ
        // in this one key only.
        QVERIFY(SettingsStore::createWithDefaults(*settings));
        if (language.isNull())
            settings->remove(QStringLiteral("Languages"));
        else
            settings->setValue(QStringLiteral("Languages"), language);
        // Writes the pending changes out to the file before a window reads the settings.
        settings->sync();
    }
    QString storedLanguage() const
    {
        auto settings = SettingsStore::open();
        return settings->contains(QStringLiteral("Languages")) ? settings->value(QStringLiteral("Languages")).toString()
                                                               : QStringLiteral("<none>");
    }
    // The pointer returned is only borrowed: window_ keeps the ownership, and cleanup() ends its
    // life.
    TForm1 *start()
    {
        // The new window is complete before the assignment would release an old one. Two windows
        // never overlap here because cleanup() has emptied the pointer and each test starts only
        // once.
        window_ = std::make_unique<TForm1>();
        window_->show();
        return window_.get();
    }

private Q_SLOTS:
    // Runs once, before the first window exists. The font must be set by then, as
    // captionsFitTheirControls() measures text widths that depend on it.
    void initTestCase()
    {
        // The program's font, as its main routine sets it.
        QApplication::setFont(WidgetFactory::formFont());
        QVERIFY(configHome_.isValid());
        qputenv("XDG_CONFIG_HOME", configHome_.path().toLocal8Bit());
        // Guards the user's own settings: init() deletes whatever file open() names, so the run
        // must not go on unless that file lies in the temporary folder. The variable is set before
        // this first open() for the same reason.
        QVERIFY(SettingsStore::open()->fileName().startsWith(configHome_.path()));
    }
    // Qt Test calls this before every test function and every data row. The result of remove() is
    // ignored, because there may be no file to delete yet.
    void init() { QFile::remove(SettingsStore::open()->fileName()); }
    // Also runs after a test that failed halfway, so the next one does not inherit its window.
    void cleanup() { window_.reset(); }

    void russianStartShowsEveryRussianText()
    {
        store(QStringLiteral("Rus"));
        TForm1 *w = start();
        QCOMPARE(w->State.LanguageCode, QStringLiteral("Rus"));
        verifyAllTargets(Language::Russian);
        QVERIFY(Form4->RadioButton4->isChecked());
        QCOMPARE(Form4->RadioButton4->text(), QStringLiteral("Русский"));

        // The About menu item has its own spelling; the About box and the hint have the right one.
        QCOMPARE(w->Help1->text(), QStringLiteral("О прграмме"));
        QCOMPARE(AboutBox->windowTitle(), QStringLiteral("О программе"));
        QCOMPARE(w->ToolButton8->toolTip(), QStringLiteral("Опции"));
        // Items and buttons that follow their action follow its Russian caption.
        QCOMPARE(w->Openproject1->text(), QStringLiteral("Открыть проект"));
        QCOMPARE(w->BStartStop->text(), QStringLiteral("Пауза"));
        QCOMPARE(w->Button1->text(), QStringLiteral("Прервать"));
        QCOMPARE(w->Stop1->text(), QStringLiteral("Пауза"));
        // Texts that no switch changes.
        QCOMPARE(w->VESPRALsystemhelp1->text(), QStringLiteral("VESPRAL system help"));
        QCOMPARE(w->Saveproject2->text(), QStringLiteral("Save project"));
        QCOMPARE(Form4->CheckBox1->text(), QStringLiteral("3D"));
        QCOMPARE(w->windowTitle(), TForm1::startCaption());
    }

    void russianToEnglishSetsTheEnglishColumn()
    {
        store(QStringLiteral("Rus"));
        TForm1 *w = start();
        // setChecked() emits toggled() only on a change. The Russian start left the other button
        // checked, so this is a real switch, and by the next line both State and the stored key
        // have followed.
        Form4->RadioButton3->setChecked(true);
        QCOMPARE(w->State.LanguageCode, QStringLiteral("Eng"));
        QCOMPARE(storedLanguage(), QStringLiteral("Eng"));
        verifyAllTargets(Language::English);
        // The English column differs from the form texts.
        QCOMPARE(w->RadioButton2->text(), QStringLiteral("Sline"));
        QCOMPARE(w->RadioButton7->text(), QStringLiteral("Sline"));
        QCOMPARE(w->PageControl1->tabText(0), QStringLiteral("Data base"));
        QCOMPARE(w->CheckBox3->text(), QStringLiteral("Animate:"));
        QCOMPARE(w->Open1->text(), QStringLiteral("Open data base"));
    }

    // Starting in English is not the same as switching to it: the start leaves "Data Base",
    // "Spline" and "Animate", while the switch sets "Data base", "Sline" and "Animate:".
    // verifyAllTargets(Language::English) would therefore fail here.
    void englishStartKeepsTheFormTexts()
    {
        store(QStringLiteral("Eng"));
        TForm1 *w = start();
        QCOMPARE(w->PageControl1->tabText(0), QStringLiteral("Data Base"));
        QCOMPARE(w->RadioButton2->text(), QStringLiteral("Spline"));
        QCOMPARE(w->CheckBox3->text(), QStringLiteral("Animate"));
        QCOMPARE(w->Help1->text(), QStringLiteral("&About"));
        QVERIFY(Form4->RadioButton3->isChecked());
        QCOMPARE(AboutBox->Lab10->text(), QStringLiteral("VESPRAL system developers"));
        // The "7" beside "Derivative" says what it is.
        QCOMPARE(w->Label11->toolTip(), QStringLiteral("Degree of the least-squares polynomial"));
        QCOMPARE(w->UpDown2->toolTip(), w->Label11->toolTip());
    }

    // Switching to Russian has a side effect that switching to English lacks: the options are read
    // again from the settings, and changes that were not stored are lost.
    void switchToRussianReloadsTheStoredOptions()
    {
        store(QStringLiteral("Eng"));
        TForm1 *w = start();
        // Ticking the box reaches the chart at once but not the settings. That is why the reload
        // below finds 3D off and clears both the box and the chart.
        Form4->CheckBox1->setChecked(true);
        QVERIFY(w->Chart1->view3D());

        Form4->RadioButton4->setChecked(true);
        QCOMPARE(storedLanguage(), QStringLiteral("Rus"));
        QVERIFY(!Form4->CheckBox1->isChecked());
        QVERIFY(!w->Chart1->view3D());
        QCOMPARE(w->consGraph->text(), QStringLiteral("Построить"));

        // Back to English reloads nothing.
        Form4->CheckBox1->setChecked(true);
        // The box was ticked again just before, since the reload had cleared it. Without that
        // step, finding it unchanged after this switch would prove nothing.
        Form4->RadioButton3->setChecked(true);
        QVERIFY(Form4->CheckBox1->isChecked());
        QVERIFY(w->Chart1->view3D());
        QCOMPARE(w->consGraph->text(), QStringLiteral("Construct"));
    }

    // A key without "Languages" (made by hand, or by an older version) reads as English, and the
    // buttons switch and store the choice.
    void noStoredLanguageReadsAsEnglish()
    {
        // The null string makes store() remove the key while the other defaults stay.
        store(QString());
        TForm1 *w = start();
        QCOMPARE(w->State.LanguageCode, QStringLiteral("Eng"));
        QVERIFY(Form4->RadioButton3->isChecked());
        Form4->RadioButton4->setChecked(true);
        QCOMPARE(w->State.LanguageCode, QStringLiteral("Rus"));
        QCOMPARE(storedLanguage(), QStringLiteral("Rus"));
        QCOMPARE(w->consGraph->text(), QStringLiteral("Построить"));
        // The way back is tested as well, so both buttons are shown to write the key, whichever
        // language the start assumed.
        Form4->RadioButton3->setChecked(true);
        QCOMPARE(storedLanguage(), QStringLiteral("Eng"));
        QCOMPARE(w->consGraph->text(), QStringLiteral("Construct"));
    }

    // The controls have their designed sizes; no caption may be cut off in either language.
    void captionsFitTheirControls_data()
    {
        // Each row is a full run of the test with its own init() and cleanup(), so the two
        // languages do not share a window.
        QTest::addColumn<bool>("russian");
        QTest::newRow("English") << false;
        QTest::newRow("Russian") << true;
    }
    void captionsFitTheirControls()
    {
        QFETCH(bool, russian);
        store(QStringLiteral("Eng"));
        start();
        // Both rows start from the same English window, and the language is then applied by a
        // direct call, without the radio buttons.
        Localisation::applyLanguage(russian ? Language::Russian : Language::English);
        // Collects every misfit before failing, so one run lists them all. An entry such as
        // "Button9 80>75" means that 80 px are needed and 75 are there.
        QStringList clipped;
        for (QWidget *root : {static_cast<QWidget *>(Form1), static_cast<QWidget *>(Form4),
                              static_cast<QWidget *>(AboutBox)}) {
            for (QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
                // findChildren() searches the whole tree, and a window can be the child of
                // another. Comparing window() with the root measures a button only under the
                // window it sits in.
                if (button->window() != root || qobject_cast<QToolButton *>(button) || button->text().isEmpty())
                    continue;
                const int needed = CaptionFit::neededWidth(button);
                if (needed > button->width())
                    clipped << QStringLiteral("%1 %2>%3").arg(button->objectName()).arg(needed).arg(button->width());
            }
            for (QLabel *label : root->findChildren<QLabel *>()) {
                // A label that shows a picture has no caption to measure.
                if (label->window() != root || label->text().isEmpty() || !label->pixmap().isNull())
                    continue;
                const int needed = CaptionFit::neededWidth(label);
                if (needed > label->width())
                    clipped << QStringLiteral("%1 %2>%3").arg(label->objectName()).arg(needed).arg(label->width());
            }
            for (QGroupBox *box : root->findChildren<QGroupBox *>()) {
                if (box->window() != root || box->title().isEmpty())
                    continue;
                // The title sits 6 px in from the frame with 2 px of padding on each side.
                const int needed = box->fontMetrics().horizontalAdvance(box->title()) + 10;
                // A title 70 px wide needs 70 + 10 = 80 px: a box of 80 passes and one of 79 is
                // reported.
                if (needed > box->width())
                    clipped << QStringLiteral("%1 %2>%3").arg(box->objectName()).arg(needed).arg(box->width());
            }
        }
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral(", "))));
    }
};

// Supplies main() with a QApplication and runs the private slots. As the class with Q_OBJECT
// stands in a .cpp file, the moc output has to be included after it.
QTEST_MAIN(TestLocalisation)
#include "tst_localisation.moc"
