#pragma once
// The ERP installation's date converter "PDHelper.DateConverter", called through its own interface
// (not by dispid): ERP date objects to "%Y/%m/%d %H:%M:%S" texts (UTC) and back.
#include "com/ComPtr.h"
#include "com/Unknown.h"
#include "erp/ErpHelperInterfaces.h"
#include "halcyn/HCString.h"

class PDBOIDateConverter
{
public:
    static constexpr const wchar_t* theProgId = L"PDHelper.DateConverter";

    // A failing conversion, or no converter (E_POINTER), is a ComError.
    static HCString ToText(IPDDateConverter* prmConverterP, IDispatch* prmDateP);
    static ComPtr<IDispatch> ToDate(IPDDateConverter* prmConverterP, const HCString& prmText);
};
