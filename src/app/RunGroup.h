#pragma once
// A portrait's run group: Construct, Abort and Stop, the least-squares degree with its caption
// and up-down, Animate with its speed, and the run's progress. Every portrait tab builds its own
// from the designed places of its controls.

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class QWidget;
class UpDown;

namespace RunGroup {

// A control's name and designed place; a label's height is its own.
struct Spot
{
    const char *name;
    int left, top, width, height = 0;
};

struct Plan
{
    Spot construct, abort, stop, degreeCaption, degree, upDown, animate;
    const char *animateText;
    Spot speed, track, progress;
};

struct Controls
{
    QPushButton *construct = nullptr;
    QPushButton *abort = nullptr;
    QPushButton *stop = nullptr;
    QLabel *degreeCaption = nullptr; // "LSM degree ="
    QLabel *degree = nullptr;        // the degree as a number
    UpDown *upDown = nullptr;
    QCheckBox *animate = nullptr;
    QLabel *speed = nullptr; // "50 ms/p"
    QSlider *track = nullptr;
    QProgressBar *progress = nullptr;
};

// Builds the group's controls on box; Abort and Stop wait for a run.
Controls build(QWidget *box, const Plan &plan);

} // namespace RunGroup
