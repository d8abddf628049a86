/*
 * Measures the caption of a control with its current font and style and, if it is too wide,
 * narrows the control's look in steps. fit() measures again after each step, and a property on the
 * control remembers the original font size between calls.
 */
#include "app/CaptionFit.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace CaptionFit {
namespace {

// The narrowest look: spacing between indicator and caption, and the smallest font.
constexpr int tightSpacing = 1;
constexpr int smallestPixelSize = 9;
const char *const basePixelSizeProperty = "captionFitBasePixelSize";

int indicatorControlWidth(const QAbstractButton *button, QStyle::SubElement contents)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    // The left edge of the contents area covers the indicator and its spacing, so adding the
    // text's advance gives the width needed whatever the control's present size.
    const QRect rect = button->style()->subElementRect(contents, &option, button);
    return rect.left() + button->fontMetrics().horizontalAdvance(button->text());
}

} // namespace

int neededWidth(const QWidget *control)
{
    if (auto *radio = qobject_cast<const QRadioButton *>(control))
        return indicatorControlWidth(radio, QStyle::SE_RadioButtonContents);
    if (auto *check = qobject_cast<const QCheckBox *>(control))
        return indicatorControlWidth(check, QStyle::SE_CheckBoxContents);
    // A push button gets a fixed allowance of 6 pixels on top of its text.
    if (auto *button = qobject_cast<const QPushButton *>(control))
        return button->fontMetrics().horizontalAdvance(button->text()) + 6;
    if (auto *label = qobject_cast<const QLabel *>(control))
        return label->fontMetrics().horizontalAdvance(label->text());
    return 0;
}

void fit(QWidget *control)
{
    // Also leaves alone a label whose text is empty.
    if (neededWidth(control) == 0)
        return;
    const bool indicator = qobject_cast<QRadioButton *>(control) || qobject_cast<QCheckBox *>(control);
    // Back to the control's own look first, so that a caption that fits again is not left small.
    if (control->property(basePixelSizeProperty).isValid()) {
        if (indicator)
            control->setStyleSheet(QString());
        QFont font = control->font();
        font.setPixelSize(control->property(basePixelSizeProperty).toInt());
        control->setFont(font);
    }
    if (neededWidth(control) <= control->width())
        return;
    // Stored once, before the first change; storing it again after a shrink would make the small
    // size the new base.
    if (!control->property(basePixelSizeProperty).isValid())
        control->setProperty(basePixelSizeProperty, control->fontInfo().pixelSize());
    if (indicator) {
        // This replaces the whole style sheet and the reset above clears it, so these controls
        // cannot carry one of their own.
        control->setStyleSheet(QStringLiteral("spacing: %1px;").arg(tightSpacing));
        if (neededWidth(control) <= control->width())
            return;
    }
    QFont font = control->font();
    // From 12 pixels the sizes tried are 11, 10 and 9. A caption too wide even at 9 stays at 9.
    for (int size = control->fontInfo().pixelSize() - 1; size >= smallestPixelSize; --size) {
        font.setPixelSize(size);
        control->setFont(font);
        if (neededWidth(control) <= control->width())
            return;
    }
}

} // namespace CaptionFit
