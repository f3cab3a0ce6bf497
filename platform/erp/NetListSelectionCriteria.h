#pragma once

// "NetListSelectionCriteria.NetListSelectionCriteria": what a change-list call selects: its input list
// (118), output list (117) and period (105).

#include "erp/NetListParameter.h"
#include "erp/NetListPeriod.h"

struct ErpCriteria
{
    ErpPeriod period;
    std::vector<ErpParameterValues> parameters;
    std::vector<std::string> columns;
};

class NetListSelectionCriteria : public ErpDispatch
{
public:
    NetListSelectionCriteria();
    // Reads the lists and the period. Called by a manager before it takes its own lock; this object's
    // lock is let go before the parts are asked. ComError E_INVALIDARG when the period is missing.
    ErpCriteria Read() const;

protected:
    const ErpMembers& Members() const override;

private:
    ComPtr<IDispatch> in_;
    ComPtr<IDispatch> out_;
    ComPtr<IDispatch> period_;
};
