/*
 * Turns late-bound IDispatch calls into typed calls described by a DispatchTable's MethodInfo.
 * InvokeThroughTable runs PrepareLateBoundCall, which finds the member and puts the arguments in
 * declaration order. It then runs CallMethod, which coerces each argument into a holder, calls,
 * and writes out-values back. LateBoundResult then turns a failure from a method that actually ran
 * into DISP_E_EXCEPTION, with EXCEPINFO taken from the thread's error details.
 */
#include "com/DispatchCall.h"

#include "com/ErrorInfo.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

// Zeroes the first eight bytes of the value through llVal; for VT_VARIANT the holder stays an
// empty Variant.
Variant ZeroOf(VARTYPE type)
{
    Variant value;
    if (type != VT_VARIANT)
    {
        value.vt = type;
        value.llVal = 0;
    }
    return value;
}

// A VT_BYREF view the callee writes through; the holder must outlive the returned VARIANT, which
// owns nothing.
VARIANT ReferenceTo(Variant& holder, VARTYPE type)
{
    VARIANT ref{};
    if (type == VT_VARIANT)
    {
        ref.vt = VT_BYREF | VT_VARIANT;
        ref.pvarVal = &holder;
    }
    else
    {
        ref.vt = static_cast<VARTYPE>(VT_BYREF | type);
        ref.byref = &holder.lVal; // every member of the union starts here
    }
    return ref;
}

namespace
{

// The position counts in declaration order; InvokeThroughTable turns it around for the caller.
HRESULT Mismatch(uint32_t position, uint32_t* argErr)
{
    if (argErr != nullptr)
    {
        *argErr = position;
    }
    return DISP_E_TYPEMISMATCH;
}

// A text given for an integer parameter is read whole: one that is not a whole number ("1.5",
// " 3", "3x") does not convert, as "seven" does not (DISP_E_TYPEMISMATCH), where the automation
// rules would round it or pass over its blanks. None for any other pair of types.
std::optional<HRESULT> IntegerFromText(const VARIANTARG& arg, VARTYPE type, Variant& holder)
{
    // Every other target type falls through to VariantChangeType in CallMethod.
    if (type != VT_I4 && type != VT_I2)
    {
        return std::nullopt;
    }
    // A BSTR is read both by value and by reference.
    const BSTR* text = arg.vt == VT_BSTR                ? &arg.bstrVal
                       : arg.vt == (VT_BYREF | VT_BSTR) ? arg.pbstrVal
                                                        : nullptr;
    if (text == nullptr)
    {
        return std::nullopt;
    }
    const bool wide = type == VT_I4;
    int64_t value = 0;
    // For a VT_I2 parameter, "40000" exceeds INT16_MAX and is refused as a mismatch.
    if (!WholeNumberFromText(BstrToWide(*text), true, wide ? INT32_MIN : INT16_MIN,
                             wide ? INT32_MAX : INT16_MAX, &value))
    {
        return DISP_E_TYPEMISMATCH;
    }
    holder = wide ? Variant(static_cast<int32_t>(value)) : Variant(static_cast<int16_t>(value));
    return S_OK;
}

// A value handed back into a caller's VARIANT through VT_BYREF | VT_VARIANT.
struct WriteBack
{
    VARIANT* target;
    // Index into CallMethod's holders of the converted value to hand back.
    size_t holder;
};

} // namespace

HRESULT CallMethod(const MethodInfo& method, void* object, VARIANTARG* args, uint32_t count, VARIANT* result,
                   uint32_t* argErr, bool* ran)
{
    *ran = false;
    if (count != method.ArgumentCount())
    {
        return DISP_E_BADPARAMCOUNT;
    }
    const size_t total = method.params.size();
    // Both vectors are sized once and never grow, so the pointers ReferenceTo puts into prepared
    // stay valid through the call.
    std::vector<VARIANTARG> prepared(total);
    std::vector<Variant> holders(total);
    std::vector<WriteBack> writeBacks;
    for (size_t i = 0; i < total; ++i)
    {
        const ParamInfo& param = method.params[i];
        const auto position = static_cast<uint32_t>(i);
        if (param.direction == ParamDirection::Retval)
        {
            holders[i] = ZeroOf(param.type);
            prepared[i] = ReferenceTo(holders[i], param.type);
            continue;
        }
        VARIANTARG& arg = args[i];
        if (param.direction == ParamDirection::In)
        {
            if (param.type == VT_VARIANT)
            {
                // A shallow copy: the caller keeps ownership of the value.
                prepared[i] = arg;
                continue;
            }
            if (const std::optional<HRESULT> refused = IntegerFromText(arg, param.type, holders[i]))
            {
                if (FAILED(*refused))
                {
                    return Mismatch(position, argErr);
                }
                // A shallow copy: the holder keeps ownership of the converted value.
                prepared[i] = holders[i];
                continue;
            }
            // The automation rules apply here: a double 3.7 for a VT_I4 parameter becomes 4.
            const HRESULT hr = VariantChangeType(&holders[i], &arg, 0, param.type);
            if (FAILED(hr))
            {
                const HRESULT reported = Mismatch(position, argErr);
                // Overflow keeps its own code so the caller can tell a value too large from a
                // wrong type; both record the position.
                return hr == DISP_E_OVERFLOW ? hr : reported;
            }
            prepared[i] = holders[i];
            continue;
        }
        // A reference of exactly the parameter's type passes through, and the callee writes
        // straight into the caller's storage.
        if (arg.vt == (VT_BYREF | param.type))
        {
            prepared[i] = arg;
            continue;
        }
        if (arg.vt != (VT_BYREF | VT_VARIANT) || arg.pvarVal == nullptr)
        {
            return Mismatch(position, argErr);
        }
        // A late-bound caller's VARIANT stands for a typed out value: work on a copy of that type.
        holders[i] = ZeroOf(param.type);
        // An out-only value starts from zero; an in-out one first converts the caller's current
        // value.
        if (param.direction == ParamDirection::InOut &&
            FAILED(VariantChangeType(&holders[i], arg.pvarVal, 0, param.type)))
        {
            return Mismatch(position, argErr);
        }
        prepared[i] = ReferenceTo(holders[i], param.type);
        writeBacks.push_back(WriteBack{arg.pvarVal, i});
    }

    *ran = true;
    // Ran is set before the call, so any failure from here on counts as the method's own.
    const HRESULT hr = method.call(object, prepared.data());

    // Write-backs happen even when the method failed: the caller's old value is cleared and the
    // holder's value handed over by Detach.
    for (const WriteBack& back : writeBacks)
    {
        VariantClear(back.target);
        *back.target = holders[back.holder].Detach();
    }
    // The retval is read from the last holder, so it is taken to be the last parameter.
    if (method.HasRetval() && result != nullptr)
    {
        VariantClear(result);
        *result = holders[total - 1].Detach();
    }
    return hr;
}

