#pragma once
// Asks how a text table is split: the guessed options as controls, and the first rows as they
// will load, redone whenever an option changes.

#include "app/Localisation.h"
#include "core/data/TextTable.h"

#include <QByteArray>
#include <QDialog>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
class QTableWidget;

class TextImportDialog : public QDialog
{
    Q_OBJECT

public:
    // head: the file's first bytes, cutShort when it goes on after them.
    TextImportDialog(QByteArray head, bool cutShort, const TextTableGuess &guess, const TextTableOptions &preset,
                     Localisation::Language language, QWidget *parent = nullptr);

    TextTableOptions options() const;
    bool dontAskAgain() const;

    // How many rows the preview shows, the name row not counted.
    static constexpr int kPreviewRows = 20;

private:
    void setOptions(const TextTableOptions &options);
    void updatePreview();
    void showProblems(const QString &text);
    void showBlocks(const std::vector<std::int64_t> &blocks);

    QByteArray head_;
    bool cutShort_;
    QComboBox *encoding_;
    QComboBox *delimiter_;
    QCheckBox *quoted_;
    QCheckBox *header_;
    QCheckBox *comments_;
    QComboBox *ragged_;
    QComboBox *blocks_;
    QLabel *blocksFound_;
    QLabel *blocksCaption_;
    QString blocksWording_;
    QSpinBox *skipLines_;
    QLabel *skipped_;
    QTableWidget *preview_;
    QLabel *problems_;
    QCheckBox *dontAsk_;
};

// The options to open a file with: from the dialog (in the window's language), or straight from the guess (or the choice
// remembered for such files) when the user said not to ask again and the guess is clear.
// Nothing when the dialog is cancelled. Throws AppError when the file cannot be read.
std::optional<TextTableOptions> chooseTextTableOptions(const QString &path, QWidget *parent);
