#pragma once
// The window texts in English and Russian: one table of targets and their two texts, applied by
// one function. The forms carry the English texts; a switch rewrites the targets of the table.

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
};

const std::vector<Row> &table();

// The language the window shows now: Russian while the state's language is "Rus".
Language current();

// The text of a window made at run time, in the given language.
QString pick(Language language, const char *english, const char *russian);

// A text the program writes at run time (a message, a note, a menu entry) in the language: the
// Russian of the table's row with that English text. A text without a row stays as it is.
QString translated(const char *english, Language language);
QString translated(const char *english, bool russian);

QString text(const Row &row, Language language);

// The object a target names inside the given window, or null.
QObject *find(QWidget *window, const char *name);

// Sets the texts of one window's targets.
void applyTo(Window window, QWidget *root, Language language);

// Sets the hints (tool tips) of the table's controls; the forms have none of their own.
void applyHints(Language language);

// Fits every caption of the table into its control as it stands (the form texts at start).
void fitCaptions();

// Sets the texts of the main window, the options dialog and the About box. The Russian texts
// also select the options dialog's "Russian" button.
void applyLanguage(Language language);

} // namespace Localisation
