/*
 * The constructor starts a worker thread that fills pieces from the source into a bounded queue,
 * and read() hands their bytes to the caller. The mutex guards the queue and the done, stop and
 * error state; the piece being copied out belongs to the reading side alone and needs no lock.
 * Both sides wait on one condition variable: the worker for room, the reader for a piece or the
 * end.
 */
#include "core/data/ReadAhead.h"

#include <algorithm>
#include <cstring>

ReadAhead::ReadAhead(Source source, std::size_t pieceBytes, std::size_t pieces)
    : source_(std::move(source)), pieceBytes_(pieceBytes), pieces_(std::max<std::size_t>(pieces, 1)),
      thread_([this] { run(); })
{
}

ReadAhead::~ReadAhead()
{
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void ReadAhead::run()
{
    try {
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return stop_ || ready_.size() < pieces_; });
                if (stop_)
                    return;
            }
            std::vector<char> piece(pieceBytes_);
            std::size_t filled = 0;
            while (filled < piece.size()) {
                const std::int64_t got = source_(piece.data() + filled, static_cast<std::int64_t>(piece.size() - filled));
                if (got <= 0)
                    break;
                filled += static_cast<std::size_t>(got);
            }
            piece.resize(filled);
            // A piece left short means that the source returned 0 or less, so it is the last. A
            // source of exactly two full pieces gives a third, empty one that only sets done_.
            const bool last = filled < pieceBytes_;
            {
                const std::lock_guard lock(mutex_);
                if (filled > 0)
                    ready_.push_back(std::move(piece));
                done_ = last;
            }
            changed_.notify_all();
            if (last)
                return;
        }
    } catch (...) {
        {
            const std::lock_guard lock(mutex_);
            error_ = std::current_exception();
            done_ = true;
        }
        changed_.notify_all();
    }
}

std::int64_t ReadAhead::read(char *into, std::int64_t max)
{
    if (at_ == current_.size()) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !ready_.empty() || done_; });
        // Queued pieces are handed out before a failure is: the error is thrown once nothing is
        // left to read.
        if (ready_.empty()) {
            if (error_)
                std::rethrow_exception(error_);
            return 0;
        }
        current_ = std::move(ready_.front());
        ready_.pop_front();
        at_ = 0;
        lock.unlock();
        changed_.notify_all();
    }
    const auto n = std::min<std::size_t>(static_cast<std::size_t>(max), current_.size() - at_);
    std::memcpy(into, current_.data() + at_, n);
    at_ += n;
    return static_cast<std::int64_t>(n);
}
