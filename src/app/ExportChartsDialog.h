#pragma once
// File → Export charts…: which charts, the format, the size and the file name to write them to.

#include "app/ChartExport.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class ExportChartsDialog : public QDialog
{
    Q_OBJECT
public:
    struct Choice
    {
        QList<int> charts;          // indices into the chart titles given
        ChartExport::Format format = ChartExport::Format::Png;
        QSize size;                 // empty: each chart at its own size
        QString base;               // the file name without the chart's stem and suffix
    };

    // chartTitles: the charts offered, in the order of their file stems.
    ExportChartsDialog(const QStringList &chartTitles, bool russian, QWidget *parent = nullptr);

    Choice choice() const;
    void setBase(const QString &base);

private:
    void browse();
    void updateAcceptable();

    bool russian_;
    QList<QCheckBox *> charts_;
    QComboBox *format_ = nullptr;
    QCheckBox *ownSize_ = nullptr;
    QSpinBox *width_ = nullptr;
    QSpinBox *height_ = nullptr;
    QLineEdit *base_ = nullptr;
    QPushButton *ok_ = nullptr;
};
