#pragma once
// The late-bound calls of the business-object back end: a method call or a property get by dispid
// with its status and its result, the typed reads every loader makes of a record, name binding, and
// the creation of an ERP component by ProgID (or "{CLSID}" text).
//
// A failing call is a ComError with the call's HRESULT (the callee's own code when it answered
// DISP_E_EXCEPTION), the callee's description and the system text of the code, which
// PDException::FromComError turns into the server's error. A null object is E_POINTER.
#include "com/ComError.h"
#include "com/ComPtr.h"
#include "com/Unknown.h"
#include "com/Variant.h"
#include "halcyn/HCString.h"

#include <cstdint>
#include <vector>

class PDBOIDispatch
{
public:
    // The status of the call (never thrown); prmResult gets the value, prmError the error when the
    // status is a failure. Arguments are given in their declared order.
    static HRESULT TryInvoke(IDispatch* prmObjectP, DISPID prmId, uint16_t prmFlags,
                             const std::vector<Variant>& prmArgs, Variant& prmResult, ComError* prmErrorP);
    // The result; a failure is thrown.
    static Variant Invoke(IDispatch* prmObjectP, DISPID prmId, uint16_t prmFlags,
                          const std::vector<Variant>& prmArgs);
    static Variant Call(IDispatch* prmObjectP, DISPID prmId, const std::vector<Variant>& prmArgs = {})
    {
        return Invoke(prmObjectP, prmId, DISPATCH_METHOD, prmArgs);
    }
    static Variant Get(IDispatch* prmObjectP, DISPID prmId)
    {
        return Invoke(prmObjectP, prmId, DISPATCH_PROPERTYGET, {});
    }

    // Typed reads without arguments, by method or (prmFlags) by property get. A value that does not
    // convert is DISP_E_TYPEMISMATCH (DISP_E_OVERFLOW for an integer beyond 32 bits); a real that is
    // no plant real (RequirePlantReal) is DISP_E_OVERFLOW.
    static HCString Text(IDispatch* prmObjectP, DISPID prmId, uint16_t prmFlags = DISPATCH_METHOD);
    static int32_t Long(IDispatch* prmObjectP, DISPID prmId, uint16_t prmFlags = DISPATCH_METHOD);
    static double Real(IDispatch* prmObjectP, DISPID prmId, uint16_t prmFlags = DISPATCH_METHOD);
    // The member the calling thread read last with one of the three: where a failed read was made,
    // so that a loader can name the column of bad plant data. DISPID_UNKNOWN before any.
    static DISPID LastTypedRead();
    // An object, or none for an empty answer (or an object without a dispatch interface).
    static ComPtr<IDispatch> Object(IDispatch* prmObjectP, DISPID prmId,
                                    const std::vector<Variant>& prmArgs = {},
                                    uint16_t prmFlags = DISPATCH_METHOD);
    // The value as an object, or none; a value of another kind is DISP_E_TYPEMISMATCH.
    static ComPtr<IDispatch> ToObject(const VARIANT& prmValue);
    // An argument holding its own reference on the object (VT_DISPATCH; none is a null object).
    static Variant ObjectArgument(IDispatch* prmObjectP);
    // An object that must be there: none is E_POINTER.
    static IDispatch* Required(const ComPtr<IDispatch>& prmObjectP);

    // The dispid of a name (system default locale); DISP_E_UNKNOWNNAME when the object lacks it.
    static DISPID IdOfName(IDispatch* prmObjectP, const wchar_t* prmName);
    // The same without throwing: false when the name is not known.
    static bool TryIdOfName(IDispatch* prmObjectP, const wchar_t* prmName, DISPID& prmId);

    // Creates the component: a text beginning with "{" is a CLSID, anything else a ProgID. The
    // holder releases what it held first; on any failure it stays empty and PDException 0x800C0112
    // is raised with prmProgId as text.
    static void CreateComponent(const HCString& prmProgId, const IID& prmIid, void** prmHolderP);
    template <class I> static void CreateComponent(const HCString& prmProgId, ComPtr<I>& prmHolder)
    {
        prmHolder.Reset();
        CreateComponent(prmProgId, I::Iid, prmHolder.PutVoid());
    }
};
