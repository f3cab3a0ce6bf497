#pragma once

// One net row of a change list: the values of the key's last change (every getter of its entity's
// record), its action letter and its companion, the record as it is now (none when the key is gone or
// the entity reads none).

#include "erp/ErpRecord.h"

class ErpChangeRow : public ErpRecord
{
public:
    ErpChangeRow(const ErpEntity& entity, ErpRow values, char action, ComPtr<IDispatch> companion, Lock lock,
                 std::wstring source);

    char Action() const { return action_; }

private:
    static ErpMembers RowMembers(const ErpEntity& entity);

    char action_;
    ComPtr<IDispatch> companion_;
};
