#pragma once
// The ERP server's clock: made where a time is needed, for that one use. The constructor creates
// the server-date manager, hands it the BusComponent and binds the clock; a failure on the way
// releases everything taken so far.
#include "com/ComPtr.h"
#include "com/Unknown.h"
#include "halcyn/HCString.h"

class PDBOIServerDate
{
public:
    static constexpr const wchar_t* theProgId = L"Q77bGENServerDate.ServerDateManager";

    // PDException 0x800C0112 when the manager cannot be created; COM errors otherwise (a name the
    // objects lack is DISP_E_UNKNOWNNAME).
    explicit PDBOIServerDate(const HCString& prmBusComponent);
    virtual ~PDBOIServerDate() = default;
    PDBOIServerDate(const PDBOIServerDate&) = delete;
    PDBOIServerDate& operator=(const PDBOIServerDate&) = delete;

    // An ERP date object holding the server's current time.
    ComPtr<IDispatch> GetServerTime();

private:
    // Released in reverse order: clock, server-date object, manager.
    ComPtr<IDispatch> managerP_;
    ComPtr<IDispatch> serverDateP_;
    ComPtr<IDispatch> clockP_;
    DISPID getServerUTCId_ = -1;
    DISPID getOutcId_ = -1;
};
