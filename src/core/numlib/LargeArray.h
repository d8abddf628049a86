#pragma once
// Room for long series without paying a page fault per 4 KiB.

#include "core/numlib/Numlib.h"

#include <cstddef>

// Sizes the array to n zeros. Arrays of many megabytes ask the kernel for huge pages first:
// first-touch faults on small pages cost more than the arithmetic that fills the array.
void resizeLarge(TArray &array, std::size_t n);

// The array becomes a copy of source, on huge pages when it must grow to many megabytes.
void assignLarge(TArray &array, const TArray &source);

// Asks for huge pages over a freshly reserved, still untouched block of many megabytes.
// The advice is a hint; small blocks and other systems ignore it.
void adviseHugePages(const void *block, std::size_t bytes);

// Takes the advice back over a block not yet touched: gigabytes that many threads fill at once
// fault in faster page by page than through huge pages, which on a machine whose memory is
// fragmented (a full page cache) each stall on the kernel compacting memory for them.
void adviseSmallPages(const void *block, std::size_t bytes);

// Reading an array once, front to back, and then dropping it: the whole pages the reader has
// passed go back to the system as it goes, so that the array shrinks while what the reader
// writes grows. The entries passed read as zeros afterwards.
class SpentPages
{
public:
    explicit SpentPages(TArray &array);
    // The entries before `entry` are no longer read.
    void spentBefore(std::size_t entry);

private:
    double *data_;
    std::size_t size_;
    std::size_t released_ = 0; // bytes from the first whole page already given back
};

// Empties the array and frees its storage, its pages given back to the system first: the
// allocator may keep a freed block of a few megabytes in its heap, where it still counts.
void dropLarge(TArray &array);

// An empty vector (QVector or std::vector) with room for n elements, on huge pages when large.
template <class Vector>
Vector reservedLarge(std::size_t n)
{
    Vector vector;
    vector.reserve(static_cast<typename Vector::size_type>(n));
    adviseHugePages(vector.data(), n * sizeof(typename Vector::value_type));
    return vector;
}
