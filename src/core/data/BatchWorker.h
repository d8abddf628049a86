#pragma once
// Hands batches to one thread of its own, which works them off in order while the caller makes
// the next: a worksheet's cells are turned into texts while its XML is still being scanned.
// What the work throws comes back from push() or finish().

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

template <typename Batch>
class BatchWorker
{
public:
    explicit BatchWorker(std::function<void(Batch &)> work, std::size_t depth = 4)
        : work_(std::move(work)), depth_(depth), thread_([this] { run(); })
    {
    }
    ~BatchWorker()
    {
        {
            const std::lock_guard lock(mutex_);
            closed_ = true;
            queue_.clear();
        }
        changed_.notify_all();
        thread_.join();
    }
    BatchWorker(const BatchWorker &) = delete;
    BatchWorker &operator=(const BatchWorker &) = delete;

    void push(Batch batch)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return queue_.size() < depth_ || error_; });
        if (error_)
            std::rethrow_exception(error_);
        queue_.push_back(std::move(batch));
        lock.unlock();
        changed_.notify_all();
    }

    // Waits until every batch is done.
    void finish()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return (queue_.empty() && !busy_) || error_; });
        if (error_)
            std::rethrow_exception(error_);
    }

private:
    void run()
    {
        for (;;) {
            Batch batch;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return closed_ || !queue_.empty(); });
                if (closed_)
                    return;
                batch = std::move(queue_.front());
                queue_.pop_front();
                busy_ = true;
            }
            std::exception_ptr error;
            try {
                work_(batch);
            } catch (...) {
                error = std::current_exception();
            }
            {
                const std::lock_guard lock(mutex_);
                busy_ = false;
                if (error && !error_)
                    error_ = error;
            }
            changed_.notify_all();
            if (error)
                return;
        }
    }

    std::function<void(Batch &)> work_;
    const std::size_t depth_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Batch> queue_;
    bool busy_ = false, closed_ = false;
    std::exception_ptr error_;
    std::thread thread_; // last: it starts once everything above exists
};
