#pragma once
// The help pages in a window of the program's own: links, back and forward, and a search, in the
// language the window shows. It needs no browser.

#include <QWidget>

class QLineEdit;
class QTextBrowser;
class QToolButton;

class HelpWindow : public QWidget
{
    Q_OBJECT

public:
    explicit HelpWindow(QWidget *parent = nullptr);

    // Shows the page and raises the window.
    void showPage(const QString &path, bool russian);
    QTextBrowser *browser() const { return browser_; }

    // The one help window of the program, made on first use.
    static HelpWindow *instance();

    // Finds the next place of the search text, from the start again after the last; false when the
    // page does not hold it.
    bool findNext();

private:
    void applyLanguage(bool russian);

    QTextBrowser *browser_;
    QLineEdit *search_;
    QToolButton *back_;
    QToolButton *forward_;
    QToolButton *home_;
    QToolButton *find_;
};
