#pragma once
// Constructions made since the last save or open are not dropped silently: Exit, closing the
// window and opening another file ask first.

#include <functional>

class QWidget;

namespace UnsavedChanges {

enum class Answer { Save, Discard, Cancel };

// Who answers the question. The program asks with a message box; without an asker (tests that
// do not ask for one) the work is dropped as it always was.
using Asker = std::function<Answer(QWidget *parent, bool russian)>;
void setAsker(Asker asker);
const Asker &asker();

// "Save changes to the project?" with Save, Discard and Cancel, in the window's language.
Answer askWithMessageBox(QWidget *parent, bool russian);

} // namespace UnsavedChanges
