/*
 * Creates the controls of a portrait's run group from a plan of names and places, and returns
 * pointers to them. The tab supplies the geometry and the Animate caption, while the other
 * captions and starting texts are fixed here; nothing is connected.
 */
#include "app/RunGroup.h"

#include "app/UpDown.h"
#include "app/WidgetFactory.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>

namespace RunGroup {

Controls build(QWidget *box, const Plan &plan)
{
    using namespace WidgetFactory;
    const auto button = [box](const Spot &spot, const char *text) {
        return place<QPushButton>(box, spot.name, spot.left, spot.top, spot.width, spot.height,
                                  QString::fromLatin1(text));
    };
    // The spot's height is not passed on for labels, so a plan may leave it at 0.
    const auto text = [box](const Spot &spot, const char *caption) {
        return label(box, spot.name, spot.left, spot.top, QString::fromLatin1(caption), spot.width);
    };
    Controls c;
    c.construct = button(plan.construct, "Construct");
    c.abort = button(plan.abort, "Abort");
    c.stop = button(plan.stop, "Stop");
    // There is nothing to abort or stop before a run, so the caller has to enable both when one
    // starts.
    c.abort->setEnabled(false);
    c.stop->setEnabled(false);
    c.degreeCaption = text(plan.degreeCaption, "LSM degree =");
    // This is only the label's starting text; it does not set the up-down's value.
    c.degree = text(plan.degree, "7");
    c.upDown = upDown(box, plan.upDown.name, plan.upDown.left, plan.upDown.top, plan.upDown.width, plan.upDown.height);
    c.animate = place<QCheckBox>(box, plan.animate.name, plan.animate.left, plan.animate.top, plan.animate.width,
                                 plan.animate.height, QString::fromLatin1(plan.animateText));
    c.speed = text(plan.speed, "50 ms/p");
    c.track = trackBar(box, plan.track.name, plan.track.left, plan.track.top, plan.track.width, plan.track.height);
    c.progress = progressBar(box, plan.progress.name, plan.progress.left, plan.progress.top, plan.progress.width,
                             plan.progress.height);
    return c;
}

} // namespace RunGroup
