// The two languages: the text table on every target, the asymmetric switches, a missing choice.

#include "AppTestMain.h"
#include "TestSupport.h"
#include "app/About.h"
#include "app/CaptionFit.h"
#include "app/ExportChartsDialog.h"
#include "app/Localisation.h"
#include "app/Main.h"
#include "app/Options.h"
#include "app/UpDown.h"
#include "app/VespralChart.h"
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

// Checks the texts on the real forms against a hand-written list in English and Russian, after a
// start in either language and after switches between them. Each test first writes a settings file
// with store(), then builds the main window with start(), and reads the captions through textOf(),
// which picks the right property for the kind of object. The options form's radio buttons make the
// switches, and storedLanguage() shows what was saved. The last tests cover run-time dialogs and
// whether captions fit their controls.
QString textOf(QObject *object, Localisation::Part part)
{
    // Hints of widgets come first, because a button or label would otherwise match a caption
    // branch below. An action is not a QWidget, so its hint is read in the next branch.
    if (auto *widget = qobject_cast<QWidget *>(object); widget && part == Localisation::Part::Hint)
        return widget->toolTip();
    if (auto *action = qobject_cast<QAction *>(object))
        return part == Localisation::Part::Hint ? action->toolTip() : action->text();
    // Has to stand before the isWindow() test: a QMenu is a popup window, and its window title is
    // not the text shown in the menu bar.
    if (auto *menu = qobject_cast<QMenu *>(object))
        return menu->title();
    if (auto *box = qobject_cast<QGroupBox *>(object))
        return box->title();
    if (auto *button = qobject_cast<QAbstractButton *>(object))
        return button->text();
    if (auto *label = qobject_cast<QLabel *>(object))
        return label->text();
    // What is left is a window or dialog, read by its title, or a page of the main tab control,
    // whose caption belongs to the tab and not to the page.
    auto *widget = qobject_cast<QWidget *>(object);
    if (widget && widget->isWindow())
        return widget->windowTitle();
    auto *tabs = Form1->PageControl1;
    return tabs->tabText(tabs->indexOf(widget));
}

// Hands out the program's global form pointers, so callers run start() first. There is no default
// case, which lets the compiler warn when a window is added to the enumeration.
QWidget *windowOf(Localisation::Window window)
{
    switch (window) {
    case Localisation::Window::Main: return Form1;
    case Localisation::Window::Options: return Form4;
    case Localisation::Window::About: return AboutBox;
    }
    return nullptr;
}

// Texts of the window in both languages, written here as the program's users read them.
struct Written
{
    // Object names repeat between the forms: RadioButton3 is "No" on the main window and "English"
    // on the options form. The window is therefore part of the key.
    Localisation::Window window;
    std::vector<const char *> names; // objectNames within the window; empty for the window itself
    Localisation::Part part;
    // Both texts are UTF-8 and are compared letter for letter, capitals included.
    const char *english;
    const char *russian;
};

