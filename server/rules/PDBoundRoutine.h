#pragma once
// The adapters through which the rules call the model: the engine layer's method and function
// families, each with the run guard of what it reaches (PDRunGuard), and a method adapter over a
// function that takes the object first (for accessors whose engine signature differs from the
// model's). The model's classes share the polymorphic base PDObj, so a method of a derived class
// runs on any value whose object is of that class at run time.
#include "model/PDObj.h"
#include "rules/PDRunGuard.h"

#include "deducta/DXCPPFunctionNArg.h"
#include "deducta/DXCPPMethodNArg.h"
#include "deducta/DXPolymorphicBase.h"

#include <type_traits>
#include <utility>

template <class T> struct DXPolymorphicBase<T, std::enable_if_t<std::is_base_of_v<PDObj, T>>>
{
    using type = PDObj;
};

// One of the engine's adapters with a guard around its call.
template <class Adapter> class PDGuardedMethod : public Adapter
{
public:
    template <class... X>
    PDGuardedMethod(PDGuard prmGuard, X&&... prmArgs) : Adapter(std::forward<X>(prmArgs)...), guard_(prmGuard)
    {
    }
    void Invoke(const DXValue& prmObject, std::vector<DXValue>& prmValues) override
    {
        this->CheckValueCount(prmValues);
        PDRunGuard::Before(guard_, *this, &prmObject, prmValues);
        Adapter::Invoke(prmObject, prmValues);
        PDRunGuard::After(guard_, *this, prmValues);
    }

private:
    PDGuard guard_;
};

template <class Adapter> class PDGuardedFunction : public Adapter
{
public:
    template <class... X>
    PDGuardedFunction(PDGuard prmGuard, X&&... prmArgs)
        : Adapter(std::forward<X>(prmArgs)...), guard_(prmGuard)
    {
    }
    void Invoke(std::vector<DXValue>& prmValues) override
    {
        this->CheckValueCount(prmValues);
        PDRunGuard::Before(guard_, *this, nullptr, prmValues);
        Adapter::Invoke(prmValues);
        PDRunGuard::After(guard_, *this, prmValues);
    }

private:
    PDGuard guard_;
};

// A method of class C bound to a function R(C*, A...): its engine values are those of A... and R.
template <class C, class R, class... A>
class PDObjectFunctionMethod : public DXCPPRoutineAdapter<R (*)(A...), DXCPPMethod>
{
    using Shape = R (*)(A...);
    using Layout = dxdetail::RoutineLayout<Shape>;

public:
    PDObjectFunctionMethod(const HCString& prmName, R (*prmRoutine)(C*, A...))
        : DXCPPRoutineAdapter<Shape, DXCPPMethod>(prmName, nullptr), function_(prmRoutine)
    {
    }
    void Invoke(const DXValue& prmObject, std::vector<DXValue>& prmValues) override
    {
        this->CheckValueCount(prmValues);
        C* objectP = DXObjectCast<C>(prmObject, false);
        auto function = function_;
        Layout::Run(
            prmValues, [objectP, function](auto&... prmArgs) { return function(objectP, prmArgs...); },
            std::make_index_sequence<Layout::nbArgs>());
    }
    DXObjectType& GetClassType() const override { return DXObjectType::Of<C>(); }

private:
    R (*function_)(C*, A...);
};

namespace pddetail
{
template <class F, std::size_t N> struct MethodFamily;
template <class F> struct MethodFamily<F, 0>
{
    using type = DXCPPMethod0Arg<F>;
};
template <class F> struct MethodFamily<F, 1>
{
    using type = DXCPPMethod1Arg<F>;
};
template <class F> struct MethodFamily<F, 2>
{
    using type = DXCPPMethod2Arg<F>;
};
template <class F, std::size_t N> struct FunctionFamily;
template <class F> struct FunctionFamily<F, 1>
{
    using type = DXCPPFunction1Arg<F>;
};
template <class F> struct FunctionFamily<F, 4>
{
    using type = DXCPPFunction4Arg<F>;
};
template <class F> struct FunctionFamily<F, 5>
{
    using type = DXCPPFunction5Arg<F>;
};
template <class F> struct FunctionFamily<F, 6>
{
    using type = DXCPPFunction6Arg<F>;
};
} // namespace pddetail

// new-ed adapters for DXCPPClass and DXParser, which take ownership.
template <class F> DXCPPMethod* PDBindMethod(const wchar_t* prmName, F prmRoutine, PDGuard prmGuard)
{
    using Family = typename pddetail::MethodFamily<F, DXSignature<F>::arity>::type;
    return new PDGuardedMethod<Family>(prmGuard, prmName, prmRoutine);
}

template <class C, class R, class... A>
DXCPPMethod* PDBindObjectFunction(const wchar_t* prmName, R (*prmRoutine)(C*, A...), PDGuard prmGuard)
{
    return new PDGuardedMethod<PDObjectFunctionMethod<C, R, A...>>(prmGuard, prmName, prmRoutine);
}

template <class F> DXCPPFunction* PDBindFunction(const wchar_t* prmName, F prmRoutine, PDGuard prmGuard)
{
    using Family = typename pddetail::FunctionFamily<F, DXSignature<F>::arity>::type;
    return new PDGuardedFunction<Family>(prmGuard, prmName, prmRoutine);
}
