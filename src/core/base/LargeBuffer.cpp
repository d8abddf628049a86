/*
 * Allocates raw space, aligned to 2 MiB and advised for large pages once it reaches 4 MiB.
 */
#include "core/base/LargeBuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {
constexpr std::size_t LargePage = std::size_t(2) << 20;
}

LargeBuffer::LargeBuffer(std::size_t bytes)
{
    const bool large = bytes >= 2 * LargePage;
    const std::size_t alignment = large ? LargePage : alignof(std::max_align_t);
    // aligned_alloc wants a multiple of the alignment: 5 MiB becomes 6 MiB, and zero bytes become
    // one unit.
    const std::size_t rounded = (std::max<std::size_t>(bytes, 1) + alignment - 1) / alignment * alignment;
    data_ = std::aligned_alloc(alignment, rounded);
    if (!data_)
        throw std::bad_alloc();
    if (large)
        adviseLargePages(data_, rounded);
}

void adviseLargePages(void *data, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    // The whole large pages within the space only.
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    // Rounds the start up and the end down: 6 MiB starting at 3 MiB leaves 4 to 8 MiB. The result
    // of madvise is ignored, as the space works without it.
    const std::uintptr_t first = (begin + LargePage - 1) / LargePage * LargePage;
    const std::uintptr_t last = (begin + bytes) / LargePage * LargePage;
    if (last > first)
        madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

LargeBuffer::~LargeBuffer() { std::free(data_); }
