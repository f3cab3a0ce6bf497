#pragma once

// A buffer of whole pages taken straight from the system, for a long frame: it grows in place, or
// moves without a copy, its pages cost memory only once bytes are written to them, and all of it
// goes back to the system when it goes. Nothing of it stays with the heap of the thread that read
// the frame, as the blocks of a growing text would.

#include <cstddef>

class PageBuffer
{
public:
    PageBuffer() = default;
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;
    ~PageBuffer();

    // Grows (or shrinks) to `size` bytes, keeping what it holds; std::bad_alloc when the system has
    // no room.
    void resize(size_t size);
    char* data() { return data_; }
    const char* data() const { return data_; }
    size_t size() const { return size_; }

private:
    char* data_ = nullptr;
    size_t size_ = 0;
    // The pages mapped.
    size_t mapped_ = 0;
};
