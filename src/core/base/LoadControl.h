#pragma once
// What a long read is told and tells while it runs, so that it can run off the window's thread:
// progress in bytes, a flag to cancel it, and how many threads it may use.

#include "core/base/AppError.h"

#include <atomic>
#include <cstdint>
#include <functional>

// Thrown by a read whose cancel flag was set.
class LoadCancelled : public AppError
{
public:
    LoadCancelled() : AppError(QStringLiteral("The loading was cancelled.")) {}
};

struct LoadControl
{
    // Called now and then on the thread that runs the read: work done of total, in bytes.
    std::function<void(std::int64_t done, std::int64_t total)> progress;
    // Set from any thread; the read throws LoadCancelled soon after.
    const std::atomic<bool> *cancel = nullptr;
    // Threads that parse; 0 for one per core. The result never depends on it.
    int threads = 0;
    // Size of the pieces the text is cut into for parsing; 0 to choose by the text's size.
    std::int64_t pieceBytes = 0;

    bool cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }
    void throwIfCancelled() const
    {
        if (cancelled())
            throw LoadCancelled();
    }
    void report(std::int64_t done, std::int64_t total) const
    {
        if (progress)
            progress(done, total);
    }
    // The control of stage `index` of a load made of `stages` equal stages (reading a file, then
    // parsing it): the stage's own done of total is shown as its share of the whole, which counts
    // `unit` per stage (0: the stage's own total), so that every stage reports in the same units.
    LoadControl stage(int index, int stages, std::int64_t unit = 0) const
    {
        LoadControl part = *this;
        if (progress)
            part.progress = [whole = progress, index, stages, unit](std::int64_t done, std::int64_t total) {
                if (unit <= 0)
                    whole(index * total + done, stages * total);
                else
                    whole(index * unit + (total > 0 ? done * unit / total : 0), stages * unit);
            };
        return part;
    }
};
