#include "core/data/XmlPieces.h"

#include "core/base/ParallelFor.h"

#include <algorithm>
#include <cstring>

namespace XmlPieces {

namespace {

// A piece grows beyond its size only to reach a row's start; one with none in this many times
// its size is cut anyway (its end then is read in order with the next): a few such pieces read
// ahead of a cell of a gigabyte hold little beside the text the budget allows.
constexpr std::size_t kLongestPieces = 8;
// A start tag that the end of the bytes searched may have cut: its name is far shorter.
constexpr std::size_t kTagOverlap = 4096;

// Counts ':' so that a prefixed name is passed whole, and bytes from 0x80 as parts of UTF-8
// characters.
bool isNameByte(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.'
           || c == ':' || u >= 0x80;
}

} // namespace

// With 12 default threads, 12 - 2 = 10 is cut to 8; with 2, the 0 is raised to 1.
int workerCount(int asked) { return asked > 0 ? asked : std::clamp(defaultThreadCount() - 2, 1, 8); }

// At least one piece ahead: with 0, the wait in run() could never end except by a stop.
Feed::Feed(XmlScanner::Source source, std::string localName, std::size_t pieceBytes, std::size_t ahead)
    : source_(std::move(source)), localName_(std::move(localName)), pieceBytes_(pieceBytes), ahead_(std::max<std::size_t>(ahead, 1)),
      thread_([this] { run(); })
{
}

Feed::~Feed()
{
    // Wakes run() if it waits for a slot; a read already under way is finished before the join
    // returns.
    stop();
    thread_.join();
}

void Feed::stop()
{
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
}

// The last '<' in bytes, at from or after it (and after the first byte), that starts a tag of
// the element, with any prefix; 0 when there is none.
std::size_t Feed::cutBefore(std::string_view bytes, std::size_t from) const
{
    from = std::max<std::size_t>(from, 1);
    std::size_t at = bytes.size();
    while (at > from) {
        const void *found = memrchr(bytes.data() + from, '<', at - from);
        if (!found)
            return 0;
        at = static_cast<std::size_t>(static_cast<const char *>(found) - bytes.data());
        std::size_t end = at + 1;
        while (end < bytes.size() && isNameByte(bytes[end]))
            ++end;
        if (end == bytes.size())
            continue;
        const std::string_view name = bytes.substr(at + 1, end - at - 1);
        const std::size_t colon = name.rfind(':');
        const std::string_view local = colon == std::string_view::npos ? name : name.substr(colon + 1);
        const char after = bytes[end];
        if (local == localName_ && (after == ' ' || after == '\t' || after == '\n' || after == '\r' || after == '>' || after == '/'))
            return at;
    }
    return 0;
}

XmlScanner::Source reportingSource(XmlScanner::Source source, std::int64_t total, const LoadControl *control)
{
    if (!control)
        return source;
    return [source = std::move(source), total, control, done = std::int64_t(0)](char *into, std::int64_t max) mutable {
        control->throwIfCancelled();
        const std::int64_t got = source(into, max);
        // A failing source may return a negative count, which must not lower the progress.
        done += std::max<std::int64_t>(got, 0);
        if (total > 0)
            control->report(std::min(done, total), total);
        return got;
    };
}

void Feed::handOut(Piece piece)
{
    std::unique_lock lock(mutex_);
    ready_.push_back(std::move(piece));
    // Counted until release(), not until take(), so pieces still being worked on limit the reading
    // too.
    ++inFlight_;
    lock.unlock();
    changed_.notify_all();
}

void Feed::run()
{
    PodBuffer<char> pending; // read and not handed out yet
    std::size_t valid = 0;   // of pending's bytes
    std::int64_t offset = 0;
    std::size_t searched = 0; // pending's bytes before this hold no row's start
    bool first = true, utf16 = false;
    try {
        for (bool end = false; !end;) {
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return stop_ || inFlight_ < ahead_; });
                if (stop_)
                    break;
            }
            // Enough of the start to tell UTF-16.
            const std::size_t wanted = valid + (first ? std::max<std::size_t>(pieceBytes_, 4) : pieceBytes_);
            pending.resizeUninitialised(wanted);
            while (valid < wanted) {
                const std::int64_t got = source_(pending.data() + valid, static_cast<std::int64_t>(wanted - valid));
                if (got <= 0) {
                    end = true;
                    break;
                }
                valid += static_cast<std::size_t>(got);
            }
            pending.resizeUninitialised(valid);
            if (first) {
                first = false;
                if (XmlScanner::startsAsUtf16({pending.data(), pending.size()})) {
                    // Decoded as it is read, and cut as UTF-8.
                    source_ = XmlScanner::decodedFromUtf16(std::move(source_), {pending.data(), pending.size()});
                    utf16 = true;
                    end = false;
                    pending.clear();
                    valid = 0;
                    continue;
                }
            }
            std::size_t cut = end ? valid : cutBefore({pending.data(), valid}, searched);
            if (cut == 0 && !end) {
                // Bytes searched in vain are not searched again (but for a tag that their end
                // may cut), so a long stretch without a row costs one pass, not one per read.
                searched = valid > kTagOverlap ? valid - kTagOverlap : 0;
                if (valid < kLongestPieces * pieceBytes_)
                    continue;
                cut = valid;
            }
            PodBuffer<char> rest;
            rest.append(pending.data() + cut, valid - cut);
            pending.resizeUninitialised(cut);
            Piece piece;
            piece.bytes = std::move(pending);
            piece.offset = offset;
            piece.last = end;
            piece.utf16 = utf16;
            offset += static_cast<std::int64_t>(cut);
            pending = std::move(rest);
            valid = pending.size();
            // What follows the last row's start holds no other.
            searched = valid > kTagOverlap ? valid - kTagOverlap : 0;
            handOut(std::move(piece));
        }
    } catch (...) {
        // What was read before the failure is read first, so an error in it comes first.
        if (valid > 0) {
            pending.resizeUninitialised(valid);
            Piece piece;
            piece.bytes = std::move(pending);
            piece.offset = offset;
            piece.utf16 = utf16;
            handOut(std::move(piece));
        }
        const std::lock_guard lock(mutex_);
        error_ = std::current_exception();
    }
    {
        const std::lock_guard lock(mutex_);
        finished_ = true;
    }
    changed_.notify_all();
}

Feed::Taken Feed::take()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return readyFrom_ < ready_.size() || finished_ || stop_; });
    Taken taken;
    taken.index = next_;
    if (readyFrom_ < ready_.size() && !stop_) {
        taken.piece = std::move(ready_[readyFrom_++]);
        ++next_;
        if (readyFrom_ == ready_.size()) {
            ready_.clear();
            readyFrom_ = 0;
        }
    } else if (!stop_) {
        // Given only when the queue is empty. next_ stays as it is, so several takers at the end
        // get the same index.
        taken.error = error_;
    }
    return taken;
}

void Feed::release()
{
    {
        const std::lock_guard lock(mutex_);
        --inFlight_;
    }
    changed_.notify_all();
}

} // namespace XmlPieces
