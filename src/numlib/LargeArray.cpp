#include "numlib/LargeArray.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

void resizeLarge(TArray &array, std::size_t n)
{
#ifdef __linux__
    constexpr std::size_t HugePage = std::size_t(2) << 20;
    if (n * sizeof(double) >= 4 * HugePage && array.capacity() < n) {
        TArray fresh;
        fresh.reserve(n);
        // Only the untouched interior whole huge pages; the advice is a hint and may be refused.
        const auto begin = reinterpret_cast<std::uintptr_t>(fresh.data());
        const auto end = begin + n * sizeof(double);
        const std::uintptr_t first = (begin + HugePage - 1) & ~(HugePage - 1);
        const std::uintptr_t last = end & ~(HugePage - 1);
        if (last > first)
            madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
        array.swap(fresh);
    }
#endif
    array.assign(n, 0.0);
}
