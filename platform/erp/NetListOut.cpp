/*
 * Collects the output column names of a change-list call in two lists, key columns and value
 * columns. Columns joins the two lists into one.
 */
#include "erp/NetListOut.h"

#include "erp/dispids/NetList.h"

NetListOut::NetListOut() : ErpDispatch(nullptr, L"NetListSelectionCriteria.NetListOut") {}

std::vector<std::string> NetListOut::Columns() const
{
    const std::lock_guard<std::recursive_mutex> guard(*SharedLock());
    // Keys come before values whatever the order of the calls: addValueColumn("a") then
    // addKeyColumn("k") gives {"k", "a"}. Duplicate names are kept.
    std::vector<std::string> columns = keys_;
    columns.insert(columns.end(), values_.begin(), values_.end());
    return columns;
}

const ErpMembers& NetListOut::Members() const
{
    static const ErpMembers members = {
        {ErpDispid::NetList::OutAddKeyColumn,
         L"addKeyColumn",
         {VT_BSTR},
         [](ErpDispatch& self, ErpCall& call)
         { static_cast<NetListOut&>(self).keys_.push_back(call.Utf8(0)); }},
        {ErpDispid::NetList::OutAddValueColumn,
         L"addValueColumn",
         {VT_BSTR},
         [](ErpDispatch& self, ErpCall& call)
         { static_cast<NetListOut&>(self).values_.push_back(call.Utf8(0)); }},
    };
    return members;
}
