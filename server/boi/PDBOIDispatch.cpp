/*
 * Makes the late-bound IDispatch calls that the loaders use. InvokeOnce packs the arguments, calls
 * Invoke and builds a ComError only when its caller asks for one. TryInvoke returns the status,
 * and Invoke throws the error instead. Text, Long and Real convert the answer and record, per
 * thread, which member was read last. The remaining functions unwrap object values, bind names to
 * dispids, and create components by ProgID or CLSID text, raising PDException when creation fails.
 */
#include "boi/PDBOIDispatch.h"

#include "model/PDErrorCode.h"
#include "model/PDException.h"
#include "model/PDFunctions.h"

#include "com/Activation.h"
#include "com/ErrorInfo.h"
#include "com/ProgId.h"
#include "com/Utf.h"

#include <optional>
#include <utility>
#include <vector>

namespace
{
// The error of a failed Invoke: the callee's own code and texts when it filled the exception.
ComError ErrorOfCall(HRESULT prmStatus, EXCEPINFO& prmException)
{
    if (prmStatus == DISP_E_EXCEPTION)
    {
        // Only DISP_E_EXCEPTION means the callee filled EXCEPINFO; its scode is preferred, and a
        // zero scode falls back to the Invoke status.
        const HRESULT code = prmException.scode != 0 ? prmException.scode : prmStatus;
        std::wstring description = prmException.bstrDescription != nullptr
                                       ? BstrToWide(prmException.bstrDescription)
                                       : std::wstring();
        std::wstring source =
            prmException.bstrSource != nullptr ? BstrToWide(prmException.bstrSource) : std::wstring();
        return ComError(code, std::move(description), std::move(source));
    }
    // Any other failed status is described from the thread's error information.
    return ComErrorFromThread(prmStatus);
}

void FreeException(EXCEPINFO& prmException)
{
    SysFreeString(prmException.bstrSource);
    SysFreeString(prmException.bstrDescription);
    SysFreeString(prmException.bstrHelpFile);
}

// The value is taken by copy, so the conversion changes only this copy. An overflow stays
// DISP_E_OVERFLOW, and every other failed conversion becomes DISP_E_TYPEMISMATCH.
Variant Converted(Variant prmValue, VARTYPE prmType)
{
    if (prmValue.Type() != prmType)
    {
        const HRESULT hr = prmValue.ChangeType(prmType);
        if (FAILED(hr))
            ThrowComError(hr == DISP_E_OVERFLOW ? hr : DISP_E_TYPEMISMATCH);
    }
    return prmValue;
}
} // namespace

namespace
{
// One Invoke; a failure's error is built only when it is asked for (prmErrorP), since building it
// formats the code's message and every successful read would pay for it otherwise.
HRESULT InvokeOnce(IDispatch* prmObjectP, DISPID prmId, uint16_t prmFlags,
                   const std::vector<Variant>& prmArgs, Variant& prmResult,
                   std::optional<ComError>* prmErrorP)
{
    // Cleared first, so a value left from an earlier call on the same variant never survives a
    // failure or a null object.
    prmResult.Clear();
    if (prmObjectP == nullptr)
    {
        if (prmErrorP != nullptr)
            prmErrorP->emplace(E_POINTER);
        return E_POINTER;
    }
    // Dispatch arguments stand in reverse order.
    std::vector<VARIANTARG> args;
    args.reserve(prmArgs.size());
    // For example, for arguments (a, b) the array holds b, then a.
    for (auto it = std::rbegin(prmArgs); it != std::rend(prmArgs); ++it)
        args.push_back(*it);
    // No named arguments are passed, and with no arguments the array pointer is null.
    DISPPARAMS params{args.empty() ? nullptr : args.data(), nullptr, static_cast<uint32_t>(args.size()), 0};
    EXCEPINFO exception{};
    uint32_t argErr = 0;
    const HRESULT hr = prmObjectP->Invoke(prmId, GUID_NULL, LOCALE_SYSTEM_DEFAULT, prmFlags, &params,
                                          prmResult.Out(), &exception, &argErr);
    if (FAILED(hr) && prmErrorP != nullptr)
        prmErrorP->emplace(ErrorOfCall(hr, exception));
    // The strings are freed on every path, after ErrorOfCall has taken their text into the error.
    FreeException(exception);
    // For DISP_E_EXCEPTION the callee's scode is returned, so the status matches the code in the
    // error; a callee that raised E_FAIL yields E_FAIL.
    return FAILED(hr) && hr == DISP_E_EXCEPTION && exception.scode != 0 ? exception.scode : hr;
}
} // namespace

HRESULT PDBOIDispatch::TryInvoke(IDispatch* prmObjectP, DISPID prmId, uint16_t prmFlags,
                                 const std::vector<Variant>& prmArgs, Variant& prmResult, ComError* prmErrorP)
{
    std::optional<ComError> error;
    // The local error is passed only when the caller wants it, and it is moved out only if a
    // failure built one, so *prmErrorP is untouched on success.
    const HRESULT hr =
        InvokeOnce(prmObjectP, prmId, prmFlags, prmArgs, prmResult, prmErrorP != nullptr ? &error : nullptr);
    if (error)
        *prmErrorP = std::move(*error);
    return hr;
}

Variant PDBOIDispatch::Invoke(IDispatch* prmObjectP, DISPID prmId, uint16_t prmFlags,
                              const std::vector<Variant>& prmArgs)
{
    Variant result;
    std::optional<ComError> error;
    // A non-null error pointer is passed, so every failed status has emplaced an error to throw.
    if (FAILED(InvokeOnce(prmObjectP, prmId, prmFlags, prmArgs, result, &error)))
        throw std::move(*error);
    return result;
}

