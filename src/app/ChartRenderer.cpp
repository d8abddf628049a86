/*
 * Builds seven chart widgets without showing them and fills the first three from a document. The
 * constructor does all the work in a fixed order: set up the charts and create their series, give
 * sizes, draw the curves and portraits, and apply the look last. The drawing and styling steps use
 * the series pointers stored during set-up, so set-up has to come first. charts_ owns the widgets,
 * while the series pointers and the list from charts() only borrow. storedLook() stands apart and
 * turns the saved options into the look a caller may pass in.
 */
#include "app/ChartRenderer.h"

#include "app/AxisValues.h"
#include "app/ChartLayout.h"
#include "app/ChartSetup.h"
#include "app/FitRangeChart.h"
#include "app/GraphTab.h"
#include "app/InvariantsTab.h"
#include "app/PortraitTab.h"
#include "app/SettingsStore.h"
#include "app/SpectrumTab.h"
#include "app/VespralChart.h"
#include "core/CurveExport.h"
#include "core/Document.h"
#include "core/data/ShownText.h"

#include <algorithm>

namespace {

// Finds the table entry by its writeName, then reads the value under that entry's readName,
// falling back to the form default. The name must be one of the table's writeNames, as the result
// of the search is used directly.
bool storedOption(const QSettings &settings, const char *name)
{
    const auto &all = SettingsStore::visualSettings;
    const auto setting = std::find_if(all.begin(), all.end(), [name](const SettingsStore::VisualSetting &s) {
        return qstrcmp(s.writeName, name) == 0;
    });
    return SettingsStore::readBool(settings, QString::fromLatin1(setting->readName), setting->formDefault);
}

} // namespace

ChartRenderer::Look ChartRenderer::storedLook()
{
    const std::unique_ptr<QSettings> settings = SettingsStore::open();
    Look look;
    // With no settings stored, the member defaults of Look stand. The russian flag is not read
    // below either, so it stays false until the caller sets it.
    if (!SettingsStore::exists(*settings))
        return look;
    // The stored option has the opposite sense: true there means toolBarShown is false.
    look.toolBarShown = !storedOption(*settings, "HT");
    look.graphLegend = storedOption(*settings, "GraphLegend");
    look.graph3D = storedOption(*settings, "Graph3D");
    look.phaseLegend = storedOption(*settings, "PPLegend");
    look.pseudoPhaseLegend = storedOption(*settings, "PPPLegend");
    look.axisValues = storedOption(*settings, "AxisValues");
    // Of a Thin and Fat pair read with both false the thin form default stays; Fat wins otherwise.
    look.graphLineWidth = storedOption(*settings, "GraphLineTypeFat") ? 2 : 1;
    look.phaseLineWidth = storedOption(*settings, "PPLineTypeFat") ? 2 : 1;
    look.pseudoPhaseLineWidth = storedOption(*settings, "PPPLineTypeFat") ? 2 : 1;
    return look;
}

ChartRenderer::ChartRenderer(Document &document, const Look &look)
{
    // The first four are plain charts; the invariants' two are their own kind, made below.
    const char *names[] = {"Chart1", "Chart2", "Chart3", "Chart4"};
    for (std::size_t i = 0; i < 4; ++i) {
        charts_[i] = std::make_unique<VespralChart>();
        charts_[i]->setObjectName(QString::fromLatin1(names[i]));
    }
    ChartSetup::setUpTimeGraph(charts_[0].get());
    graphSeries_ = ChartSetup::addGraphSeries(charts_[0].get());
    for (std::size_t i = 1; i < 4; ++i)
        ChartSetup::setUpPortrait(charts_[i].get());
    // The invariants are not kept in projects either: their plots as the tab makes them, empty.
    auto divergence = std::make_unique<FitRangeChart>();
    auto dimension = std::make_unique<FitRangeChart>();
    InvariantsTab::setUpCharts(divergence.get(), dimension.get(), look.russian);
    // The positions in charts_ are a contract: charts() returns them in index order, and drawing
    // and styling address the charts by number.
    charts_[4] = std::move(divergence);
    charts_[5] = std::move(dimension);
    // Nor is the spectrum: an empty chart, as the tab's before a construction.
    charts_[6] = std::make_unique<VespralChart>();
    charts_[6]->setObjectName(QStringLiteral("SpectrumChart"));
    SpectrumTab::setUpChart(charts_[6].get());
    phase_ = ChartSetup::addPortraitCurve(charts_[1].get(), "Series6");
    pseudoPhase_ = ChartSetup::addPortraitCurve(charts_[2].get(), "LineSeries1");
    // The delay portrait is not kept in projects: it stands empty, as in a window just opened.
    ChartSetup::addPortraitCurve(charts_[3].get(), "LineSeries2");

    // The tool bar choice has to be known here, as it enters the sizes. The invariants' two charts
    // get no size in this block.
    const ChartLayout::Sizes sizes = ChartLayout::opening(ChartLayout::menuBarHeight(), look.toolBarShown);
    charts_[0]->resize(sizes.graph);
    charts_[1]->resize(sizes.portrait);
    charts_[2]->resize(sizes.portrait);
    charts_[3]->resize(sizes.delayPortrait);
    charts_[6]->resize(sizes.portrait);

    AxisValues::of(charts_[0].get())->followDocument(document);
    drawGraph(document);
    drawPortraits(document);
    apply(look);
}

