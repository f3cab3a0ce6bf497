#pragma once

// "NetListSelectionCriteria.NetListPeriod": the period of a change-list call, [from, to), as ERP date
// objects (113 and 105 set them, 103 and 109 give them back).

#include "erp/ErpDispatch.h"

#include <optional>

struct ErpPeriod
{
    int64_t from;
    int64_t to;
};

class NetListPeriod : public ErpDispatch
{
public:
    NetListPeriod();
    // ComError E_INVALIDARG when a bound is missing.
    ErpPeriod Period() const;

protected:
    const ErpMembers& Members() const override;

private:
    std::optional<int64_t> from_;
    std::optional<int64_t> to_;
};
