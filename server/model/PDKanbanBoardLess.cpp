/*
 * Orders kanbans for the boards in two ways that give the same order. operator() compares one pair
 * at a time and reads the full texts on every call. Sort instead gives each distinct origin, item
 * and warehouse text a number through TextRanks, and turns the numbers into ranks once all kanbans
 * are noted. It then sorts small entries by those ranks, with kanban id, sequence number and list
 * position breaking ties. Ranks must be taken only after the last Note, since a later text can
 * shift every rank.
 */
#include "model/PDKanbanBoardLess.h"

#include "model/PDItemCode.h"
#include "model/PDKanban.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace
{
// Equal texts get one rank, ranks follow the texts' ordinal order.
class TextRanks
{
public:
    // The text's number, until Ranks turns the numbers into ranks.
    uint32_t Note(const HCString& prmText)
    {
        // Kanbans of one cell or item in a row hand over the same text.
        if (&prmText != lastP_)
        {
            // A new text gets the next number, which is the count so far; a text seen before keeps
            // its first number. The key only views the text's storage, so the noted texts must
            // stay unchanged until Ranks is done.
            lastP_ = &prmText;
            last_ =
                numbers_.try_emplace(std::wstring_view(prmText.str()), static_cast<uint32_t>(numbers_.size()))
                    .first->second;
        }
        return last_;
    }
    // The rank of each number handed out.
    std::vector<uint32_t> Ranks() const
    {
        // Example: notes of B, A, B give B the number 0 and A the number 1. Sorted, A comes first,
        // so the ranks by number are {1, 0}.
        std::vector<std::pair<std::wstring_view, uint32_t>> texts(numbers_.begin(), numbers_.end());
        std::sort(texts.begin(), texts.end());
        std::vector<uint32_t> ranks(texts.size());
        for (std::size_t rank = 0; rank < texts.size(); ++rank)
            ranks[texts[rank].second] = static_cast<uint32_t>(rank);
        return ranks;
    }

private:
    std::unordered_map<std::wstring_view, uint32_t> numbers_;
    const HCString* lastP_ = nullptr;
    uint32_t last_ = 0;
};

struct Entry
{
    uint32_t origin; // twice the origin's rank, and one for a kanban not of production
    uint32_t item;
    uint32_t warehouse;
    uint32_t position; // in the list before sorting: equal kanbans keep their order
    PDKanban* kanbanP;
};
} // namespace

bool PDKanbanBoardLess::operator()(const PDKanban* a, const PDKanban* b) const
{
    int c = a->GetPointOfOriginCode().Compare(b->GetPointOfOriginCode());
    if (c != 0)
        return c < 0;
    if (a->GetIsProduction() != b->GetIsProduction())
        return a->GetIsProduction();
    c = ItemCode(*a).Compare(ItemCode(*b));
    if (c != 0)
        return c < 0;
    c = a->GetWarehouse().Compare(b->GetWarehouse());
    if (c != 0)
        return c < 0;
    c = a->GetKanbanId().Compare(b->GetKanbanId());
    return c != 0 ? c < 0 : a->GetSeqNo() < b->GetSeqNo();
}

void PDKanbanBoardLess::Sort(std::vector<PDKanban*>& prmKanbans)
{
    TextRanks origins;
    TextRanks items;
    TextRanks warehouses;
    std::vector<Entry> entries;
    entries.reserve(prmKanbans.size());
    for (PDKanban* kanbanP : prmKanbans)
    {
        entries.push_back({origins.Note(kanbanP->GetPointOfOriginCode()), items.Note(ItemCode(*kanbanP)),
                           warehouses.Note(kanbanP->GetWarehouse()), static_cast<uint32_t>(entries.size()),
                           kanbanP});
    }
    const std::vector<uint32_t> originRanks = origins.Ranks();
    const std::vector<uint32_t> itemRanks = items.Ranks();
    const std::vector<uint32_t> warehouseRanks = warehouses.Ranks();
    for (Entry& entry : entries)
    {
        // Example: origin rank 3 gives 6 for a production kanban and 7 for any other. Production
        // thus comes first within one code, and every code stays ahead of the next code's kanbans.
        entry.origin = originRanks[entry.origin] * 2 + (entry.kanbanP->GetIsProduction() ? 0 : 1);
        entry.item = itemRanks[entry.item];
        entry.warehouse = warehouseRanks[entry.warehouse];
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b)
              {
                  if (std::tie(a.origin, a.item, a.warehouse) != std::tie(b.origin, b.item, b.warehouse))
                      return std::tie(a.origin, a.item, a.warehouse) <
                             std::tie(b.origin, b.item, b.warehouse);
                  // Kanban ids are compared as full texts, and only for entries whose three ranks
                  // are equal.
                  const int c = a.kanbanP->GetKanbanId().Compare(b.kanbanP->GetKanbanId());
                  if (c != 0)
                      return c < 0;
                  const uint32_t aSeqNo = a.kanbanP->GetSeqNo();
                  const uint32_t bSeqNo = b.kanbanP->GetSeqNo();
                  // Position differs for every entry, so no two entries tie and the result matches
                  // a stable sort.
                  return aSeqNo != bSeqNo ? aSeqNo < bSeqNo : a.position < b.position;
              });
    for (std::size_t i = 0; i < entries.size(); ++i)
        prmKanbans[i] = entries[i].kanbanP;
}
