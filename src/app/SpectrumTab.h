#pragma once
// The Spectrum tab: the power spectrum of a column (Welch or the periodogram), its dominant peaks
// and its spectrogram. It builds and owns its controls; the computation runs off the window's
// thread with progress and Cancel, and a cancelled or failed one leaves the chart as it was.

#include "app/WindowTab.h"
#include "core/ColumnSpectrum.h"

#include <QObject>
#include <QString>
#include <optional>

class QCheckBox;
class QComboBox;
class QCPColorMap;
class QCPColorScale;
class QCPGraph;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;
class QWidget;
class Document;
class RunLock;
class VespralChart;

class SpectrumTab : public WindowTab
{
    Q_OBJECT
public:
    // Builds the controls on the sheet.
    SpectrumTab(QWidget *sheet, Document &document, QObject *parent = nullptr);
    ~SpectrumTab() override;

    // The window's run lock then holds the Construct buttons while a spectrum is computed.
    void useRunLock(RunLock &lock);

    VespralChart *chart() const { return chart_; }
    // The look of the spectrum's chart before anything is drawn: the command line's pictures
    // make theirs with it.
    static void setUpChart(VespralChart *chart);
    QWidget *sheet() const override { return sheet_; }
    QString caption() const override { return QStringLiteral("Spectrum"); }
    // The spectrum has the portraits' place beside its controls.
    void fitTo(const WindowSize &size) override;

    // The choice the controls show.
    SpectrumTabChoice choice() const;
    // Reads the column and computes; false when nothing was drawn (no number, cancelled).
    // Throws AppError on a time column that gives no step.
    bool construct();
    // The last spectrum drawn, if any.
    const std::optional<ColumnSpectrum> &result() const { return result_; }
    // What the read-out shows for the pointer at a pixel of the chart: frequency, period and
    // density, or time, frequency and density on the spectrogram.
    QString readoutAt(const QPoint &pixel) const;
    // Shows the spectrum or the spectrogram as the view buttons say, on the axes they say.
    void showView();
    void clear();
    // A spectrum already drawn takes the language of the moment: its note, peaks and axes.
    void retranslate();
    // The spectrogram is shown.
    bool showsSpectrogram() const;
    // The time on the spectrogram's axis of the start of a row (a sample of the column), and back.
    double timeOfRow(double row) const;
    double rowOfTime(double time) const;

    // Controls, named as their objectName.
    QComboBox *SpectrumColumn = nullptr;
    QGroupBox *SpectrumSmoothing = nullptr;
    QRadioButton *SpectrumNoSmoothing = nullptr;
    QRadioButton *SpectrumLsm = nullptr;
    QRadioButton *SpectrumSpline = nullptr;
    QLabel *SpectrumDegreeLabel = nullptr;
    QSpinBox *SpectrumDegree = nullptr;
    QCheckBox *SpectrumTimeUnits = nullptr;
    QComboBox *SpectrumTimeColumn = nullptr;
    QGroupBox *SpectrumDetrend = nullptr;
    QRadioButton *SpectrumDetrendNone = nullptr;
    QRadioButton *SpectrumDetrendMean = nullptr;
    QRadioButton *SpectrumDetrendLinear = nullptr;
    QGroupBox *SpectrumMethod = nullptr;
    QRadioButton *SpectrumWelch = nullptr;
    QRadioButton *SpectrumPeriodogram = nullptr;
    QLabel *SpectrumSegmentLabel = nullptr;
    QComboBox *SpectrumSegment = nullptr;
    QGroupBox *SpectrumView = nullptr;
    QRadioButton *SpectrumPower = nullptr;
    QRadioButton *SpectrumGram = nullptr;
    QCheckBox *SpectrumLogPower = nullptr;
    QCheckBox *SpectrumLogFrequency = nullptr;
    QPushButton *SpectrumConstruct = nullptr;
    QLabel *SpectrumNote = nullptr;
    QLabel *SpectrumPeaksLabel = nullptr;
    QTableWidget *SpectrumPeaks = nullptr;
    QLabel *SpectrumReadout = nullptr;

private:
    void build();
    void fillChoosers();
    void draw();
    void drawPower();
    void drawSpectrogram();
    void listPeaks();
    void labelAxes();
    QString unitsText() const;
    QString noteText() const;
    static bool russian();

    QWidget *sheet_;
    Document &document_;
    RunLock *lock_ = nullptr;
    int run_ = -1;
    VespralChart *chart_ = nullptr;
    QCPGraph *graph_ = nullptr;
    QCPColorMap *map_ = nullptr;
    QCPColorScale *scale_ = nullptr;
    bool scaleShown_ = false;
    std::optional<ColumnSpectrum> result_;
    SpectrumTabChoice shown_;
    QString columnName_;
    QString timeName_;
};
