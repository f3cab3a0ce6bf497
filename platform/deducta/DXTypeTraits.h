/*
 * DXTypeOf gives each supported native type its DXValue kind code, plus a Get and Set that read
 * and write the field for that kind. DXArgOf takes one parameter type of a bound routine and
 * strips reference and cv qualifiers to find its DXTypeOf. It works out the argument's direction
 * from how the parameter is declared. The argument is read with Load before the routine runs and
 * written back with Store afterwards. Store writes only for out arguments. Using a type with no
 * specialization is a compile error, because the primary template is only declared.
 */
#pragma once
// The type code of each native type bound to the engine, and how an argument of that type is
// taken from its value and put back. A non-const reference is an out argument.
#include "deducta/DXObjectCast.h"
#include "deducta/DXValue.h"
#include "halcyn/HCDateEx.h"
#include "halcyn/HCDateTimeEx.h"
#include "halcyn/HCDouble.h"
#include "halcyn/HCString.h"

#include <type_traits>

enum class DXDirection
{
    In,
    Out
};

// Only declared. The defaulted second parameter lets the int and enum specialization be picked by
// enable_if.
template <class T, class = void> struct DXTypeOf;

template <> struct DXTypeOf<bool>
{
    static constexpr int code = DXValue::BOOL;
    static bool Get(const DXValue& prmValue) { return prmValue.GetBool(); }
    static void Set(DXValue& prmValue, bool prmNative) { prmValue.SetBool(prmNative); }
};

// Plain int and every enum share the INT code. Set widens the value to int64_t, and Get casts it
// back with no range check of its own.
template <class T> struct DXTypeOf<T, std::enable_if_t<std::is_same_v<T, int> || std::is_enum_v<T>>>
{
    static constexpr int code = DXValue::INT;
    static T Get(const DXValue& prmValue) { return static_cast<T>(prmValue.GetInteger()); }
    static void Set(DXValue& prmValue, T prmNative)
    {
        prmValue.SetInteger(DXValue::INT, static_cast<int64_t>(prmNative));
    }
};

// The value passes through the signed 64-bit field and GetUnsigned reads it back bit for bit, so
// 4294967295 round-trips unchanged.
template <> struct DXTypeOf<unsigned int>
{
    static constexpr int code = DXValue::UINT;
    static unsigned int Get(const DXValue& prmValue)
    {
        return static_cast<unsigned int>(prmValue.GetUnsigned());
    }
    static void Set(DXValue& prmValue, unsigned int prmNative)
    {
        prmValue.SetUnsigned(DXValue::UINT, prmNative);
    }
};

// long keeps its own LONG code rather than INT, so routine signatures tell long and int apart.
template <> struct DXTypeOf<long>
{
    static constexpr int code = DXValue::LONG;
    static long Get(const DXValue& prmValue) { return static_cast<long>(prmValue.GetInteger()); }
    static void Set(DXValue& prmValue, long prmNative) { prmValue.SetInteger(DXValue::LONG, prmNative); }
};

template <> struct DXTypeOf<unsigned long>
{
    static constexpr int code = DXValue::ULONG;
    static unsigned long Get(const DXValue& prmValue)
    {
        return static_cast<unsigned long>(prmValue.GetUnsigned());
    }
    static void Set(DXValue& prmValue, unsigned long prmNative)
    {
        prmValue.SetUnsigned(DXValue::ULONG, prmNative);
    }
};

// Two native types share REAL. A double is only passed through HCDouble on the way out.
template <> struct DXTypeOf<double>
{
    static constexpr int code = DXValue::REAL;
    static double Get(const DXValue& prmValue) { return prmValue.GetReal(); }
    // A result close to zero reads as zero under the core library's rule.
    static void Set(DXValue& prmValue, double prmNative) { prmValue.SetReal(HCDouble(prmNative).Value()); }
};

// An HCDouble has already been through the core library's rule, so Set stores its Value as it is.
template <> struct DXTypeOf<HCDouble>
{
    static constexpr int code = DXValue::REAL;
    static HCDouble Get(const DXValue& prmValue) { return HCDouble(prmValue.GetReal()); }
    static void Set(DXValue& prmValue, const HCDouble& prmNative) { prmValue.SetReal(prmNative.Value()); }
};

template <> struct DXTypeOf<HCDateTimeEx>
{
    static constexpr int code = DXValue::DATETIME;
    static HCDateTimeEx Get(const DXValue& prmValue) { return prmValue.GetDateTime(); }
    static void Set(DXValue& prmValue, const HCDateTimeEx& prmNative) { prmValue.SetDateTime(prmNative); }
};

template <> struct DXTypeOf<HCDateEx>
{
    static constexpr int code = DXValue::DATE;
    static HCDateEx Get(const DXValue& prmValue) { return prmValue.GetDate(); }
    static void Set(DXValue& prmValue, const HCDateEx& prmNative) { prmValue.SetDate(prmNative); }
};

template <> struct DXTypeOf<HCString>
{
    static constexpr int code = DXValue::STRINGI;
    static HCString Get(const DXValue& prmValue) { return prmValue.GetString(); }
    static void Set(DXValue& prmValue, const HCString& prmNative) { prmValue.SetString(prmNative); }
};

// Every pointer type, const or not, is an object value. Get leaves the class check and any refusal
// to DXObjectCast.
template <class T> struct DXTypeOf<T*>
{
    using Object = std::remove_const_t<T>;
    static constexpr int code = DXValue::CPPOBJECTP;
    static T* Get(const DXValue& prmValue) { return DXObjectCast<Object>(prmValue, true); }
    static void Set(DXValue& prmValue, T* prmNative)
    {
        DXObjectRef ref;
        ref.pointer = const_cast<Object*>(prmNative);
        // The type is looked up on the non-const class, so const T* and T* of one class report the
        // same DXObjectType.
        ref.type = &DXObjectType::Of<Object>();
        // An out argument that hands back the object it was given keeps that value's owner.
        const DXObjectRef& before = prmValue.GetObject();
        // Only the pointers are compared. When they match, the whole earlier ref is kept, owner
        // and marks included. Any other pointer gets a ref with no owner and the default marks
        // 0x03.
        if (prmValue.IsSet() && before.pointer == ref.pointer)
            ref = before;
        prmValue.SetObject(ref);
    }
};

// One argument of a bound routine: its native type, its code and its direction.
template <class A> struct DXArgOf
{
    using Native = std::remove_cv_t<std::remove_reference_t<A>>;
    // Examples: HCString& is Out; const HCString&, int and SampleRegistry* are In.
    static constexpr bool isOut =
        std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>;
    // Naming DXTypeOf here makes a routine with an unsupported parameter type fail to compile.
    static constexpr int code = DXTypeOf<Native>::code;
    static constexpr DXDirection direction = isOut ? DXDirection::Out : DXDirection::In;

    // An out argument the rules left unbound starts from the native type's empty value.
    static Native Load(const DXValue& prmValue)
    {
        // An unbound pointer out argument therefore starts as nullptr, and an unbound string
        // starts empty.
        if (!prmValue.IsSet())
            return Native{};
        return DXTypeOf<Native>::Get(prmValue);
    }
    static void Store(DXValue& prmValue, const Native& prmNative)
    {
        // For an in argument the Set is never instantiated, so the value the engine passed in
        // stays as it was.
        if constexpr (isOut)
            DXTypeOf<Native>::Set(prmValue, prmNative);
    }
};

// void has only a code, NONE; it has no Load or Store.
template <> struct DXArgOf<void>
{
    static constexpr int code = DXValue::NONE;
};
