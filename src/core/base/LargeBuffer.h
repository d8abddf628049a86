#pragma once
// Scratch space of many values, left uninitialised: a long transform fills every element itself,
// and zeroing tens of megabytes first costs as much as a pass of the work. On Linux the space
// asks for large pages, so that filling it faults a few dozen times instead of tens of thousands.

#include <cstddef>
#include <memory>

// Asks that the untouched space [data, data + bytes) be given large pages where the system has
// them; a hint, without effect elsewhere.
void adviseLargePages(void *data, std::size_t bytes);

class LargeBuffer
{
public:
    explicit LargeBuffer(std::size_t bytes);
    ~LargeBuffer();
    LargeBuffer(const LargeBuffer &) = delete;
    LargeBuffer &operator=(const LargeBuffer &) = delete;

    template <class T>
    T *as() const
    {
        return static_cast<T *>(data_);
    }

private:
    void *data_ = nullptr;
};
