// Every shortcut of the window's actions works however the user got there: after a menu was
// opened and closed with Escape, and with the focus on any tab's controls.

#include "AppTestMain.h"
#include "app/Main.h"

#include <QMenuBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// The actions that have a shortcut, with their handlers cut off so that pressing a shortcut
// only counts (Ctrl+O would open a modal dialog).
struct ShortcutProbe
{
    explicit ShortcutProbe(TForm1 *w)
    {
        for (QAction *action : w->findChildren<QAction *>(Qt::FindDirectChildrenOnly)) {
            if (action->shortcut().isEmpty())
                continue;
            QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
            action->setEnabled(true);
            actions.append(action);
            spies.push_back(std::make_unique<QSignalSpy>(action, &QAction::triggered));
        }
    }
    // The names of the actions whose shortcut did not trigger them exactly once.
    QStringList deaf(QWidget *window)
    {
        QStringList failed;
        for (int i = 0; i < actions.size(); ++i) {
            spies[i]->clear();
            QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
            QTest::keySequence(target, actions[i]->shortcut());
            if (spies[i]->count() != 1)
                failed << actions[i]->objectName();
        }
        return failed;
    }
    QList<QAction *> actions;
    std::vector<std::unique_ptr<QSignalSpy>> spies;
};

} // namespace

class TestShortcuts : public QObject
{
    Q_OBJECT

    std::unique_ptr<TForm1> w_;

private Q_SLOTS:
    void init()
    {
        w_ = std::make_unique<TForm1>();
        w_->show();
        w_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w_.get()));
    }
    void cleanup() { w_.reset(); }

    void everyActionShortcutIsKnown()
    {
        ShortcutProbe probe(w_.get());
        // The twelve of the menus and tool bar, and Edit → Paste table (Ctrl+Shift+V).
        QCOMPARE(probe.actions.size(), 13);
        QVERIFY(probe.actions.contains(w_->PasteTableAction));
        QCOMPARE(probe.deaf(w_.get()), QStringList());
    }

    void shortcutsWorkAfterAMenuIsClosedWithEscape_data()
    {
        QTest::addColumn<QString>("menu");
        for (const char *menu : {"File1", "Edit7", "Servise1", "Help2"})
            QTest::newRow(menu) << QString::fromLatin1(menu);
    }
    void shortcutsWorkAfterAMenuIsClosedWithEscape()
    {
        QFETCH(QString, menu);
        ShortcutProbe probe(w_.get());
        auto *popup = w_->findChild<QMenu *>(menu);
        QVERIFY(popup);
        QMenuBar *bar = w_->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(popup->menuAction()).center());
        QTRY_VERIFY(popup->isVisible());
        QTest::keyClick(popup, Qt::Key_Escape);
        QTRY_VERIFY(!popup->isVisible());
        QCOMPARE(probe.deaf(w_.get()), QStringList());
    }

    void shortcutsWorkWithTheFocusOnEachTab_data()
    {
        QTest::addColumn<int>("tab");
        for (int tab = 0; tab < 4; ++tab)
            QTest::newRow(qPrintable(QStringLiteral("tab %1").arg(tab))) << tab;
    }
    void shortcutsWorkWithTheFocusOnEachTab()
    {
        QFETCH(int, tab);
        ShortcutProbe probe(w_.get());
        w_->PageControl1->setCurrentIndex(tab);
        QWidget *page = w_->PageControl1->widget(tab);
        // The tab's first control that takes the focus: a chooser's edit on the chart tabs.
        QWidget *first = page->nextInFocusChain();
        while (first != page && !(first->focusPolicy() & Qt::TabFocus))
            first = first->nextInFocusChain();
        first->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(page->isAncestorOf(QApplication::focusWidget()));
        QCOMPARE(probe.deaf(w_.get()), QStringList());
    }
};

VESPRAL_APP_TEST_MAIN(TestShortcuts)
#include "tst_shortcuts.moc"
