#include "core/numlib/LargeArray.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

void adviseHugePages(const void *block, std::size_t bytes)
{
#ifdef __linux__
    constexpr std::size_t HugePage = std::size_t(2) << 20;
    if (block == nullptr || bytes < 2 * HugePage)
        return;
    // Only the interior whole huge pages.
    const auto begin = reinterpret_cast<std::uintptr_t>(block);
    const auto end = begin + bytes;
    const std::uintptr_t first = (begin + HugePage - 1) & ~(HugePage - 1);
    const std::uintptr_t last = end & ~(HugePage - 1);
    if (last > first)
        madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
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