// Kept apart from the program's own table on purpose of comparison: a text changed there fails
// here until this list is changed too. The list is built once, at the first call.
const std::vector<Written> &writtenTexts()
{
    using W = Localisation::Window;
    constexpr auto C = Localisation::Part::Caption;
    constexpr auto H = Localisation::Part::Hint;
    static const std::vector<Written> texts = {
        {W::Main, {"TabSheet1"}, C, "Data base", "База данных"},
        {W::Main, {"TabSheet2"}, C, "Graph", "График"},
        {W::Main, {"TabSheet3"}, C, "Phase portrait", "Фазовый портрет"},
        {W::Main, {"TabSheet4"}, C, "Pseudo-phase portait", "Псевдо-фазовый портрет"},
        {W::Options, {"GroupBox10"}, C, "Pseudo-phase portait", "Псевдо-фазовый портрет"},
        {W::Main, {"TabSheet5"}, C, "Delay portrait", "Портрет с задержкой"},
        {W::Main, {"Label20"}, C, "Delay:", "Задержка:"},
        {W::Main, {"CheckBox6"}, C, "Auto", "Авто"},
        {W::Main, {"Label21"}, C, "Dimension:", "Размерность:"},
        {W::Main, {"RadioButton11"}, C, "Portrait", "Портрет"},
        {W::Main, {"RadioButton12"}, C, "Recurrence plot", "Диаграмма повторов"},
        {W::Main, {"Button11"}, C, "Abort", "Прервать"},
        {W::Main, {"Button10"}, C, "Stop", "Пауза"},
        {W::Main, {"Button9"}, C, "Construct", "Построить"},
        {W::Main, {"CheckBox4"}, C, "Animate:", "Анимация:"},
        {W::Main, {"RadioButton8"}, C, "No", "Нет"},
        {W::Main, {"RadioButton9"}, C, "LSM", "МНК"},
        {W::Main, {"RadioButton10"}, C, "Sline", "Сплайн"},
        {W::Main, {"GroupBox8"}, C, "Smoothing", "Сглаживание"},
        {W::Main, {"Label17"}, C, "LSM degree =", "Степень МНК ="},
        {W::Main, {"File1"}, C, "File", "Файл"},
        {W::Main, {"Edit7"}, C, "Edit", "Правка"},
        {W::Main, {"Servise1"}, C, "Service", "Сервис"},
        {W::Main, {"Help2"}, C, "Help", "Помощь"},
        {W::Main, {"Open1"}, C, "Open data base", "Открыть базу данных"},
        {W::Main, {"Save1"}, C, "Save as a picture", "Сохранить как картинку"},
        {W::Main, {"Print1"}, C, "Print", "Печать"},
        {W::Main, {"Exit1"}, C, "Exit", "Выход"},
        {W::Main, {"Options1"}, C, "Options", "Опции"},
        {W::Main, {"Help1"}, C, "About", "О прграмме"},
        {W::Main, {"OpenProjectAction"}, C, "Open project", "Открыть проект"},
        {W::Main, {"OpenProjectAction"}, H, "Open project", "Открыть проект"},
        {W::Main, {"SaveProjectasAction"}, C, "Save project as", "Сохранить проект как"},
        {W::Main, {"SaveProjectasAction"}, H, "Save project as", "Сохранить проект как"},
        {W::Main, {"ClearAction"}, C, "Clear", "Очистить"},
        {W::Main, {"AbortAction", "Button4", "Button7"}, C, "Abort", "Прервать"},
        {W::Main, {"SSAction", "Button3", "Button8"}, C, "Stop", "Пауза"},
        {W::Main, {"UndoAction"}, C, "Undo", "Отмена"},
        {W::Main, {"RedoAction"}, C, "Redo", "Вперёд"},
        {W::Main, {"OpenAction"}, H, "Open data base", "Открыть базу данных"},
        {W::Main, {"SaveToBitmapAction"}, H, "Save as a picture", "Сохранить как картинку"},
        {W::Main, {"PrintAction"}, H, "Print", "Печать"},
        {W::Main, {"OptionsAction"}, H, "Options", "Опции"},
        {W::Main, {"AboutAction"}, H, "About", "О программе"},
        {W::Main, {"ExitAction"}, H, "Exit", "Выход"},
        {W::Main, {"HelpAction"}, H, "Help", "Помощь"},
        {W::Main, {"consGraph", "Button5", "Button6"}, C, "Construct", "Построить"},
        {W::Main, {"CheckBox1", "CheckBox2", "CheckBox3"}, C, "Animate:", "Анимация:"},
        {W::Main, {"CheckBox5"}, C, "Derivative", "Производная"},
        {W::Main, {"RadioButton3"}, C, "No", "Нет"},
        {W::Main, {"RadioButton1", "RadioButton4", "RadioButton6"}, C, "LSM", "МНК"},
        {W::Main, {"RadioButton2", "RadioButton5", "RadioButton7"}, C, "Sline", "Сплайн"},
        {W::Main, {"GroupBox5", "GroupBox6", "GroupBox7"}, C, "Smoothing", "Сглаживание"},
        {W::Main, {"GroupBox3"}, C, "Graph info", "Информация о графике"},
        {W::Main, {"Label3", "Label8"}, C, "LSM degree =", "Степень МНК ="},
        {W::Main, {"OpenDialog1"}, C, "Open", "Открыть"},
        {W::Main, {"SaveDialog1"}, C, "Save", "Сохранить"},
        {W::Main, {"OpenDialog2"}, C, "Open project", "Открыть проект"},
        {W::Main, {"SaveDialog2"}, C, "Save project as", "Сохранить проект как"},
        {W::Options, {""}, C, "Options", "Опции"},
        {W::Options, {"GroupBox8"}, C, "General", "Общие"},
        {W::Options, {"GroupBox3"}, C, "Language", "Язык"},
        {W::Options, {"RadioButton3"}, C, "English", "Английский"},
        {W::Options, {"RadioButton4"}, C, "Russian", "Русский"},
        {W::Options, {"GroupBox7"}, C, "Menu", "Меню"},
        {W::Options, {"CheckBox3"}, C, "Hide Toolbar", "Скрыть панель"},
        {W::Options, {"GroupBox1", "GroupBox9", "GroupBox12"}, C, "Visual", "Визуальные"},
        {W::Options, {"CheckBox2", "CheckBox4", "CheckBox5"}, C, "Legend", "Легенда"},
        {W::Options, {"GroupBox2", "GroupBox6", "GroupBox11"}, C, "Line type", "Тип линии"},
        {W::Options, {"RadioButton1", "RadioButton5", "RadioButton7"}, C, "Thin", "Тонкая"},
        {W::Options, {"RadioButton2", "RadioButton6", "RadioButton8"}, C, "Fat", "Толстая"},
        {W::Options, {"GroupBox5"}, C, "Phase portrait", "Фазовый портрет"},
        {W::About, {""}, C, "About", "О программе"},
    };
    return texts;
}

