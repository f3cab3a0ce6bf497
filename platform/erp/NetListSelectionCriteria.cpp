/*
 * Gathers what a change-list call selects. It keeps an input list, an output list and a period set
 * through three members, and Read turns them into one ErpCriteria. Each setter checks the
 * argument's type before keeping it. Read copies the three pointers under this object's lock and
 * asks the parts only after letting it go. A period is required, while either list may be absent.
 */
#include "erp/NetListSelectionCriteria.h"

#include "erp/NetListIn.h"
#include "erp/NetListOut.h"
#include "erp/dispids/NetList.h"

namespace
{

template <class T> void Keep(ErpCall& call, ComPtr<IDispatch>* slot, const wchar_t* what)
{
    // A wrong or foreign object is refused, and the slot keeps whatever it held before.
    if (!ErpDispatch::Own<T>(call.Object(0)))
    {
        ThrowComError(E_INVALIDARG, std::wstring(L"the argument is not a ") + what);
    }
    *slot = ComPtr<IDispatch>(call.Object(0));
}

} // namespace

NetListSelectionCriteria::NetListSelectionCriteria()
    : ErpDispatch(nullptr, L"NetListSelectionCriteria.NetListSelectionCriteria")
{
}

ErpCriteria NetListSelectionCriteria::Read() const
{
    // Local copies keep the parts reachable once the lock below is released.
    ComPtr<IDispatch> in, out, period;
    {
        const std::lock_guard<std::recursive_mutex> guard(*SharedLock());
        in = in_;
        out = out_;
        period = period_;
    }
    if (!period)
    {
        ThrowComError(E_INVALIDARG, L"the change-list criteria have no period");
    }
    // The period is read first, so a missing or half-set period throws before either list is read.
    // Keep checked the type when it stored the object, so the Own result here is not null.
    ErpCriteria criteria{Own<NetListPeriod>(period.get())->Period(), {}, {}};
    if (in)
    {
        // An absent input list leaves parameters empty, and an absent output list leaves columns
        // empty.
        criteria.parameters = Own<NetListIn>(in.get())->Parameters();
    }
    if (out)
    {
        criteria.columns = Own<NetListOut>(out.get())->Columns();
    }
    return criteria;
}

const ErpMembers& NetListSelectionCriteria::Members() const
{
    static const ErpMembers members = {
        {ErpDispid::NetList::CriteriaSetInput,
         L"setInput",
         {VT_DISPATCH},
         [](ErpDispatch& self, ErpCall& call)
         { Keep<NetListIn>(call, &static_cast<NetListSelectionCriteria&>(self).in_, L"NetListIn"); }},
        {ErpDispid::NetList::CriteriaSetOutput,
         L"setOutput",
         {VT_DISPATCH},
         [](ErpDispatch& self, ErpCall& call)
         { Keep<NetListOut>(call, &static_cast<NetListSelectionCriteria&>(self).out_, L"NetListOut"); }},
        {ErpDispid::NetList::CriteriaSetPeriod,
         L"setPeriod",
         {VT_DISPATCH},
         [](ErpDispatch& self, ErpCall& call) {
             Keep<NetListPeriod>(call, &static_cast<NetListSelectionCriteria&>(self).period_,
                                 L"NetListPeriod");
         }},
    };
    return members;
}
