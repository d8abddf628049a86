// Opening and saving: the document reads aside and replaces its table only on success, so a
// failed open leaves the window as it was; the window then shows what the document holds.
#include "app/DocumentFiles.h"

#include "app/BackgroundTask.h"
#include "app/GraphTab.h"
#include "app/Localisation.h"
#include "app/MessageBoxes.h"
#include "app/PortraitTab.h"
#include "app/Questions.h"
#include "app/RecordingChooser.h"
#include "app/RunLock.h"
#include "app/StringGrid.h"
#include "app/TextImportDialog.h"
#include "app/UnsavedChanges.h"
#include "app/WindowTab.h"
#include "app/WorkbookImportDialog.h"
#include "core/base/AppError.h"
#include "core/base/RegularFile.h"
#include "core/data/ShownText.h"
#include "core/data/WorkbookLayout.h"
#include "core/project/RecentFiles.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>

DocumentFiles::DocumentFiles(Document &document, RunLock &lock, Window window, QObject *parent)
    : QObject(parent), document_(document), lock_(lock), window_(std::move(window))
{
    // The caption names the project the document is saved as, from the moment it takes that
    // name; a table just opened names its own file.
    connect(&document_, &Document::projectFileNameChanged, this, [this](const QString &path) {
        if (!path.isEmpty())
            showFileCaption(path);
    });
    // Where the platform marks a window with unsaved changes, it marks this one.
    connect(&document_, &Document::modifiedChanged, window_.window, &QWidget::setWindowModified);
}

QString DocumentFiles::startCaption() { return QStringLiteral("\"VESPRAL\" system"); }

void DocumentFiles::openStartFile(const QString &path)
{
    const QFileInfo info(path);
    // A FIFO or device is refused before anything changes, not waited on.
    RegularFile::require(info.absoluteFilePath());

    const OpenRule::Decision decision = OpenRule::decide({info.absoluteFilePath(), OpenRule::Route::StartFile});
    // The choosers are filled afresh: a window that opens start files again would otherwise
    // list every earlier table's columns too.
    if (decision.replays()) {
        OpenedTable table = Document::readTable(info.absoluteFilePath(), OpenedTable::Kind::Project);
        if (!Document::mayOpen(table))
            return;
        clearChoosers();
        const QString notes = table.notes;
        replayProject(std::move(table));
        // The project as opened is what the file holds.
        lock_.offerSave(false);
        if (!notes.isEmpty())
            Messages::show(Messages::Kind::Warning, notes);
    } else {
        // A text table's options are guessed: no dialog at start.
        OpenedTable table = Document::readTable(info.absoluteFilePath(), decision.reader);
        if (!Document::mayOpen(table))
            return;
        clearChoosers();
        const QString notes = table.notes;
        showAdopted(std::move(table));
        if (!notes.isEmpty())
            Messages::show(Messages::Kind::Warning, notes);
    }
    showFileCaption(info.absoluteFilePath());
}

bool DocumentFiles::mayDropUnsavedWork()
{
    const UnsavedChanges::Asker &ask = UnsavedChanges::asker();
    if (!document_.isModified() || !ask)
        return true;
    switch (ask(window_.window, Localisation::current() == Localisation::Language::Russian)) {
    case UnsavedChanges::Answer::Discard: return true;
    case UnsavedChanges::Answer::Cancel: return false;
    case UnsavedChanges::Answer::Save: break;
    }
    // A save that fails or whose dialog is cancelled keeps the work, and the window.
    runGuarded([this] {
        if (document_.state().ProjectFileName.isEmpty())
            saveProjectAs();
        else
            saveProject();
    });
    return !document_.isModified();
}

void DocumentFiles::fillChoosers()
{
    const std::int64_t columns = document_.state().DbColCount;
    QStringList names;
    names.reserve(static_cast<qsizetype>(std::min<std::int64_t>(columns, 1 << 20)));
    for (std::int64_t c = 0; c < columns; ++c)
        names.append(ShownText::cell(document_.cells(), c, 0));
    for (WindowTab *tab : std::as_const(*window_.tabs))
        tab->addColumns(names);
}

