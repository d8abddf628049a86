/*
 * Keeps a selection of rows as sorted, disjoint, half-open bands. The setters shown all end in
 * setBands, which normalises its input before storing it; contains and rowCount rely on that order
 * and on the absence of overlaps.
 */
#include "core/TimeWindow.h"

namespace timewindow {

// After sorting by start, one pass joins bands that overlap or touch: [0,5) and [5,8) become
// [0,8). The maximum keeps a contained band from shortening its host: [0,10) with [2,4) stays
// [0,10).
std::vector<Band> normalised(std::vector<Band> bands)
{
    std::erase_if(bands, [](const Band &band) { return band.end <= band.first; });
    std::sort(bands.begin(), bands.end(), [](const Band &a, const Band &b) { return a.first < b.first; });
    std::vector<Band> merged;
    for (const Band &band : bands) {
        if (!merged.empty() && band.first <= merged.back().end)
            merged.back().end = std::max(merged.back().end, band.end);
        else
            merged.push_back(band);
    }
    return merged;
}

std::vector<std::pair<std::int64_t, std::int64_t>> pointRanges(const std::vector<Band> &bands, RowMapping mapping,
                                                                std::int64_t count)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
    for (const Band &band : bands) {
        // A band may cover no point under the mapping; such empty ranges are dropped, so the
        // result can be shorter than bands.
        const auto range = mapping.pointsOf(band, count);
        if (range.second > range.first)
            ranges.push_back(range);
    }
    return ranges;
}

} // namespace timewindow

bool TimeWindow::contains(std::int64_t row) const
{
    // Finds the first band starting after the row; only the one before it can hold the row. With
    // [2,5) and [8,10), row 6 is tested against [2,5) and refused.
    const auto after = std::upper_bound(bands_.begin(), bands_.end(), row,
                                        [](std::int64_t r, const Band &band) { return r < band.first; });
    return after != bands_.begin() && row < std::prev(after)->end;
}

std::int64_t TimeWindow::rowCount() const
{
    std::int64_t rows = 0;
    for (const Band &band : bands_)
        rows += band.size();
    return rows;
}

void TimeWindow::setRows(std::int64_t first, std::int64_t end)
{
    // Bounds may come in either order; equal ones give an empty band, which clears the window.
    if (end < first)
        std::swap(first, end);
    setBands({{first, end}});
}

void TimeWindow::setBands(std::vector<Band> bands)
{
    bands = timewindow::normalised(std::move(bands));
    // Compared after normalising, so a different spelling of the same rows emits no signal.
    if (bands == bands_)
        return;
    bands_ = std::move(bands);
    Q_EMIT changed();
}

void TimeWindow::clear() { setBands({}); }

QString TimeWindow::describe(bool russian) const
{
    if (empty())
        return {};
    auto range = [](const Band &band) {
        // Rows are shown from 1, and the exclusive end already equals the last row's shown number:
        // [4,9) reads 5–9.
        return band.size() == 1 ? QString::number(band.first + 1)
                                : QStringLiteral("%1–%2").arg(band.first + 1).arg(band.end);
    };
    QString text = russian ? QStringLiteral("Окно: строки ") : QStringLiteral("Window: rows ");
    constexpr std::size_t Listed = 3;
    for (std::size_t i = 0; i < bands_.size() && i < Listed; ++i)
        text += (i ? QStringLiteral(", ") : QString()) + range(bands_[i]);
    if (bands_.size() > Listed)
        text += QStringLiteral(", …");
    if (bands_.size() > 1)
        text += russian ? QStringLiteral(" (%1 полос, %2 строк)").arg(bands_.size()).arg(rowCount())
                        : QStringLiteral(" (%1 bands, %2 rows)").arg(bands_.size()).arg(rowCount());
    return text;
}
