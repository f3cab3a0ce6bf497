/*
 * Turns a pager function into the enumeration a query answers with. HasMore pulls one page of the
 * fetch size into a deque, but only when the deque is empty and the end has not been seen yet.
 * nextElement hands out the deque's front. Over wraps elements already read in a pager that moves
 * them out a page at a time.
 */
#include "erp/ErpEnumeration.h"

ErpEnumeration::ErpEnumeration(Pager pager, Lock lock, std::wstring source)
    : ErpDispatch(std::move(lock), std::move(source)), pager_(std::move(pager))
{
}

ComPtr<IDispatch> ErpEnumeration::Over(std::vector<ComPtr<IDispatch>> elements, Lock lock,
                                       std::wstring source)
{
    // The elements and the position sit behind shared pointers, so the pager copied into the
    // enumeration keeps its place between pages.
    auto shared = std::make_shared<std::vector<ComPtr<IDispatch>>>(std::move(elements));
    auto next = std::make_shared<size_t>(0);
    Pager pager = [shared, next](size_t count)
    {
        std::vector<ComPtr<IDispatch>> page;
        for (; *next < shared->size() && page.size() < count; ++*next)
        {
            page.push_back(std::move((*shared)[*next]));
        }
        return page;
    };
    return ComPtr<IDispatch>::Adopt(new ErpEnumeration(std::move(pager), std::move(lock), std::move(source)));
}

bool ErpEnumeration::HasMore()
{
    if (buffer_.empty() && !exhausted_)
    {
        std::vector<ComPtr<IDispatch>> page = pager_(fetchSize_);
        // A short page marks the end. With 600 elements and 250 at a time, the pages are 250, 250
        // and 100. With exactly 500, an empty third page is read before the end is known.
        exhausted_ = page.size() < fetchSize_;
        for (ComPtr<IDispatch>& element : page)
        {
            buffer_.push_back(std::move(element));
        }
    }
    return !buffer_.empty();
}

const ErpMembers& ErpEnumeration::Members() const
{
    static const ErpMembers members = {
        {1,
         L"hasMoreElements",
         {},
         [](ErpDispatch& self, ErpCall& call)
         { call.result = Variant(static_cast<ErpEnumeration&>(self).HasMore()); }},
        {2,
         L"nextElement",
         {},
         [](ErpDispatch& self, ErpCall& call)
         {
             auto& enumeration = static_cast<ErpEnumeration&>(self);
             if (enumeration.HasMore())
             {
                 call.result = ErpObjectVariant(enumeration.buffer_.front().get());
                 enumeration.buffer_.pop_front();
             }
         }},
        {3,
         L"setFetchSize",
         {VT_I4},
         [](ErpDispatch& self, ErpCall& call)
         {
             // At 0 a page would hold nothing yet never mark the end. A new size applies from the
             // next page read.
             if (call.Int(0) < 1)
             {
                 ThrowComError(E_INVALIDARG, L"the fetch size must be at least 1");
             }
             static_cast<ErpEnumeration&>(self).fetchSize_ = static_cast<size_t>(call.Int(0));
         }},
    };
    return members;
}
