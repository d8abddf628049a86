#pragma once
// A growable array of plain values that, unlike std::vector, leaves new room uninitialised:
// a column of millions of cells is written once by its filler, not zeroed first. Large blocks
// ask for huge pages, and freeing one costs the same whatever it holds.

#include "core/numlib/LargeArray.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

template <typename T>
class PodBuffer
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    PodBuffer() = default;
    ~PodBuffer() { std::free(data_); }
    PodBuffer(PodBuffer &&other) noexcept { swap(other); }
    PodBuffer &operator=(PodBuffer &&other) noexcept
    {
        PodBuffer(std::move(other)).swap(*this);
        return *this;
    }
    PodBuffer(const PodBuffer &other) { append(other.data_, other.size_); }
    PodBuffer &operator=(const PodBuffer &other)
    {
        if (this != &other) {
            PodBuffer copy(other);
            swap(copy);
        }
        return *this;
    }

    void swap(PodBuffer &other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

    T *data() { return data_; }
    const T *data() const { return data_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T &operator[](std::size_t i) { return data_[i]; }
    const T &operator[](std::size_t i) const { return data_[i]; }

    void reserve(std::size_t capacity)
    {
        if (capacity <= capacity_)
            return;
        const bool fresh = data_ == nullptr;
        void *grown = std::realloc(data_, capacity * sizeof(T));
        if (!grown)
            throw std::bad_alloc();
        data_ = static_cast<T *>(grown);
        capacity_ = capacity;
        if (fresh) {
            // The advice reads no byte of the block, which GCC cannot see.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
            adviseHugePages(data_, capacity * sizeof(T));
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
        }
    }
    // New elements are left as they are: the caller writes them.
    void resizeUninitialised(std::size_t size)
    {
        reserve(size);
        size_ = size;
    }
    void resizeZeroed(std::size_t size)
    {
        const std::size_t old = size_;
        resizeUninitialised(size);
        if (size > old)
            std::memset(static_cast<void *>(data_ + old), 0, (size - old) * sizeof(T));
    }
    void push_back(const T &value)
    {
        if (size_ == capacity_)
            grow(size_ + 1);
        data_[size_++] = value;
    }
    void append(const T *values, std::size_t count)
    {
        if (count == 0)
            return;
        if (size_ + count > capacity_)
            grow(size_ + count);
        std::memcpy(static_cast<void *>(data_ + size_), values, count * sizeof(T));
        size_ += count;
    }
    void clear()
    {
        std::free(data_);
        data_ = nullptr;
        size_ = capacity_ = 0;
    }

private:
    // Doubling keeps appends in ascending order O(1) amortised.
    void grow(std::size_t needed)
    {
        std::size_t capacity = capacity_ < 16 ? 16 : capacity_ * 2;
        if (capacity < needed)
            capacity = needed;
        reserve(capacity);
    }

    T *data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};
