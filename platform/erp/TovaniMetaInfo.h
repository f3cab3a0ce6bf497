#pragma once

// "PDHelper.TovaniMetaInfo": the company number of a BusComponent, from its company row.

#include "com/ComObject.h"
#include "com/DispatchImpl.h"
#include "com/ErrorInfo.h"
#include "erp/ErpHelperInterfaces.h"

class TovaniMetaInfo : public ComObject<DispatchImpl<ITovaniMetaInfo>, ISupportErrorInfo>
{
public:
    HRESULT GetCompanyNumber(BSTR prmBusComponent, int32_t* prmCompanyNumber) override;
    HRESULT InterfaceSupportsErrorInfo(const IID& iid) override;
};
