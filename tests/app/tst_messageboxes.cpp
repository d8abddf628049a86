// The window's message boxes carry the program's product name.
#include "AppTestMain.h"
#include "app/MessageBoxes.h"

#include "core/base/AppError.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

// A message box blocks its caller, so the answer is scheduled before the box is shown and runs
// inside the box's own event loop.
class TestMessageBoxes : public QObject
{
    Q_OBJECT

private slots:
    void boxesAreTitledWithTheProductName_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("error") << int(Messages::Kind::Error);
        QTest::newRow("warning") << int(Messages::Kind::Warning);
        QTest::newRow("information") << int(Messages::Kind::Information);
    }
    void boxesAreTitledWithTheProductName()
    {
        QFETCH(int, kind);
        MessageBoxes::install();
        QString title, text;
        // The timer fires once show() is waiting. It copies the title and text while the box
        // exists, then accepts it, which lets show() return. Without a box the strings stay empty
        // and the comparisons fail.
        QTimer::singleShot(0, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                title = box->windowTitle();
                text = box->text();
                box->accept();
            }
        });
        Messages::show(Messages::Kind(kind), QStringLiteral("Something to say"));
        QCOMPARE(text, QStringLiteral("Something to say"));
        QCOMPARE(title, QStringLiteral("VESPRAL system"));
    }
};

VESPRAL_APP_TEST_MAIN(TestMessageBoxes)
#include "tst_messageboxes.moc"
