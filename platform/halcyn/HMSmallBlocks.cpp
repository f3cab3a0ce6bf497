#include "halcyn/HMSmallBlocks.h"

#include <sys/mman.h>

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <type_traits>

namespace
{
constexpr std::size_t grain = 8;
constexpr std::size_t classCount = HMSmallBlocks::largest / grain;
constexpr std::size_t slabSize = 16 * 1024;
// Address space only: a page costs memory once a block on it is used.
constexpr std::size_t regionSize = std::size_t{16} << 30;
constexpr std::size_t slabCount = regionSize / slabSize;
constexpr std::size_t commitStep = std::size_t{1} << 20;
constexpr std::size_t stripeCount = 64;

struct FreeBlock
{
    FreeBlock* nextP;
};

// One block size of a stripe: the freed blocks, and the rest of its newest slab.
struct Slots
{
    FreeBlock* freeP = nullptr;
    char* next = nullptr;
    char* end = nullptr;
};

struct alignas(64) Stripe
{
    std::mutex mutex;
    Slots classes[classCount];
};

// Statics that are never destroyed, so that blocks freed by other statics at exit still find them.
static_assert(std::is_trivially_destructible_v<std::mutex>);
Stripe stripes[stripeCount];
// Per slab: the stripe it belongs to (high byte) and its block class (low byte).
uint16_t slabOwners[slabCount];
static_assert(stripeCount <= 256 && classCount <= 256);

std::atomic<char*> regionBase{nullptr};
std::atomic<bool> regionFailed{false};
std::once_flag regionOnce;
std::atomic<std::size_t> slabsCarved{0};
std::mutex commitMutex;
std::atomic<std::size_t> bytesCommitted{0};

// Which stripe each running thread owns; a stripe of an ended thread is free for the next.
std::mutex stripeMutex;
uint64_t stripesTaken = 0;
std::size_t sharedNext = 0;
static_assert(stripeCount == 64, "one bit per stripe");

// No thread holds a lock across fork, so that a child can take blocks before it executes a program.
void LockAll()
{
    stripeMutex.lock();
    commitMutex.lock();
    for (Stripe& stripe : stripes)
        stripe.mutex.lock();
}

void UnlockAll()
{
    for (Stripe& stripe : stripes)
        stripe.mutex.unlock();
    commitMutex.unlock();
    stripeMutex.unlock();
}

char* Region()
{
    std::call_once(regionOnce,
                   []
                   {
                       void* memory = mmap(nullptr, regionSize, PROT_NONE,
                                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
                       if (memory == MAP_FAILED)
                       {
                           regionFailed.store(true, std::memory_order_release);
                           return;
                       }
                       pthread_atfork(LockAll, UnlockAll, UnlockAll);
                       regionBase.store(static_cast<char*>(memory), std::memory_order_release);
                   });
    return regionBase.load(std::memory_order_acquire);
}

// A new slab for the stripe's class; null when the space is used up or the system refuses pages.
char* CarveSlab(std::size_t prmStripe, std::size_t prmClass)
{
    char* base = Region();
    if (base == nullptr)
        return nullptr;
    const std::size_t index = slabsCarved.fetch_add(1, std::memory_order_relaxed);
    if (index >= slabCount)
        return nullptr;
    const std::size_t end = (index + 1) * slabSize;
    if (bytesCommitted.load(std::memory_order_acquire) < end)
    {
        const std::lock_guard<std::mutex> lock(commitMutex);
        std::size_t done = bytesCommitted.load(std::memory_order_relaxed);
        while (done < end)
        {
            if (mprotect(base + done, commitStep, PROT_READ | PROT_WRITE) != 0)
                return nullptr;
            done += commitStep;
            bytesCommitted.store(done, std::memory_order_release);
        }
    }
    slabOwners[index] = static_cast<uint16_t>(prmStripe << 8 | prmClass);
    return base + index * slabSize;
}

// The thread's stripe; -1 before its first block. A trivial thread-local, valid to the thread's end.
thread_local int threadStripe = -1;
thread_local bool threadOwnsStripe = false;

// Gives the thread's stripe back when the thread ends; later blocks of the ending thread come from
// the first stripe, which is shared then.
struct StripeGiveBack
{
    ~StripeGiveBack()
    {
        if (threadOwnsStripe)
        {
            const std::lock_guard<std::mutex> lock(stripeMutex);
            stripesTaken &= ~(uint64_t{1} << threadStripe);
        }
        threadOwnsStripe = false;
        threadStripe = 0;
    }
    void Register() {}
};
thread_local StripeGiveBack stripeGiveBack;

std::size_t ThisThreadsStripe()
{
    if (threadStripe >= 0)
        return static_cast<std::size_t>(threadStripe);
    {
        const std::lock_guard<std::mutex> lock(stripeMutex);
        if (stripesTaken != ~uint64_t{0})
        {
            threadStripe = __builtin_ctzll(~stripesTaken);
            stripesTaken |= uint64_t{1} << threadStripe;
            threadOwnsStripe = true;
        }
        else
        {
            // More threads than stripes: the latecomers share.
            threadStripe = static_cast<int>(sharedNext++ % stripeCount);
        }
    }
    stripeGiveBack.Register();
    return static_cast<std::size_t>(threadStripe);
}

#if defined(PLANDECK_SANITIZE_ADDRESS)
// The address sanitizer watches the heap's blocks only: its builds take every block from the heap.
constexpr bool slabsInUse = false;
#else
constexpr bool slabsInUse = true;
#endif
} // namespace

void* HMSmallBlocks::New(std::size_t prmSize, std::size_t& prmBlockSize)
{
    if (!slabsInUse || prmSize == 0 || prmSize > largest || regionFailed.load(std::memory_order_relaxed))
        return nullptr;
    const std::size_t blockClass = (prmSize - 1) / grain;
    const std::size_t blockSize = (blockClass + 1) * grain;
    const std::size_t stripeIndex = ThisThreadsStripe();
    Stripe& stripe = stripes[stripeIndex];
    const std::lock_guard<std::mutex> lock(stripe.mutex);
    Slots& slots = stripe.classes[blockClass];
    if (slots.freeP != nullptr)
    {
        FreeBlock* blockP = slots.freeP;
        slots.freeP = blockP->nextP;
        prmBlockSize = blockSize;
        return blockP;
    }
    if (static_cast<std::size_t>(slots.end - slots.next) < blockSize)
    {
        char* slab = CarveSlab(stripeIndex, blockClass);
        if (slab == nullptr)
            return nullptr;
        slots.next = slab;
        slots.end = slab + slabSize;
    }
    void* block = slots.next;
    slots.next += blockSize;
    prmBlockSize = blockSize;
    return block;
}

bool HMSmallBlocks::Owns(const void* prmMemory)
{
    const char* base = regionBase.load(std::memory_order_acquire);
    const auto address = reinterpret_cast<uintptr_t>(prmMemory);
    const auto start = reinterpret_cast<uintptr_t>(base);
    return base != nullptr && address >= start && address - start < regionSize;
}

namespace
{
uint16_t OwnerOf(const void* prmMemory)
{
    const auto offset = reinterpret_cast<uintptr_t>(prmMemory) -
                        reinterpret_cast<uintptr_t>(regionBase.load(std::memory_order_relaxed));
    return slabOwners[offset / slabSize];
}
} // namespace

std::size_t HMSmallBlocks::SizeOf(const void* prmMemory)
{
    return ((OwnerOf(prmMemory) & 0xFF) + 1) * grain;
}

void HMSmallBlocks::Delete(void* prmMemory)
{
    const uint16_t owner = OwnerOf(prmMemory);
    Stripe& stripe = stripes[owner >> 8];
    const std::lock_guard<std::mutex> lock(stripe.mutex);
    Slots& slots = stripe.classes[owner & 0xFF];
    auto* blockP = static_cast<FreeBlock*>(prmMemory);
    blockP->nextP = slots.freeP;
    slots.freeP = blockP;
}
