#pragma once
// Reads the one big XML part of a workbook on several threads. A thread of its own inflates the
// part and cuts it into pieces where a row's start tag begins; other threads read each piece
// with a fresh row reader as if it followed a row, not knowing the rows before it. This thread
// joins their cells in order, checking each guess against the true state where the piece
// begins; a piece the guess does not fit (a cut inside a comment, a row inside a cell, a piece
// that would spend the budget, one that fails) is read again, after the pieces before it, as
// one reader would read it. So the cells, the errors and their order are those of reading the
// part from start to end, whatever the number of threads.
//
// A Reader gives the format's cells:
//   struct Setup;                            shared by all readers, read only
//   Reader(const Setup &, bool fragment);    fragment: the guess at a row's start tag
//   bool read(XmlScanner &, WorkbookSheet &) to the piece's end; true once nothing more is read
//   bool atRowStart() const                  the state the guess assumes
//   bool canAdopt(const Reader &piece) const whether a guessed piece stays within the limits here
//   std::int64_t rowShift(const Reader &piece) const  rows down that the piece's rows move
//   void adopt(const Reader &piece)          the state at the piece's end
//   void finish(WorkbookSheet &) const       the sheet's size

#include "core/data/PodBuffer.h"
#include "core/data/WorkbookSheet.h"
#include "core/data/XmlScanner.h"

#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace XmlPieces {

struct Piece
{
    PodBuffer<char> bytes;
    std::int64_t offset = 0;
    bool last = false;
    bool utf16 = false;
    std::string_view view() const { return {bytes.data(), bytes.size()}; }
};

// Inflates on its own thread and cuts before start tags of one element, a few pieces ahead.
class Feed
{
public:
    Feed(XmlScanner::Source source, std::string localName, std::size_t pieceBytes, std::size_t ahead);
    ~Feed();
    Feed(const Feed &) = delete;
    Feed &operator=(const Feed &) = delete;

    // The next piece in order; after the last, none. The source's failure comes once the bytes
    // before it are out.
    struct Taken
    {
        std::size_t index = 0;
        std::optional<Piece> piece;
        std::exception_ptr error;
    };
    Taken take();
    // A piece is done with: one more may be cut.
    void release();
    // Ends the thread early; take() gives no more pieces.
    void stop();

private:
    void run();
    void handOut(Piece piece);
    std::size_t cutBefore(std::string_view bytes, std::size_t from) const;

    XmlScanner::Source source_;
    const std::string localName_;
    const std::size_t pieceBytes_, ahead_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Piece> ready_; // in order, the first at readyFrom_
    std::size_t readyFrom_ = 0, next_ = 0, inFlight_ = 0;
    bool finished_ = false, stop_ = false;
    std::exception_ptr error_;
    std::thread thread_; // last: it starts once everything above exists
};

// Worker threads for a part as asked, or every core but the inflating one and this, at most 8.
int workerCount(int asked);

// The source as it was, or, with a control, one that reports the bytes read of total (at most
// total: a declared size may lie) and ends the read with LoadCancelled once cancelled.
XmlScanner::Source reportingSource(XmlScanner::Source source, std::int64_t total, const LoadControl *control);

template <typename Reader>
class Reading
{
public:
    using Setup = typename Reader::Setup;

    Reading(XmlScanner::Source source, QString partName, std::string rowName, const Setup &setup, const WorkbookLimits &limits)
        : partName_(std::move(partName)), setup_(setup), limits_(limits), sheet_(limits), real_(setup, false),
          feed_(std::move(source), std::move(rowName), std::max<std::size_t>(limits.pieceBytes, 1),
                2 * std::size_t(workerCount(limits.readerThreads)) + 2)
    {
        for (int i = 0; i < workerCount(limits.readerThreads); ++i)
            workers_.emplace_back([this] { work(); });
    }
    ~Reading()
    {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        feed_.stop();
        for (std::thread &worker : workers_)
            worker.join();
    }
    Reading(const Reading &) = delete;
    Reading &operator=(const Reading &) = delete;

    WorkbookSheet read()
    {
        for (std::size_t k = 0;; ++k) {
            Result result = resultAt(k);
            if (result.error)
                std::rethrow_exception(result.error);
            if (!result.piece)
                break; // the XML ended
            const bool done = join(k, result);
            lines_ += result.lines;
            feed_.release();
            if (done)
                break;
        }
        real_.finish(sheet_);
        sheet_.finish();
        return std::move(sheet_);
    }

private:
    struct Result
    {
        std::optional<Piece> piece;
        std::exception_ptr error;
        std::optional<Reader> reader;
        WorkbookSheet sheet;
        XmlScanner::Context context;
        std::size_t consumed = 0;
        std::int64_t lines = 0;
        bool leftFragment = false, done = false, failed = false;
    };

