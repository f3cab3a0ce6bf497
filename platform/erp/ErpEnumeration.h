#pragma once

// The answer of a query: walked with "hasMoreElements" (1), "nextElement" (2) and "setFetchSize" (3).
// Elements arrive in pages of the fetch size (250 unless set); each page is one short read, so no
// statement stays open between calls.

#include "erp/ErpDispatch.h"

#include <deque>

class ErpEnumeration : public ErpDispatch
{
public:
    // Gives up to `count` further elements; fewer means the end.
    using Pager = std::function<std::vector<ComPtr<IDispatch>>(size_t count)>;

    ErpEnumeration(Pager pager, Lock lock, std::wstring source);
    // An enumeration over elements already read.
    static ComPtr<IDispatch> Over(std::vector<ComPtr<IDispatch>> elements, Lock lock, std::wstring source);

protected:
    const ErpMembers& Members() const override;

private:
    bool HasMore();

    Pager pager_;
    std::deque<ComPtr<IDispatch>> buffer_;
    size_t fetchSize_ = 250;
    bool exhausted_ = false;
};
