#pragma once

// The clock object that "getServerUTC" answers: "getOutc" (1) gives its instant as a date object.

#include "erp/ErpDispatch.h"

class ErpClockObject : public ErpDispatch
{
public:
    ErpClockObject(int64_t seconds, Lock lock, std::wstring source);

protected:
    const ErpMembers& Members() const override;

private:
    int64_t seconds_;
};