// The written texts of the given language stand on their targets.
void verifyAllTargets(Language language)
{
    // A failed check returns from this helper only, so the first mismatch ends the walk while the
    // calling test continues with its next line.
    for (const Written &text : writtenTexts()) {
        for (const char *name : text.names) {
            // A null result means that the name is no longer on that form; the message then gives
            // the name.
            QObject *object = Localisation::find(windowOf(text.window), name);
            QVERIFY2(object, name);
            QCOMPARE(textOf(object, text.part), QString::fromUtf8(language == Language::English ? text.english : text.russian));
        }
    }
}

} // namespace

// Every test goes through the same cycle: init() deletes the settings file, store() writes a new
// one, start() builds the form from it and cleanup() destroys the form. Tests that need a certain
// language must call store() before start().
class TestLocalisation : public QObject
{
    Q_OBJECT

private:
    // Owns the main window for the length of one test. The tests touch Form4 and AboutBox only
    // after start() has filled this.
    std::unique_ptr<TForm1> window_;

    // A null string means that no language was chosen, and the key is removed. An empty but
    // non-null string would be stored as it is.
    void store(const QString &language)
    {
        auto settings = SettingsStore::open();
        // The defaults go in first, so that the other options exist and only the language differs
        // from them.
        QVERIFY(SettingsStore::createWithDefaults(*settings));
        if (language.isNull())
            settings->remove(QStringLiteral("Languages"));
        else
            settings->setValue(QStringLiteral("Languages"), language);
        // Writes the file out now, because the form reads the settings through an object of its
        // own.
        settings->sync();
    }
    QString storedLanguage() const
    {
        auto settings = SettingsStore::open();
        return settings->contains(QStringLiteral("Languages")) ? settings->value(QStringLiteral("Languages")).toString()
                                                               : QStringLiteral("<none>");
    }
    // Shows the window as well, so that the controls are laid out before anything is read or
    // measured.
    TForm1 *start()
    {
        window_ = std::make_unique<TForm1>();
        window_->show();
        return window_.get();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // init() deletes this file before every test, so it must lie in the test's own
        // configuration folder. If this check fails, Qt Test runs none of the tests.
        QVERIFY(SettingsStore::open()->fileName().startsWith(AppTest::configHome()));
    }
    void init() { QFile::remove(SettingsStore::open()->fileName()); }
    // Runs before the next init(), so a settings file written while the form closes is deleted
    // before the next test.
    void cleanup() { window_.reset(); }

