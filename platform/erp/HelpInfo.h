#pragma once

// "PDHelper.HelpInfo": help server, language and PVRC of the BusComponent's company row.

#include "com/ComObject.h"
#include "com/DispatchImpl.h"
#include "com/ErrorInfo.h"
#include "erp/ErpHelperInterfaces.h"

class HelpInfo : public ComObject<DispatchImpl<IHelpInfo>, ISupportErrorInfo>
{
public:
    HRESULT GetHelpInfo(BSTR prmUserID, BSTR prmBusComponent, BSTR* prmHelpServer, BSTR* prmUserLang,
                        BSTR* prmPVRC, VARIANT* prmResult) override;
    HRESULT InterfaceSupportsErrorInfo(const IID& iid) override;
};
