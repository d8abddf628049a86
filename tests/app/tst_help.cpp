// Help, About and Options: which page F1 opens, where it looks, and the two modal dialogs.

#include "AppTestMain.h"
#include "TestSupport.h"
#include "app/About.h"
#include "app/HelpPage.h"
#include "app/HelpWindow.h"
#include "app/Localisation.h"
#include "app/Main.h"
#include "app/Options.h"
#include "app/SettingsStore.h"
#include "app/WidgetFactory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolButton>
#include <QTimer>
#include <QtTest>
#include <memory>

namespace {

// Creates the missing folders first, since the relative path can contain some. The file is closed
// when the function returns, so a page is complete on disk before the caller searches for it. A
// failed QVERIFY here leaves only this helper, not the calling test.
void writePage(const QString &base, const QString &relative)
{
    const QString path = QDir(base).filePath(relative);
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<html></html>");
}

// Gives the absolute, cleaned form of the path, so that a comparison does not fail over ".." parts
// or doubled separators.
QString page(const QString &base, const QString &relative)
{
    return QDir::cleanPath(QDir(base).absoluteFilePath(relative));
}

} // namespace

// Most of these tests replace the step that shows a page with a recorder, so pressing Help starts
// no outside program. The recorder notes the path and answers with viewerFound_, and each test
// then looks at what was asked for.
class TestHelp : public QObject
{
    Q_OBJECT

private:
    QString startDir_;
    QStringList opened_;
    // The answer the recorder gives: true for a page that was shown, false for a system with no
    // program to show it.
    bool viewerFound_ = true;

private Q_SLOTS:
    void initTestCase()
    {
        startDir_ = QDir::currentPath();
        // The lambda holds a pointer to this object, so cleanupTestCase() has to remove it before
        // the object is gone.
        HelpPage::setOpener([this](const QString &path) {
            opened_ << path;
            return viewerFound_;
        });
    }
    // Runs before each test and each data row, so neither recorded paths nor a viewer set to
    // missing reach the next one.
    void init()
    {
        opened_.clear();
        viewerFound_ = true;
    }
    // Runs after failed tests too. Several tests make a temporary folder the current one, and the
    // next test must not look for pages from there.
    void cleanup() { QDir::setCurrent(startDir_); }
    void cleanupTestCase() { HelpPage::resetOpener(); }

