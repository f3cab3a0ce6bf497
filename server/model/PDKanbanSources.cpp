#include "model/PDKanbanSources.h"

#include "model/PDKanban.h"
#include "model/PDKanbanBoardLess.h"
#include "model/PDProductionCell.h"
#include "model/PDProductionKanban.h"
#include "model/PDSupplierKanban.h"

#include <algorithm>
#include <climits>

namespace
{
const HCString noCode;

// The kanban's point-of-origin code, without the check a production kanban without cell logs: the
// board order logs it already.
const HCString& OriginOf(const PDKanban& prmKanban)
{
    if (prmKanban.GetIsProduction())
    {
        const PDProductionCell* cellP =
            static_cast<const PDProductionKanban&>(prmKanban).GetProductionCellP();
        return cellP != nullptr ? cellP->GetCellId() : noCode;
    }
    return static_cast<const PDSupplierKanban&>(prmKanban).GetSupplierCode();
}
} // namespace

bool PDKanbanSources::Key::operator<(const Key& prmOther) const
{
    const int c = origin.Compare(prmOther.origin);
    if (c != 0)
        return c < 0;
    if (supplier != prmOther.supplier)
        return !supplier;
    return policy < prmOther.policy;
}

PDKanbanSources::Key PDKanbanSources::KeyOf(const PDKanban& prmKanban)
{
    return {OriginOf(prmKanban), !prmKanban.GetIsProduction(), prmKanban.GetPolicy()};
}

void PDKanbanSources::Build(const HCPointerVector<PDKanban>& prmBoardOrder)
{
    lists_.clear();
    // The board order holds each point of origin and kind in one run, its policies mixed: the lists
    // of the run are looked up once.
    const HCString* originP = nullptr;
    bool supplier = false;
    std::map<int32_t, List*> runLists;
    for (PDKanban* kanbanP : prmBoardOrder)
    {
        if (kanbanP == nullptr)
            continue;
        const HCString& origin = OriginOf(*kanbanP);
        const bool ofSupplier = !kanbanP->GetIsProduction();
        if (originP == nullptr || ofSupplier != supplier || origin.Compare(*originP) != 0)
        {
            originP = &origin;
            supplier = ofSupplier;
            runLists.clear();
        }
        List*& listP = runLists[kanbanP->GetPolicy()];
        if (listP == nullptr)
            listP = &lists_[Key{origin, supplier, kanbanP->GetPolicy()}];
        listP->push_back({kanbanP, kanbanP->GetCategory()});
    }
}

void PDKanbanSources::Add(PDKanban* prmKanbanP)
{
    if (prmKanbanP == nullptr)
        return;
    List& list = lists_[KeyOf(*prmKanbanP)];
    // After every kanban that does not come later, read one by one: a removed kanban may have lost
    // the fields that placed it. As in the board order, a removed kanban of the same place gives it
    // up to the new one.
    const PDKanbanBoardLess less;
    const Entry entry{prmKanbanP, prmKanbanP->GetCategory()};
    for (auto pos = list.begin(); pos != list.end(); ++pos)
    {
        if (pos->kanbanP->IsRemoved())
        {
            if (!less(pos->kanbanP, prmKanbanP) && !less(prmKanbanP, pos->kanbanP))
            {
                *pos = entry;
                return;
            }
        }
        else if (less(prmKanbanP, pos->kanbanP))
        {
            list.insert(pos, entry);
            return;
        }
    }
    list.push_back(entry);
}

bool PDKanbanSources::Drop(const PDKanban* prmKanbanP)
{
    if (prmKanbanP == nullptr)
        return false;
    auto erase = [&](std::map<Key, List>::iterator prmList)
    {
        List& list = prmList->second;
        auto pos = std::find_if(list.begin(), list.end(),
                                [&](const Entry& prmEntry) { return prmEntry.kanbanP == prmKanbanP; });
        if (pos == list.end())
            return false;
        list.erase(pos);
        if (list.empty())
            lists_.erase(prmList);
        return true;
    };
    // Its list by what it is now; where it was filed when a change came before its refiling.
    auto own = lists_.find(KeyOf(*prmKanbanP));
    if (own != lists_.end() && erase(own))
        return true;
    for (auto list = lists_.begin(); list != lists_.end(); ++list)
    {
        if (list != own && erase(list))
            return true;
    }
    return false;
}

void PDKanbanSources::Refile(PDKanban* prmKanbanP)
{
    if (Drop(prmKanbanP))
        Add(prmKanbanP);
}

std::vector<const PDKanbanSources::List*> PDKanbanSources::Select(const std::set<HCString>& prmSources,
                                                                  int32_t prmPolicy, bool prmProduction,
                                                                  bool prmSupplier) const
{
    std::vector<const List*> selected;
    const auto shown = [&](const Key& prmKey)
    { return prmKey.policy == prmPolicy && (prmKey.supplier ? prmSupplier : prmProduction); };
    if (prmSources.empty())
    {
        for (const auto& [key, list] : lists_)
        {
            if (shown(key))
                selected.push_back(&list);
        }
        return selected;
    }
    // The codes in board order: the empty code, which every list of sources takes, first.
    const auto take = [&](const HCString& prmCode)
    {
        for (const bool supplier : {false, true})
        {
            const Key key{prmCode, supplier, prmPolicy};
            const auto pos = lists_.find(key);
            if (pos != lists_.end() && shown(key))
                selected.push_back(&pos->second);
        }
    };
    take(noCode);
    for (const HCString& code : prmSources)
    {
        if (!code.empty())
            take(code);
    }
    return selected;
}

bool PDKanbanSources::HasSupplier(const HCString& prmCode) const
{
    if (prmCode.empty())
        return false;
    const auto pos = lists_.lower_bound(Key{prmCode, true, INT32_MIN});
    return pos != lists_.end() && pos->first.supplier && pos->first.origin.Compare(prmCode) == 0;
}
