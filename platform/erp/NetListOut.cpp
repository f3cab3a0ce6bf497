#include "erp/NetListOut.h"

NetListOut::NetListOut() : ErpDispatch(nullptr, L"NetListSelectionCriteria.NetListOut") {}

std::vector<std::string> NetListOut::Columns() const
{
    const std::lock_guard<std::recursive_mutex> guard(*SharedLock());
    std::vector<std::string> columns = keys_;
    columns.insert(columns.end(), values_.begin(), values_.end());
    return columns;
}

const ErpMembers& NetListOut::Members() const
{
    static const ErpMembers members = {
        {108,
         L"addKeyColumn",
         {VT_BSTR},
         [](ErpDispatch& self, ErpCall& call)
         { static_cast<NetListOut&>(self).keys_.push_back(call.Utf8(0)); }},
        {110,
         L"addValueColumn",
         {VT_BSTR},
         [](ErpDispatch& self, ErpCall& call)
         { static_cast<NetListOut&>(self).values_.push_back(call.Utf8(0)); }},
    };
    return members;
}
