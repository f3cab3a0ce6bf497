/*
 * Declares the COM class that turns ERP date objects into slashed UTC text and back, and that
 * reports error info for its own interface.
 */
#pragma once

// "PDHelper.DateConverter": ERP date objects to "%Y/%m/%d %H:%M:%S" (UTC) and back.

#include "com/ComObject.h"
#include "com/ErrorInfo.h"
#include "erp/ErpHelperInterfaces.h"

class DateConverter : public ComObject<IPDDateConverter, ISupportErrorInfo>
{
public:
    HRESULT DateToText(IDispatch* date, BSTR* text) override;
    HRESULT Operation2(VARIANT value, VARIANT* result) override;
    HRESULT Operation3(VARIANT value, VARIANT* result) override;
    HRESULT TextToDate(BSTR text, IDispatch** date) override;
    HRESULT InterfaceSupportsErrorInfo(const IID& iid) override;
};