    // The three places in a tree laid out as an installation: <root>/work is the current
    // directory, <root>/bin the program's folder, <root>/share/vespral/help the installed pages.
    void findLooksInTheCurrentFolderThenBesideTheProgramThenInTheInstalledShare_data()
    {
        QTest::addColumn<bool>("russian");
        QTest::addColumn<QStringList>("holding"); // the places that hold both pages
        QTest::addColumn<QString>("expected");    // the place found, or empty
        const QString current = QStringLiteral("work/Help");
        const QString program = QStringLiteral("bin/Help");
        const QString installed = QStringLiteral("share/vespral/help");
        // The rows take away the first place step by step, so the expected one is always the first
        // of those that remain. With none left, the result is an empty string.
        QTest::newRow("current first") << false << QStringList{current, program, installed} << current;
        QTest::newRow("then beside the program") << true << QStringList{program, installed} << program;
        QTest::newRow("then installed") << false << QStringList{installed} << installed;
        QTest::newRow("Russian installed") << true << QStringList{installed} << installed;
        QTest::newRow("nowhere") << false << QStringList{} << QString();
    }
    void findLooksInTheCurrentFolderThenBesideTheProgramThenInTheInstalledShare()
    {
        QFETCH(bool, russian);
        QFETCH(QStringList, holding);
        QFETCH(QString, expected);
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("work")) && QDir(root.path()).mkpath(QStringLiteral("bin")));
        for (const QString &place : holding) {
            // Both languages are written to each place, so the language asked for cannot influence
            // which place wins.
            writePage(root.filePath(place), HelpPage::pathInFolder(false));
            writePage(root.filePath(place), HelpPage::pathInFolder(true));
        }
        // folders() is given only the current folder and the program's folder, so the installed
        // place has to be worked out from these two.
        const QStringList folders = HelpPage::folders(root.filePath(QStringLiteral("work")), root.filePath(QStringLiteral("bin")));
        const QString found = HelpPage::find(russian, folders);
        QCOMPARE(found, expected.isEmpty() ? QString() : page(root.filePath(expected), HelpPage::pathInFolder(russian)));
    }

    // The current folder has a page, but in the wrong language. The search must go on to the next
    // place for the page it needs and not settle for the first folder that holds help.
    void onlyTheOtherLanguageHereFindsTheInstalledPage()
    {
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("bin")));
        // relativePath() starts from the folder that contains Help, while pathInFolder() starts
        // inside the help folder itself. That is why the first goes with work and the second with
        // the installed folder.
        writePage(root.filePath(QStringLiteral("work")), HelpPage::relativePath(false));
        writePage(root.filePath(QStringLiteral("share/vespral/help")), HelpPage::pathInFolder(true));
        const QStringList folders = HelpPage::folders(root.filePath(QStringLiteral("work")), root.filePath(QStringLiteral("bin")));
        QCOMPARE(HelpPage::find(true, folders),
                 page(root.filePath(QStringLiteral("share/vespral/help")), HelpPage::pathInFolder(true)));
    }

    void helpOpensThePageOfTheCurrentLanguage()
    {
        QTemporaryDir current;
        writePage(current.path(), HelpPage::relativePath(false));
        writePage(current.path(), HelpPage::relativePath(true));
        QDir::setCurrent(current.path());
        auto w = std::make_unique<TForm1>();
        w->executeAction(w->HelpAction);
        // The language changes while the window exists, and the second request must follow it. A
        // page path remembered from the first request would show up as the English page twice.
        Localisation::applyLanguage(Localisation::Language::Russian);
        w->executeAction(w->HelpAction);
        QCOMPARE(opened_, QStringList({page(current.path(), HelpPage::relativePath(false)), page(current.path(), HelpPage::relativePath(true))}));
    }

    // The program's own folder is searched as well and is outside the test's control. A Russian
    // page there would be found and opened, so the test is skipped in that case.
    void helpWithoutThePageOpensNothing()
    {
        // Only the English page, and Russian chosen; the program's folder holds no pages.
        if (!HelpPage::find(true, HelpPage::folders({}, QCoreApplication::applicationDirPath())).isEmpty())
            QSKIP("the test program's folders hold help pages");
        QTemporaryDir current;
        writePage(current.path(), HelpPage::relativePath(false));
        QDir::setCurrent(current.path());
        auto w = std::make_unique<TForm1>();
        // Russian is set through the button's caption alone, without applyLanguage(). If English
        // were still in force, the page written above would be found and recorded.
        w->consGraph->setText(QStringLiteral("Построить"));
        w->executeAction(w->HelpAction);
        QVERIFY(opened_.isEmpty());
    }

    // No program takes HTML pages: F1 says so and names the page, so it can be opened by hand.
    void helpWithoutAViewerNamesThePage()
    {
        QTemporaryDir current;
        writePage(current.path(), HelpPage::relativePath(false));
        QDir::setCurrent(current.path());
        auto w = std::make_unique<TForm1>();
        viewerFound_ = false;
        MessageRecorder messages;
        w->executeAction(w->HelpAction);
        // The opener was asked once and gave false; that answer, not a failed search, is what
        // brings up the message.
        QCOMPARE(opened_.size(), 1);
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.last(), QStringLiteral("No program to show the help page was found: ")
                                      + QDir::toNativeSeparators(page(current.path(), HelpPage::relativePath(false))));

        viewerFound_ = true;
        w->executeAction(w->HelpAction);
        // The count stays at 1: once the opener reports success, no further message may appear.
        QCOMPARE(messages.shown.size(), 1);
    }

    // Without the system's browser chosen, F1 shows the shipped page in the program's own window, in
    // the window's language; a link is followed, Back returns, and the search finds a word of the page.
    void helpShowsThePageInItsOwnWindow_data()
    {
        QTest::addColumn<bool>("russian");
        QTest::newRow("English") << false;
        QTest::newRow("Russian") << true;
    }
    void helpShowsThePageInItsOwnWindow()
    {
        QFETCH(bool, russian);
        // Takes the recorder away so that the real route into HelpWindow is tested. It is
        // installed again at the end of the test.
        HelpPage::resetOpener();
        QVERIFY(!HelpPage::inBrowser());
        // With the source folder as the current one, the search finds the pages that ship with the
        // program.
        QDir::setCurrent(QStringLiteral(VESPRAL_SOURCE_DIR));
        auto w = std::make_unique<TForm1>();
        Localisation::applyLanguage(russian ? Localisation::Language::Russian : Localisation::Language::English);
        w->executeAction(w->HelpAction);
        HelpWindow *help = HelpWindow::instance();
        QVERIFY(help->isVisible());
        QCOMPARE(help->browser()->source(),
                 QUrl::fromLocalFile(page(QStringLiteral(VESPRAL_SOURCE_DIR), HelpPage::relativePath(russian))));
        QCOMPARE(help->windowTitle(), russian ? QStringLiteral("Справка VESPRAL system") : QStringLiteral("VESPRAL system help"));
        QVERIFY(help->browser()->toPlainText().contains(QStringLiteral("VESPRAL")));

        auto *search = help->findChild<QLineEdit *>(QStringLiteral("HelpSearch"));
        QVERIFY(search);
        search->setText(QStringLiteral("VESPRAL"));
        // A hit is selected in the browser, so the text cursor's selection shows what was found. A
        // text that is not on the page must give false.
        QVERIFY(help->findNext());
        QCOMPARE(help->browser()->textCursor().selectedText(), QStringLiteral("VESPRAL"));
        search->setText(QStringLiteral("no such words on the page"));
        QVERIFY(!help->findNext());

        const QUrl start = help->browser()->source();
        // Setting the source to the other language's page has the effect of following a link: the
        // browser remembers the previous page, which enables the Back button.
        help->browser()->setSource(QUrl::fromLocalFile(page(QStringLiteral(VESPRAL_SOURCE_DIR), HelpPage::relativePath(!russian))));
        auto *back = help->findChild<QToolButton *>(QStringLiteral("HelpBack"));
        QVERIFY(back && back->isEnabled());
        back->click();
        QCOMPARE(help->browser()->source(), start);
        help->close();
        // The language is set through Localisation and not on this window, so it is put back to
        // English for the tests that follow.
        Localisation::applyLanguage(Localisation::Language::English);
        // initTestCase() runs only once, so the recorder has to be installed again here for later
        // tests and rows.
        HelpPage::setOpener([this](const QString &path) {
            opened_ << path;
            return viewerFound_;
        });
    }

    void aboutAndOptionsAreModal_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("About") << "AboutAction" << "AboutBox";
        QTest::newRow("Options") << "OptionsAction" << "Form4";
    }
    void aboutAndOptionsAreModal()
    {
        QFETCH(QString, action);
        QFETCH(QString, dialog);
        auto w = std::make_unique<TForm1>();
        QString shown;
        // A modal dialog keeps executeAction() from returning until it is closed. The timer is
        // therefore set first and fires inside the dialog's event loop, where it notes the
        // dialog's name and presses its button.
        QTimer::singleShot(0, [&shown] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                shown = modal->objectName();
                // The closing button has a different name in each dialog: OKButton in AboutBox,
                // Button1 in Form4.
                auto *ok = modal->findChild<QPushButton *>(modal->objectName() == "AboutBox" ? "OKButton" : "Button1");
                QVERIFY(ok);
                ok->click();
            }
        });
        w->executeAction(w->findChild<QAction *>(action));
        // If no modal dialog was found, the name is still empty and the comparison fails.
        QCOMPARE(shown, dialog);
        QVERIFY(!AboutBox->isVisible() && !Form4->isVisible());
    }

    // The pages that ship: UTF-8, and every picture they show is there and small.
    void shippedPagesAreComplete_data()
    {
        QTest::addColumn<bool>("russian");
        QTest::newRow("English") << false;
        QTest::newRow("Russian") << true;
    }
    void shippedPagesAreComplete()
    {
        QFETCH(bool, russian);
        const QString path = page(QStringLiteral(VESPRAL_SOURCE_DIR), HelpPage::relativePath(russian));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        QVERIFY(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
        // Staying clear of ">" keeps the match inside one tag, and the captured part is the text
        // between the quotes of src.
        const QRegularExpression image(QStringLiteral("<img[^>]*src=\"([^\"]+)\""));
        int pictures = 0;
        for (auto it = image.globalMatch(html); it.hasNext(); ++pictures) {
            // Picture paths are resolved from the page's own folder, as a browser does with
            // relative addresses.
            const QFileInfo picture(QFileInfo(path).dir(), it.next().captured(1));
            QVERIFY2(picture.isFile(), qPrintable(picture.filePath()));
            // The limit is 150 * 1024 = 153600 bytes, and a picture of exactly that size already
            // fails.
            QVERIFY2(picture.size() < 150 * 1024, qPrintable(picture.filePath()));
        }
        // Without this check a page in which the pattern matched nothing would pass, since the
        // loop would never run.
        QVERIFY(pictures > 0);
    }
};

VESPRAL_APP_TEST_MAIN(TestHelp)
#include "tst_help.moc"
