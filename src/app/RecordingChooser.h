#pragma once
// Asks which parts of a recording to open when it holds several: an EDF file's sample rates, a
// MATLAB file's variables, an HDF5 file's datasets (as the tree of its groups). What cannot be read
// is listed with the reason, and what the file says beside its data (annotations, attributes) is
// shown.

#include "core/data/signals/SignalFiles.h"

#include <QDialog>
#include <QStringList>
#include <optional>

class QTreeWidget;

class RecordingChooser : public QDialog
{
    Q_OBJECT

public:
    RecordingChooser(const QString &path, const SignalFileContents &contents, bool russian, QWidget *parent = nullptr);

    // The ids of the chosen parts.
    QStringList chosen() const;
    QTreeWidget *tree() const { return tree_; }

private:
    void updateOk();

    const SignalFileContents &contents_;
    QTreeWidget *tree_;
    QPushButton *ok_ = nullptr;
};

// A recording's fact in words of the language (see SignalFacts).
QString wordedFact(const SignalFact &fact, bool russian);
QStringList wordedFacts(const std::vector<SignalFact> &facts, bool russian);

// Describes the file and, when it holds several parts or notes worth reading, asks; the ids to
// read (empty: the reader's own choice), or nothing when the user cancelled. Throws AppError
// naming the file when it cannot be read.
std::optional<QStringList> chooseRecordingParts(const QString &path, SignalFormat format, bool russian, QWidget *parent);