    // With "Rus" stored, the Russian column must be applied during start-up, without any button
    // being pressed.
    void russianStartShowsEveryRussianText()
    {
        store(QStringLiteral("Rus"));
        TForm1 *w = start();
        QCOMPARE(w->LanguageCode, QStringLiteral("Rus"));
        verifyAllTargets(Language::Russian);
        QVERIFY(Form4->RadioButton4->isChecked());
        QCOMPARE(Form4->RadioButton4->text(), QStringLiteral("Русский"));
        // Every chart's point read-out, the delay portrait's included.
        for (VespralChart *chart : {w->Chart1, w->Chart2, w->Chart3, w->Chart4})
            QCOMPARE(chart->readoutLanguage(), ChartReadout::Language::Russian);

        // The About menu item has its own spelling; the About box and the hint have the right one.
        QCOMPARE(w->Help1->text(), QStringLiteral("О прграмме"));
        // The same words come from separate entries for the menu item, the action's hint and the
        // box title, so each is checked by itself.
        QCOMPARE(AboutBox->windowTitle(), QStringLiteral("О программе"));
        QCOMPARE(w->ToolButton8->toolTip(), QStringLiteral("Опции"));
        // Items and buttons that follow their action follow its Russian caption.
        QCOMPARE(w->Openproject1->text(), QStringLiteral("Открыть проект"));
        // These controls have no entry of their own in the list above. They show the caption of
        // the action they are tied to, which can only be right if the action was translated.
        QCOMPARE(w->BStartStop->text(), QStringLiteral("Пауза"));
        QCOMPARE(w->Button1->text(), QStringLiteral("Прервать"));
        QCOMPARE(w->Stop1->text(), QStringLiteral("Пауза"));
        // Texts that no switch changes.
        QCOMPARE(w->VESPRALsystemhelp1->text(), QStringLiteral("VESPRAL system help"));
        // Stays English although the interface is Russian.
        QCOMPARE(w->Saveproject2->text(), QStringLiteral("Save project"));
        QCOMPARE(Form4->CheckBox1->text(), QStringLiteral("3D"));
        QCOMPARE(w->windowTitle(), TForm1::startCaption());
    }

    // Going back to English applies the English column of the table, which is not the same as the
    // texts designed into the forms. Tab 0 reads "Data base" here but "Data Base" after an English
    // start.
    void russianToEnglishSetsTheEnglishColumn()
    {
        store(QStringLiteral("Rus"));
        TForm1 *w = start();
        // Checking the radio button is the whole switch: the code, the stored value and the
        // captions change at once, with no confirmation.
        Form4->RadioButton3->setChecked(true);
        QCOMPARE(w->LanguageCode, QStringLiteral("Eng"));
        QCOMPARE(storedLanguage(), QStringLiteral("Eng"));
        verifyAllTargets(Language::English);
        // The English column differs from the form texts.
        QCOMPARE(w->RadioButton2->text(), QStringLiteral("Sline"));
        QCOMPARE(w->RadioButton7->text(), QStringLiteral("Sline"));
        QCOMPARE(w->PageControl1->tabText(0), QStringLiteral("Data base"));
        QCOMPARE(w->CheckBox3->text(), QStringLiteral("Animate:"));
        QCOMPARE(w->Open1->text(), QStringLiteral("Open data base"));
    }

    // An English start applies no table, so the texts are those designed into the forms. Checking
    // them against the English column with verifyAllTargets() would fail.
    void englishStartKeepsTheFormTexts()
    {
        store(QStringLiteral("Eng"));
        TForm1 *w = start();
        QCOMPARE(w->PageControl1->tabText(0), QStringLiteral("Data Base"));
        QCOMPARE(w->RadioButton2->text(), QStringLiteral("Spline"));
        QCOMPARE(w->CheckBox3->text(), QStringLiteral("Animate"));
        // The ampersand marks the shortcut letter; the table's "About" has none.
        QCOMPARE(w->Help1->text(), QStringLiteral("&About"));
        QVERIFY(Form4->RadioButton3->isChecked());
        QCOMPARE(AboutBox->Lab10->text(), QStringLiteral("VESPRAL system developers"));
        // The "7" beside "Derivative" says what it is.
        QCOMPARE(w->Label11->toolTip(), QStringLiteral("Degree of the least-squares polynomial"));
        QCOMPARE(w->UpDown2->toolTip(), w->Label11->toolTip());
    }