void DocumentFiles::clearChoosers()
{
    for (WindowTab *tab : std::as_const(*window_.tabs))
        tab->forgetColumns();
}

void DocumentFiles::abortAllAnimations()
{
    for (WindowTab *tab : std::as_const(*window_.tabs))
        tab->abortRun();
}

std::optional<OpenedTable> DocumentFiles::readAside(const QString &path, OpenedTable::Kind kind)
{
    // A text table's options are chosen first (the dialog may be skipped for a file like the
    // last); Cancel there changes nothing.
    std::optional<TextTableOptions> options;
    if (kind == OpenedTable::Kind::TextTable) {
        options = chooseTextTableOptions(path, window_.window);
        if (!options)
            return std::nullopt;
    }
    const bool russian = Localisation::current() == Localisation::Language::Russian;
    // A recording of several parts asks which to open first, in the same way.
    std::optional<QStringList> parts;
    if (readsRecording(kind)) {
        parts = chooseRecordingParts(path, Document::recordingFormat(kind), russian, window_.window);
        if (!parts)
            return std::nullopt;
    }
    // Off the window's thread: the window repaints while a big table is read, and Cancel (or a
    // failure) leaves everything as it was.
    const QString name = QFileInfo(path).fileName();
    const QString label = Localisation::translated("Opening %1…", russian).arg(name);
    std::optional<OpenedTable> read = BackgroundTask::compute<OpenedTable>(
        window_.window, label,
        [path, kind, options, parts](LoadProgress &progress) {
            LoadControl control;
            control.progress = [&progress](std::int64_t done, std::int64_t total) {
                progress.setTotal(total);
                progress.setDone(done);
            };
            control.cancel = progress.cancelFlag();
            if (options)
                return Document::readTextTable(path, *options, control);
            if (parts)
                return Document::readRecording(path, kind, *parts, control);
            if (kind == OpenedTable::Kind::Workbook)
                return Document::readWorkbookAsStored(path, control);
            return Document::readTable(path, kind, control);
        },
        Localisation::translated("Cancel", russian));
    // Of a file cut short the user keeps what was read or not; declined, nothing changes.
    if (read && !Document::mayOpen(*read))
        return std::nullopt;
    if (read && kind == OpenedTable::Kind::Workbook && !chooseWorkbookLayout(*read))
        return std::nullopt;
    return read;
}

bool DocumentFiles::chooseWorkbookLayout(OpenedTable &table)
{
    WorkbookLayout layout = guessWorkbookLayout(table.cells, table.rows, table.cols);
    // A worksheet whose first row names the columns below opens as it stands, without a question.
    if (!layout.asRead()) {
        WorkbookImportDialog dialog(table.cells, table.rows, table.cols, layout, Localisation::current(), window_.window);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        layout = dialog.layout();
    }
    Document::layOutWorkbook(table, layout);
    return true;
}

void DocumentFiles::showFileCaption(const QString &path)
{
    window_.window->setWindowTitle(startCaption() + QStringLiteral(" - ") + QFileInfo(path).fileName());
}

void DocumentFiles::showAdopted(OpenedTable &&table)
{
    document_.adopt(std::move(table));
    window_.grid->cellsChanged();
    fillChoosers();
}

ReplayReport DocumentFiles::replayProject(OpenedTable &&table)
{
    OpenedTable replayed;
    replayed.kind = table.kind;
    replayed.path = table.path;
    replayed.lines = table.lines;
    showAdopted(std::move(table));
    // Every replayed construction is drawn at once.
    window_.graph->prepareReplay();
    window_.phase->prepareReplay();
    window_.pseudoPhase->prepareReplay();

    const ReplayStart start{window_.graph->choice(), window_.phase->choice(), window_.pseudoPhase->choice()};
    using Kind = ReplayReport::Step::Kind;
    ReplayReport report =
        document_.replay(replayed, start, [this](const ReplayReport::Step &step, GraphDrawing *drawing) {
            if (!step.problem.isEmpty())
                return;
            switch (step.kind) {
            case Kind::Graph: window_.graph->showReplayed(step, drawing); break;
            case Kind::Phase: window_.phase->showReplayed(step); break;
            case Kind::NoPhase: window_.phase->showNoPortrait(); break;
            case Kind::PseudoPhase: window_.pseudoPhase->showReplayed(step); break;
            case Kind::NoPseudoPhase: window_.pseudoPhase->showNoPortrait(); break;
            }
        });
    if (!report.failure.isEmpty())
        throw AppError(report.failure);
    return report;
}

