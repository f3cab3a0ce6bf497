/*
 * Binds the ERP server clock through a chain of dispatch calls. The manager is created and given
 * the BusComponent, and it yields the server-date object. That object's getServerUTC yields the
 * clock, and GetServerTime then calls the clock's getOutc on each use.
 */
#include "boi/PDBOIServerDate.h"

#include "boi/PDBOIDispatch.h"

#include "erp/dispids/ServerDate.h"

PDBOIServerDate::PDBOIServerDate(const HCString& prmBusComponent)
{
    // Members built so far are released by their own destructors when a step throws.
    PDBOIDispatch::CreateComponent(theProgId, managerP_);
    PDBOIDispatch::Call(managerP_.get(), ErpDispid::ServerDate::BusComponent,
                        {Variant(prmBusComponent.str())});
    serverDateP_ = PDBOIDispatch::Object(managerP_.get(), ErpDispid::ServerDate::ServerDate);
    getServerUTCId_ = PDBOIDispatch::IdOfName(PDBOIDispatch::Required(serverDateP_), L"getServerUTC");
    clockP_ = PDBOIDispatch::Object(serverDateP_.get(), getServerUTCId_);
    // getOutc's id is resolved once here, so each GetServerTime is a single dispatch call on the
    // clock.
    getOutcId_ = PDBOIDispatch::IdOfName(PDBOIDispatch::Required(clockP_), L"getOutc");
}

ComPtr<IDispatch> PDBOIServerDate::GetServerTime()
{
    return PDBOIDispatch::Object(clockP_.get(), getOutcId_);
}
