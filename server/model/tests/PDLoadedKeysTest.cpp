/*
 * Tests that PDLoadedKeys.Note answers true the first time a byte string is seen and false on each
 * repeat. Keys are tried over many lengths and in a set of over 200000 keys, and Clear is checked
 * to leave the set empty.
 */
#include "model/PDLoadedKeys.h"

#include <gtest/gtest.h>

#include <string>

TEST(PDLoadedKeys, EachKeyOnceWhateverItsLengthAndHowManyThereAre)
{
    PDLoadedKeys keys;
    EXPECT_TRUE(keys.Note(""));
    EXPECT_FALSE(keys.Note(""));
    // Keys are compared whole: a prefix of another key, or a key with more bytes after another,
    // counts as a different key.
    EXPECT_TRUE(keys.Note("l-brc1000\x1f"
                          "1"));
    EXPECT_TRUE(keys.Note("l-brc1000\x1f"
                          "10"))
        << "a key that starts as another is another";
    EXPECT_TRUE(keys.Note("l-brc1000"));
    EXPECT_FALSE(keys.Note("l-brc1000\x1f"
                           "1"));

    // Lengths around the edges of the length's bytes and of a chunk, and far beyond a chunk, each
    // among keys enough to grow the table and fill many chunks.
    const std::size_t lengths[] = {127, 128, 16383, 16384, 256 * 1024 - 3, 256 * 1024, 600 * 1024};
    for (const std::size_t length : lengths)
    {
        EXPECT_TRUE(keys.Note(std::string(length, 'k'))) << length;
        EXPECT_TRUE(keys.Note(std::string(length - 1, 'k') + "x")) << length;
    }
    // These 200000 short keys make the set grow; every seventh one is noted again below and must
    // be refused.
    for (int i = 0; i < 200000; ++i)
        ASSERT_TRUE(keys.Note("kanban-" + std::to_string(i))) << i;
    for (const std::size_t length : lengths)
    {
        EXPECT_FALSE(keys.Note(std::string(length, 'k'))) << length;
        EXPECT_FALSE(keys.Note(std::string(length - 1, 'k') + "x")) << length;
    }
    for (int i = 0; i < 200000; i += 7)
        ASSERT_FALSE(keys.Note("kanban-" + std::to_string(i))) << i;
    EXPECT_FALSE(keys.Note("l-brc1000"));

    keys.Clear();
    EXPECT_TRUE(keys.Note("l-brc1000")) << "a cleared set is empty";
    EXPECT_TRUE(keys.Note(std::string(600 * 1024, 'k')));
    EXPECT_FALSE(keys.Note("l-brc1000"));
}
