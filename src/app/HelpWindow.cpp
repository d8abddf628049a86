/*
 * Shows help pages in a top-level window around a QTextBrowser, with buttons for its history and a
 * text search. showPage() sets the language, loads the page if it is not the current one and
 * brings the window to the front. After that the browser's signals switch the buttons, and
 * findNext() searches onward from the browser's text cursor. instance() keeps a single window, so
 * closing and reopening it does not lose the page.
 */
#include "app/HelpWindow.h"

#include "app/Localisation.h"

#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *toolButton(QWidget *parent, const char *name, QStyle::StandardPixmap icon)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    return button;
}

} // namespace

HelpWindow::HelpWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HelpWindow"));
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("HelpBrowser"));
    // Pages of the web go to the user's browser; the help's own pages and pictures stay here.
    browser_->setOpenExternalLinks(true);
    back_ = toolButton(this, "HelpBack", QStyle::SP_ArrowBack);
    forward_ = toolButton(this, "HelpForward", QStyle::SP_ArrowForward);
    home_ = toolButton(this, "HelpHome", QStyle::SP_DirHomeIcon);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("HelpSearch"));
    search_->setClearButtonEnabled(true);
    find_ = toolButton(this, "HelpFind", QStyle::SP_FileDialogContentsView);

    auto *bar = new QHBoxLayout;
    bar->addWidget(back_);
    bar->addWidget(forward_);
    bar->addWidget(home_);
    bar->addStretch();
    bar->addWidget(search_);
    bar->addWidget(find_);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(browser_);

    // There is no history yet; later the two available signals below enable and disable these
    // buttons.
    back_->setEnabled(false);
    forward_->setEnabled(false);
    connect(back_, &QToolButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward_, &QToolButton::clicked, browser_, &QTextBrowser::forward);
    connect(home_, &QToolButton::clicked, browser_, &QTextBrowser::home);
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QToolButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QToolButton::setEnabled);
    connect(search_, &QLineEdit::returnPressed, this, &HelpWindow::findNext);
    connect(find_, &QToolButton::clicked, this, &HelpWindow::findNext);

    // Without a screen, 1024 by 768 is assumed. On 1280 by 720 the window becomes 900 by 648,
    // since nine tenths of 720 is less than 700.
    const QRect screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry() : QRect(0, 0, 1024, 768);
    resize(std::min(900, screen.width() * 9 / 10), std::min(700, screen.height() * 9 / 10));
}

// The constructor leaves the captions empty; they are set here at each showPage(), so an open
// window changes its language at the next call.
void HelpWindow::applyLanguage(bool russian)
{
    const auto pick = [russian](const char *english) { return Localisation::translated(english, russian); };
    setWindowTitle(pick("VESPRAL system help"));
    back_->setText(pick("Back"));
    forward_->setText(pick("Forward"));
    home_->setText(pick("Contents"));
    find_->setText(pick("Find"));
    search_->setPlaceholderText(pick("Search the help"));
}

void HelpWindow::showPage(const QString &path, bool russian)
{
    applyLanguage(russian);
    const QUrl page = QUrl::fromLocalFile(path);
    // Asking again for the page on view keeps the reader's place. If a link has led elsewhere the
    // source differs, and the asked page is loaded.
    if (browser_->source() != page) {
        browser_->clearHistory();
        browser_->setSource(page);
    }
    show();
    raise();
    activateWindow();
}

bool HelpWindow::findNext()
{
    const QString text = search_->text();
    if (text.isEmpty())
        return false;
    // A match becomes the browser's selection, so the next call continues behind it.
    if (browser_->find(text))
        return true;
    // From the top again.
    QTextCursor cursor = browser_->textCursor();
    cursor.movePosition(QTextCursor::Start);
    // textCursor() returns a copy, so moving it has no effect until it is set back.
    browser_->setTextCursor(cursor);
    return browser_->find(text);
}

HelpWindow *HelpWindow::instance()
{
    // The pointer turns null when the window is deleted, and the next call then makes a new one.
    static QPointer<HelpWindow> window;
    if (!window) {
        window = new HelpWindow;
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        // No parent owns the window and a widget must not outlive the application, so its deletion
        // is tied to the application's end.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, &QObject::deleteLater);
    }
    return window;
}
