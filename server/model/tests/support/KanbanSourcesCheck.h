#pragma once
// Whether the database's kanbans by source hold what its board order holds, after whatever change
// a test made: the board order is in order; for each policy, the lists a board of every source
// reads, and those of each single source, give in their order the board order's kanbans of that
// policy and source (with those without source), each with its category; and a supplier is found by its code
// exactly when the board order holds one of its kanbans, a removed one included.
#include "model/PDDatabase.h"
#include "model/PDKanban.h"
#include "model/PDKanbanBoardLess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

inline void ExpectSourcesFollowTheBoardOrder(const PDDatabase& prmDatabase)
{
    const PDIterator<PDKanban>* indexP = prmDatabase.GetKanbanBoardIndexP();
    ASSERT_NE(indexP, nullptr);
    std::vector<const PDKanban*> active;
    std::set<HCString> codes;
    std::set<HCString> suppliers;
    for (const PDKanban* kanbanP : *indexP)
    {
        if (kanbanP == nullptr)
            continue;
        codes.insert(kanbanP->GetPointOfOriginCode());
        if (kanbanP->GetIsSupplier() && !kanbanP->GetPointOfOriginCode().empty())
            suppliers.insert(kanbanP->GetPointOfOriginCode());
        if (!kanbanP->IsRemoved())
            active.push_back(kanbanP);
    }
    EXPECT_TRUE(std::is_sorted(active.begin(), active.end(), PDKanbanBoardLess())) << "the board order";
    const PDKanbanSources& sources = prmDatabase.GetKanbanSources();
    std::vector<std::set<HCString>> sourceSets{{}};
    for (const HCString& code : codes)
    {
        if (!code.empty())
            sourceSets.push_back({code});
    }
    for (const int32_t policy : {PD_REPLENISHMENT, PD_ONE_TIME})
    {
        for (const std::set<HCString>& sourceSet : sourceSets)
        {
            std::vector<const PDKanban*> expected;
            for (const PDKanban* kanbanP : active)
            {
                const HCString& origin = kanbanP->GetPointOfOriginCode();
                if (kanbanP->GetPolicy() == policy &&
                    (sourceSet.empty() || origin.empty() || sourceSet.contains(origin)))
                    expected.push_back(kanbanP);
            }
            std::vector<const PDKanban*> listed;
            for (const PDKanbanSources::List* listP : sources.Select(sourceSet, policy, true, true))
            {
                for (const PDKanbanSources::Entry& entry : *listP)
                {
                    if (entry.kanbanP->IsRemoved())
                        continue;
                    listed.push_back(entry.kanbanP);
                    EXPECT_EQ(entry.category, entry.kanbanP->GetCategory())
                        << entry.kanbanP->GetKeyText().ToUtf8();
                }
            }
            EXPECT_EQ(listed, expected) << "policy " << policy << ", "
                                        << (sourceSet.empty() ? "every source" : sourceSet.begin()->ToUtf8());
        }
    }
    for (const HCString& code : codes)
        EXPECT_EQ(sources.HasSupplier(code), suppliers.contains(code)) << code.ToUtf8();
}
