#pragma once

// Running one member of a dispatch table with VARIANT arguments: the common path of IDispatch::Invoke
// on an object and of the server's stub.

#include "com/DispatchTable.h"
#include "com/Variant.h"

#include <vector>

// Calls `method` on `object` (the interface pointer) with `count` arguments in declaration order
// (the first parameter first; a Retval is not among them). An In argument is converted to the
// parameter's type (a VARIANT parameter takes it as it is). An Out or InOut argument must be
// VT_BYREF of the parameter's type, or VT_BYREF | VT_VARIANT, which then receives the value. A
// Retval goes to `result` (which may be null). Argument faults give DISP_E_BADPARAMCOUNT or
// DISP_E_TYPEMISMATCH (with the argument's position in *argErr) before the method runs; *ran tells
// whether it ran, so that its own failure can be told apart.
HRESULT CallMethod(const MethodInfo& method, void* object, VARIANTARG* args, uint32_t count, VARIANT* result,
                   uint32_t* argErr, bool* ran);

// IDispatch::Invoke through a table: the arguments of `params` stand in reverse order; named arguments
// are refused except the one value of a property put. A failure of the method itself, with
// `exception` given, fills it from the thread's error object (scode = the method's result) and answers
// DISP_E_EXCEPTION, as late-bound callers expect; without `exception` the method's result is returned.
HRESULT InvokeThroughTable(const DispatchTable& table, void* object, DISPID id, const IID& riid,
                           uint16_t flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                           uint32_t* argErr);

// A VARIANT of `type` holding zero (a null BSTR; VT_EMPTY for VT_VARIANT), and a VT_BYREF reference to
// what such a holder keeps (VT_BYREF | VT_VARIANT to the holder itself for VT_VARIANT): the storage of
// an out value.
Variant ZeroOf(VARTYPE type);
VARIANT ReferenceTo(Variant& holder, VARTYPE type);

// Fills `exception` for a failed call from the thread's error object, when there is one.
void FillExceptionFromErrorInfo(HRESULT hr, EXCEPINFO* exception);

// The parts of IDispatch that an object (DispatchImpl.h) and a proxy (Proxy.h) share.
// There is no type information: names come from the table.
HRESULT NoTypeInfoCount(uint32_t* count);
HRESULT NoTypeInfo(ITypeInfo** info);
HRESULT IdsOfNamesThroughTable(const DispatchTable& table, const IID& riid, const OLECHAR** names,
                               uint32_t count, DISPID* ids);
// The member a late-bound call means and its arguments in declaration order: DISP_E_UNKNOWNINTERFACE,
// DISP_E_MEMBERNOTFOUND or DISP_E_NONAMEDARGS when the call cannot be made.
HRESULT PrepareLateBoundCall(const DispatchTable& table, DISPID id, const IID& riid, uint16_t flags,
                             DISPPARAMS* params, const MethodInfo** method, std::vector<VARIANTARG>* ordered);
// A late-bound caller gets a failure of the method itself as DISP_E_EXCEPTION with `exception` filled.
HRESULT LateBoundResult(HRESULT hr, bool ran, EXCEPINFO* exception);
