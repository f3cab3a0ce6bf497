#pragma once
// The kanbans of each point of origin, kind and policy, every list in board order and each kanban
// with its category: what a board of some cells or suppliers, of one policy or of some categories
// reads instead of the whole plant, passing over the kanbans of other categories without fetching
// them. The database keeps it beside its board-order index, in the same calls and so under the
// same lock: built with it, a kanban added or dropped with it, and filed again when a change may
// have moved it (its point of origin, policy, category or place in the board order).
//
// The lists keep what the board order keeps, removed kanbans included; their readers pass over
// those as the readers of the board order do.
#include "halcyn/HCPointerVector.h"
#include "halcyn/HCString.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

class PDKanban;

class PDKanbanSources
{
public:
    struct Entry
    {
        PDKanban* kanbanP;
        int32_t category;
    };
    using List = std::vector<Entry>;

    // Every kanban of the board order, in that order.
    void Build(const HCPointerVector<PDKanban>& prmBoardOrder);
    // A kanban the board order gained, at its place in its list.
    void Add(PDKanban* prmKanbanP);
    // A kanban the board order lost; false when no list holds it.
    bool Drop(const PDKanban* prmKanbanP);
    // A kanban whose point of origin, policy, category or board-order fields may have changed.
    void Refile(PDKanban* prmKanbanP);

    // The lists of the policy and kinds that a board of the sources shows, in board order: those of
    // the codes in prmSources and those without code (of every code when prmSources is empty).
    std::vector<const List*> Select(const std::set<HCString>& prmSources, int32_t prmPolicy,
                                    bool prmProduction, bool prmSupplier) const;
    // Whether a supplier kanban with the code is listed; never for the empty code.
    bool HasSupplier(const HCString& prmCode) const;

private:
    // In board order: by code, production before supplier; then by policy.
    struct Key
    {
        HCString origin;
        bool supplier = false;
        int32_t policy = 0;
        bool operator<(const Key& prmOther) const;
    };
    static Key KeyOf(const PDKanban& prmKanban);

    std::map<Key, List> lists_;
};
