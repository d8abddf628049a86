// Opening and saving: the document reads aside and replaces its table only on success, so a
// failed open leaves the window as it was; the window then shows what the document holds.
#include "app/Main.h"

#include "app/Localisation.h"
#include "app/BackgroundTask.h"
#include "app/RecordingChooser.h"
#include "core/project/RecentFiles.h"
#include "app/TextImportDialog.h"
#include "app/WorkbookImportDialog.h"
#include "core/data/WorkbookLayout.h"
#include "app/WindowTab.h"
#include "app/GraphTab.h"
#include "app/Options.h"
#include "app/PortraitTab.h"
#include "app/Questions.h"
#include "app/RunLock.h"
#include "app/SettingsStore.h"
#include "app/StringGrid.h"
#include "core/base/AppError.h"
#include "core/data/DataBaseText.h"
#include "core/data/WorkbookImport.h"
#include "core/OpenRule.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QComboBox>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QPushButton>

std::optional<OpenedTable> TForm1::readAside(const QString &path, OpenedTable::Kind kind)
{
    // A text table's options are chosen first (the dialog may be skipped for a file like the
    // last); Cancel there changes nothing.
    std::optional<TextTableOptions> options;
    if (kind == OpenedTable::Kind::TextTable) {
        options = chooseTextTableOptions(path, this);
        if (!options)
            return std::nullopt;
    }
    const bool russian = LanguageCode == QLatin1String(SettingsStore::russian);
    // A recording of several parts asks which to open first, in the same way.
    std::optional<QStringList> parts;
    if (readsRecording(kind)) {
        parts = chooseRecordingParts(path, Document::recordingFormat(kind), russian, this);
        if (!parts)
            return std::nullopt;
    }
    // Off the window's thread: the window repaints while a big table is read, and Cancel (or a
    // failure) leaves everything as it was.
    const QString name = QFileInfo(path).fileName();
    const QString label = Localisation::translated("Opening %1…", russian).arg(name);
    std::optional<OpenedTable> read = BackgroundTask::compute<OpenedTable>(
        this, label,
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

bool TForm1::chooseWorkbookLayout(OpenedTable &table)
{
    WorkbookLayout layout = guessWorkbookLayout(table.cells, table.rows, table.cols);
    // A worksheet whose first row names the columns below opens as it stands, without a question.
    if (!layout.asRead()) {
        WorkbookImportDialog dialog(table.cells, table.rows, table.cols, layout, Localisation::current(), this);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        layout = dialog.layout();
    }
    Document::layOutWorkbook(table, layout);
    return true;
}

void TForm1::showFileCaption(const QString &path)
{
    setWindowTitle(startCaption() + QStringLiteral(" - ") + QFileInfo(path).fileName());
}

void TForm1::showAdopted(OpenedTable &&table)
{
    document_.adopt(std::move(table));
    StringGrid1->cellsChanged();
    ZapolnenieComboboxov();
}

ReplayReport TForm1::replayProject(OpenedTable &&table)
{
    OpenedTable replayed;
    replayed.kind = table.kind;
    replayed.path = table.path;
    replayed.lines = table.lines;
    showAdopted(std::move(table));
    // Every replayed construction is drawn at once.
    graphTab_->prepareReplay();
    phaseTab_->prepareReplay();
    pseudoPhaseTab_->prepareReplay();

    const ReplayStart start{graphTab_->choice(), phaseTab_->choice(), pseudoPhaseTab_->choice()};
    using Kind = ReplayReport::Step::Kind;
    ReplayReport report =
        document_.replay(replayed, start, [this](const ReplayReport::Step &step, GraphDrawing *drawing) {
            if (!step.problem.isEmpty())
                return;
            switch (step.kind) {
            case Kind::Graph: graphTab_->showReplayed(step, drawing); break;
            case Kind::Phase: phaseTab_->showReplayed(step); break;
            case Kind::NoPhase: phaseTab_->showNoPortrait(); break;
            case Kind::PseudoPhase: pseudoPhaseTab_->showReplayed(step); break;
            case Kind::NoPseudoPhase: pseudoPhaseTab_->showNoPortrait(); break;
            }
        });
    if (!report.failure.isEmpty())
        throw AppError(report.failure);
    return report;
}

void TForm1::OpenActionExecute()
{
    if (!mayDropUnsavedWork())
        return;
    if (OpenDialog1->exec() != QDialog::Accepted || OpenDialog1->selectedFiles().isEmpty())
        return;
    const QString path = QFileInfo(OpenDialog1->selectedFiles().constFirst()).absoluteFilePath();
    OpenRule::Request request;
    request.path = path;
    request.route = OpenRule::Route::OpenDialog;
    request.filterIndex = static_cast<int>(OpenDialog1->nameFilters().indexOf(OpenDialog1->selectedNameFilter()));
    openDataBaseFile(path, OpenRule::decide(request).reader);
}

void TForm1::openDataBaseFile(const QString &path, OpenedTable::Kind kind)
{
    // Read aside: a file that cannot be read leaves everything as it was.
    std::optional<OpenedTable> read = readAside(path, kind);
    if (!read)
        return;
    adoptTable(std::move(*read), QFileInfo(path).fileName());
    RecentFiles::add(path, false);
    updateRecentMenu();
}

void TForm1::adoptTable(OpenedTable &&table, const QString &caption)
{
    const QString notes = table.notes;
    // A running animation must not go on drawing into the charts that the opening empties.
    abortAllAnimations();
    if (State.DbLoaded) {
        executeAction(ClearAction);
        for (WindowTab *tab : std::as_const(tabs_))
            tab->forgetColumns();
    }
    showAdopted(std::move(table));
    setWindowTitle(startCaption() + QStringLiteral(" - ") + caption);
    ClearC2C3();
    // Lines of a text table that did not split like the others were left out: say which.
    if (!notes.isEmpty())
        Messages::show(Messages::Kind::Warning, notes);
}

void TForm1::PasteTableActionExecute()
{
    if (!mayDropUnsavedWork())
        return;
    const QString text = QGuiApplication::clipboard()->text();
    if (text.trimmed().isEmpty())
        throw AppError(QStringLiteral("The clipboard holds no table."));
    adoptTable(Document::pastedTable(text), QStringLiteral("Pasted table"));
}

void TForm1::LoadDataBaseText()
{
    const DataBaseCounts counts = loadDataBaseText(State.DbLines, document_.cells());
    State.DbColCount = counts.cols;
    State.DbRowCount = counts.rows;
    StringGrid1->setColCount(counts.cols);
    StringGrid1->setRowCount(counts.rows);
}

bool TForm1::ImportExcelWorkbook(StringGrid *grid, const QString &path)
{
    const WorkbookImportResult result = importWorkbookInto(grid->cells(), path, QLocale());
    State.DbRowCount = result.rows;
    State.DbColCount = result.cols;
    grid->cellsChanged();
    return true;
}

void TForm1::SaveProjectActionExecute()
{
    // Save is offered again by the next construction, whether or not this one writes.
    runLock_->offerSave(false);
    if (State.ProjectFileName.isEmpty()) {
        executeAction(SaveProjectasAction);
        return;
    }
    document_.saveProject(State.ProjectFileName);
}

void TForm1::SaveProjectasActionExecute()
{
    // The dialog offers the project's own file, or for a table not yet saved as a project the
    // table's name beside it: never the last project saved, which unrelated data would replace.
    const QString suggested = document_.suggestedProjectFileName();
    if (!suggested.isEmpty()) {
        SaveDialog2->setDirectory(QFileInfo(suggested).absolutePath());
        SaveDialog2->selectFile(QFileInfo(suggested).fileName());
    } else {
        SaveDialog2->selectFile(QString());
    }
    if (SaveDialog2->exec() != QDialog::Accepted || SaveDialog2->selectedFiles().isEmpty())
        return;
    const QString path = QFileInfo(SaveDialog2->selectedFiles().constFirst()).absoluteFilePath();
    const bool ownFile = !State.ProjectFileName.isEmpty()
                         && QFileInfo(State.ProjectFileName).absoluteFilePath() == path;
    if (!ownFile && QFileInfo::exists(path)
        && !Questions::mayReplace(this, path, LanguageCode == QLatin1String(SettingsStore::russian)))
        return;
    document_.saveProject(path);
    showFileCaption(path);
}

void TForm1::OpenProjectActionExecute()
{
    if (!mayDropUnsavedWork())
        return;
    if (OpenDialog2->exec() != QDialog::Accepted || OpenDialog2->selectedFiles().isEmpty())
        return;
    const QString path = QFileInfo(OpenDialog2->selectedFiles().constFirst()).absoluteFilePath();
    const OpenRule::Decision decision = OpenRule::decide({path, OpenRule::Route::ProjectDialog});
    if (decision.replays())
        openProjectFile(path);
    else
        openDataBaseFile(path, decision.reader);
}

void TForm1::openProjectFile(const QString &path)
{
    // Read aside: a file that cannot be read leaves everything as it was.
    std::optional<OpenedTable> read = readAside(path, OpenedTable::Kind::Project);
    if (!read)
        return;
    OpenedTable table = std::move(*read);
    const QString notes = table.notes;

    // A running animation must not go on drawing into the charts that the opening empties.
    abortAllAnimations();
    if (State.DbLoaded) {
        for (WindowTab *tab : std::as_const(tabs_))
            tab->forgetColumns();
    }
    ClearC2C3();
    executeAction(ClearAction);

    replayProject(std::move(table));
    if (!notes.isEmpty())
        Messages::show(Messages::Kind::Warning, notes);

    showFileCaption(path);
    // The project as opened is what the file holds.
    runLock_->offerSave(false);
    RecentFiles::add(path, true);
    updateRecentMenu();
}

void TForm1::OpenProjPostr()
{
    replayProject(Document::projectTable(State.DbLines, State.ProjectFileName));
}

void TForm1::openByKind(const OpenRule::Request &request)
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

namespace {

// The first local file of a drag, or nothing.
QString droppedFile(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return {};
}

} // namespace

void TForm1::dragEnterEvent(QDragEnterEvent *event)
{
    if (!droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent *event)
{
    const QString path = droppedFile(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    runGuarded([this, path] { openByKind({path, OpenRule::Route::Drop}); });
}

void TForm1::createOpeningMenus()
{
    PasteTableAction = new QAction(QStringLiteral("Paste table"), this);
    PasteTableAction->setObjectName(QStringLiteral("PasteTableAction"));
    PasteTableAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
    addAction(PasteTableAction);
    Edit7->addAction(PasteTableAction);
    connect(PasteTableAction, &QAction::triggered, this, [this] { runGuarded([this] { PasteTableActionExecute(); }); });

    Recent1 = new QMenu(QStringLiteral("Recent"), this);
    Recent1->setObjectName(QStringLiteral("Recent1"));
    File1->insertMenu(N1, Recent1);
    updateRecentMenu();
}

void TForm1::updateRecentMenu()
{
    if (!Recent1)
        return;
    const bool russian = LanguageCode == QLatin1String(SettingsStore::russian);
    Recent1->clear();
    const QList<RecentFiles::Entry> entries = RecentFiles::entries();
    for (const RecentFiles::Entry &entry : entries) {
        QAction *item = Recent1->addAction(QDir::toNativeSeparators(entry.path));
        // A file that is gone is shown greyed out; "Remove missing files" takes it away.
        item->setEnabled(!entry.missing);
        OpenRule::Request request{entry.path, OpenRule::Route::Recent};
        request.openedAsProject = entry.project;
        connect(item, &QAction::triggered, this, [this, request] { runGuarded([this, request] { openByKind(request); }); });
    }
    if (entries.isEmpty()) {
        Recent1->addAction(Localisation::translated("(none)", russian))->setEnabled(false);
        return;
    }
    Recent1->addSeparator();
    QAction *removeMissing =
        Recent1->addAction(Localisation::translated("Remove missing files", russian));
    removeMissing->setObjectName(QStringLiteral("RemoveMissing1"));
    connect(removeMissing, &QAction::triggered, this, [this] {
        RecentFiles::removeMissing();
        updateRecentMenu();
    });
}