void FillExceptionFromErrorInfo(HRESULT hr, EXCEPINFO* exception)
{
    *exception = EXCEPINFO{};
    exception->scode = hr;
    // Uses the details the method left for this thread when there are any; otherwise the
    // description is the system message for the code.
    if (const std::optional<ErrorDetails> details = TakeErrorDetails())
    {
        exception->bstrSource = SysAllocWide(details->source);
        exception->bstrDescription = SysAllocWide(details->description);
        // An empty help file stays null rather than an empty BSTR.
        exception->bstrHelpFile = details->helpFile.empty() ? nullptr : SysAllocWide(details->helpFile);
        exception->dwHelpContext = details->helpContext;
    }
    else
    {
        exception->bstrDescription = SysAllocWide(HResultMessage(hr));
    }
}

HRESULT NoTypeInfoCount(uint32_t* count)
{
    if (count == nullptr)
    {
        return E_POINTER;
    }
    *count = 0;
    return S_OK;
}

HRESULT NoTypeInfo(ITypeInfo** info)
{
    if (info != nullptr)
    {
        *info = nullptr;
    }
    // With a count of zero, every index is out of range.
    return DISP_E_BADINDEX;
}

HRESULT IdsOfNamesThroughTable(const DispatchTable& table, const IID& riid, const OLECHAR** names,
                               uint32_t count, DISPID* ids)
{
    return riid != GUID_NULL ? DISP_E_UNKNOWNINTERFACE : table.IdsOfNames(names, count, ids);
}

HRESULT PrepareLateBoundCall(const DispatchTable& table, DISPID id, const IID& riid, uint16_t flags,
                             DISPPARAMS* params, const MethodInfo** method, std::vector<VARIANTARG>* ordered)
{
    if (riid != GUID_NULL)
    {
        return DISP_E_UNKNOWNINTERFACE;
    }
    *method = table.Find(id, flags);
    if (*method == nullptr)
    {
        return DISP_E_MEMBERNOTFOUND;
    }
    if (params == nullptr)
    {
        ordered->clear();
        return S_OK;
    }
    // Named arguments are refused except the single DISPID_PROPERTYPUT that a property put
    // carries.
    if (params->cNamedArgs > 0 && !((*method)->kind == MemberKind::PropertyPut && params->cNamedArgs == 1 &&
                                    params->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT))
    {
        return DISP_E_NONAMEDARGS;
    }
    // DISPPARAMS holds the last argument first.
    ordered->assign(params->rgvarg, params->rgvarg + params->cArgs);
    // A call f(a, b) arrives as {b, a} and leaves as {a, b}.
    std::reverse(ordered->begin(), ordered->end());
    return S_OK;
}

HRESULT LateBoundResult(HRESULT hr, bool ran, EXCEPINFO* exception)
{
    // Failures before the method ran (wrong count, mismatch, overflow) stay plain codes, so the
    // caller can still use argErr.
    if (ran && FAILED(hr) && exception != nullptr)
    {
        FillExceptionFromErrorInfo(hr, exception);
        return DISP_E_EXCEPTION;
    }
    return hr;
}

HRESULT InvokeThroughTable(const DispatchTable& table, void* object, DISPID id, const IID& riid,
                           uint16_t flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                           uint32_t* argErr)
{
    const MethodInfo* method = nullptr;
    std::vector<VARIANTARG> ordered;
    HRESULT hr = PrepareLateBoundCall(table, id, riid, flags, params, &method, &ordered);
    if (FAILED(hr))
    {
        return hr;
    }
    const auto count = static_cast<uint32_t>(ordered.size());
    bool ran = false;
    uint32_t position = 0;
    hr = CallMethod(*method, object, ordered.data(), count, result, &position, &ran);
    // DISPPARAMS counts from the last argument: with three arguments, declaration position 0
    // becomes 2.
    if (!ran && argErr != nullptr && (hr == DISP_E_TYPEMISMATCH || hr == DISP_E_OVERFLOW))
    {
        *argErr = count - 1 - position;
    }
    return LateBoundResult(hr, ran, exception);
}
