/*
 * Reaches the server's clock through late-bound COM calls. The constructor walks once from the
 * manager component to the clock object and keeps that object together with the dispatch id of its
 * time method.
 */
#include "PDBOIServerDate.h"

#include "PDBOIDispatch.h"

PDBOIServerDate::PDBOIServerDate(const HCString& prmBusComponent)
{
    // Members built so far are released by their own destructors when a step throws.
    PDBOIDispatch::CreateComponent(theProgId, managerP_);
    PDBOIDispatch::Call(managerP_.get(), 114, {Variant(prmBusComponent.str())});
    serverDateP_ = PDBOIDispatch::Object(managerP_.get(), 113);
    getServerUTCId_ = PDBOIDispatch::IdOfName(PDBOIDispatch::Required(serverDateP_), L"getServerUTC");
    clockP_ = PDBOIDispatch::Object(serverDateP_.get(), getServerUTCId_);
    getOutcId_ = PDBOIDispatch::IdOfName(PDBOIDispatch::Required(clockP_), L"getOutc");
}

ComPtr<IDispatch> PDBOIServerDate::GetServerTime()
{
    // Each call asks the clock again; only the object and the method id are kept.
    return PDBOIDispatch::Object(clockP_.get(), getOutcId_);
}
