#include "halcyn/HMMemoryPool.h"

#include <atomic>
#include <cstdlib>
#include <malloc.h>

namespace
{
std::atomic<std::size_t> limit{0};
std::atomic<std::size_t> inUse{0};

// Counts the block against the limit; frees it and answers null when it does not fit.
void* Account(void* prmMemory)
{
    if (!prmMemory)
        return nullptr;
    const std::size_t size = malloc_usable_size(prmMemory);
    const std::size_t before = inUse.fetch_add(size, std::memory_order_relaxed);
    const std::size_t max = limit.load(std::memory_order_relaxed);
    if (max != 0 && before + size > max)
    {
        inUse.fetch_sub(size, std::memory_order_relaxed);
        std::free(prmMemory);
        return nullptr;
    }
    return prmMemory;
}
} // namespace

void* HMMemoryPool::New(std::size_t prmSize)
{
    return Account(std::malloc(prmSize == 0 ? 1 : prmSize));
}

void* HMMemoryPool::NewAligned(std::size_t prmSize, std::size_t prmAlignment)
{
    if (prmAlignment < sizeof(void*))
        prmAlignment = sizeof(void*);
    void* memory = nullptr;
    if (posix_memalign(&memory, prmAlignment, prmSize == 0 ? 1 : prmSize) != 0)
        return nullptr;
    return Account(memory);
}

void HMMemoryPool::Delete(void* prmMemory)
{
    if (!prmMemory)
        return;
    inUse.fetch_sub(malloc_usable_size(prmMemory), std::memory_order_relaxed);
    std::free(prmMemory);
}

void HMMemoryPool::SetLimit(std::size_t prmBytes)
{
    limit.store(prmBytes, std::memory_order_relaxed);
}

std::size_t HMMemoryPool::GetBytesInUse()
{
    return inUse.load(std::memory_order_relaxed);
}
