#include "halcyn/HMMemoryPool.h"

#include "halcyn/HMSmallBlocks.h"

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <sys/resource.h>

namespace
{
std::atomic<std::size_t> limit{0};

// The seam's countdown (0: off), and whether this thread's blocks count.
std::atomic<std::size_t> failCountdown{0};
thread_local bool countedThread = false;

bool RefusedBySeam()
{
    if (!countedThread)
        return false;
    std::size_t left = failCountdown.load();
    while (left != 0 && !failCountdown.compare_exchange_weak(left, left - 1))
    {
    }
    return left == 1;
}

// Under an address-space limit, each heap arena the C library gives a thread of its own sets aside
// 64 MB of that space, most of it never used: with a load's threads that alone can use up the limit.
// There the heap keeps to one arena per gigabyte of the limit. It must be set before the process's
// threads take their arenas, so it is set at start-up.
[[maybe_unused]] const bool arenasFitted = []
{
    rlimit space{};
    if (getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY)
    {
        const rlim_t gigabytes = space.rlim_cur >> 30;
        mallopt(M_ARENA_MAX, gigabytes < 1 ? 1 : static_cast<int>(gigabytes < 64 ? gigabytes : 64));
    }
    return true;
}();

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
    if (failCountdown.load(std::memory_order_relaxed) != 0 && RefusedBySeam()) [[unlikely]]
        return nullptr;
    const std::size_t size = prmSize == 0 ? 1 : prmSize;
    std::size_t blockSize = 0;
    if (void* block = HMSmallBlocks::New(size, blockSize))
        return Account(block);
    return Account(std::malloc(size));
}

void* HMMemoryPool::NewAligned(std::size_t prmSize, std::size_t prmAlignment)
{
    if (failCountdown.load(std::memory_order_relaxed) != 0 && RefusedBySeam()) [[unlikely]]
        return nullptr;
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

void HMMemoryPool::FailCountedBlock(std::size_t prmNth)
{
    failCountdown.store(prmNth);
}

std::size_t HMMemoryPool::GetCountedBlocksLeft()
{
    return failCountdown.load();
}

void HMMemoryPool::CountThisThread()
{
    countedThread = true;
}
