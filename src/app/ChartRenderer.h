#pragma once
// The document's charts drawn without a window, for the command line: set up, filled and styled
// by the code the window uses, at the sizes the window gives its charts as it opens, so that a
// picture equals the window's Save as a picture.

#include <QList>
#include <QSize>
#include <array>
#include <memory>

class Document;
class FastCurve;
class FastGraph;
class VespralChart;

class ChartRenderer
{
public:
    // What of the options changes a picture, as the window's show step applies them.
    struct Look
    {
        bool toolBarShown = true; // a hidden tool bar makes the charts taller
        bool graphLegend = true;
        bool graph3D = false;
        bool phaseLegend = false;
        bool pseudoPhaseLegend = false;
        int graphLineWidth = 1;
        int phaseLineWidth = 1;
        int pseudoPhaseLineWidth = 1;
        bool russian = false; // the language of the charts' read-outs
        bool axisValues = false;
    };
    // The user's stored options; a missing one is its form default. Nothing is written.
    static Look storedLook();

    // Draws the document's standing curves (the portraits' values are computed again into its
    // state record).
    ChartRenderer(Document &document, const Look &look);
    ~ChartRenderer();
    ChartRenderer(const ChartRenderer &) = delete;
    ChartRenderer &operator=(const ChartRenderer &) = delete;

    // Chart1, Chart2, Chart3, Chart4, the invariants' Chart7 and Chart8 and the spectrum's (the
    // last three empty: they are not kept in projects), in the order of ChartExport::chartStems(),
    // each at the size the window gives it as it opens.
    QList<VespralChart *> charts() const;

private:
    void drawGraph(Document &document);
    void drawPortraits(Document &document);
    void apply(const Look &look);

    std::array<std::unique_ptr<VespralChart>, 7> charts_;
    std::array<FastGraph *, 6> graphSeries_{};
    FastCurve *phase_ = nullptr;
    FastCurve *pseudoPhase_ = nullptr;
};
