#include "core/numlib/LargeArray.h"

#include <algorithm>
#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

// Gives the advice for the whole huge pages inside the block only: the partial pages at its ends
// belong to its neighbours too.
void adviseInteriorPages(const void *block, std::size_t bytes, [[maybe_unused]] int advice)
{
#ifdef __linux__
    constexpr std::size_t HugePage = std::size_t(2) << 20;
    if (block == nullptr || bytes < 2 * HugePage)
        return;
    const auto begin = reinterpret_cast<std::uintptr_t>(block);
    const auto end = begin + bytes;
    const std::uintptr_t first = (begin + HugePage - 1) & ~(HugePage - 1);
    const std::uintptr_t last = end & ~(HugePage - 1);
    if (last > first)
        madvise(reinterpret_cast<void *>(first), last - first, advice);
#else
    (void)block;
    (void)bytes;
#endif
}

} // namespace

void adviseHugePages(const void *block, std::size_t bytes)
{
#ifdef __linux__
    adviseInteriorPages(block, bytes, MADV_HUGEPAGE);
#else
    adviseInteriorPages(block, bytes, 0);
#endif
}

void adviseSmallPages(const void *block, std::size_t bytes)
{
#ifdef __linux__
    adviseInteriorPages(block, bytes, MADV_NOHUGEPAGE);
#else
    adviseInteriorPages(block, bytes, 0);
#endif
}

namespace {

// Replaces the array's storage by fresh room for n values when it has less.
void growLarge(TArray &array, std::size_t n)
{
    if (array.capacity() >= n)
        return;
    TArray fresh = reservedLarge<TArray>(n);
    array.swap(fresh);
}

} // namespace

void resizeLarge(TArray &array, std::size_t n)
{
    growLarge(array, n);
    array.assign(n, 0.0);
}

void assignLarge(TArray &array, const TArray &source)
{
    if (&array == &source)
        return;
    growLarge(array, source.size());
    array.assign(source.begin(), source.end());
}

namespace {

#ifdef __linux__
// Passed pages are given back in steps of this many bytes: one call for every 4 pages.
constexpr std::size_t ReleaseStep = std::size_t(16) << 10;

std::uintptr_t pageSize()
{
    static const auto size = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    return size;
}
#endif

} // namespace

SpentPages::SpentPages(TArray &array) : data_(array.data()), size_(array.size()) {}

void SpentPages::spentBefore(std::size_t entry)
{
#ifdef __linux__
    if (data_ == nullptr)
        return;
    entry = std::min(entry, size_);
    const std::uintptr_t page = pageSize();
    const auto begin = reinterpret_cast<std::uintptr_t>(data_);
    // Only pages wholly inside the array: the allocator's own words lie just outside it.
    const std::uintptr_t first = (begin + page - 1) & ~(page - 1);
    const std::uintptr_t passed = (begin + entry * sizeof(double)) & ~(page - 1);
    if (passed <= first + released_)
        return;
    const std::uintptr_t from = first + released_;
    if (passed - from < ReleaseStep && entry < size_)
        return;
    madvise(reinterpret_cast<void *>(from), passed - from, MADV_DONTNEED);
    released_ = passed - first;
#else
    (void)entry;
#endif
}

void dropLarge(TArray &array)
{
    SpentPages(array).spentBefore(array.size());
    TArray().swap(array);
}
