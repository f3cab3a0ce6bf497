#pragma once

// "NetListSelectionCriteria.NetListParameter": one range of a change-list call (118 field, 116 from
// text, 105 to text).

#include "erp/ErpDispatch.h"

struct ErpParameterValues
{
    std::string field;
    std::string from;
    std::string to;
};

class NetListParameter : public ErpDispatch
{
public:
    NetListParameter();
    ErpParameterValues Values() const;

protected:
    const ErpMembers& Members() const override;

private:
    ErpParameterValues values_;
};
