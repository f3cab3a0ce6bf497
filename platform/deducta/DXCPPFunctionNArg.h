/*
 * Fixes a free-function adapter's argument count at compile time. Each alias passes its count to
 * DXCPPFunctionNArg, which compares it with the routine's arity. The deduction guides let callers
 * name the alias without template arguments.
 */
#pragma once
// The adapters of free functions and static methods by argument count:
// new DXCPPFunction4Arg(L"UpdateTRV", &PDTRVDatabase::UpdateTRV).
#include "deducta/DXCPPRoutineAdapter.h"

template <class F, std::size_t N> class DXCPPFunctionNArg : public DXCPPFunctionAdapter<F>
{
    // A wrong count stops compilation; for example, DXCPPFunction4Arg over a three-parameter
    // function fails here.
    static_assert(DXSignature<F>::arity == N, "the function takes another number of arguments");

public:
    DXCPPFunctionNArg(const HCString& prmName, F prmRoutine) : DXCPPFunctionAdapter<F>(prmName, prmRoutine) {}
};

template <class F> struct DXCPPFunction1Arg : DXCPPFunctionNArg<F, 1>
{
    using DXCPPFunctionNArg<F, 1>::DXCPPFunctionNArg;
};
template <class F> struct DXCPPFunction4Arg : DXCPPFunctionNArg<F, 4>
{
    using DXCPPFunctionNArg<F, 4>::DXCPPFunctionNArg;
};
template <class F> struct DXCPPFunction5Arg : DXCPPFunctionNArg<F, 5>
{
    using DXCPPFunctionNArg<F, 5>::DXCPPFunctionNArg;
};
template <class F> struct DXCPPFunction6Arg : DXCPPFunctionNArg<F, 6>
{
    using DXCPPFunctionNArg<F, 6>::DXCPPFunctionNArg;
};

// F is deduced from the routine pointer passed to the constructor.
template <class F> DXCPPFunction1Arg(const HCString&, F) -> DXCPPFunction1Arg<F>;
template <class F> DXCPPFunction4Arg(const HCString&, F) -> DXCPPFunction4Arg<F>;
template <class F> DXCPPFunction5Arg(const HCString&, F) -> DXCPPFunction5Arg<F>;
template <class F> DXCPPFunction6Arg(const HCString&, F) -> DXCPPFunction6Arg<F>;
