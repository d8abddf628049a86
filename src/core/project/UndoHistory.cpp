/*
 * Keeps done commands below index_ and undone ones from index_ on, and passes each change through
 * announcing, which emits a signal only when canUndo or canRedo flips.
 */
#include "core/project/UndoHistory.h"

UndoHistory::~UndoHistory() = default;

template <class Change>
void UndoHistory::announcing(Change change)
{
    const bool couldUndo = canUndo();
    const bool couldRedo = canRedo();
    change();
    if (canUndo() != couldUndo)
        Q_EMIT canUndoChanged(canUndo());
    if (canRedo() != couldRedo)
        Q_EMIT canRedoChanged(canRedo());
}

void UndoHistory::push(std::unique_ptr<UndoCommand> done)
{
    announcing([&] {
        // Drops the undone commands first: with three commands and index_ 1, a push leaves two and
        // index_ 2.
        commands_.resize(index_);
        commands_.push_back(std::move(done));
        index_ = commands_.size();
    });
}

void UndoHistory::undo()
{
    if (!canUndo())
        return;
    // The index moves once the command has run: a command that fails stays where it was.
    announcing([&] {
        commands_[index_ - 1]->undo();
        --index_;
    });
}

void UndoHistory::redo()
{
    if (!canRedo())
        return;
    announcing([&] {
        commands_[index_]->redo();
        ++index_;
    });
}

void UndoHistory::discardRedo()
{
    announcing([&] { commands_.resize(index_); });
}

void UndoHistory::clear()
{
    announcing([&] {
        commands_.clear();
        index_ = 0;
    });
}
