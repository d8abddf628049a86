/*
 * Stacks labels in a box and grows the box with their text. The designed geometry is recorded once
 * at installation and each relayout starts from it, not from the current sizes, so the box can
 * shrink again when a text gets shorter.
 */
#include "app/LabelColumn.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <algorithm>

namespace LabelColumn {
namespace {

class Column : public QObject
{
public:
    Column(QWidget *box, const QList<QLabel *> &labels) : QObject(box), box_(box), labels_(labels)
    {
        for (QLabel *label : labels_) {
            label->setWordWrap(true);
            designed_.append(label->geometry());
        }
        // QRect::bottom() is the last row inside, hence the extra 1: a label at 10 with height 20
        // ends at 29, and a next top of 35 gives a gap of 5.
        gap_ = labels_.size() > 1 ? designed_[1].top() - designed_[0].bottom() - 1 : 0;
        bottomMargin_ = box->height() - (designed_.isEmpty() ? 0 : designed_.last().bottom() + 1);
        designedHeight_ = box->height();
        box->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        // A label's new text asks its parent for a new layout; a box shown again may hold texts
        // set while it was hidden.
        if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)
            relayout();
        return false;
    }

private:
    void relayout()
    {
        int top = designed_.isEmpty() ? 0 : designed_.first().top();
        for (int i = 0; i < labels_.size(); ++i) {
            QLabel *label = labels_[i];
            const QRect designed = designed_[i];
            const int needed = label->text().isEmpty() ? 0 : label->heightForWidth(designed.width());
            label->setGeometry(designed.left(), top, designed.width(), std::max(designed.height(), needed));
            top += label->height() + gap_;
        }
        // The loop adds a gap after the last label too, which is taken off here.
        const int height = std::max(designedHeight_, top - gap_ + bottomMargin_);
        if (box_->height() != height)
            box_->resize(box_->width(), height);
    }

    QWidget *box_;
    QList<QLabel *> labels_;
    QList<QRect> designed_;
    int gap_ = 0;
    int bottomMargin_ = 0;
    int designedHeight_ = 0;
};

} // namespace

// The box is the Column's QObject parent and deletes it.
void install(QWidget *box, const QList<QLabel *> &labels) { new Column(box, labels); }

} // namespace LabelColumn
