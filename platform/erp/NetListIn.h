#pragma once

// "NetListSelectionCriteria.NetListIn": the input list of a change-list call; 102 adds a parameter,
// whose values are taken as they stand then.

#include "erp/NetListParameter.h"

class NetListIn : public ErpDispatch
{
public:
    NetListIn();
    std::vector<ErpParameterValues> Parameters() const;

protected:
    const ErpMembers& Members() const override;

private:
    std::vector<ErpParameterValues> parameters_;
};
