/*
 * Pins down EscapeControls: control characters become uppercase \xHH escapes, and the quote is
 * escaped only when it is passed. Every other character, the backslash included, stays as it is.
 */
#include "base/LogText.h"

#include <gtest/gtest.h>

namespace
{

TEST(LogText, ControlsAndTheQuoteBecomeEscapesAndNothingElseChanges)
{
    using namespace std::string_view_literals;
    const std::string once = EscapeControls("K1\r\nforged\0x\t\x7F\\"sv);
    EXPECT_EQ(once, R"(K1\x0D\x0Aforged\x00x\x09\x7F\)");
    // A backslash is not escaped, so escaping the output a second time leaves it unchanged.
    EXPECT_EQ(EscapeControls(once), once) << "a text escaped before is written as it is";
    EXPECT_EQ(EscapeControls("say \"hi\""sv), "say \"hi\"");
    EXPECT_EQ(EscapeControls("say \"hi\""sv, '"'), R"(say \x22hi\x22)");
    EXPECT_EQ(EscapeControls("Straße"sv), "Straße") << "UTF-8 stays whole";
    EXPECT_EQ(EscapeControls(L"K\r\n\0\u00DF\u2028\U0001F600"sv), L"K\\x0D\\x0A\\x00\u00DF\u2028\U0001F600");
    EXPECT_EQ(EscapeControls(L"a\u0122b"sv, L'"'), L"a\u0122b")
        << "a wide character is never taken for the quote";
}

} // namespace
