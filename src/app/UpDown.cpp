/*
 * Draws two stacked arrows and steps a position when one is pressed. Presses and range changes
 * both go through setPosition, which keeps the value in range and signals only real changes.
 * pressedHalf_ carries a press to paintEvent, which draws that half sunken until the release.
 */
#include "app/UpDown.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <algorithm>

UpDown::UpDown(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void UpDown::setPosition(int position)
{
    position = std::clamp(position, minimum_, maximum_);
    if (position == position_)
        return;
    position_ = position;
    update();
    Q_EMIT positionChanged(position_);
}

void UpDown::setRange(int minimum, int maximum)
{
    minimum_ = minimum;
    // A maximum below the minimum is raised to it, as std::clamp needs ordered bounds: (5, 2)
    // becomes 5 to 5. The position is then clamped again.
    maximum_ = std::max(minimum, maximum);
    setPosition(position_);
}

void UpDown::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int half = height() / 2;
    const QRect upper(0, 0, width(), half);
    // The lower half takes the odd pixel: a height of 21 splits into 10 and 11.
    const QRect lower(0, half, width(), height() - half);
    for (int i = 0; i < 2; ++i) {
        const QRect r = i == 0 ? upper : lower;
        QStyleOptionButton button;
        button.initFrom(this);
        button.rect = r;
        if (!isEnabled())
            button.state &= ~QStyle::State_Enabled;
        if ((i == 0 && pressedHalf_ == 1) || (i == 1 && pressedHalf_ == -1))
            button.state |= QStyle::State_Sunken;
        else
            button.state |= QStyle::State_Raised;
        style()->drawControl(QStyle::CE_PushButtonBevel, &button, &painter, this);
        QStyleOption arrow;
        arrow.initFrom(this);
        arrow.rect = r.adjusted(3, 2, -3, -2);
        if (!isEnabled())
            arrow.state &= ~QStyle::State_Enabled;
        style()->drawPrimitive(i == 0 ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, &arrow,
                               &painter, this);
    }
}

void UpDown::mousePressEvent(QMouseEvent *event)
{
    if (!isEnabled())
        return;
    if (event->button() == Qt::LeftButton) {
        pressedHalf_ = event->position().y() < height() / 2.0 ? 1 : -1;
        setPosition(position_ + pressedHalf_);
        update();
    }
    // Emitted even when the position is at its limit or another button was pressed.
    Q_EMIT mouseDown();
}

void UpDown::mouseReleaseEvent(QMouseEvent *)
{
    pressedHalf_ = 0;
    update();
}
