/*
 * Settles how a text table is to be split before it is opened. chooseTextTableOptions() reads the
 * file's head, guesses from it and looks up a preset; it then returns that preset at once or puts
 * it before the user in the dialog. The controls are the dialog's only record of the options:
 * setOptions() fills them, options() reads them back, and a change in one of them runs
 * updatePreview(), which imports the head again into a store of its own. Only an accepted dialog
 * is remembered.
 */
#include "app/TextImportDialog.h"

#include "app/PreviewTable.h"

#include "core/base/AppError.h"
#include "core/data/CellStore.h"
#include "core/data/TextImportMemory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The delimiter goes into the box as item data, while the caption is a key for the translation, so
// options() works the same in either language.
struct Choice
{
    char delimiter;
    const char *english; // its Russian is in the translation table
};

// The order here is the order in the box. Tab comes first and so stands selected until
// selectData() finds another.
constexpr Choice kDelimiterCaptions[] = {
    {'\t', "Tab"},
    {';', "Semicolon"},
    {',', "Comma"},
    {'|', "Pipe |"},
    {' ', "Blanks (runs of spaces and tabs)"},
    {':', "Colon"},
};

// Selects by the stored value, not by position. A value with no entry gives index -1 and leaves
// the box as it was; passing -1 on would empty the box, and options() would then read 0 from it.
void selectData(QComboBox *box, const QVariant &data)
{
    const int index = box->findData(data);
    if (index >= 0)
        box->setCurrentIndex(index);
}

} // namespace

