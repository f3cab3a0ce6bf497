/*
 * Builds native-routine adapters from the routine pointer's type alone. RoutineLayout derives at
 * compile time the value count, the type code and direction of each position, and Run, which
 * converts values to native arguments, calls and writes back. DXCPPRoutineAdapter answers the
 * adapter queries from these tables. The method and function adapters differ only in the call:
 * through an object cast from the object value, or directly. Invoke checks the value count before
 * Run indexes the vector.
 */
#pragma once
// The adapters of native routines, typed by the routine pointer: the type codes and the
// directions come from the C++ signature. The families DXCPPMethodNArg and DXCPPFunctionNArg
// (DXCPPMethodNArg.h, DXCPPFunctionNArg.h) are these with the argument count checked.
#include "deducta/DXCPPFunction.h"
#include "deducta/DXCPPMethod.h"
#include "deducta/DXSignature.h"

#include <array>
#include <tuple>
#include <type_traits>
#include <utility>

namespace dxdetail
{
// Everything here depends only on F, so all adapters of one routine type share these tables.
template <class F> struct RoutineLayout
{
    using Sig = DXSignature<F>;
    using R = typename Sig::Result;
    static constexpr bool hasResult = !std::is_void_v<R>;
    static constexpr std::size_t nbArgs = Sig::arity;
    // For example, int f(double, int&) has two arguments and a result, so nbValues is 3.
    static constexpr std::size_t nbValues = nbArgs + (hasResult ? 1 : 0);

    template <std::size_t... I>
    static constexpr std::array<int, nbValues + 1> Codes(std::index_sequence<I...>)
    {
        // The arguments' codes come in order, then the result's code; the trailing 0 fills the
        // spare last slot, which GetTypeCode never reads.
        if constexpr (hasResult)
            return {DXArgOf<std::tuple_element_t<I, typename Sig::Args>>::code...,
                    DXTypeOf<std::decay_t<R>>::code, 0};
        else
            return {DXArgOf<std::tuple_element_t<I, typename Sig::Args>>::code..., 0};
    }
    template <std::size_t... I>
    static constexpr std::array<DXDirection, nbValues + 1> Directions(std::index_sequence<I...>)
    {
        // The result's position is always Out; the last entry fills the spare slot.
        if constexpr (hasResult)
            return {DXArgOf<std::tuple_element_t<I, typename Sig::Args>>::direction..., DXDirection::Out,
                    DXDirection::In};
        else
            return {DXArgOf<std::tuple_element_t<I, typename Sig::Args>>::direction..., DXDirection::In};
    }
    // The index sequence covers the arguments only; Codes and Directions append the result
    // themselves.
    static constexpr auto codes = Codes(std::make_index_sequence<nbArgs>());
    static constexpr auto directions = Directions(std::make_index_sequence<nbArgs>());

    // Takes every argument from its value, calls, stores the result and the out arguments back.
    template <class Call, std::size_t... I>
    static void Run(std::vector<DXValue>& prmValues, Call&& prmCall, std::index_sequence<I...>)
    {
        using Args = typename Sig::Args;
        // Every argument is converted into a native local before the call, and the lambdas take
        // these locals by reference, so the routine writes into them.
        std::tuple<typename DXArgOf<std::tuple_element_t<I, Args>>::Native...> locals{
            DXArgOf<std::tuple_element_t<I, Args>>::Load(prmValues[I])...};
        if constexpr (hasResult)
        {
            auto result = prmCall(std::get<I>(locals)...);
            // The result goes to position nbArgs, just past the arguments; with two arguments,
            // that is index 2.
            DXTypeOf<std::decay_t<R>>::Set(prmValues[nbArgs], result);
        }
        else
            prmCall(std::get<I>(locals)...);
        (DXArgOf<std::tuple_element_t<I, Args>>::Store(prmValues[I], std::get<I>(locals)), ...);
    }
};
} // namespace dxdetail

template <class F, class Base> class DXCPPRoutineAdapter : public Base
{
protected:
    using Layout = dxdetail::RoutineLayout<F>;

public:
    DXCPPRoutineAdapter(const HCString& prmName, F prmRoutine) : Base(prmName), routine_(prmRoutine) {}

    std::size_t GetNbValues() const override { return Layout::nbValues; }
    bool HasResult() const override { return Layout::hasResult; }
    int GetTypeCode(std::size_t prmPos) const override
    {
        // CheckPosition stops at nbValues, so the spare array slot is never indexed.
        this->CheckPosition(prmPos);
        return Layout::codes[prmPos];
    }
    DXDirection GetDirection(std::size_t prmPos) const override
    {
        this->CheckPosition(prmPos);
        return Layout::directions[prmPos];
    }

protected:
    F routine_;
};

template <class F> class DXCPPMethodAdapter : public DXCPPRoutineAdapter<F, DXCPPMethod>
{
    using Layout = dxdetail::RoutineLayout<F>;
    using Class = typename DXSignature<F>::Class;

public:
    using DXCPPRoutineAdapter<F, DXCPPMethod>::DXCPPRoutineAdapter;

    void Invoke(const DXValue& prmObject, std::vector<DXValue>& prmValues) override
    {
        // The count is checked first because Run indexes prmValues with operator[], unchecked.
        this->CheckValueCount(prmValues);
        // const is dropped from the class, so a const method finds the same registered type that
        // GetClassType names.
        Class* objectP = DXObjectCast<std::remove_const_t<Class>>(prmObject, false);
        const F routine = this->routine_;
        Layout::Run(
            prmValues, [objectP, routine](auto&... prmArgs) { return (objectP->*routine)(prmArgs...); },
            std::make_index_sequence<Layout::nbArgs>());
    }
    DXObjectType& GetClassType() const override { return DXObjectType::Of<std::remove_const_t<Class>>(); }
};

template <class F> class DXCPPFunctionAdapter : public DXCPPRoutineAdapter<F, DXCPPFunction>
{
    using Layout = dxdetail::RoutineLayout<F>;

public:
    using DXCPPRoutineAdapter<F, DXCPPFunction>::DXCPPRoutineAdapter;

    void Invoke(std::vector<DXValue>& prmValues) override
    {
        // The count is checked first because Run indexes prmValues with operator[], unchecked.
        this->CheckValueCount(prmValues);
        const F routine = this->routine_;
        Layout::Run(
            prmValues, [routine](auto&... prmArgs) { return routine(prmArgs...); },
            std::make_index_sequence<Layout::nbArgs>());
    }
};
