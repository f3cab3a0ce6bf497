/*
 * These tests check that PDSharedText pools equal texts into one shared copy, counted by
 * GetSharedCount, and frees that copy when its last holder is reassigned, moved from or destroyed.
 * Copies, moves, self-assignment and concurrent use must all keep that count exact.
 */
#include "model/PDSharedText.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

// Equal texts are one copy, held while any holder is left; an empty text holds none.
TEST(PDSharedText, EqualTextsShareOneCopyUntilTheLastHolderGoes)
{
    const std::size_t before = PDSharedText::GetSharedCount();
    {
        PDSharedText a(HCString(L"L-BRK100"));
        PDSharedText b(HCString(L"L-BRK100"));
        PDSharedText empty(HCString(L""));
        EXPECT_EQ(&a.Get(), &b.Get());
        EXPECT_TRUE(a == b);
        EXPECT_TRUE(empty.empty());
        EXPECT_EQ(PDSharedText::GetSharedCount(), before + 1);

        PDSharedText copy = a;
        PDSharedText moved = std::move(b);
        a = HCString(L"L-BRK200");
        EXPECT_EQ(a.Get(), HCString(L"L-BRK200"));
        EXPECT_EQ(copy.Get(), HCString(L"L-BRK100"));
        EXPECT_EQ(moved.Get(), HCString(L"L-BRK100"));
        EXPECT_TRUE(b.empty());
        EXPECT_FALSE(a == copy);
        // The count is now two: L-BRK100 is still held by copy and moved, and L-BRK200 is held by
        // a.
        EXPECT_EQ(PDSharedText::GetSharedCount(), before + 2);

        copy = a;
        moved = HCString();
        EXPECT_EQ(PDSharedText::GetSharedCount(), before + 1) << "L-BRK100 has no holder left";
        EXPECT_EQ(moved.Get(), HCString());
        // Self-assignment must keep both the text and the count unchanged.
        copy = copy;
        EXPECT_EQ(copy.Get(), HCString(L"L-BRK200"));
    }
    EXPECT_EQ(PDSharedText::GetSharedCount(), before);
}

TEST(PDSharedText, ThreadsTakingAndDroppingTheSameTextsLoseNone)
{
    const std::size_t before = PDSharedText::GetSharedCount();
    // kept holds WH-1 for the whole test, so that copy must survive every drop the threads make
    // and be the only one counted at the end.
    const PDSharedText kept(HCString(L"WH-1"));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [t]
            {
                for (int i = 0; i < 20000; ++i)
                {
                    PDSharedText text(HCString(i % 2 == 0 ? L"WH-1" : L"WH-2"));
                    PDSharedText other = text;
                    // Reassigning drops this thread's hold while other threads may be taking or
                    // dropping the same text at the same moment.
                    other = HCString(t % 2 == 0 ? L"WH-3" : L"WH-1");
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(kept.Get(), HCString(L"WH-1"));
    EXPECT_EQ(PDSharedText::GetSharedCount(), before + 1);
}