void DocumentFiles::openWithDialog()
{
    if (!mayDropUnsavedWork())
        return;
    if (window_.openDialog->exec() != QDialog::Accepted || window_.openDialog->selectedFiles().isEmpty())
        return;
    const QString path = QFileInfo(window_.openDialog->selectedFiles().constFirst()).absoluteFilePath();
    OpenRule::Request request;
    request.path = path;
    request.route = OpenRule::Route::OpenDialog;
    request.filterIndex = static_cast<int>(window_.openDialog->nameFilters().indexOf(window_.openDialog->selectedNameFilter()));
    openDataBaseFile(path, OpenRule::decide(request).reader);
}

void DocumentFiles::openDataBaseFile(const QString &path, OpenedTable::Kind kind)
{
    // Read aside: a file that cannot be read leaves everything as it was.
    std::optional<OpenedTable> read = readAside(path, kind);
    if (!read)
        return;
    adoptTable(std::move(*read), QFileInfo(path).fileName());
    RecentFiles::add(path, false);
    updateRecentMenu();
}

void DocumentFiles::adoptTable(OpenedTable &&table, const QString &caption)
{
    const QString notes = table.notes;
    // A running animation must not go on drawing into the charts that the opening empties.
    abortAllAnimations();
    if (document_.state().DbLoaded) {
        if (window_.clear->isEnabled())
            window_.graph->clear();
        clearChoosers();
    }
    showAdopted(std::move(table));
    window_.window->setWindowTitle(startCaption() + QStringLiteral(" - ") + caption);
    window_.emptyPortraits();
    // Lines of a text table that did not split like the others were left out: say which.
    if (!notes.isEmpty())
        Messages::show(Messages::Kind::Warning, notes);
}

void DocumentFiles::pasteTable()
{
    if (!mayDropUnsavedWork())
        return;
    const QString text = QGuiApplication::clipboard()->text();
    if (text.trimmed().isEmpty())
        throw AppError(QStringLiteral("The clipboard holds no table."));
    adoptTable(Document::pastedTable(text), QStringLiteral("Pasted table"));
}

void DocumentFiles::saveProject()
{
    // Save is offered again by the next construction, whether or not this one writes.
    lock_.offerSave(false);
    if (document_.state().ProjectFileName.isEmpty()) {
        if (window_.saveAs->isEnabled())
            saveProjectAs();
        return;
    }
    document_.saveProject(document_.state().ProjectFileName);
}

void DocumentFiles::saveProjectAs()
{
    // The dialog offers the project's own file, or for a table not yet saved as a project the
    // table's name beside it: never the last project saved, which unrelated data would replace.
    const QString suggested = document_.suggestedProjectFileName();
    if (!suggested.isEmpty()) {
        window_.saveProjectDialog->setDirectory(QFileInfo(suggested).absolutePath());
        window_.saveProjectDialog->selectFile(QFileInfo(suggested).fileName());
    } else {
        window_.saveProjectDialog->selectFile(QString());
    }
    if (window_.saveProjectDialog->exec() != QDialog::Accepted || window_.saveProjectDialog->selectedFiles().isEmpty())
        return;
    const QString path = QFileInfo(window_.saveProjectDialog->selectedFiles().constFirst()).absoluteFilePath();
    const bool ownFile = !document_.state().ProjectFileName.isEmpty()
                         && QFileInfo(document_.state().ProjectFileName).absoluteFilePath() == path;
    if (!ownFile && QFileInfo::exists(path)
        && !Questions::mayReplace(window_.window, path, Localisation::current() == Localisation::Language::Russian))
        return;
    document_.saveProject(path);
}

