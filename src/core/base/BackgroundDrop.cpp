#include "core/base/BackgroundDrop.h"

#include <QThreadPool>

namespace BackgroundDrop {

void run(std::function<void()> drop)
{
    // The pool waits for its tasks when the program ends.
    QThreadPool::globalInstance()->start(std::move(drop));
}

} // namespace BackgroundDrop
