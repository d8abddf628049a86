/*
 * Extends the plain legend entry with a remark on smoothing and derivative after the curve's
 * title. describe() swaps the plain entry for this one; from then on minimumOuterSizeHint() asks
 * for the room and draw() paints, and both take the wording from note(), so the measured and the
 * painted text agree. The title itself stays with the base class, and the note is painted to the
 * right of it.
 */
#include "app/SeriesLegend.h"

#include "app/VespralChart.h"

SeriesLegendItem::SeriesLegendItem(QCPLegend *legend, QCPAbstractPlottable *plottable)
    : QCPPlottableLegendItem(legend, plottable)
{
}

void SeriesLegendItem::describe(QCPAbstractPlottable *plottable)
{
    QCPLegend *legend = plottable->parentPlot() ? plottable->parentPlot()->legend : nullptr;
    if (!legend)
        return;
    QCPPlottableLegendItem *plain = legend->itemWithPlottable(plottable);
    // An entry that is already of this kind stays, so describing a series twice adds nothing.
    if (qobject_cast<SeriesLegendItem *>(plain))
        return;
    // In the plain entry's place, so that the entries keep the series' order.
    QList<QCPAbstractLegendItem *> after;
    // addItem() appends, so the entries behind the plain one have to step aside. With A, B, C and
    // B described, C is taken out, the new B goes to the end and C follows it.
    if (plain) {
        bool past = false;
        for (int i = 0; i < legend->itemCount(); ++i) {
            if (past)
                after.append(legend->item(i));
            past = past || legend->item(i) == plain;
        }
        // removeItem() deletes the plain entry, while take() only detaches the others, which are
        // added again below.
        legend->removeItem(plain);
        for (QCPAbstractLegendItem *item : after)
            legend->take(item);
        // Rearranging closes the cells left empty before anything is appended.
        legend->setFillOrder(legend->fillOrder(), true);
    }
    legend->addItem(new SeriesLegendItem(legend, plottable));
    for (QCPAbstractLegendItem *item : after)
        legend->addItem(item);
}

QString SeriesLegendItem::note() const
{
    const QCPAbstractPlottable *series = mPlottable;
    if (!series || series->name().trimmed().isEmpty())
        return {};
    const auto *chart = qobject_cast<const VespralChart *>(series->parentPlot());
    const ChartReadout::Language language = chart ? chart->readoutLanguage() : ChartReadout::Language::English;
    if (const auto *graph = qobject_cast<const FastGraph *>(series)) {
        const ChartReadout::GraphCurve &curve = graph->readout();
        return ChartReadout::legendNote(curve.smoothing, curve.degree, curve.derivative, language);
    }
    if (const auto *portrait = qobject_cast<const FastCurve *>(series)) {
        const ChartReadout::PortraitCurve &curve = portrait->readout();
        // This read-out is passed on without a derivative, hence the fixed false.
        return ChartReadout::legendNote(curve.smoothing, curve.degree, false, language);
    }
    return {};
}

QString SeriesLegendItem::text() const
{
    const QString title = mPlottable ? mPlottable->name() : QString();
    const QString tail = note();
    return tail.isEmpty() ? title : title + QString::fromUtf8(kSeparator) + tail;
}

QFont SeriesLegendItem::noteFont() const
{
    QFont font = getFont();
    font.setBold(false);
    return font;
}

QColor SeriesLegendItem::noteColor() const
{
    // The title's colour, lightened: the title stands out, the note reads as a remark on it.
    const QColor colour = getTextColor();
    // Moves a channel 45 % of the way to 255 in whole numbers: 0 becomes 114, 200 becomes 224, and
    // 255 stays.
    auto lighter = [](int c) { return c + (255 - c) * 45 / 100; };
    return QColor(lighter(colour.red()), lighter(colour.green()), lighter(colour.blue()));
}

int SeriesLegendItem::titleWidth() const
{
    const QFontMetrics metrics(getFont());
    return metrics
        .boundingRect(0, 0, 0, mParentLegend->iconSize().height(), Qt::TextDontClip, mPlottable->name())
        .width();
}

void SeriesLegendItem::draw(QCPPainter *painter)
{
    QCPPlottableLegendItem::draw(painter);
    const QString tail = note();
    if (tail.isEmpty())
        return;
    const QSize iconSize = mParentLegend->iconSize();
    // The note starts where the base class ends the title: after the icon, the padding and the
    // title's measured width.
    const int left = mRect.x() + iconSize.width() + mParentLegend->iconTextPadding() + titleWidth();
    const QString shown = QString::fromUtf8(kSeparator) + tail;
    painter->setFont(noteFont());
    painter->setPen(QPen(noteColor()));
    const QFontMetrics title(getFont());
    const QRect rect = painter->fontMetrics().boundingRect(0, 0, 0, iconSize.height(), Qt::TextDontClip, shown);
    // On the title's line: the two faces share their baseline.
    const int top = mRect.y() + title.ascent() - painter->fontMetrics().ascent();
    const int height = std::max({rect.height(), iconSize.height(), title.height()});
    painter->drawText(left, top, rect.width(), height, Qt::TextDontClip, shown);
}

QSize SeriesLegendItem::minimumOuterSizeHint() const
{
    QSize size = QCPPlottableLegendItem::minimumOuterSizeHint();
    const QString tail = note();
    if (!tail.isEmpty()) {
        // Only the width grows, measured in the note's own font with the separator included, as
        // draw() paints it.
        const QFontMetrics metrics(noteFont());
        size.rwidth() += metrics.horizontalAdvance(QString::fromUtf8(kSeparator) + tail);
    }
    return size;
}
