#pragma once

// The server-date object of "Q77bGENServerDate.ServerDateManager" (113): "getServerUTC" (1) reads the
// ERP clock as the server time and answers a clock object, whose "getOutc" (1) gives that instant as a
// date object.

#include "erp/ErpDispatch.h"

class ErpManager;

class ErpServerDate : public ErpDispatch
{
public:
    explicit ErpServerDate(ErpManager* manager);
    static ComPtr<IDispatch> Make(ErpManager* manager);

protected:
    const ErpMembers& Members() const override;

private:
    ComPtr<ErpManager> manager_;
};
