#pragma once
// Yes-or-no questions the window asks before it does something that cannot be taken back.

#include <QString>

class QWidget;

namespace Questions {

// A question box titled with the program's name, with Yes and No in the window's language;
// No is the default, so Enter never replaces or reinterprets anything by accident.
bool askYesNo(QWidget *parent, const QString &objectName, const QString &text, bool russian);

// "The file "%1" already exists. Replace it?"
bool mayReplace(QWidget *parent, const QString &path, bool russian);

} // namespace Questions
