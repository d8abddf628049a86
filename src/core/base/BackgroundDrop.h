#pragma once
// Dropping a big value off the calling thread: giving the pages of a table of a gigabyte back to
// the system takes tens of milliseconds, which the window's thread need not wait for.

#include <functional>
#include <memory>
#include <utility>

namespace BackgroundDrop {

// Runs drop once, on a worker thread.
void run(std::function<void()> drop);

// The value is destroyed on a worker thread.
template <class T>
void destroy(T value)
{
    auto owned = std::make_shared<T>(std::move(value));
    run([owned = std::move(owned)]() mutable { owned.reset(); });
}

} // namespace BackgroundDrop
