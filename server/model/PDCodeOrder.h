#pragma once
// A cell's list of objects with an item (its line balances, its assignments) once more in item-code
// order, each code's objects together and in list order, so that a code's share is found by halving.
// The order is kept from one board to the next: brought up to the list, it is checked in one pass
// and sorted again only when the list, an object's item or an item's code has changed since.
#include "halcyn/HCString.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

template <class Elem> class PDCodeOrder
{
public:
    // Brings the order up to the list's objects with an item, as a stable sort by code gives it.
    void Update(const std::vector<Elem*>& prmList)
    {
        if (!Holds(prmList))
            Sort(prmList);
    }

    // The code's objects, in list order.
    std::span<Elem* const> OfCode(const HCString& prmCode) const
    {
        const std::wstring& code = prmCode.str();
        const auto first = std::partition_point(ordered_.begin(), ordered_.end(),
                                                [&](const Elem* prmObjP) { return CodeOf(prmObjP) < code; });
        const auto last = std::partition_point(
            first, ordered_.end(), [&](const Elem* prmObjP) { return !(code < CodeOf(prmObjP)); });
        return {first, last};
    }

private:
    static const std::wstring& CodeOf(const Elem* prmObjP) { return prmObjP->GetItemP()->GetCode().str(); }
    static bool HasItem(const Elem* prmObjP) { return prmObjP != nullptr && prmObjP->GetItemP() != nullptr; }

    // Whether the kept order is still the list's: the same objects with an item, each still at its
    // place in the list, and in code order with equal codes in list order.
    bool Holds(const std::vector<Elem*>& prmList) const
    {
        const auto withItem =
            static_cast<std::size_t>(std::count_if(prmList.begin(), prmList.end(), HasItem));
        if (withItem != ordered_.size())
            return false;
        for (std::size_t pos = 0; pos < ordered_.size(); ++pos)
        {
            // Checked in the list first: an object no longer listed is not read.
            if (places_[pos] >= prmList.size() || prmList[places_[pos]] != ordered_[pos] ||
                !HasItem(ordered_[pos]))
                return false;
            if (pos == 0)
                continue;
            // Objects of one item, many of a cell's, have one code: only their places are compared.
            const int order = ordered_[pos - 1]->GetItemP() == ordered_[pos]->GetItemP()
                                  ? 0
                                  : CodeOf(ordered_[pos - 1]).compare(CodeOf(ordered_[pos]));
            if (order > 0 || (order == 0 && places_[pos - 1] > places_[pos]))
                return false;
        }
        return true;
    }

    void Sort(const std::vector<Elem*>& prmList)
    {
        std::vector<uint32_t> places;
        for (std::size_t place = 0; place < prmList.size(); ++place)
        {
            if (HasItem(prmList[place]))
                places.push_back(static_cast<uint32_t>(place));
        }
        std::stable_sort(places.begin(), places.end(),
                         [&](uint32_t prmFirst, uint32_t prmSecond)
                         { return CodeOf(prmList[prmFirst]) < CodeOf(prmList[prmSecond]); });
        ordered_.clear();
        for (const uint32_t place : places)
            ordered_.push_back(prmList[place]);
        places_ = std::move(places);
    }

    std::vector<Elem*> ordered_;
    // Where each object stands in the list.
    std::vector<uint32_t> places_;
};
