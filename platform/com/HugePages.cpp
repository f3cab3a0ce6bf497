/*
 * Advises huge pages for the whole 2 MiB-aligned pages inside a buffer of at least 8 MiB.
 */
#include "com/HugePages.h"

#include <cstdint>
#include <sys/mman.h>

void PreferHugePages(void* data, size_t bytes)
{
    constexpr uintptr_t kHuge = uintptr_t{2} << 20;
    if (bytes < 4 * kHuge)
    {
        return;
    }
    // The whole large pages inside the buffer.
    const auto begin = (reinterpret_cast<uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const auto end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kHuge - 1);
    if (end > begin)
    {
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
}
