/*
 * Collects the parameter ranges of a change-list call. Each addParameter call copies a
 * NetListParameter's current values and appends them under the shared lock, and Parameters returns
 * a copy of the list under the same lock.
 */
#include "erp/NetListIn.h"

#include "erp/dispids/NetList.h"

NetListIn::NetListIn() : ErpDispatch(nullptr, L"NetListSelectionCriteria.NetListIn") {}

std::vector<ErpParameterValues> NetListIn::Parameters() const
{
    const std::lock_guard<std::recursive_mutex> guard(*SharedLock());
    return parameters_;
}

const ErpMembers& NetListIn::Members() const
{
    // Unlocked: the parameter is read (under its own lock) before this list's lock is taken.
    static const ErpMembers members = {
        {ErpDispid::NetList::InAddParameter,
         L"addParameter",
         {VT_DISPATCH},
         [](ErpDispatch& self, ErpCall& call)
         {
             // A null Own result means the argument is not a NetListParameter of this code, so the
             // call is refused before anything is read.
             const ComPtr<NetListParameter> parameter = Own<NetListParameter>(call.Object(0));
             if (!parameter)
             {
                 ThrowComError(E_INVALIDARG, L"the argument is not a NetListParameter");
             }
             // Only this copy is kept, so later setter calls on the parameter do not change the
             // entry. Adding the same parameter twice gives two entries.
             ErpParameterValues values = parameter->Values();
             const std::lock_guard<std::recursive_mutex> guard(*self.SharedLock());
             static_cast<NetListIn&>(self).parameters_.push_back(std::move(values));
         },
         true},
    };
    return members;
}
