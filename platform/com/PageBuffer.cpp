/*
 * Backs PageBuffer with anonymous private mappings: resize rounds the request up to whole pages,
 * maps on first growth and remaps later, and never gives pages back when shrinking.
 */
#include "com/PageBuffer.h"

#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace
{

size_t WholePages(size_t bytes)
{
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // With 4096-byte pages, 5000 bytes round up to 8192, and 0 stays 0.
    return (bytes + page - 1) / page * page;
}

} // namespace

PageBuffer::~PageBuffer()
{
    if (data_ != nullptr)
    {
        munmap(data_, mapped_);
    }
}

void PageBuffer::resize(size_t size)
{
    const size_t pages = WholePages(size);
    if (pages > mapped_)
    {
        void* grown = data_ == nullptr
                          ? mmap(nullptr, pages, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                          : mremap(data_, mapped_, pages, MREMAP_MAYMOVE);
        if (grown == MAP_FAILED)
        {
            throw std::bad_alloc();
        }
        data_ = static_cast<char*>(grown);
        mapped_ = pages;
    }
    size_ = size;
}