// Only the decimal label is worded from the guess; the controls themselves start from the preset,
// which may differ from it.
TextImportDialog::TextImportDialog(QByteArray head, bool cutShort, const TextTableGuess &guess,
                                   const TextTableOptions &preset, Localisation::Language language, QWidget *parent)
    : QDialog(parent), head_(std::move(head)), cutShort_(cutShort)
{
    const auto words = [language](const char *english) { return Localisation::translated(english, language); };
    setObjectName(QStringLiteral("TextImportDialog"));
    setWindowTitle(words("Import text table"));

    encoding_ = new QComboBox(this);
    encoding_->setObjectName(QStringLiteral("EncodingBox"));
    for (const TextEncoding encoding : kTextEncodings)
        encoding_->addItem(encodingName(encoding), static_cast<int>(encoding));

    delimiter_ = new QComboBox(this);
    delimiter_->setObjectName(QStringLiteral("DelimiterBox"));
    for (const Choice &choice : kDelimiterCaptions)
        delimiter_->addItem(words(choice.english), int(choice.delimiter));

    // Held in a local only: the separator is told to the user but is no option, so options() has
    // nothing to read from it.
    auto *decimal = new QLabel(this);
    decimal->setObjectName(QStringLiteral("DecimalLabel"));
    decimal->setText(guess.decimalSeparator == u','
                         ? words("comma, as the file's numbers have it (both separators are read)")
                         : words("point, as the file's numbers have it (both separators are read)"));

    quoted_ = new QCheckBox(words("Fields in double quotes may hold delimiters and line breaks"),
                            this);
    quoted_->setObjectName(QStringLiteral("QuotedBox"));
    header_ = new QCheckBox(words("The first row holds the column names"),
                            this);
    header_->setObjectName(QStringLiteral("HeaderBox"));
    comments_ = new QCheckBox(words("Skip lines beginning with #"), this);
    comments_->setObjectName(QStringLiteral("CommentsBox"));
    ragged_ = new QComboBox(this);
    ragged_->setObjectName(QStringLiteral("RaggedBox"));
    ragged_->addItem(words("Fill up with empty cells"), int(RaggedRows::Pad));
    ragged_->addItem(words("Leave out and report"), int(RaggedRows::Report));

    blocks_ = new QComboBox(this);
    blocks_->setObjectName(QStringLiteral("BlocksBox"));
    blocks_->addItem(words("All blocks as one"), int(TextBlocks::AllAsOne));
    blocks_->addItem(words("First block only"), int(TextBlocks::FirstOnly));
    blocksFound_ = new QLabel(this);
    blocksFound_->setObjectName(QStringLiteral("BlocksLabel"));
    // Kept as a member because showBlocks() fills it in again at each preview, when the
    // constructor's language is no longer at hand. %1 is the number of blocks, %2 their row counts
    // and %3 the mark that more follows.
    blocksWording_ = words("Blocks of rows parted by blank lines: %1 (rows: %2%3)");
    blocksCaption_ = new QLabel(words("Blocks:"), this);

    skipLines_ = new QSpinBox(this);
    skipLines_->setObjectName(QStringLiteral("SkipLinesBox"));
    // The spin box holds to this range by itself, so a preset outside it is brought to the nearer
    // end by setValue().
    skipLines_->setRange(0, 1000);
    skipped_ = new QLabel(this);
    skipped_->setObjectName(QStringLiteral("SkippedLinesLabel"));
    // The label shows the file's own text. With automatic detection, a line that looks like HTML
    // would be rendered as such instead of being shown as it stands.
    skipped_->setTextFormat(Qt::PlainText);
    skipped_->setWordWrap(true);

    preview_ = makePreviewTable(this);
    problems_ = new QLabel(this);
    problems_->setObjectName(QStringLiteral("ProblemsLabel"));
    problems_->setWordWrap(true);
    problems_->setTextFormat(Qt::PlainText);

    dontAsk_ = new QCheckBox(words("Don't ask again for files like this"), this);
    dontAsk_->setObjectName(QStringLiteral("DontAskBox"));
    // Starts from the remembered answer, which goes back to remember() unchanged if the user
    // leaves the box alone.
    dontAsk_->setChecked(TextImportMemory::dontAskAgain());

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(words("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *form = new QFormLayout;
    form->addRow(words("Encoding:"), encoding_);
    form->addRow(words("Lines before the table:"), skipLines_);
    form->addRow(QString(), skipped_);
    form->addRow(words("Delimiter:"), delimiter_);
    form->addRow(words("Decimal separator:"), decimal);
    form->addRow(QString(), quoted_);
    form->addRow(QString(), header_);
    form->addRow(QString(), comments_);
    form->addRow(words("Short rows:"), ragged_);
    form->addRow(blocksCaption_, blocks_);
    form->addRow(QString(), blocksFound_);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(preview_, 1);
    layout->addWidget(problems_);
    layout->addWidget(dontAsk_);
    layout->addWidget(buttons);
    resize(640, 520);

    // The controls are filled before their signals are connected. The other way round, each value
    // that differs from the default would import the head again, with the later controls not yet
    // set.
    setOptions(preset);
    for (QComboBox *box : {encoding_, delimiter_, ragged_, blocks_})
        connect(box, &QComboBox::currentIndexChanged, this, &TextImportDialog::updatePreview);
    for (QCheckBox *box : {quoted_, header_, comments_})
        connect(box, &QCheckBox::toggled, this, &TextImportDialog::updatePreview);
    connect(skipLines_, &QSpinBox::valueChanged, this, &TextImportDialog::updatePreview);
    updatePreview();
}

void TextImportDialog::setOptions(const TextTableOptions &options)
{
    selectData(encoding_, static_cast<int>(options.encoding));
    selectData(delimiter_, int(options.delimiter));
    quoted_->setChecked(options.quoted);
    header_->setChecked(options.header);
    comments_->setChecked(options.skipComments);
    selectData(ragged_, int(options.ragged));
    skipLines_->setValue(options.skipLines);
    selectData(blocks_, int(options.blocks));
}

// Read from the widgets at each call, so the result is current during the preview and also after
// exec() has returned. The casts undo the int values stored as item data in the constructor.
TextTableOptions TextImportDialog::options() const
{
    TextTableOptions options;
    options.encoding = static_cast<TextEncoding>(encoding_->currentData().toInt());
    options.delimiter = static_cast<char>(delimiter_->currentData().toInt());
    options.quoted = quoted_->isChecked();
    options.header = header_->isChecked();
    options.skipComments = comments_->isChecked();
    options.ragged = static_cast<RaggedRows>(ragged_->currentData().toInt());
    options.skipLines = skipLines_->value();
    options.blocks = static_cast<TextBlocks>(blocks_->currentData().toInt());
    return options;
}

bool TextImportDialog::dontAskAgain() const { return dontAsk_->isChecked(); }

// The file's first lines through the import itself, so the preview is what will load.
void TextImportDialog::updatePreview()
{
    const QByteArrayView lines = completeLines(head_, cutShort_);
    // A store for this call alone: the preview's cells go here and vanish at the end.
    CellStore cells;
    TextTableImportResult result;
    try {
        // The lines left out, as they stand, so that a title is seen to be one.
        QStringList skipped = skippedLines(lines, options());
        // Cut to 560 pixels in the dialog's font, because the label wraps and one long line could
        // otherwise push the table down.
        for (QString &line : skipped)
            line = fontMetrics().elidedText(line, Qt::ElideRight, 560);
        skipped_->setText(skipped.join(u'\n'));
        skipped_->setVisible(!skipped.isEmpty());
        showBlocks(textTableBlocks(lines, options()));
        result = importTextTable(cells, QByteArray(lines.data(), lines.size()), options());
    } catch (const AppError &error) {
        // clear() takes the items and headers but keeps the table's size, so the counts are set to
        // 0 as well. The error is shown here and not passed on: the user can still pick options
        // that work.
        preview_->clear();
        preview_->setRowCount(0);
        preview_->setColumnCount(0);
        showProblems(error.message());
        return;
    }
    showInPreview(preview_, cells, result.rows - 1, result.cols, kPreviewRows);
    showProblems(result.problemMessage());
}

// The blocks are told, and the choice between them offered, only where there are several.
void TextImportDialog::showBlocks(const std::vector<std::int64_t> &blocks)
{
    QStringList rows;
    for (const std::int64_t count : blocks)
        rows << QLocale().toString(qlonglong(count));
    // Of the file's first bytes only, when it goes on after them.
    const QString more = cutShort_ ? QStringLiteral(", …") : QString();
    // The two-argument arg() fills %2 and %3 in one pass. Blocks of 12 and 7 rows in a file that
    // goes on read "2 (rows: 12, 7, …)".
    blocksFound_->setText(blocksWording_.arg(blocks.size()).arg(rows.join(QStringLiteral(", ")), more));
    // The choice also stays in sight while "First block only" is selected (index 1). Otherwise an
    // option that leaves one block would hide the box and with it the way back.
    const bool several = blocks.size() > 1 || blocks_->currentIndex() != 0;
    blocksFound_->setVisible(blocks.size() > 1);
    blocks_->setVisible(several);
    blocksCaption_->setVisible(several);
}

// The line under the preview takes room only when there is something to say.
void TextImportDialog::showProblems(const QString &text)
{
    problems_->setText(text);
    problems_->setVisible(!text.isEmpty());
}

// Cancelling returns before remember(), so a dismissed dialog changes nothing for later files.
std::optional<TextTableOptions> chooseTextTableOptions(const QString &path, QWidget *parent)
{
    bool cutShort = false;
    QByteArray head = readTextTableHead(path, &cutShort);
    TextTableGuess guess;
    try {
        // Only errors of the guess get the path put before them here; those of readTextTableHead()
        // pass through as thrown.
        guess = guessTextTable(head, cutShort);
    } catch (const AppError &error) {
        throw AppError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, error.message()));
    }
    const TextTableOptions preset = TextImportMemory::preset(guess);
    if (TextImportMemory::skipDialog(guess))
        return preset;
    // The head is moved into the dialog, so it must not be used below this line. The guess stays
    // whole, as remember() files the answer under it.
    TextImportDialog dialog(std::move(head), cutShort, guess, preset, Localisation::current(), parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    TextImportMemory::remember(guess, dialog.options(), dialog.dontAskAgain());
    return dialog.options();
}
