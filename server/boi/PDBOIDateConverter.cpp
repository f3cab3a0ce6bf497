/*
 * Converts between ERP date objects and their texts through the converter's own interface; a null
 * converter is E_POINTER, and a failed call becomes the thread's COM error.
 */
#include "boi/PDBOIDateConverter.h"

#include "com/Bstr.h"
#include "com/ErrorInfo.h"
#include "com/Utf.h"

HCString PDBOIDateConverter::ToText(IPDDateConverter* prmConverterP, IDispatch* prmDateP)
{
    if (prmConverterP == nullptr)
        ThrowComError(E_POINTER);
    BSTR text = nullptr;
    const HRESULT hr = prmConverterP->DateToText(prmDateP, &text);
    if (FAILED(hr))
    {
        // The callee may have set a text before failing, so it is freed here too; freeing a null
        // text does nothing.
        SysFreeString(text);
        throw ComErrorFromThread(hr);
    }
    HCString result(BstrToWide(text));
    SysFreeString(text);
    return result;
}

ComPtr<IDispatch> PDBOIDateConverter::ToDate(IPDDateConverter* prmConverterP, const HCString& prmText)
{
    if (prmConverterP == nullptr)
        ThrowComError(E_POINTER);
    const std::u16string text16 = WideToUtf16(prmText.str());
    BSTR text = SysAllocString(text16.c_str());
    ComPtr<IDispatch> dateP;
    const HRESULT hr = prmConverterP->TextToDate(text, dateP.Put());
    SysFreeString(text);
    if (FAILED(hr))
        throw ComErrorFromThread(hr);
    if (!dateP)
        ThrowComError(E_POINTER);
    return dateP;
}
