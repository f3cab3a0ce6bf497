#include "model/PDLastFound.h"

#include <gtest/gtest.h>

// A repeated code and number is answered without a lookup; another code or number, a code not found
// (the load may add it before the next record) and a forgotten answer are looked up again.
TEST(PDLastFound, KeepsOnlyTheLastAnswerFound)
{
    int objects[2] = {};
    int* answerP = &objects[0];
    int lookups = 0;
    PDLastFound<int> last;
    const auto find = [&](const wchar_t* prmCode, uint32_t prmNumber)
    {
        return last.Find(HCString(prmCode), prmNumber,
                         [&]
                         {
                             ++lookups;
                             return answerP;
                         });
    };
    const struct
    {
        const wchar_t* code;
        uint32_t number;
        int* answer;      // what the index holds now
        bool forget;      // the indexes changed before the lookup
        int lookupsAfter; // total lookups once it was answered
        int* expected;
    } steps[] = {
        {L"A", 1, &objects[0], false, 1, &objects[0]}, {L"A", 1, &objects[1], false, 1, &objects[0]},
        {L"A", 2, &objects[1], false, 2, &objects[1]}, {L"B", 2, nullptr, false, 3, nullptr},
        {L"B", 2, &objects[0], false, 4, &objects[0]}, {L"B", 2, &objects[1], true, 5, &objects[1]},
    };
    for (const auto& step : steps)
    {
        answerP = step.answer;
        if (step.forget)
            last.Forget();
        EXPECT_EQ(find(step.code, step.number), step.expected);
        EXPECT_EQ(lookups, step.lookupsAfter);
    }
}
