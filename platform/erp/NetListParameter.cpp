#include "erp/NetListParameter.h"

NetListParameter::NetListParameter() : ErpDispatch(nullptr, L"NetListSelectionCriteria.NetListParameter") {}

ErpParameterValues NetListParameter::Values() const
{
    const std::lock_guard<std::recursive_mutex> guard(*SharedLock());
    return values_;
}

const ErpMembers& NetListParameter::Members() const
{
    static const ErpMembers members = {
        {118,
         L"field",
         {VT_BSTR},
         [](ErpDispatch& self, ErpCall& call)
         { static_cast<NetListParameter&>(self).values_.field = call.Utf8(0); }},
        {116,
         L"from",
         {VT_BSTR},
         [](ErpDispatch& self, ErpCall& call)
         { static_cast<NetListParameter&>(self).values_.from = call.Utf8(0); }},
        {105,
         L"to",
         {VT_BSTR},
         [](ErpDispatch& self, ErpCall& call)
         { static_cast<NetListParameter&>(self).values_.to = call.Utf8(0); }},
    };
    return members;
}
