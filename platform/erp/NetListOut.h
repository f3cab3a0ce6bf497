#pragma once

// "NetListSelectionCriteria.NetListOut": the output list of a change-list call (108 adds a key column,
// 110 a value column).

#include "erp/ErpDispatch.h"

class NetListOut : public ErpDispatch
{
public:
    NetListOut();
    // Key columns first, then value columns.
    std::vector<std::string> Columns() const;

protected:
    const ErpMembers& Members() const override;

private:
    std::vector<std::string> keys_;
    std::vector<std::string> values_;
};
