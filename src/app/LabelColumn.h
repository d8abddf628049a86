#pragma once
// Labels that grow with their text inside a box of fixed width, as auto-sizing labels do: each
// wraps at the box's width and is as tall as its text, the next one
// stands below it, and the box is as tall as all of them. "Graph info" shows a long column name
// and its maximum whole.

#include <QList>

class QLabel;
class QWidget;

namespace LabelColumn {

// The labels keep their left edge and width; the first keeps its top. Empty labels keep their
// designed height, so the box keeps its designed size until a text needs more.
void install(QWidget *box, const QList<QLabel *> &labels);

} // namespace LabelColumn
