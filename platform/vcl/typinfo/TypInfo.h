#pragma once
// Run-time property tables: for each class the test agent can reach, its published properties with
// their kind, read and write access and accessors, value names for enumerations and sets, and the
// link to the parent class's table. Lookups ignore case. The tables hold no state of their own;
// every accessor works on the object it is given, which must be of the table's class.
#include "vcl/rtl/TObject.h"

#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

// The kind codes are the ones the outside test tool knows.
enum TTypeKind
{
    tkUnknown = 0,
    tkInteger = 1,
    tkChar = 2,
    tkEnumeration = 3,
    tkFloat = 4,
    tkString = 5,
    tkSet = 6,
    tkClass = 7,
    tkMethod = 8,
    tkWChar = 9,
    tkLString = 10,
    tkWString = 11
};

struct TPropInfo
{
    String Name;
    TTypeKind Kind = tkUnknown;
    // Ordinals: integers, enumerations (ordinal number), sets (one bit per element).
    std::function<std::int64_t(TObject&)> GetOrd;
    std::function<void(TObject&, std::int64_t)> SetOrd;
    std::function<double(TObject&)> GetFloat;
    std::function<void(TObject&, double)> SetFloat;
    std::function<String(TObject&)> GetStr;
    std::function<void(TObject&, const String&)> SetStr;
    // Class properties: the object held, nullptr when unassigned.
    std::function<TObject*(TObject&)> GetObject;
    // Enumeration values, or set elements, from the lowest.
    std::vector<String> ValueNames;
    // A write counts once the value reads back as written (a control may refuse or bound it);
    // false for a property whose reader tells something else than the value last written.
    bool ReadsBack = true;

    bool Writable() const { return SetOrd || SetFloat || SetStr; }
};

// Registers the published properties a class adds to its parent's. A second table for the same
// class replaces the first.
void RegisterPropTable(const TClassInfo& prmClass, std::vector<TPropInfo> prmProps);

// The property of that name on the object's class or its ancestors; nullptr when there is none.
const TPropInfo* GetPropInfo(const TObject& prmObject, const String& prmName);
// Only the properties tables of this class and the ones between it and prmUpTo (excluded) add;
// nullptr for prmUpTo walks to the root.
const TPropInfo* GetPropInfo(const TClassInfo& prmClass, const String& prmName,
                             const TClassInfo* prmUpTo = nullptr);
// Every published property of the object's class: the ancestors' first, each class in its table
// order.
std::vector<const TPropInfo*> GetPropList(const TObject& prmObject);

// "tkInteger", "tkEnumeration", "tkFloat", "tkString", "tkSet", "tkClass", "tkLString"; "tkUnknown"
// for the other kinds.
String TypeKindName(TTypeKind prmKind);

// Builds one class's table with the accessors written against the class itself:
//   TPropsOf<TControl>().Int(L"Left", [](TControl& c) { return c.Left(); }, [](TControl& c, int v) {
//   c.SetLeft(v); })
template <class C> class TPropsOf
{
public:
    template <class G, class S = std::nullptr_t>
    TPropsOf& Int(const wchar_t* prmName, G prmGet, S prmSet = nullptr)
    {
        return Ordinal(prmName, tkInteger, {}, prmGet, prmSet);
    }
    template <class G, class S = std::nullptr_t>
    TPropsOf& Bool(const wchar_t* prmName, G prmGet, S prmSet = nullptr)
    {
        return Ordinal(prmName, tkEnumeration, {L"False", L"True"}, prmGet, prmSet);
    }
    template <class G, class S = std::nullptr_t>
    TPropsOf& Enum(const wchar_t* prmName, std::vector<String> prmNames, G prmGet, S prmSet = nullptr)
    {
        return Ordinal(prmName, tkEnumeration, std::move(prmNames), prmGet, prmSet);
    }
    // A set: the getter gives the members as bits, element i at bit i.
    template <class G, class S = std::nullptr_t>
    TPropsOf& Set(const wchar_t* prmName, std::vector<String> prmNames, G prmGet, S prmSet = nullptr)
    {
        return Ordinal(prmName, tkSet, std::move(prmNames), prmGet, prmSet);
    }
    template <class G, class S = std::nullptr_t>
    TPropsOf& Float(const wchar_t* prmName, G prmGet, S prmSet = nullptr)
    {
        TPropInfo& info = Add(prmName, tkFloat);
        info.GetFloat = [prmGet](TObject& o) { return static_cast<double>(prmGet(static_cast<C&>(o))); };
        if constexpr (!std::is_same_v<S, std::nullptr_t>)
        {
            info.SetFloat = [prmSet](TObject& o, double v) { prmSet(static_cast<C&>(o), v); };
        }
        return *this;
    }
    // A text; tkLString unless another text kind is given.
    template <class G, class S = std::nullptr_t>
    TPropsOf& Text(const wchar_t* prmName, G prmGet, S prmSet = nullptr, TTypeKind prmKind = tkLString)
    {
        TPropInfo& info = Add(prmName, prmKind);
        info.GetStr = [prmGet](TObject& o) { return String(prmGet(static_cast<C&>(o))); };
        if constexpr (!std::is_same_v<S, std::nullptr_t>)
        {
            info.SetStr = [prmSet](TObject& o, const String& v) { prmSet(static_cast<C&>(o), v); };
        }
        return *this;
    }
    template <class G> TPropsOf& Object(const wchar_t* prmName, G prmGet)
    {
        TPropInfo& info = Add(prmName, tkClass);
        info.GetObject = [prmGet](TObject& o) -> TObject* { return prmGet(static_cast<C&>(o)); };
        return *this;
    }
    // The property added last is written to make something happen; what it reads is not the value
    // written.
    TPropsOf& WithoutReadBack()
    {
        props_.back().ReadsBack = false;
        return *this;
    }
    // A property of a kind the agent only names (events: tkMethod).
    TPropsOf& Other(const wchar_t* prmName, TTypeKind prmKind)
    {
        Add(prmName, prmKind);
        return *this;
    }

    void Register() { RegisterPropTable(C::StaticClassInfo(), std::move(props_)); }

private:
    TPropInfo& Add(const wchar_t* prmName, TTypeKind prmKind)
    {
        props_.push_back(TPropInfo{});
        props_.back().Name = prmName;
        props_.back().Kind = prmKind;
        return props_.back();
    }
    template <class G, class S>
    TPropsOf& Ordinal(const wchar_t* prmName, TTypeKind prmKind, std::vector<String> prmNames, G prmGet,
                      S prmSet)
    {
        TPropInfo& info = Add(prmName, prmKind);
        info.ValueNames = std::move(prmNames);
        info.GetOrd = [prmGet](TObject& o) { return static_cast<std::int64_t>(prmGet(static_cast<C&>(o))); };
        if constexpr (!std::is_same_v<S, std::nullptr_t>)
        {
            info.SetOrd = [prmSet](TObject& o, std::int64_t v) { prmSet(static_cast<C&>(o), v); };
        }
        return *this;
    }

    std::vector<TPropInfo> props_;
};
