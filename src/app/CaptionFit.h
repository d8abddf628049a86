#pragma once
// Captions in controls of fixed, designed sizes: a caption that does not fit its control (a
// Russian one, mostly) gets narrower spacing, then a slightly smaller font, for that control only.

class QWidget;

namespace CaptionFit {

// The width the control's caption needs, frame, indicator and spacing included; 0 for a control
// without a caption of its own.
int neededWidth(const QWidget *control);

// Brings the control back to its own look, then narrows it step by step until its caption fits.
void fit(QWidget *control);

} // namespace CaptionFit
