#pragma once
// Room for long series without paying a page fault per 4 KiB.

#include "numlib/Numlib.h"

#include <cstddef>

// Sizes the array to n zeros. Arrays of many megabytes ask the kernel for huge pages first:
// first-touch faults on small pages cost more than the arithmetic that fills the array.
void resizeLarge(TArray &array, std::size_t n);