namespace
{
thread_local DISPID lastTypedRead = DISPID_UNKNOWN;
} // namespace

HCString PDBOIDispatch::Text(IDispatch* prmObjectP, DISPID prmId, uint16_t prmFlags)
{
    // Recorded before the call, so a read that throws still leaves its dispid for LastTypedRead.
    lastTypedRead = prmId;
    const Variant value = Converted(Invoke(prmObjectP, prmId, prmFlags, {}), VT_BSTR);
    return HCString(BstrToWide(value.bstrVal));
}

int32_t PDBOIDispatch::Long(IDispatch* prmObjectP, DISPID prmId, uint16_t prmFlags)
{
    lastTypedRead = prmId;
    return Converted(Invoke(prmObjectP, prmId, prmFlags, {}), VT_I4).lVal;
}

double PDBOIDispatch::Real(IDispatch* prmObjectP, DISPID prmId, uint16_t prmFlags)
{
    lastTypedRead = prmId;
    return RequirePlantReal(Converted(Invoke(prmObjectP, prmId, prmFlags, {}), VT_R8).dblVal);
}

DISPID PDBOIDispatch::LastTypedRead()
{
    return lastTypedRead;
}

ComPtr<IDispatch> PDBOIDispatch::ToObject(const VARIANT& prmValue)
{
    const VARTYPE type = prmValue.vt;
    // Empty and null answers mean no object, not an error.
    if (type == VT_EMPTY || type == VT_NULL)
        return {};
    IUnknown* unknownP = nullptr;
    if (type == VT_DISPATCH)
        unknownP = prmValue.pdispVal;
    else if (type == VT_UNKNOWN)
        unknownP = prmValue.punkVal;
    else
        ThrowComError(DISP_E_TYPEMISMATCH);
    ComPtr<IDispatch> objectP;
    if (unknownP != nullptr)
    {
        // A VT_DISPATCH value is already the interface. A VT_UNKNOWN value is queried, and when
        // the query fails the result is no object instead of an error.
        if (type == VT_DISPATCH)
            objectP = ComPtr<IDispatch>(prmValue.pdispVal);
        else if (FAILED(unknownP->QueryInterface(IID_IDispatch, objectP.PutVoid())))
            objectP.Reset();
    }
    return objectP;
}

ComPtr<IDispatch> PDBOIDispatch::Object(IDispatch* prmObjectP, DISPID prmId,
                                        const std::vector<Variant>& prmArgs, uint16_t prmFlags)
{
    return ToObject(Invoke(prmObjectP, prmId, prmFlags, prmArgs));
}

Variant PDBOIDispatch::ObjectArgument(IDispatch* prmObjectP)
{
    Variant value;
    value.vt = VT_DISPATCH;
    value.pdispVal = prmObjectP;
    // The AddRef gives the argument its own reference, separate from the caller's.
    if (prmObjectP != nullptr)
        prmObjectP->AddRef();
    return value;
}

IDispatch* PDBOIDispatch::Required(const ComPtr<IDispatch>& prmObjectP)
{
    if (!prmObjectP)
        ThrowComError(E_POINTER);
    return prmObjectP.get();
}

bool PDBOIDispatch::TryIdOfName(IDispatch* prmObjectP, const wchar_t* prmName, DISPID& prmId)
{
    if (prmObjectP == nullptr)
        return false;
    // GetIDsOfNames takes UTF-16 text, so the name is converted first; only one name is asked for.
    const std::u16string name = WideToUtf16(prmName);
    const OLECHAR* names[] = {name.c_str()};
    DISPID id = DISPID_UNKNOWN;
    if (FAILED(prmObjectP->GetIDsOfNames(GUID_NULL, names, 1, LOCALE_SYSTEM_DEFAULT, &id)))
        return false;
    prmId = id;
    return true;
}

DISPID PDBOIDispatch::IdOfName(IDispatch* prmObjectP, const wchar_t* prmName)
{
    if (prmObjectP == nullptr)
        ThrowComError(E_POINTER);
    DISPID id = DISPID_UNKNOWN;
    // A name the object lacks is told apart from a null object, which is E_POINTER above.
    if (!TryIdOfName(prmObjectP, prmName, id))
        ThrowComError(DISP_E_UNKNOWNNAME, std::wstring(L"Unknown name ") + prmName);
    return id;
}

void PDBOIDispatch::CreateComponent(const HCString& prmProgId, const IID& prmIid, void** prmHolderP)
{
    *prmHolderP = nullptr;
    CLSID clsid{};
    // A text such as "PDHelper.DateConverter" goes to CLSIDFromProgID, and an empty text also
    // takes that path.
    const HRESULT found = !prmProgId.empty() && prmProgId.str()[0] == L'{'
                              ? CLSIDFromString(prmProgId.str(), &clsid)
                              : CLSIDFromProgID(prmProgId.c_str(), &clsid);
    ComPtr<IUnknown> unknownP;
    // Each step runs only if the one before it succeeded: the class, the instance, OleRun, and
    // then the wanted interface written into the holder.
    if (SUCCEEDED(found) &&
        SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, unknownP.PutVoid())) &&
        SUCCEEDED(OleRun(unknownP.get())) && SUCCEEDED(unknownP->QueryInterface(prmIid, prmHolderP)))
        return;
    *prmHolderP = nullptr;
    // The creation's own error information does not belong to a later call.
    TakeErrorDetails();
    // Every failing step ends in this same exception carrying the ProgID text, whatever HRESULT
    // the step returned.
    throw PDException(PD_E_COMPONENT_CREATION, prmProgId);
}
