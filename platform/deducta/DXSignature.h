/*
 * Takes a free-function or member-function pointer type apart into class, result and argument
 * tuple. The member and noexcept forms inherit Result, Args and arity from the plain free-function
 * form, which gives Class void.
 */
#pragma once
// The class, result and argument types of a routine pointer.
#include <cstddef>
#include <tuple>

// Left undefined, so a type that matches none of the forms below does not compile.
template <class F> struct DXSignature;

template <class R, class... A> struct DXSignature<R (*)(A...)>
{
    using Class = void;
    using Result = R;
    using Args = std::tuple<A...>;
    static constexpr std::size_t arity = sizeof...(A);
};

template <class R, class C, class... A> struct DXSignature<R (C::*)(A...)> : DXSignature<R (*)(A...)>
{
    using Class = C;
};

// A const member gives a const Class, so the object it is called on is taken as const.
template <class R, class C, class... A> struct DXSignature<R (C::*)(A...) const> : DXSignature<R (*)(A...)>
{
    using Class = const C;
};

template <class R, class... A> struct DXSignature<R (*)(A...) noexcept> : DXSignature<R (*)(A...)>
{
};

template <class R, class C, class... A>
struct DXSignature<R (C::*)(A...) noexcept> : DXSignature<R (C::*)(A...)>
{
};

template <class R, class C, class... A>
struct DXSignature<R (C::*)(A...) const noexcept> : DXSignature<R (C::*)(A...) const>
{
};
