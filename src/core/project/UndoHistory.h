#pragma once
// A history of commands in the shape of Qt's undo framework: each command undoes and redoes
// itself, and the history keeps them in order with the index of the next one to redo. A command
// is recorded once it has been carried out; recording one forgets the commands undone before it.

#include <QObject>
#include <cstddef>
#include <memory>
#include <vector>

class UndoCommand
{
public:
    virtual ~UndoCommand() = default;
    virtual void undo() = 0;
    virtual void redo() = 0;
};

class UndoHistory : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~UndoHistory() override;

    // Records a command already carried out.
    void push(std::unique_ptr<UndoCommand> done);
    bool canUndo() const { return index_ > 0; }
    bool canRedo() const { return index_ < commands_.size(); }
    // The command the next undo or redo runs; null when there is none.
    const UndoCommand *nextUndo() const { return canUndo() ? commands_[index_ - 1].get() : nullptr; }
    const UndoCommand *nextRedo() const { return canRedo() ? commands_[index_].get() : nullptr; }
    void undo();
    void redo();
    // Forgets the commands undone, so that nothing is left to redo.
    void discardRedo();
    void clear();

    std::size_t count() const { return commands_.size(); }
    // Commands carried out and not undone.
    std::size_t index() const { return index_; }

Q_SIGNALS:
    void canUndoChanged(bool canUndo);
    void canRedoChanged(bool canRedo);

private:
    // Runs change and tells what it changed.
    template <class Change>
    void announcing(Change change);

    std::vector<std::unique_ptr<UndoCommand>> commands_;
    std::size_t index_ = 0;
};