void DocumentFiles::openProjectWithDialog()
{
    if (!mayDropUnsavedWork())
        return;
    if (window_.openProjectDialog->exec() != QDialog::Accepted || window_.openProjectDialog->selectedFiles().isEmpty())
        return;
    const QString path = QFileInfo(window_.openProjectDialog->selectedFiles().constFirst()).absoluteFilePath();
    const OpenRule::Decision decision = OpenRule::decide({path, OpenRule::Route::ProjectDialog});
    if (decision.replays())
        openProjectFile(path);
    else
        openDataBaseFile(path, decision.reader);
}

void DocumentFiles::openProjectFile(const QString &path)
{
    // Read aside: a file that cannot be read leaves everything as it was.
    std::optional<OpenedTable> read = readAside(path, OpenedTable::Kind::Project);
    if (!read)
        return;
    OpenedTable table = std::move(*read);
    const QString notes = table.notes;

    // A running animation must not go on drawing into the charts that the opening empties.
    abortAllAnimations();
    if (document_.state().DbLoaded)
        clearChoosers();
    window_.emptyPortraits();
    if (window_.clear->isEnabled())
        window_.graph->clear();

    replayProject(std::move(table));
    if (!notes.isEmpty())
        Messages::show(Messages::Kind::Warning, notes);

    showFileCaption(path);
    // The project as opened is what the file holds.
    lock_.offerSave(false);
    RecentFiles::add(path, true);
    updateRecentMenu();
}

void DocumentFiles::replayStateProject()
{
    replayProject(Document::projectTable(document_.state().DbLines, document_.state().ProjectFileName));
}

void DocumentFiles::openByKind(const OpenRule::Request &request)
{
    if (!mayDropUnsavedWork())
        return;
    OpenRule::Request absolute = request;
    absolute.path = QFileInfo(request.path).absoluteFilePath();
    const OpenRule::Decision decision = OpenRule::decide(absolute);
    if (decision.replays())
        openProjectFile(absolute.path);
    else
        openDataBaseFile(absolute.path, decision.reader);
}

void DocumentFiles::addMenus(QMenu *editMenu, QMenu *fileMenu, QAction *beforeExit)
{
    pasteTable_ = new QAction(QStringLiteral("Paste table"), window_.window);
    pasteTable_->setObjectName(QStringLiteral("PasteTableAction"));
    pasteTable_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
    window_.window->addAction(pasteTable_);
    editMenu->addAction(pasteTable_);
    connect(pasteTable_, &QAction::triggered, this, [this] { runGuarded([this] { pasteTable(); }); });

    recent_ = new QMenu(QStringLiteral("Recent"), window_.window);
    recent_->setObjectName(QStringLiteral("recent_"));
    fileMenu->insertMenu(beforeExit, recent_);
    updateRecentMenu();
}

void DocumentFiles::updateRecentMenu()
{
    if (!recent_)
        return;
    const bool russian = Localisation::current() == Localisation::Language::Russian;
    recent_->clear();
    const QList<RecentFiles::Entry> entries = RecentFiles::entries();
    for (const RecentFiles::Entry &entry : entries) {
        QAction *item = recent_->addAction(QDir::toNativeSeparators(entry.path));
        // A file that is gone is shown greyed out; "Remove missing files" takes it away.
        item->setEnabled(!entry.missing);
        OpenRule::Request request{entry.path, OpenRule::Route::Recent};
        request.openedAsProject = entry.project;
        connect(item, &QAction::triggered, this, [this, request] { runGuarded([this, request] { openByKind(request); }); });
    }
    if (entries.isEmpty()) {
        recent_->addAction(Localisation::translated("(none)", russian))->setEnabled(false);
        return;
    }
    recent_->addSeparator();
    QAction *removeMissing =
        recent_->addAction(Localisation::translated("Remove missing files", russian));
    removeMissing->setObjectName(QStringLiteral("RemoveMissing1"));
    connect(removeMissing, &QAction::triggered, this, [this] {
        RecentFiles::removeMissing();
        updateRecentMenu();
    });
}
