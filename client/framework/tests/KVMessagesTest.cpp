// The message table: complete, and the texts a developer might be tempted to "correct".
#include "framework/KVMessages_UNT.h"

#include <gtest/gtest.h>

namespace
{
// 12000 is spared the fallback check only because its own text is "No translation", as the next
// test pins down. Ids just outside the range get the fallback text too.
TEST(KVMessages, EveryIdOfTheTableHasItsText)
{
    for (int id = KVFirstMessageId; id <= KVLastMessageId; ++id)
    {
        const String text = LoadMessage(id);
        EXPECT_FALSE(text.empty()) << id;
        if (id != 12000)
        {
            EXPECT_NE(text, L"No translation") << id;
        }
    }
    EXPECT_EQ(LoadMessage(KVFirstMessageId - 1), L"No translation");
    EXPECT_EQ(LoadMessage(KVLastMessageId + 1), L"No translation");
    String text = L"before";
    // The out-parameter form overwrites whatever the string held, so "before" must be gone
    // afterwards.
    LoadMessage(-5, text);
    EXPECT_EQ(text, L"No translation");
}

// Texts are compared character for character, double spaces, trailing space, odd spellings and ¶¶
// placeholders included, so any edit to the message table fails here.
TEST(KVMessages, TextsAreKeptExactly)
{
    const struct
    {
        int Id;
        const wchar_t* Text;
    } cases[] = {
        {12000, L"No translation"},
        {12001, L"Module %s is modified, do you want do save it?"},
        {12024, L"Production  - Replenishment"},
        {12026, L"Purchase - Replenisment"},
        {12057, L"Date sucessfully changed."},
        {12119,
         L"The kanban \u00B6\u00B6 is being scheduled on  \u00B6\u00B6 where there is not enough capacity "
         L"(required capacity = \u00B6\u00B6, available capacity = \u00B6\u00B6)."},
        {12165,
         L"A COM error was thrown. \nHRESULT:\u00B6\u00B6, Description:\u00B6\u00B6, Message:\u00B6\u00B6"},
        {12187,
         L"The kanban \u00B6\u00B6 is being scheduled (\u00B6\u00B6) outside the period defined by its start "
         L"date and due date. This is not allowed since the kanban is in-process. "},
        {12127, L"The kanban \u00B6\u00B6 cannot be moved because its Status is 'completed'."},
        {12054, L"% of replenishment"},
        {12201, L"Username"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(LoadMessage(c.Id), c.Text) << c.Id;
    }
}
} // namespace
