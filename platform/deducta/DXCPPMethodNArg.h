/*
 * Fixes a method adapter's argument count at compile time. The count excludes the object. The
 * aliases supply the count, and the deduction guides deduce the member-pointer type.
 */
#pragma once
// The method adapters by argument count: new DXCPPMethod1Arg(L"SetDueDate", &PDKanban::SetDueDate).
#include "deducta/DXCPPRoutineAdapter.h"

template <class F, std::size_t N> class DXCPPMethodNArg : public DXCPPMethodAdapter<F>
{
    // For example, DXCPPMethod1Arg over a two-parameter method fails here.
    static_assert(DXSignature<F>::arity == N, "the method takes another number of arguments");
    // Class is void for a non-member pointer, so a free function given to a method alias does not
    // compile.
    static_assert(!std::is_void_v<typename DXSignature<F>::Class>, "not a method");

public:
    DXCPPMethodNArg(const HCString& prmName, F prmRoutine) : DXCPPMethodAdapter<F>(prmName, prmRoutine) {}
};

template <class F> struct DXCPPMethod0Arg : DXCPPMethodNArg<F, 0>
{
    using DXCPPMethodNArg<F, 0>::DXCPPMethodNArg;
};
template <class F> struct DXCPPMethod1Arg : DXCPPMethodNArg<F, 1>
{
    using DXCPPMethodNArg<F, 1>::DXCPPMethodNArg;
};
template <class F> struct DXCPPMethod2Arg : DXCPPMethodNArg<F, 2>
{
    using DXCPPMethodNArg<F, 2>::DXCPPMethodNArg;
};

template <class F> DXCPPMethod0Arg(const HCString&, F) -> DXCPPMethod0Arg<F>;
template <class F> DXCPPMethod1Arg(const HCString&, F) -> DXCPPMethod1Arg<F>;
template <class F> DXCPPMethod2Arg(const HCString&, F) -> DXCPPMethod2Arg<F>;
