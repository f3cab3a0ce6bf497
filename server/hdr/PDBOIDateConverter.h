#pragma once
// The ERP installation's date converter "PDHelper.DateConverter", called through its own interface
// (not by dispid): ERP date objects to "%Y/%m/%d %H:%M:%S" texts (UTC) and back.
#include "com/ComPtr.h"
#include "com/Unknown.h"
#include "halcyn/HCString.h"

struct IPDDateConverter : IUnknown
{
    static constexpr IID Iid = {0x68297A36, 0x314B, 0x438E, {0xAF, 0x06, 0x10, 0x0C, 0x9D, 0x16, 0x34, 0x3C}};

    // 1: an ERP date object as "%Y/%m/%d %H:%M:%S" in UTC.
    virtual HRESULT DateToText(IDispatch* date, BSTR* text) = 0;
    // 2 and 3: not used by the server.
    virtual HRESULT Operation2(VARIANT value, VARIANT* result) = 0;
    virtual HRESULT Operation3(VARIANT value, VARIANT* result) = 0;
    // 4: such a text as an ERP date object.
    virtual HRESULT TextToDate(BSTR text, IDispatch** date) = 0;
};

class PDBOIDateConverter
{
public:
    static constexpr const wchar_t* theProgId = L"PDHelper.DateConverter";

    // A failing conversion, or no converter (E_POINTER), is a ComError.
    static HCString ToText(IPDDateConverter* prmConverterP, IDispatch* prmDateP);
    static ComPtr<IDispatch> ToDate(IPDDateConverter* prmConverterP, const HCString& prmText);
};
