// The ways a table gets into the window besides the two old filters: the text-table filter with
// its import dialog, a file dropped on the window, Edit → Paste table, File → Recent, and a
// text table or spreadsheet named on the command line.
#include "TestSupport.h"

#include "app/Main.h"
#include "app/StringGrid.h"
#include "app/TextImportDialog.h"
#include "core/project/RecentFiles.h"

#include <QClipboard>
#include <QComboBox>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

QStringList chooserItems(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

} // namespace

class TestOpenRoutes : public QObject
{
    Q_OBJECT

    QTemporaryDir config_;
    QTemporaryDir dir_;

    QString europeanCsv()
    {
        const QString path = dir_.filePath(QStringLiteral("logger.csv"));
        writeText(path, "\"Torque; Request\";Speed\n1,5;2\n2,5;3\n3,5;4\n");
        return path;
    }

private Q_SLOTS:
    void initTestCase() { qputenv("XDG_CONFIG_HOME", config_.path().toUtf8()); }

    void textTableFilterAsksItsDialogFirst()
    {
        MessageRecorder messages;
        TForm1 w;
        const QString path = europeanCsv();
        bool asked = false;
        answerNextFileDialog(path, 2, [&asked] {
            // The import dialog comes after the file dialog, before anything is read.
            QTimer::singleShot(0, [&asked] {
                auto *dialog = qobject_cast<TextImportDialog *>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                asked = true;
                dialog->accept();
            });
        });
        runGuarded([&w] { w.OpenActionExecute(); });
        QVERIFY(asked);
        QCOMPARE(chooserItems(w.ComboBox1), QStringList({"Torque; Request", "Speed"}));
        QCOMPARE(w.StringGrid1->cell(0, 1), QStringLiteral("1,5"));
        QCOMPARE(w.windowTitle(), TForm1::startCaption() + QStringLiteral(" - logger.csv"));
        QCOMPARE(messages.shown.size(), 0);
        // Constructions work on it as on a data base.
        w.consGraphClick();
        QCOMPARE(w.Series1->dataCount(), 3);
    }

    void cancellingTheImportDialogChangesNothing()
    {
        MessageRecorder messages;
        TForm1 w;
        answerNextFileDialog(europeanCsv(), 2, [] {
            QTimer::singleShot(0, [] {
                if (auto *dialog = qobject_cast<TextImportDialog *>(QApplication::activeModalWidget()))
                    dialog->reject();
            });
        });
        runGuarded([&w] { w.OpenActionExecute(); });
        QCOMPARE(w.ComboBox1->count(), 0);
        QCOMPARE(w.windowTitle(), TForm1::startCaption());
        QCOMPARE(messages.shown.size(), 0);
    }

    void aDroppedFileOpensByItsKind()
    {
        MessageRecorder messages;
        TForm1 w;
        const QString path = dir_.filePath(QStringLiteral("dropped.vdb"));
        writeLinesFile(path, dataBaseLines({{"t", "1", "2", "3"}, {"Flow", "4", "5", "6"}}));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &drop);
        QCOMPARE(chooserItems(w.ComboBox1), QStringList({"t", "Flow"}));
        QCOMPARE(messages.shown.size(), 0);

        // Text without a file is not taken.
        QMimeData text;
        text.setText(QStringLiteral("hello"));
        QDragEnterEvent other(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        other.setAccepted(false);
        QApplication::sendEvent(&w, &other);
        QVERIFY(!other.isAccepted());
    }

    void pasteTableTakesTheClipboard()
    {
        MessageRecorder messages;
        TForm1 w;
        QGuiApplication::clipboard()->setText(QStringLiteral("Time\tValue\n0\t1.5\n1\t2.5\n"));
        runGuarded([&w] { w.PasteTableAction->trigger(); });
        QCOMPARE(chooserItems(w.ComboBox1), QStringList({"Time", "Value"}));
        QCOMPARE(w.StringGrid1->cell(1, 2), QStringLiteral("2.5"));
        QVERIFY(w.windowTitle().endsWith(QStringLiteral(" - Pasted table")));

        // Blanks only, or nothing at all: no table, and the pasted one stays.
        for (const QString &text : {QStringLiteral("   "), QString()}) {
            messages.shown.clear();
            if (text.isNull())
                QGuiApplication::clipboard()->clear();
            else
                QGuiApplication::clipboard()->setText(text);
            runGuarded([&w] { w.PasteTableActionExecute(); });
            QCOMPARE(messages.last(), QStringLiteral("The clipboard holds no table."));
            QCOMPARE(chooserItems(w.ComboBox1), QStringList({"Time", "Value"}));
            QCOMPARE(w.StringGrid1->cell(1, 2), QStringLiteral("2.5"));
        }
    }

    void recentFilesSurviveARestart()
    {
        MessageRecorder messages;
        const QString kept = dir_.filePath(QStringLiteral("kept.vdb"));
        const QString gone = dir_.filePath(QStringLiteral("gone.vdb"));
        for (const QString &path : {gone, kept})
            writeLinesFile(path, dataBaseLines({{"t", "1", "2"}, {"x", "3", "4"}}));
        {
            TForm1 w;
            for (const QString &path : {gone, kept}) {
                answerNextFileDialog(path, 1);
                runGuarded([&w] { w.OpenActionExecute(); });
            }
        }
        QFile::remove(gone);
        TForm1 again;
        const QList<QAction *> items = again.Recent1->actions();
        QVERIFY(items.size() >= 2);
        QCOMPARE(items[0]->text(), QDir::toNativeSeparators(kept));
        QVERIFY(items[0]->isEnabled());
        QCOMPARE(items[1]->text(), QDir::toNativeSeparators(gone));
        QVERIFY(!items[1]->isEnabled());
        // Choosing an entry opens it.
        items[0]->trigger();
        QVERIFY(again.windowTitle().endsWith(QStringLiteral(" - kept.vdb")));
        auto *remove = again.Recent1->findChild<QAction *>(QStringLiteral("RemoveMissing1"));
        if (!remove) {
            for (QAction *item : again.Recent1->actions())
                if (item->objectName() == QLatin1String("RemoveMissing1"))
                    remove = item;
        }
        QVERIFY(remove);
        remove->trigger();
        for (const RecentFiles::Entry &entry : RecentFiles::entries())
            QVERIFY(entry.path != gone);
        QCOMPARE(messages.shown.size(), 0);
    }

    void textTablesOnTheCommandLine()
    {
        MessageRecorder messages;
        TForm1 w;
        w.openStartFile(europeanCsv());
        QCOMPARE(chooserItems(w.ComboBox1), QStringList({"Torque; Request", "Speed"}));
        QVERIFY(w.consGraph->isEnabled());
        QCOMPARE(messages.shown.size(), 0);
    }
};

QTEST_MAIN(TestOpenRoutes)
#include "tst_openroutes.moc"
