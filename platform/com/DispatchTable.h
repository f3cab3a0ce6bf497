#pragma once

// The method table of a dual interface: one descriptor per member (dispatch id, name, kind, and each
// parameter's name, type and direction). One table drives everything that is not the method's own
// work: IDispatch::GetIDsOfNames and Invoke of the object (DispatchImpl.h), the server's stub that
// runs calls arriving over the network, and the client's proxy (Proxy.h).
//
// An interface declares its methods in dispatch-id order, its IID as `Iid` and its table as
// `static const DispatchTable& Table()`:
//
//     struct IBoard : IDispatch
//     {
//         static constexpr IID Iid = {...};
//         static const DispatchTable& Table();
//         virtual HRESULT Generate(BSTR prmCellID, VARIANT prmDate, BSTR* prmXml) = 0;   // 1
//         virtual HRESULT Touch(int32_t prmSeqNo, VARIANT* prmTimeStamp) = 0;          // 2
//     };
//
//     const DispatchTable& IBoard::Table()
//     {
//         static const DispatchTable table(Iid, L"IBoard", {
//             Method<&IBoard::Generate>(1, L"Generate", {L"prmCellID", L"prmDate", L"prmXml"}),
//             Method<&IBoard::Touch>(2, L"Touch", {L"prmSeqNo", {L"prmTimeStamp", InOut}}),
//         });
//         return table;
//     }
//
// Parameter types follow the C++ types: int16_t VT_I2, int32_t VT_I4, float VT_R4, double VT_R8, BSTR
// VT_BSTR, VARIANT (any value) VT_VARIANT. int16_t may be declared VT_BOOL and double VT_DATE, since they
// share the C++ type. A value parameter is In; a pointer is Out unless declared InOut, or Retval (the
// last one only: the value of a property get). Every method returns HRESULT. A table that does not
// fit its members throws std::logic_error when it is built.

#include "com/Unknown.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

enum class ParamDirection : uint8_t
{
    In,
    Out,
    InOut,
    Retval,
};
inline constexpr ParamDirection InOut = ParamDirection::InOut;
inline constexpr ParamDirection Retval = ParamDirection::Retval;

enum class MemberKind : uint8_t
{
    Method,
    PropertyGet,
    PropertyPut,
};

struct ParamInfo
{
    std::wstring name;
    VARTYPE type;
    ParamDirection direction;
};

struct MethodInfo
{
    DISPID id;
    std::wstring name;
    MemberKind kind;
    std::vector<ParamInfo> params;
    // Identifies the C++ member, so that a proxy method finds its descriptor.
    const void* tag;
    // Calls the member on `object` (a pointer to the interface) with one VARIANT per parameter in
    // declaration order: values of the parameter's type for In, VT_BYREF of it for the others
    // (VT_BYREF | VT_VARIANT for VARIANT parameters). CallMethod (DispatchCall.h) prepares them.
    HRESULT (*call)(void* object, VARIANTARG* args);

    // Parameters that travel in DISPPARAMS: all but a Retval.
    uint32_t ArgumentCount() const;
    bool HasRetval() const { return !params.empty() && params.back().direction == ParamDirection::Retval; }
};

class DispatchTable
{
public:
    DispatchTable(const IID& iid, std::wstring name, std::vector<MethodInfo> methods);

    const IID& Iid() const { return iid_; }
    const std::wstring& Name() const { return name_; }
    const std::vector<MethodInfo>& Methods() const { return methods_; }

    // The member a call with these DISPATCH_ flags means: a method, or a property get or put.
    const MethodInfo* Find(DISPID id, uint16_t flags) const;
    const MethodInfo* FindByTag(const void* tag) const;
    // names[0] is a member name (any case), the rest its parameters' names, which get their positions as
    // ids. DISP_E_UNKNOWNNAME when any name is unknown (its id is then DISPID_UNKNOWN).
    HRESULT IdsOfNames(const OLECHAR* const* names, uint32_t count, DISPID* ids) const;

private:
    IID iid_;
    std::wstring name_;
    std::vector<MethodInfo> methods_;
};

// The table used for an interface's calls arriving over the network: every DispatchImpl registers its
// interface's table when an object is made; a server may also register tables itself.
void RegisterDispatchTable(const DispatchTable& table);
const DispatchTable* FindDispatchTable(const IID& iid);

// One parameter as a table declares it: its name, and the type or direction where the C++ type does
// not say it all.
struct Param
{
    Param(const wchar_t* name) : name(name) {}
    Param(const wchar_t* name, VARTYPE type) : name(name), type(type) {}
    Param(const wchar_t* name, ParamDirection direction) : name(name), direction(direction), directed(true) {}
    Param(const wchar_t* name, VARTYPE type, ParamDirection direction)
        : name(name), type(type), direction(direction), directed(true)
    {
    }