    // The two directions differ: switching to Russian reloads the saved options and drops unsaved
    // changes, while switching to English leaves the options alone.
    void switchToRussianReloadsTheStoredOptions()
    {
        store(QStringLiteral("Eng"));
        TForm1 *w = start();
        // Takes effect on the chart at once but is not saved, so the stored value is still the
        // default, off.
        Form4->CheckBox1->setChecked(true);
        QVERIFY(w->Chart1->view3D());

        Form4->RadioButton4->setChecked(true);
        QCOMPARE(storedLanguage(), QStringLiteral("Rus"));
        // The reload has put back the stored value, and the chart has followed the check box.
        QVERIFY(!Form4->CheckBox1->isChecked());
        QVERIFY(!w->Chart1->view3D());
        QCOMPARE(w->consGraph->text(), QStringLiteral("Построить"));

        // Back to English reloads nothing.
        Form4->CheckBox1->setChecked(true);
        // The unsaved 3D setting has to survive this switch, although the captions change.
        Form4->RadioButton3->setChecked(true);
        QVERIFY(Form4->CheckBox1->isChecked());
        QVERIFY(w->Chart1->view3D());
        QCOMPARE(w->consGraph->text(), QStringLiteral("Construct"));
    }

    // A key without "Languages" (made by hand, or by an older version) reads as English, and the
    // buttons switch and store the choice.
    void noStoredLanguageReadsAsEnglish()
    {
        // The null string makes store() write the defaults without the "Languages" key.
        store(QString());
        TForm1 *w = start();
        QCOMPARE(w->LanguageCode, QStringLiteral("Eng"));
        QVERIFY(Form4->RadioButton3->isChecked());
        Form4->RadioButton4->setChecked(true);
        QCOMPARE(w->LanguageCode, QStringLiteral("Rus"));
        // The first switch has to create the missing key, not just change a value already there.
        QCOMPARE(storedLanguage(), QStringLiteral("Rus"));
        QCOMPARE(w->consGraph->text(), QStringLiteral("Построить"));
        Form4->RadioButton3->setChecked(true);
        QCOMPARE(storedLanguage(), QStringLiteral("Eng"));
        QCOMPARE(w->consGraph->text(), QStringLiteral("Construct"));
    }

    // The dialogs made at run time take their Russian from the table; one English text with two
    // meanings keeps both.
    void dialogsTakeTheirRussianFromTheTable()
    {
        // The dialog gets its language as the second argument, so this test needs neither a main
        // window nor a settings file.
        const ExportChartsDialog dialog({QStringLiteral("Graph")}, true);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Экспорт графиков"));
        // The third argument names the context. With "recording" the word gives one Russian text,
        // without it another, and with Russian off the English comes back unchanged.
        QCOMPARE(Localisation::translated("Contents", true, "recording"), QStringLiteral("Содержимое"));
        QCOMPARE(Localisation::translated("Contents", true), QStringLiteral("В начало"));
        QCOMPARE(Localisation::translated("Contents", false, "recording"), QStringLiteral("Contents"));
    }

    // The controls have their designed sizes; no caption may be cut off in either language.
    void captionsFitTheirControls_data()
    {
        QTest::addColumn<bool>("russian");
        QTest::newRow("English") << false;
        QTest::newRow("Russian") << true;
    }
    void captionsFitTheirControls()
    {
        QFETCH(bool, russian);
        // Both rows start in English and then apply the language directly, so the English row
        // measures the table's texts and not those designed into the forms.
        store(QStringLiteral("Eng"));
        start();
        Localisation::applyLanguage(russian ? Language::Russian : Language::English);
        // Collects every caption that is too wide, so that one run reports them all with needed
        // and actual width.
        QStringList clipped;
        for (QWidget *root : {static_cast<QWidget *>(Form1), static_cast<QWidget *>(Form4),
                              static_cast<QWidget *>(AboutBox)}) {
            for (QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
                // findChildren() also returns controls of dialogs that are children of the form.
                // Comparing window() with the root leaves those out, as they do not belong to this
                // window's layout.
                if (button->window() != root || qobject_cast<QToolButton *>(button) || button->text().isEmpty())
                    continue;
                const int needed = CaptionFit::neededWidth(button);
                if (needed > button->width())
                    clipped << QStringLiteral("%1 %2>%3").arg(button->objectName()).arg(needed).arg(button->width());
            }
            for (QLabel *label : root->findChildren<QLabel *>()) {
                // A label that shows a picture, or nothing, has no caption to cut off.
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
                // The 10 is the inset of 6 plus 2 on each side: a title 90 px wide needs 100, so a
                // box of 100 passes and one of 99 is reported.
                if (needed > box->width())
                    clipped << QStringLiteral("%1 %2>%3").arg(box->objectName()).arg(needed).arg(box->width());
            }
        }
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral(", "))));
    }
};

VESPRAL_APP_TEST_MAIN(TestLocalisation)
#include "tst_localisation.moc"
