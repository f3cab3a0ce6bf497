#include "halcyn/HMMemoryPool.h"

#include "halcyn/HMSmallBlocks.h"

#include <atomic>
#include <cstdlib>
#include <malloc.h>

namespace
{
std::atomic<std::size_t> limit{0};

// The bytes in use, counted in stripes of their own cache line: the threads of a load allocate
// millions of blocks, and one counter for all of them would pass its line from core to core on
// every block. A stripe may run below zero where another thread frees what this one took; the sum
// over the stripes is what is in use.
constexpr std::size_t stripeCount = 64;
struct alignas(64) Stripe
{
    std::atomic<std::size_t> bytes{0};
};
Stripe stripes[stripeCount];
std::atomic<std::size_t> nextStripe{0};

std::atomic<std::size_t>& ThisThreadsStripe()
{
    thread_local const std::size_t index = nextStripe.fetch_add(1, std::memory_order_relaxed) % stripeCount;
    return stripes[index].bytes;
}

std::size_t BytesInUse()
{
    std::size_t total = 0;
    for (const Stripe& stripe : stripes)
        total += stripe.bytes.load(std::memory_order_relaxed);
    return total;
}

std::size_t SizeOf(void* prmMemory)
{
    return HMSmallBlocks::Owns(prmMemory) ? HMSmallBlocks::SizeOf(prmMemory) : malloc_usable_size(prmMemory);
}

void Release(void* prmMemory)
{
    if (HMSmallBlocks::Owns(prmMemory))
        HMSmallBlocks::Delete(prmMemory);
    else
        std::free(prmMemory);
}

// Counts the block against the limit; gives it back and answers null when it does not fit.
void* Account(void* prmMemory)
{
    if (!prmMemory)
        return nullptr;
    const std::size_t size = SizeOf(prmMemory);
    std::atomic<std::size_t>& stripe = ThisThreadsStripe();
    stripe.fetch_add(size, std::memory_order_relaxed);
    const std::size_t max = limit.load(std::memory_order_relaxed);
    if (max != 0 && BytesInUse() > max)
    {
        stripe.fetch_sub(size, std::memory_order_relaxed);
        Release(prmMemory);
        return nullptr;
    }
    return prmMemory;
}
} // namespace

void* HMMemoryPool::New(std::size_t prmSize)
{
    const std::size_t size = prmSize == 0 ? 1 : prmSize;
    std::size_t blockSize = 0;
    if (void* block = HMSmallBlocks::New(size, blockSize))
        return Account(block);
    return Account(std::malloc(size));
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
    ThisThreadsStripe().fetch_sub(SizeOf(prmMemory), std::memory_order_relaxed);
    Release(prmMemory);
}

void HMMemoryPool::SetLimit(std::size_t prmBytes)
{
    limit.store(prmBytes, std::memory_order_relaxed);
}

std::size_t HMMemoryPool::GetBytesInUse()
{
    return BytesInUse();
}
