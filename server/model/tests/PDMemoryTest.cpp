/*
 * Tests that global new and delete are counted by HMMemoryPool. Bytes in use rise and fall with
 * each allocation, and zero-byte requests give distinct blocks. Under a limit each throwing form
 * throws std::bad_alloc and each nothrow form answers null. Over-aligned arrays keep their
 * alignment, and eight threads allocating at once leave nothing behind.
 */
#include "halcyn/HMMemoryPool.h"
#include "halcyn/tests/PoolUnderSanitizer.h"

#include <gtest/gtest.h>
#include <new>
#include <thread>
#include <vector>

TEST(PDMemory, AllocationsGoThroughThePool)
{
    SKIP_WHERE_THE_POOL_SERVES_NO_NEW();
    std::size_t before = HMMemoryPool::GetBytesInUse();
    auto* block = new std::vector<int>(1000);
    // 1000 ints take at least 4000 bytes where int has 4 bytes.
    EXPECT_GE(HMMemoryPool::GetBytesInUse(), before + 4000);
    delete block;
    // Up to 64 bytes of bookkeeping may remain after the delete.
    EXPECT_LE(HMMemoryPool::GetBytesInUse(), before + 64);
}

TEST(PDMemory, ZeroBytesGiveUniqueBlocks)
{
    void* a = ::operator new(0);
    void* b = ::operator new(0);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(a, b);
    ::operator delete(a);
    ::operator delete(b);
}

namespace
{
int handlerCalls = 0;
void CountingHandler()
{
    // Gives up on the second call, as a handler with nothing left to free does.
    if (++handlerCalls >= 2)
        std::set_new_handler(nullptr);
}
} // namespace

TEST(PDMemory, EmptyPoolThrowsOrAnswersNull)
{
    SKIP_WHERE_THE_POOL_SERVES_NO_NEW();
    // The limit leaves 1024 bytes free, so every 1 MiB request below fails.
    HMMemoryPool::SetLimit(HMMemoryPool::GetBytesInUse() + 1024);
    EXPECT_THROW((void)::operator new(1 << 20), std::bad_alloc);
    EXPECT_THROW((void)::operator new[](1 << 20), std::bad_alloc);
    EXPECT_THROW((void)::operator new (1 << 20, std::align_val_t{64}), std::bad_alloc);
    EXPECT_EQ(::operator new(1 << 20, std::nothrow), nullptr);
    EXPECT_EQ(::operator new[](1 << 20, std::nothrow), nullptr);
    EXPECT_EQ(::operator new (1 << 20, std::align_val_t{64}, std::nothrow), nullptr);
    handlerCalls = 0;
    std::set_new_handler(CountingHandler);
    // The handler runs on each failed attempt; on its second call it removes itself, so the
    // request throws after exactly two calls.
    EXPECT_THROW((void)::operator new(1 << 20), std::bad_alloc);
    EXPECT_EQ(handlerCalls, 2);
    HMMemoryPool::SetLimit(0);
}

TEST(PDMemory, AlignedForms)
{
    struct alignas(128) Wide
    {
        char bytes[128];
    };
    auto* w = new Wide[3];
    EXPECT_EQ(reinterpret_cast<uintptr_t>(w) % 128, 0u);
    delete[] w;
}

TEST(PDMemory, ManyThreads)
{
    std::size_t before = HMMemoryPool::GetBytesInUse();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            []
            {
                for (int i = 0; i < 5000; ++i)
                {
                    auto* v = new std::vector<char>(static_cast<std::size_t>(i % 300));
                    delete v;
                }
            });
    for (auto& t : threads)
        t.join();
    // Thread bookkeeping of the C++ library may keep a little; nothing of the loop stays.
    EXPECT_LT(HMMemoryPool::GetBytesInUse(), before + 4096);
}
