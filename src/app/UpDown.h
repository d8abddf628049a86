#pragma once
// The up-down control: two arrows that step a position within a range. The degree it sets is
// shown by a separate label, which its mouseDown handler updates.

#include <QWidget>

class UpDown : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int position READ position WRITE setPosition NOTIFY positionChanged)
public:
    explicit UpDown(QWidget *parent = nullptr);

    int position() const { return position_; }
    void setPosition(int position);
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    void setRange(int minimum, int maximum);

Q_SIGNALS:
    void positionChanged(int position);
    // After a press on an arrow has stepped the position.
    void mouseDown();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int minimum_ = 0;
    int maximum_ = 100;
    int position_ = 0;
    int pressedHalf_ = 0; // -1 lower arrow, +1 upper arrow
};
