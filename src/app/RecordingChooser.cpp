/*
 * Describes a recording, asks which of its parts to open when the answer is not obvious, and
 * returns their ids. The description fills a tree in which each choice carries its id, while the
 * group rows made from HDF5 paths carry none. The user marks choices by selection or by check box,
 * depending on whether one alone may be taken. A change of marks re-reads the tree to switch the
 * Open button, and the same reading gives the result once the dialog is accepted.
 */
#include "app/RecordingChooser.h"

#include "app/Localisation.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Holds a choice's id. Group rows leave it null, which is how the code below tells them from
// choices.
constexpr int kIdRole = Qt::UserRole + 1;

// The item of a group path ("/signals/eeg") in the tree, made with its parents when missing.
QTreeWidgetItem *groupItem(QTreeWidget *tree, const QStringList &parts)
{
    QTreeWidgetItem *parent = tree->invisibleRootItem();
    for (const QString &part : parts) {
        QTreeWidgetItem *found = nullptr;
        // A choice with the same text is passed over, so a group is never hung beneath a data row
        // of that name.
        for (int i = 0; i < parent->childCount(); ++i)
            if (parent->child(i)->text(0) == part && parent->child(i)->data(0, kIdRole).isNull())
                found = parent->child(i);
        if (!found) {
            found = new QTreeWidgetItem(parent, {part});
            found->setFlags(Qt::ItemIsEnabled);
            found->setExpanded(true);
        }
        parent = found;
    }
    return parent;
}

} // namespace

RecordingChooser::RecordingChooser(const QString &path, const SignalFileContents &contents, bool russian, QWidget *parent)
    : QDialog(parent), contents_(contents)
{
    const auto pick = [russian](const char *english) { return Localisation::translated(english, russian); };
    setObjectName(QStringLiteral("RecordingChooser"));
    setWindowTitle(pick("Open a recording"));
    auto *layout = new QVBoxLayout(this);
    auto *what = new QLabel(this);
    what->setObjectName(QStringLiteral("RecordingFile"));
    // Both values go into one arg call, so a "%2" inside the path is not taken for the format's
    // place.
    what->setText(QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(path), signalFormatName(contents.format)));
    what->setWordWrap(true);
    layout->addWidget(what);
    layout->addWidget(new QLabel(contents.oneChoiceOnly ? pick("Signals to open (one sample rate at a time):")
                                                        : pick("What to open as columns:"),
                                 this));

    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("RecordingParts"));
    tree_->setColumnCount(2);
    tree_->setHeaderLabels({Localisation::translated("Contents", russian, "recording"), pick("Note")});
    tree_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    const bool grouped = contents.format == SignalFormat::Hdf5;
    for (const SignalChoice &choice : contents.choices) {
        QTreeWidgetItem *parentItem = tree_->invisibleRootItem();
        QString label = choice.label;
        if (grouped) {
            QStringList parts = choice.id.split(QLatin1Char('/'), Qt::SkipEmptyParts);
            const QString leaf = parts.isEmpty() ? choice.id : parts.takeLast();
            parentItem = groupItem(tree_, parts);
            // Cuts the group path off the label, as the tree already shows it. With id
            // "/signals/eeg" and a label such as "/signals/eeg 1000 x 8", the first space is at
            // 12, the last slash before it at 8 and the leaf at 9, which leaves "eeg 1000 x 8".
            // Starting at that slash keeps a group with the leaf's name from matching first.
            label = choice.label.mid(choice.label.indexOf(leaf, choice.label.lastIndexOf(QLatin1Char('/'), choice.label.indexOf(QLatin1Char(' ')))));
        }
        auto *item = new QTreeWidgetItem(parentItem, {label, choice.why});
        item->setData(0, kIdRole, choice.id);
        // An unreadable choice stays in view with its reason, but disabled and without a check
        // box.
        if (!choice.readable) {
            item->setFlags(Qt::NoItemFlags);
            continue;
        }
        if (contents.oneChoiceOnly) {
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            item->setSelected(choice.chosen);
        } else {
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(0, choice.chosen ? Qt::Checked : Qt::Unchecked);
        }
    }
    tree_->setSelectionMode(contents.oneChoiceOnly ? QAbstractItemView::SingleSelection : QAbstractItemView::NoSelection);
    tree_->expandAll();
    layout->addWidget(tree_, 1);

    if (!contents.notes.isEmpty()) {
        layout->addWidget(new QLabel(pick("What the file says beside its data:"), this));
        auto *notes = new QPlainTextEdit(contents.notes.join(QLatin1Char('\n')), this);
        notes->setObjectName(QStringLiteral("RecordingNotes"));
        notes->setReadOnly(true);
        notes->setMaximumHeight(120);
        layout->addWidget(notes);
    }

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    ok_->setText(pick("Open"));
    buttons->button(QDialogButtonBox::Cancel)->setText(pick("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected once the tree is filled and ok_ is set, because updateOk uses both; the call at
    // the end then sets the button for the marks made above.
    connect(tree_, &QTreeWidget::itemChanged, this, &RecordingChooser::updateOk);
    connect(tree_, &QTreeWidget::itemSelectionChanged, this, &RecordingChooser::updateOk);
    layout->addWidget(buttons);
    resize(560, 420);
    updateOk();
}

QStringList RecordingChooser::chosen() const
{
    QStringList ids;
    for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
        const QTreeWidgetItem *item = *it;
        const QVariant id = item->data(0, kIdRole);
        // The id test skips group rows, the flag test unreadable choices.
        if (id.isNull() || !(item->flags() & Qt::ItemIsEnabled))
            continue;
        const bool taken = contents_.oneChoiceOnly ? item->isSelected() : item->checkState(0) == Qt::Checked;
        if (taken)
            ids << id.toString();
    }
    return ids;
}

void RecordingChooser::updateOk()
{
    // With nothing marked Open is off, so an accepted dialog yields at least one id.
    ok_->setEnabled(!chosen().isEmpty());
}

// The result has three meanings: nullopt when the user cancels, an empty list when no question was
// needed, and otherwise the ids picked, in tree order. Callers must keep the first two apart.
std::optional<QStringList> chooseRecordingParts(const QString &path, SignalFormat format, bool russian, QWidget *parent)
{
    const SignalFileContents contents = describeSignalFile(format, path);
    // A single choice needs no question, except in an EDF file with notes, where the dialog is
    // also the place to read them.
    const bool worthAsking = contents.choices.size() > 1 || (format == SignalFormat::Edf && !contents.notes.isEmpty());
    if (!worthAsking)
        return QStringList();
    RecordingChooser chooser(path, contents, russian, parent);
    if (chooser.exec() != QDialog::Accepted)
        return std::nullopt;
    return chooser.chosen();
}
