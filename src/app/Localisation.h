#pragma once
// The window texts in English and Russian: one table of targets and their two texts, applied by
// one function. The forms carry the English texts; a switch rewrites the targets of the table.

#include <QObject>
#include <QString>
#include <vector>

class QObject;
class QWidget;

namespace Localisation {

enum class Language { English, Russian };

// The window a target belongs to: the main window, the options dialog or the About box.
enum class Window { Main, Options, About };

// What of the target receives the text: its caption (text, title, tab text, window title) or its
// hint (a control's tool tip; for an action the tool tip of its tool buttons).
enum class Part { Caption, Hint };

struct Target
{
    Window window;
    const char *name; // objectName within the window; empty for the window itself
    Part part = Part::Caption;
};

struct Row
{
    std::vector<Target> targets;
    const char *english;
    const char *russian;
    // Tells apart texts of the same English with another Russian; null for most.
    const char *context = nullptr;
};

const std::vector<Row> &table();

// The language the windows show now.
Language current();

// The language switch: it keeps the language shown and tells every window and tab when it
// changes, so that each sets its own texts. The translation table knows no window.
class Switch : public QObject
{
    Q_OBJECT
public:
    static Switch &instance();
    Language language() const { return language_; }
    // A new main window carries the form texts, which are English.
    void reset() { language_ = Language::English; }
    // Every listener sets its texts in the language.
    void apply(Language language);
    // At start in English the form texts stand: the listeners set their hints and fit captions.
    void applyHints(Language language);

Q_SIGNALS:
    void languageChanged(Localisation::Language language);
    void hintsChanged(Localisation::Language language);

private:
    Language language_ = Language::English;
};

// The text of a window made at run time, in the given language.
QString pick(Language language, const char *english, const char *russian);

// A text the program writes at run time (a message, a note, a menu entry) in the language: the
// Russian of the table's row with that English text. A text without a row stays as it is.
// The context picks among rows of the same English text.
QString translated(const char *english, Language language, const char *context = nullptr);
QString translated(const char *english, bool russian, const char *context = nullptr);

QString text(const Row &row, Language language);

// The object a target names inside the given window, or null.
QObject *find(QWidget *window, const char *name);

// Sets the texts of one window's targets.
void applyTo(Window window, QWidget *root, Language language);

// Sets the hints (tool tips) of one window's controls; the forms have none of their own.
void applyHintsTo(Window window, QWidget *root, Language language);

// Fits every caption of one window's targets into its control as it stands (the form texts at start).
void fitCaptionsOf(Window window, QWidget *root);

// Shows the language in every window: the switch tells them.
void applyLanguage(Language language);

} // namespace Localisation