    const wchar_t* name;
    VARTYPE type = VT_EMPTY; // VT_EMPTY: the C++ type's own
    ParamDirection direction = ParamDirection::In;
    bool directed = false;
};

namespace dispatch_detail
{

// How a C++ parameter type sits in a prepared VARIANT, both ways. (BSTR is a pointer type of C++ but a value
// here.)
template <class T> struct Arg;
template <> struct Arg<int16_t>
{
    static constexpr VARTYPE type = VT_I2;
    static constexpr bool pointer = false;
    static int16_t Get(VARIANT& v) { return v.iVal; }
    static void Set(VARIANT& v, int16_t value) { v.iVal = value; }
};
template <> struct Arg<int32_t>
{
    static constexpr VARTYPE type = VT_I4;
    static constexpr bool pointer = false;
    static int32_t Get(VARIANT& v) { return v.lVal; }
    static void Set(VARIANT& v, int32_t value) { v.lVal = value; }
};
template <> struct Arg<float>
{
    static constexpr VARTYPE type = VT_R4;
    static constexpr bool pointer = false;
    static float Get(VARIANT& v) { return v.fltVal; }
    static void Set(VARIANT& v, float value) { v.fltVal = value; }
};
template <> struct Arg<double>
{
    static constexpr VARTYPE type = VT_R8;
    static constexpr bool pointer = false;
    static double Get(VARIANT& v) { return v.dblVal; }
    static void Set(VARIANT& v, double value) { v.dblVal = value; }
};
template <> struct Arg<BSTR>
{
    static constexpr VARTYPE type = VT_BSTR;
    static constexpr bool pointer = false;
    static BSTR Get(VARIANT& v) { return v.bstrVal; }
    static void Set(VARIANT& v, BSTR value) { v.bstrVal = value; }
};
template <> struct Arg<VARIANT>
{
    static constexpr VARTYPE type = VT_VARIANT;
    static constexpr bool pointer = false;
    static VARIANT Get(VARIANT& v) { return v; }
    static void Set(VARIANT& v, const VARIANT& value) { v = value; }
};
template <class T> struct Arg<T*>
{
    static constexpr VARTYPE type = Arg<T>::type;
    static constexpr bool pointer = true;
    static T* Get(VARIANT& v) { return static_cast<T*>(v.byref); }
    static void Set(VARIANT& v, T* target) { v.byref = target; }
};

template <class T> struct Member;
template <class I, class... A> struct Member<HRESULT (I::*)(A...)>
{
    using Interface = I;
    using Args = std::tuple<A...>;
    static constexpr size_t arity = sizeof...(A);
    static constexpr VARTYPE types[sizeof...(A) + 1] = {Arg<A>::type..., VT_EMPTY};
    static constexpr bool pointers[sizeof...(A) + 1] = {Arg<A>::pointer..., false};

    template <auto M, size_t... Is>
    static HRESULT Call(void* object, [[maybe_unused]] VARIANTARG* args, std::index_sequence<Is...>)
    {
        return (static_cast<I*>(object)->*M)(Arg<A>::Get(args[Is])...);
    }
};

template <auto M> struct Tag
{
    static constexpr char value = 0;
};

template <auto M> HRESULT CallMember(void* object, VARIANTARG* args)
{
    using Traits = Member<decltype(M)>;
    return Traits::template Call<M>(object, args, std::make_index_sequence<Traits::arity>{});
}

// Checks the declared parameters against the C++ ones and fills in types and directions.
std::vector<ParamInfo> Describe(const wchar_t* method, std::initializer_list<Param> params, size_t arity,
                                const VARTYPE* types, const bool* pointers);

} // namespace dispatch_detail

template <auto M>
MethodInfo Method(DISPID id, const wchar_t* name, std::initializer_list<Param> params,
                  MemberKind kind = MemberKind::Method)
{
    using Traits = dispatch_detail::Member<decltype(M)>;
    return MethodInfo{id,
                      name,
                      kind,
                      dispatch_detail::Describe(name, params, Traits::arity, Traits::types, Traits::pointers),
                      &dispatch_detail::Tag<M>::value,
                      &dispatch_detail::CallMember<M>};
}

template <auto M> MethodInfo PropertyGet(DISPID id, const wchar_t* name, std::initializer_list<Param> params)
{
    return Method<M>(id, name, params, MemberKind::PropertyGet);
}

template <auto M> MethodInfo PropertyPut(DISPID id, const wchar_t* name, std::initializer_list<Param> params)
{
    return Method<M>(id, name, params, MemberKind::PropertyPut);
}
