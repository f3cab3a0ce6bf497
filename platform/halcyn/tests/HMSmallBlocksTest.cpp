/*
 * Tests the small-block allocator: each size up to HMSmallBlocks::largest gets its own aligned
 * block at most 7 bytes larger, freed blocks are reused, and blocks pass correctly between threads
 * through HMMemoryPool. Each block is filled with a mark byte, so overlapping or doubly handed-out
 * blocks show up as damaged marks. Under the address sanitizer the tests skip because there are no
 * slabs.
 */
#include "halcyn/HMSmallBlocks.h"
#include "halcyn/HMMemoryPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace
{
struct Block
{
    void* memory;
    std::size_t size;
    unsigned char mark;
};

// Fills the whole block with its mark, so that a block handed out twice or overlapping another
// shows in Intact.
Block Filled(std::size_t prmSize, unsigned char prmMark)
{
    std::size_t size = 0;
    // New reports the block's actual size through its second argument, and all of that size is
    // filled, not only the requested bytes.
    void* memory = HMSmallBlocks::New(prmSize, size);
    if (memory != nullptr)
        std::memset(memory, prmMark, size);
    return {memory, size, prmMark};
}

// The address sanitizer's builds take every block from the heap, where it watches them: there is no
// slab to test.
#if defined(PLANDECK_SANITIZE_ADDRESS)
#define SKIP_WITHOUT_SLABS() GTEST_SKIP() << "the address sanitizer's builds use no slabs"
#else
#define SKIP_WITHOUT_SLABS() static_cast<void>(0)
#endif

bool Intact(const Block& prmBlock)
{
    const auto* bytes = static_cast<const unsigned char*>(prmBlock.memory);
    // True only if every byte still holds the mark; a block sharing bytes with another was
    // overwritten by the later fill.
    return std::all_of(bytes, bytes + prmBlock.size, [&](unsigned char b) { return b == prmBlock.mark; });
}
} // namespace

TEST(HMSmallBlocks, EverySizeGetsAnAlignedBlockOfItsOwn)
{
    SKIP_WITHOUT_SLABS();
    std::vector<Block> blocks;
    for (std::size_t size = 1; size <= HMSmallBlocks::largest; ++size)
    {
        // The mark is the size cut to a byte, so neighbouring sizes get different marks; past 255
        // the marks repeat.
        const Block block = Filled(size, static_cast<unsigned char>(size));
        ASSERT_NE(block.memory, nullptr) << size;
        EXPECT_TRUE(HMSmallBlocks::Owns(block.memory));
        EXPECT_GE(block.size, size);
        // Sizes round up by less than 8, so 13 gets 13 to 20 bytes; addresses are 8-aligned, and
        // blocks whose size is a multiple of 16 must be aligned like max_align_t.
        EXPECT_LT(block.size, size + 8);
        EXPECT_EQ(HMSmallBlocks::SizeOf(block.memory), block.size);
        const auto address = reinterpret_cast<uintptr_t>(block.memory);
        EXPECT_EQ(address % 8, 0u) << size;
        if (block.size % 16 == 0)
        {
            EXPECT_EQ(address % alignof(std::max_align_t), 0u) << size;
        }
        blocks.push_back(block);
    }
    for (const Block& block : blocks)
        EXPECT_TRUE(Intact(block)) << block.size;
    for (const Block& block : blocks)
        HMSmallBlocks::Delete(block.memory);

    std::size_t size = 0;
    // Zero bytes and sizes beyond largest are not served and give null, and a malloc block is not
    // owned.
    EXPECT_EQ(HMSmallBlocks::New(0, size), nullptr);
    EXPECT_EQ(HMSmallBlocks::New(HMSmallBlocks::largest + 1, size), nullptr);
    void* heap = std::malloc(16);
    EXPECT_FALSE(HMSmallBlocks::Owns(heap));
    std::free(heap);
}

TEST(HMSmallBlocks, FreedBlocksServeTheNextAndSlabsFollowEachOther)
{
    SKIP_WITHOUT_SLABS();
    // Far more than a slab holds of one size.
    std::vector<Block> blocks;
    for (int i = 0; i < 5000; ++i)
        blocks.push_back(Filled(24, static_cast<unsigned char>(i)));
    std::set<void*> distinct;
    for (const Block& block : blocks)
    {
        ASSERT_NE(block.memory, nullptr);
        distinct.insert(block.memory);
        EXPECT_TRUE(Intact(block));
    }
    EXPECT_EQ(distinct.size(), blocks.size()) << "a block handed out twice";

    HMSmallBlocks::Delete(blocks[1234].memory);
    std::size_t size = 0;
    // A 20-byte request is expected to share the size class of the 24-byte blocks, so the freed
    // block 1234 comes back.
    EXPECT_EQ(HMSmallBlocks::New(20, size), blocks[1234].memory) << "the freed block serves its size again";
    for (const Block& block : blocks)
        HMSmallBlocks::Delete(block.memory);
}

TEST(HMSmallBlocks, ThreadsFreeEachOthersBlocksAndAnEndedThreadsBlocksServeTheNext)
{
    SKIP_WITHOUT_SLABS();
    const std::size_t before = HMMemoryPool::GetBytesInUse();
    constexpr int threadCount = 8;
    constexpr int perThread = 4000;
    std::vector<std::vector<void*>> made(threadCount);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back(
            [&made, t]
            {
                for (int i = 0; i < perThread; ++i)
                {
                    // Sizes run from 1 to 256 depending on i and the thread: thread 3 at i 5 asks
                    // for 1 + 38 % 256 = 39 bytes. Writing one byte checks that the block is
                    // usable.
                    void* memory = HMMemoryPool::New(static_cast<std::size_t>(1 + (i * 7 + t) % 256));
                    std::memset(memory, t, 1);
                    made[t].push_back(memory);
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    threads.clear();
    std::set<void*> distinct;
    for (const std::vector<void*>& blocks : made)
        distinct.insert(blocks.begin(), blocks.end());
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(threadCount * perThread));

    // Each thread frees what the next one took, at the same time as the others.
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back(
            [&made, t]
            {
                // Thread 7 frees thread 0's blocks, so each block is freed by a thread other than
                // the one that took it; afterwards bytes in use must return to the level before.
                for (void* memory : made[(t + 1) % threadCount])
                    HMMemoryPool::Delete(memory);
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(HMMemoryPool::GetBytesInUse(), before);

    // A thread that takes blocks of one size and ends: the next thread gets the same blocks back
    // rather than new slabs, as a second load after a first one would.
    std::vector<void*> first;
    std::vector<void*> second;
    auto takeAndFree = [](std::vector<void*>& prmTaken)
    {
        for (int i = 0; i < 3000; ++i)
            prmTaken.push_back(HMMemoryPool::New(40));
        for (void* memory : prmTaken)
            HMMemoryPool::Delete(memory);
    };
    // Joining each thread before the next starts keeps the two loads strictly one after the other,
    // and sorting ignores the order in which blocks come back.
    std::thread(takeAndFree, std::ref(first)).join();
    std::thread(takeAndFree, std::ref(second)).join();
    std::sort(first.begin(), first.end());
    std::sort(second.begin(), second.end());
    EXPECT_EQ(first, second);
}
