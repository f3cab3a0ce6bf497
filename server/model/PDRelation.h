#pragma once
// The two rules every link of the model follows, written once.
//
// Relation setter, for a link between two objects where the partner keeps a list of the objects
// linked to it:
//   1. the same partner again changes nothing and answers false;
//   2. a current partner that is active loses the object (through its single-object Remove);
//   3. a new partner that is not none gains the object at the end of its list;
//   4. the link becomes the new partner and the setter answers true.
// In a cascade the owner is marked removed before its parts unlink, so step 2 leaves alone the
// list the owner is emptying itself.
//
// Remove rule, for an owner's list: with all set, every listed object leaves the database and the
// list is emptied; otherwise the object leaves the list, and the answer is whether it was there.
//
// Objects a list keeps after their removal are passed over by FindActive and ForEachActive, so a
// deletion takes effect for every reader of the list.
#include "model/PDDatabase.h"
#include "model/PDObj.h"

#include "halcyn/HCPointerVector.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <type_traits>

class PDRelation
{
public:
    template <class Owner, class Elem, class Self, class RemoveFn>
    static bool Set(Self* prmSelfP, Owner*& prmLinkP, Owner* prmNewP,
                    HCPointerVector<Elem>& (Owner::*prmListFn)(), RemoveFn prmRemoveFn)
    {
        if (prmNewP == prmLinkP)
            return false;
        Elem* selfP = prmSelfP;
        if (prmLinkP != nullptr && prmLinkP->GetObjectStatus() == PD_ACTIVE)
        {
            if constexpr (std::is_invocable_v<RemoveFn, Owner*, Elem*, const bool&>)
                std::invoke(prmRemoveFn, prmLinkP, selfP, false);
            else
                std::invoke(prmRemoveFn, prmLinkP, selfP);
        }
        if (prmNewP != nullptr)
            (prmNewP->*prmListFn)().push_back(selfP);
        prmLinkP = prmNewP;
        return true;
    }

    // The caller has checked that a single object to take out is not none.
    template <class Elem>
    static bool Remove(const PDObj* prmOwnerP, HCPointerVector<Elem>& prmList, Elem* prmObjP, bool prmAll)
    {
        if (prmAll)
        {
            // The members unlink themselves while they go; they must find the list empty already.
            HCPointerVector<Elem> memberPV;
            memberPV.swap(prmList);
            if (PDDatabase* databaseP = prmOwnerP->GetDatabaseP())
            {
                for (Elem* memberP : memberPV)
                    databaseP->RemoveObject(memberP);
            }
            return true;
        }
        return Erase(prmList, prmObjP);
    }

    // Takes the object out of the list; false when it is not there.
    template <class Elem> static bool Erase(HCPointerVector<Elem>& prmList, Elem* prmObjP)
    {
        auto pos = std::find(prmList.begin(), prmList.end(), prmObjP);
        if (pos == prmList.end())
            return false;
        prmList.erase(pos);
        return true;
    }

    // Puts a listed object back in its place in a sorted list after its sort key changed; false
    // when it is not listed. The rest of the list keeps its order.
    template <class Elem, class Less>
    static bool Reposition(HCPointerVector<Elem>& prmList, Elem* prmObjP, Less prmLess)
    {
        if (!Erase(prmList, prmObjP))
            return false;
        prmList.insert(std::upper_bound(prmList.begin(), prmList.end(), prmObjP, prmLess), prmObjP);
        return true;
    }

    // Puts a listed object right before another listed one when the sorted list stays sorted so:
    // among objects of equal keys it takes back the place it had. Nothing moves otherwise.
    template <class Elem, class Less>
    static void PutBefore(HCPointerVector<Elem>& prmList, Elem* prmObjP, const Elem* prmNextP, Less prmLess)
    {
        const auto next = std::find(prmList.begin(), prmList.end(), prmNextP);
        if (prmNextP == nullptr || prmNextP == prmObjP || next == prmList.end() || prmLess(*next, prmObjP) ||
            std::find(prmList.begin(), prmList.end(), prmObjP) == prmList.end())
            return;
        if (next != prmList.begin())
        {
            const Elem* beforeP = *std::prev(next);
            if (beforeP == prmObjP || prmLess(prmObjP, beforeP))
                return;
        }
        Erase(prmList, prmObjP);
        prmList.insert(std::find(prmList.begin(), prmList.end(), prmNextP), prmObjP);
    }

    // The first listed object that is not removed and matches; none otherwise.
    template <class List, class Match>
    static auto FindActive(const List& prmList, Match prmMatch)
        -> std::remove_cvref_t<decltype(*prmList.begin())>
    {
        for (auto* objP : prmList)
        {
            if (objP != nullptr && objP->GetObjectStatus() != PD_REMOVED && prmMatch(objP))
                return objP;
        }
        return nullptr;
    }

    template <class Elem, class Fn> static void ForEachActive(const HCPointerVector<Elem>& prmList, Fn prmFn)
    {
        for (Elem* objP : prmList)
        {
            if (objP != nullptr && objP->GetObjectStatus() != PD_REMOVED)
                prmFn(objP);
        }
    }

    // For an insert into a list that keeps removed objects: a removed listed object that matches is
    // made active again and answered, so the list never holds two objects of one key; none when
    // there is no such object (the caller then builds a new one).
    template <class Elem, class Match>
    static Elem* Reactivate(const PDObj* prmOwnerP, const HCPointerVector<Elem>& prmList, Match prmMatch)
    {
        for (Elem* objP : prmList)
        {
            if (objP != nullptr && objP->GetObjectStatus() == PD_REMOVED && prmMatch(objP))
            {
                PDDatabase* databaseP = prmOwnerP->GetDatabaseP();
                if (databaseP == nullptr)
                    return nullptr;
                databaseP->AddObject(objP);
                return objP;
            }
        }
        return nullptr;
    }
};
