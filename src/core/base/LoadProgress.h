#pragma once
// How far a long read has come, and whether the user asked to stop it. Written by the reading
// thread, read by the window's thread.

#include "core/base/AppError.h"

#include <QString>
#include <atomic>
#include <cstdint>

class LoadProgress
{
public:
    void setTotal(std::int64_t total) { total_.store(total, std::memory_order_relaxed); }
    void setDone(std::int64_t done) { done_.store(done, std::memory_order_relaxed); }
    std::int64_t total() const { return total_.load(std::memory_order_relaxed); }
    std::int64_t done() const { return done_.load(std::memory_order_relaxed); }

    void cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    // The flag a reader's LoadControl watches.
    const std::atomic<bool> *cancelFlag() const { return &cancelled_; }
    bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }
    // Ends the read where it stands when the user cancelled it.
    void throwIfCancelled() const
    {
        if (cancelled())
            throw AppError(cancelledMessage());
    }
    static QString cancelledMessage() { return QStringLiteral("The opening was cancelled."); }

private:
    std::atomic<std::int64_t> total_{0};
    std::atomic<std::int64_t> done_{0};
    std::atomic<bool> cancelled_{false};
};