    // A guessed piece keeps little: a piece that would hold more is read again, in order.
    static WorkbookLimits pieceLimits(const WorkbookLimits &limits)
    {
        WorkbookLimits capped = limits;
        capped.maxCells = std::min<std::int64_t>(limits.maxCells, 4'000'000);
        capped.maxStoredBytes = std::min<std::int64_t>(limits.maxStoredBytes, std::int64_t(64) << 20);
        return capped;
    }

    void work()
    {
        for (;;) {
            Feed::Taken taken = feed_.take();
            Result result{std::move(taken.piece), taken.error, std::nullopt, WorkbookSheet(pieceLimits(limits_)), {}, 0, 0, false, false, false};
            const bool end = !result.piece;
            if (!end)
                guess(taken.index, result);
            {
                const std::lock_guard lock(mutex_);
                results_.emplace(taken.index, std::move(result));
            }
            resultsChanged_.notify_all();
            const std::lock_guard lock(mutex_);
            if (end || stopping_)
                return;
        }
    }

    // The first piece starts the XML; every other is guessed to start at a row.
    void guess(std::size_t index, Result &result)
    {
        const Piece &piece = *result.piece;
        result.lines = XmlScanner::linesIn(piece.view());
        try {
            Reader &reader = result.reader.emplace(setup_, index > 0);
            XmlScanner xml(XmlScanner::Piece{piece.view(), piece.offset, 0, piece.last, piece.utf16}, partName_, {}, index > 0);
            result.done = reader.read(xml, result.sheet);
            result.consumed = xml.consumed();
            result.leftFragment = xml.leftFragment();
            result.context = xml.context();
        } catch (...) {
            result.failed = true;
        }
    }

    Result resultAt(std::size_t k)
    {
        std::unique_lock lock(mutex_);
        resultsChanged_.wait(lock, [&] { return results_.count(k) > 0; });
        Result result = std::move(results_.at(k));
        results_.erase(k);
        return result;
    }

    bool fits(const Result &result) const
    {
        return sheet_.cellCount() + result.sheet.cellCount() <= limits_.maxCells
               && sheet_.storedBytes() + result.sheet.storedBytes() <= limits_.maxStoredBytes
               && real_.canAdopt(*result.reader);
    }

    // Joins piece k; true once nothing more is read.
    bool join(std::size_t k, Result &result)
    {
        const Piece &piece = *result.piece;
        const bool guessed = k > 0;
        const bool usable = !result.failed && carry_.empty()
                            && (!guessed || (real_.atRowStart() && !context_.openLengths.empty())) && fits(result);
        if (!usable) {
            if (carry_.empty())
                return readInOrder(piece.view(), piece.offset, lines_, piece);
            // Markup the piece before left unread comes first.
            PodBuffer<char> joined;
            joined.append(carry_.data(), carry_.size());
            joined.append(piece.bytes.data(), piece.bytes.size());
            carry_.clear();
            return readInOrder({joined.data(), joined.size()}, carryOffset_, carryLines_, piece);
        }
        sheet_.absorb(std::move(result.sheet), real_.rowShift(*result.reader));
        real_.adopt(*result.reader);
        if (guessed) {
            context_.openNames += result.context.openNames;
            context_.openLengths.insert(context_.openLengths.end(), result.context.openLengths.begin(),
                                        result.context.openLengths.end());
        } else {
            context_ = std::move(result.context);
        }
        if (result.done)
            return true;
        const std::string_view all = piece.view();
        if (result.consumed == all.size() && !result.leftFragment && !(piece.last && guessed))
            return false;
        // The guess stopped before the end of what it could know: the rest in order.
        return readInOrder(all.substr(result.consumed), piece.offset + static_cast<std::int64_t>(result.consumed),
                           lines_ + XmlScanner::linesIn(all.substr(0, result.consumed)), piece);
    }

    bool readInOrder(std::string_view bytes, std::int64_t offset, std::int64_t linesBefore, const Piece &piece)
    {
        XmlScanner xml(XmlScanner::Piece{bytes, offset, linesBefore, piece.last, piece.utf16}, partName_, std::move(context_), false);
        const bool done = real_.read(xml, sheet_);
        context_ = xml.context();
        if (done || piece.last)
            return true;
        const std::string_view rest = bytes.substr(xml.consumed());
        if (!rest.empty()) {
            carry_.assign(rest.data(), rest.size());
            carryOffset_ = offset + static_cast<std::int64_t>(xml.consumed());
            carryLines_ = linesBefore + XmlScanner::linesIn(bytes.substr(0, xml.consumed()));
        }
        return false;
    }

    const QString partName_;
    const Setup &setup_;
    const WorkbookLimits limits_;
    WorkbookSheet sheet_;
    Reader real_;
    XmlScanner::Context context_;
    std::string carry_;
    std::int64_t carryOffset_ = 0, carryLines_ = 0, lines_ = 0;

    std::mutex mutex_;
    std::condition_variable resultsChanged_;
    std::map<std::size_t, Result> results_;
    bool stopping_ = false;
    Feed feed_;
    std::vector<std::thread> workers_; // last: they use everything above
};

} // namespace XmlPieces