// Defined here, where VespralChart is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete the charts.
ChartRenderer::~ChartRenderer() = default;

// The pointers are valid only while this renderer lives.
QList<VespralChart *> ChartRenderer::charts() const
{
    QList<VespralChart *> list;
    for (const auto &chart : charts_)
        list.append(chart.get());
    return list;
}

void ChartRenderer::drawGraph(Document &document)
{
    // A curve's slot is also its index in graphSeries_. The second bound stops at the six series,
    // so a curveCount() of 8 would draw slots 0 to 5.
    for (int slot = 0; slot < document.curveCount() && slot < int(graphSeries_.size()); ++slot) {
        const GraphCurve *standing = document.curve(slot);
        std::optional<GraphDrawing> drawing = document.recompute(slot);
        // An empty slot, or one that recomputes to nothing, leaves its series without points and
        // with its blank title.
        if (!standing || !drawing)
            continue;
        GraphTab::describe(graphSeries_[std::size_t(slot)], standing->choice, *drawing);
        GraphTab::fill(graphSeries_[std::size_t(slot)], *drawing);
    }
}

void ChartRenderer::drawPortraits(Document &document)
{
    // Only these two portraits are filled; the curve of Chart4 gets no data.
    const std::pair<PortraitKind, FastCurve *> portraits[] = {{PortraitKind::Phase, phase_},
                                                              {PortraitKind::PseudoPhase, pseudoPhase_}};
    for (const auto &[kind, curve] : portraits) {
        const std::optional<PortraitChoice> choice = document.portrait(kind);
        // constructPortrait() must succeed before portraitPoints() is read below. Without a choice
        // or a result the curve stays empty.
        if (!choice || !document.constructPortrait(kind, *choice))
            continue;
        // The legend titles the choosers give the window.
        const QString x = ShownText::cell(document.cells(), choice->column, 0);
        // If the chosen column's cell 0 shows P, a phase portrait gets x "P" and y "d(P)"; a
        // pseudo-phase portrait takes y from cell 0 of its second column.
        const QString y = kind == PortraitKind::Phase ? QStringLiteral("d(") + x + QStringLiteral(")")
                                                      : ShownText::cell(document.cells(), choice->columnY, 0);
        curve->setName(kind == PortraitKind::Phase ? x : CurveExport::pseudoPhaseSeriesName(x, y));
        const PortraitPoints points = document.portraitPoints(kind);
        PortraitTab::describe(curve, choice->smoothing == Smoothing::LeastSquares, choice->degree, x, y, points);
        PortraitTab::fill(curve, points);
    }
}

void ChartRenderer::apply(const Look &look)
{
    VespralChart &graph = *charts_[0];
    graph.legend->setVisible(look.graphLegend);
    graph.setView3D(look.graph3D);
    for (FastGraph *series : graphSeries_)
        ChartSetup::setLineWidth(series, look.graphLineWidth);
    charts_[1]->legend->setVisible(look.phaseLegend);
    ChartSetup::setLineWidth(phase_, look.phaseLineWidth);
    charts_[2]->legend->setVisible(look.pseudoPhaseLegend);
    ChartSetup::setLineWidth(pseudoPhase_, look.pseudoPhaseLineWidth);
    const auto language = look.russian ? ChartReadout::Language::Russian : ChartReadout::Language::English;
    for (const auto &chart : charts_)
        chart->setReadoutLanguage(language);
    // ChartSetup attached an AxisValues to the first four charts, so the loop stops there, unlike
    // the read-out language above.
    for (std::size_t i = 0; i < 4; ++i)
        AxisValues::of(charts_[i].get())->setShown(look.axisValues);
}
