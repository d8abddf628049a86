#pragma once
// Reads a source on a thread of its own, a few pieces ahead of the caller: a worksheet is
// inflated while the part before it is scanned. The source's failures reach the caller.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class ReadAhead
{
public:
    using Source = std::function<std::int64_t(char *into, std::int64_t max)>;

    explicit ReadAhead(Source source, std::size_t pieceBytes = std::size_t(1) << 20, std::size_t pieces = 4);
    ~ReadAhead();
    ReadAhead(const ReadAhead &) = delete;
    ReadAhead &operator=(const ReadAhead &) = delete;

    // Up to max bytes, 0 at the end; rethrows what the source threw.
    std::int64_t read(char *into, std::int64_t max);

private:
    void run();

    Source source_;
    const std::size_t pieceBytes_, pieces_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<char>> ready_;
    bool done_ = false, stop_ = false;
    std::exception_ptr error_;
    std::vector<char> current_;
    std::size_t at_ = 0;
    std::thread thread_; // last: it starts once everything above exists
};
