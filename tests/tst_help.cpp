// Help, About and Options: which page F1 opens, where it looks, and the two modal dialogs.

#include "TestSupport.h"
#include "app/About.h"
#include "app/HelpPage.h"
#include "app/Localisation.h"
#include "app/Main.h"
#include "app/Options.h"
#include "app/SettingsStore.h"
#include "app/WidgetFactory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

namespace {

// A failed QVERIFY returns from this helper only: the failure is recorded, but the calling test
// runs on.
void writePage(const QString &base, bool russian)
{
    const QString path = QDir(base).filePath(HelpPage::relativePath(russian));
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<html></html>");
}

// Gives the absolute path without "." or ".." parts, because the tests compare it as text with
// what the help code found or passed to the opener.
QString page(const QString &base, bool russian)
{
    return QDir::cleanPath(QDir(base).absoluteFilePath(HelpPage::relativePath(russian)));
}

} // namespace

class TestHelp : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir configHome_;
    // Taken before a test changes directory, for cleanup() to go back to.
    QString startDir_;
    QStringList opened_;
    bool viewerFound_ = true;

private Q_SLOTS:
    void initTestCase()
    {
        QApplication::setFont(WidgetFactory::formFont());
        QVERIFY(configHome_.isValid());
        qputenv("XDG_CONFIG_HOME", configHome_.path().toLocal8Bit());
        startDir_ = QDir::currentPath();
        // Replaces the real viewer for the whole run. It records each path it is asked to open and
        // answers with viewerFound_, where false plays a system without a program for HTML pages.
        // It captures this object, so cleanupTestCase() has to take it out again.
        HelpPage::setOpener([this](const QString &path) {
            opened_ << path;
            return viewerFound_;
        });
    }
    // Runs before each data row as well as each plain test, so no recorded path or missing viewer
    // carries over.
    void init()
    {
        opened_.clear();
        viewerFound_ = true;
    }
    // Runs after failed tests too. The temporary folder a test switched to is already deleted by
    // then, and the next test would otherwise start in a directory that no longer exists.
    void cleanup() { QDir::setCurrent(startDir_); }
    void cleanupTestCase() { HelpPage::resetOpener(); }

    void findLooksInTheCurrentDirectoryThenNextToTheProgram_data()
    {
        QTest::addColumn<bool>("russian");
        QTest::addColumn<bool>("engInCurrent");
        QTest::addColumn<bool>("rusInCurrent");
        QTest::addColumn<bool>("inProgramDir");
        QTest::addColumn<QString>("expected"); // "current", "program" or empty
        QTest::newRow("English here") << false << true << false << true << "current";
        // The language outweighs the place: the current directory has only the English page, so
        // the Russian one next to the program is taken. Where both places have the wanted page, as
        // in the row above, the current directory wins.
        QTest::newRow("Russian only installed") << true << true << false << true << "program";
        QTest::newRow("Russian nowhere") << true << true << false << false << "";
        QTest::newRow("nothing anywhere") << false << false << false << false << "";
        QTest::newRow("Russian here") << true << false << true << false << "current";
    }
    void findLooksInTheCurrentDirectoryThenNextToTheProgram()
    {
        QFETCH(bool, russian);
        QFETCH(bool, engInCurrent);
        QFETCH(bool, rusInCurrent);
        QFETCH(bool, inProgramDir);
        QFETCH(QString, expected);
        QTemporaryDir current;
        QTemporaryDir program;
        if (engInCurrent)
            writePage(current.path(), false);
        if (rusInCurrent)
            writePage(current.path(), true);
        if (inProgramDir) {
            writePage(program.path(), false);
            writePage(program.path(), true);
        }
        const QString found = HelpPage::find(russian, current.path(), program.path());
        if (expected.isEmpty())
            QVERIFY(found.isEmpty());
        else
            QCOMPARE(found, page(expected == "current" ? current.path() : program.path(), russian));
    }

    void helpOpensThePageOfTheCurrentLanguage()
    {
        QTemporaryDir current;
        writePage(current.path(), false);
        writePage(current.path(), true);
        QDir::setCurrent(current.path());
        auto w = std::make_unique<TForm1>();
        w->executeAction(w->HelpAction);
        // The language changes while the form is open, so the second call shows that the page is
        // chosen anew each time. The comparison below also checks the order.
        Localisation::applyLanguage(Localisation::Language::Russian);
        w->executeAction(w->HelpAction);
        QCOMPARE(opened_, QStringList({page(current.path(), false), page(current.path(), true)}));
    }

    void helpWithoutThePageOpensNothing()
    {
        // Only the English page, and Russian chosen; the program's folder holds no pages.
        if (QFileInfo::exists(page(QCoreApplication::applicationDirPath(), true)))
            QSKIP("the test program's folder holds installed help pages");
        QTemporaryDir current;
        writePage(current.path(), false);
        QDir::setCurrent(current.path());
        auto w = std::make_unique<TForm1>();
        // This caption alone stands for the choice of Russian here, where the test above calls
        // applyLanguage().
        w->consGraph->setText(QStringLiteral("Построить"));
        w->executeAction(w->HelpAction);
        QVERIFY(opened_.isEmpty());
    }

    // No program takes HTML pages: F1 says so and names the page, so it can be opened by hand.
    void helpWithoutAViewerNamesThePage()
    {
        QTemporaryDir current;
        writePage(current.path(), false);
        QDir::setCurrent(current.path());
        auto w = std::make_unique<TForm1>();
        viewerFound_ = false;
        MessageRecorder messages;
        w->executeAction(w->HelpAction);
        // One recorded path shows that the page was found and handed to the opener; only showing
        // it failed.
        QCOMPARE(opened_.size(), 1);
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.last(), QStringLiteral("No program to show the help page was found: ")
                                      + QDir::toNativeSeparators(page(current.path(), false)));

        viewerFound_ = true;
        w->executeAction(w->HelpAction);
        // The same recorder is still listening, so a count that stays at 1 means a successful
        // opening adds no message.
        QCOMPARE(messages.shown.size(), 1);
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
        // Queued before the action because executeAction() does not return while the dialog is
        // open; the timer fires inside the dialog's own event loop, and the click lets the action
        // finish. If no modal window is active, shown stays empty and the comparison below fails.
        QTimer::singleShot(0, [&shown] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                shown = modal->objectName();
                auto *ok = modal->findChild<QPushButton *>(modal->objectName() == "AboutBox" ? "OKButton" : "Button1");
                QVERIFY(ok);
                ok->click();
            }
        });
        w->executeAction(w->findChild<QAction *>(action));
        QCOMPARE(shown, dialog);
        // Both dialogs are reached through global pointers, which must still be valid after
        // closing: the dialogs are hidden, not deleted.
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
        // Looks in the source tree rather than in an installed copy, so the pages are checked as
        // they are kept there.
        const QString path = page(QStringLiteral(VESPRAL_SOURCE_DIR), russian);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        QVERIFY(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
        // Captures the value of src up to its closing quote; only double-quoted values match.
        const QRegularExpression image(QStringLiteral("<img[^>]*src=\"([^\"]+)\""));
        int pictures = 0;
        for (auto it = image.globalMatch(html); it.hasNext(); ++pictures) {
            // The captured name is resolved against the folder of the page, as a browser does with
            // a relative address.
            const QFileInfo picture(QFileInfo(path).dir(), it.next().captured(1));
            QVERIFY2(picture.isFile(), qPrintable(picture.filePath()));
            // The limit is 153,600 bytes, and a picture of exactly that size already fails.
            QVERIFY2(picture.size() < 150 * 1024, qPrintable(picture.filePath()));
        }
        // Without this, a page in which the expression matched nothing would pass with no picture
        // checked.
        QVERIFY(pictures > 0);
    }
};

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
