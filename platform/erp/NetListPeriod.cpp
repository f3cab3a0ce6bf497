/*
 * Holds the from and to bounds of a change-list period as seconds. The setters take them from ERP
 * date objects, and the getters give them back as date objects. Each bound stays absent until its
 * setter is called, and Period refuses until both are set.
 */
#include "erp/NetListPeriod.h"

#include "erp/ErpDateObject.h"
#include "erp/dispids/NetList.h"

NetListPeriod::NetListPeriod() : ErpDispatch(nullptr, L"NetListSelectionCriteria.NetListPeriod") {}

ErpPeriod NetListPeriod::Period() const
{
    const std::lock_guard<std::recursive_mutex> guard(*SharedLock());
    // Either bound missing refuses, so a period given only a from date throws; the order of the
    // two bounds is not checked here.
    if (!from_ || !to_)
    {
        ThrowComError(E_INVALIDARG, L"the change-list period lacks its from or to date");
    }
    return {*from_, *to_};
}

const ErpMembers& NetListPeriod::Members() const
{
    // An unset bound leaves call.result untouched, so the getter gives back no date.
    static const auto answer = [](const std::optional<int64_t>& value, ErpCall& call)
    {
        if (value)
        {
            // The answered date object is built from the stored seconds, so it is separate from
            // the object given to the setter.
            call.result = ErpObjectVariant(ErpDateObject::Make(*value).get());
        }
    };
    static const ErpMembers members = {
        {ErpDispid::NetList::PeriodSetFrom,
         L"setFrom",
         {VT_DISPATCH},
         [](ErpDispatch& self, ErpCall& call) {
             // The seconds are read at set time, so later changes to the caller's date object do
             // not move the bound.
             static_cast<NetListPeriod&>(self).from_ =
                 ErpDateObject::SecondsOf(call.Object(0), L"the from date");
         }},
        {ErpDispid::NetList::PeriodSetTo,
         L"setTo",
         {VT_DISPATCH},
         [](ErpDispatch& self, ErpCall& call) {
             static_cast<NetListPeriod&>(self).to_ = ErpDateObject::SecondsOf(call.Object(0), L"the to date");
         }},
        {ErpDispid::NetList::PeriodGetFrom,
         L"getFrom",
         {},
         [](ErpDispatch& self, ErpCall& call) { answer(static_cast<NetListPeriod&>(self).from_, call); }},
        {ErpDispid::NetList::PeriodGetTo,
         L"getTo",
         {},
         [](ErpDispatch& self, ErpCall& call) { answer(static_cast<NetListPeriod&>(self).to_, call); }},
    };
    return members;
}
