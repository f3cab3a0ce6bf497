#pragma once
// Change stamps in the order of time: the keys stamped after a board's stamp are read from the
// newest end, so that a poll costs what changed since its board, not what the plant holds. A key
// whose stamp was never set (the minimum) is not kept: a poll with a stamp before the minimum (a
// null stamp) cannot be answered here.
#include "halcyn/HCDateTimeEx.h"

#include <set>
#include <utility>

template <class Key> class PDStampOrder
{
public:
    // The key's stamp is now prmAfter instead of prmBefore.
    void Move(const Key& prmKey, const HCDateTimeEx& prmBefore, const HCDateTimeEx& prmAfter)
    {
        if (prmBefore != HCDateTimeEx::minimum)
            order_.erase({prmBefore, prmKey});
        if (prmAfter != HCDateTimeEx::minimum)
            order_.emplace(prmAfter, prmKey);
    }
    // Whether every key stamped after prmStamp is kept here.
    static bool Answers(const HCDateTimeEx& prmStamp) { return prmStamp >= HCDateTimeEx::minimum; }
    // Visits the keys stamped strictly after prmStamp, newest first, until prmVisit answers true;
    // whether one did.
    template <class Visit> bool AnyAfter(const HCDateTimeEx& prmStamp, Visit prmVisit) const
    {
        for (auto pos = order_.rbegin(); pos != order_.rend() && pos->first > prmStamp; ++pos)
        {
            if (prmVisit(pos->second))
                return true;
        }
        return false;
    }

private:
    std::set<std::pair<HCDateTimeEx, Key>> order_;
};
