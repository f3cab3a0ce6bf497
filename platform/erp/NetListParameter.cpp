/*
 * Holds one range of a change-list call as field, from and to texts. Each setter replaces its
 * earlier value, and Values returns a copy under the shared lock; NetListIn takes that copy when
 * the parameter is added.
 */
#include "erp/NetListParameter.h"

#include "erp/dispids/NetList.h"

NetListParameter::NetListParameter() : ErpDispatch(nullptr, L"NetListSelectionCriteria.NetListParameter") {}

ErpParameterValues NetListParameter::Values() const
{
    const std::lock_guard<std::recursive_mutex> guard(*SharedLock());
    // Returned by value, so the caller holds a snapshot that later setter calls do not change.
    return values_;
}

const ErpMembers& NetListParameter::Members() const
{
    static const ErpMembers members = {
        {ErpDispid::NetList::ParameterField,
         L"field",
         {VT_BSTR},
         [](ErpDispatch& self, ErpCall& call)
         { static_cast<NetListParameter&>(self).values_.field = call.Utf8(0); }},
        {ErpDispid::NetList::ParameterFrom,
         L"from",
         {VT_BSTR},
         [](ErpDispatch& self, ErpCall& call)
         { static_cast<NetListParameter&>(self).values_.from = call.Utf8(0); }},
        {ErpDispid::NetList::ParameterTo,
         L"to",
         {VT_BSTR},
         [](ErpDispatch& self, ErpCall& call)
         { static_cast<NetListParameter&>(self).values_.to = call.Utf8(0); }},
    };
    return members;
}
