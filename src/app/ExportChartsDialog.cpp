/*
 * Builds the dialog that asks which charts to export, in what format and size, and under what file
 * name. The constructor makes one check box per title and wires the boxes and the name field to
 * updateAcceptable(), which decides whether OK can be pressed. The dialog writes no image itself:
 * choice() reads the controls when called and hands the answers back as plain values.
 */
#include "app/ExportChartsDialog.h"

#include "app/Localisation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QString tr2(bool russian, const char *english) { return Localisation::translated(english, russian); }

} // namespace

ExportChartsDialog::ExportChartsDialog(const QStringList &chartTitles, bool russian, QWidget *parent)
    : QDialog(parent), russian_(russian)
{
    setObjectName(QStringLiteral("ExportChartsDialog"));
    setWindowTitle(tr2(russian, "Export charts"));

    auto *layout = new QVBoxLayout(this);
    auto *chartsBox = new QGroupBox(tr2(russian, "Charts"), this);
    auto *chartsLayout = new QVBoxLayout(chartsBox);
    for (int i = 0; i < chartTitles.size(); ++i) {
        auto *check = new QCheckBox(chartTitles[i], chartsBox);
        check->setObjectName(QStringLiteral("ExportChart%1").arg(i + 1));
        check->setChecked(true);
        // Connected after setChecked(true) on purpose: the toggled signal would otherwise run
        // updateAcceptable() before base_ and ok_ have been created.
        connect(check, &QCheckBox::toggled, this, &ExportChartsDialog::updateAcceptable);
        chartsLayout->addWidget(check);
        charts_.append(check);
    }
    layout->addWidget(chartsBox);

    auto *form = new QFormLayout;
    format_ = new QComboBox(this);
    format_->setObjectName(QStringLiteral("ExportFormat"));
    format_->addItem(QStringLiteral("PNG"), int(ChartExport::Format::Png));
    format_->addItem(QStringLiteral("SVG"), int(ChartExport::Format::Svg));
    format_->addItem(QStringLiteral("PDF"), int(ChartExport::Format::Pdf));
    format_->addItem(QStringLiteral("BMP"), int(ChartExport::Format::Bmp));
    form->addRow(tr2(russian, "Format:"), format_);

    ownSize_ = new QCheckBox(tr2(russian, "As on the screen"), this);
    ownSize_->setObjectName(QStringLiteral("ExportOwnSize"));
    ownSize_->setChecked(true);
    width_ = new QSpinBox(this);
    width_->setObjectName(QStringLiteral("ExportWidth"));
    height_ = new QSpinBox(this);
    height_->setObjectName(QStringLiteral("ExportHeight"));
    for (QSpinBox *spin : {width_, height_}) {
        spin->setRange(16, 16384);
        // Starts disabled to match ownSize_, which was ticked before its toggled signal is
        // connected, so the handler below does not run for that first state.
        spin->setEnabled(false);
    }
    width_->setValue(1600);
    height_->setValue(1000);
    connect(ownSize_, &QCheckBox::toggled, this, [this](bool own) {
        width_->setEnabled(!own);
        height_->setEnabled(!own);
    });
    auto *sizeRow = new QHBoxLayout;
    sizeRow->addWidget(ownSize_);
    sizeRow->addWidget(width_);
    sizeRow->addWidget(height_);
    form->addRow(tr2(russian, "Size:"), sizeRow);

    base_ = new QLineEdit(this);
    base_->setObjectName(QStringLiteral("ExportBase"));
    connect(base_, &QLineEdit::textChanged, this, &ExportChartsDialog::updateAcceptable);
    auto *browse = new QPushButton(tr2(russian, "Browse…"), this);
    connect(browse, &QPushButton::clicked, this, &ExportChartsDialog::browse);
    auto *baseRow = new QHBoxLayout;
    baseRow->addWidget(base_);
    baseRow->addWidget(browse);
    form->addRow(tr2(russian, "File name:"), baseRow);
    layout->addLayout(form);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    buttons->button(QDialogButtonBox::Cancel)->setText(tr2(russian, "Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Sets the first state of OK by hand, now that every control it reads exists: the name is
    // still empty, so OK starts disabled.
    updateAcceptable();
}

ExportChartsDialog::Choice ExportChartsDialog::choice() const
{
    Choice result;
    // Charts are reported by their position in the constructor's title list: with three titles and
    // the second unticked, the result holds 0 and 2.
    for (int i = 0; i < charts_.size(); ++i) {
        if (charts_[i]->isChecked())
            result.charts.append(i);
    }
    result.format = static_cast<ChartExport::Format>(format_->currentData().toInt());
    // With "As on the screen" ticked, size stays as Choice initialises it and the numbers in the
    // disabled boxes are ignored.
    if (!ownSize_->isChecked())
        result.size = QSize(width_->value(), height_->value());
    result.base = base_->text();
    return result;
}

void ExportChartsDialog::setBase(const QString &base) { base_->setText(base); }

void ExportChartsDialog::browse()
{
    // The file dialog does not ask about replacing an existing file, and a cancelled one returns
    // an empty string, which leaves the typed name as it was.
    const QString chosen = QFileDialog::getSaveFileName(this, windowTitle(), base_->text(), QString(), nullptr,
                                                        QFileDialog::DontConfirmOverwrite);
    if (!chosen.isEmpty())
        base_->setText(chosen);
}

void ExportChartsDialog::updateAcceptable()
{
    bool any = false;
    for (const QCheckBox *check : charts_)
        any = any || check->isChecked();
    // A name of spaces alone counts as empty, and at least one chart must stay ticked.
    ok_->setEnabled(any && !base_->text().trimmed().isEmpty());
}
