/*
 * Builds and checks dispatch tables, answers lookups by dispatch id, tag and parameter name, and
 * keeps a process-wide registry of tables keyed by IID. The constructor and Describe throw
 * std::logic_error for a table that contradicts itself or its C++ signatures, so a faulty table
 * fails when its static is first built. Find, FindByTag and IdsOfNames scan the members in
 * declaration order, so the first match wins. The registry is guarded by a mutex and keeps bare
 * pointers, so a registered table must outlive every lookup of it.
 */
#include "com/DispatchTable.h"

#include "base/Utf.h"
#include "com/AsciiCase.h"

#include <map>
#include <mutex>
#include <stdexcept>

namespace
{

// The UTF-16 name is widened first so that both sides are wchar_t for EqualsIgnoringAsciiCase.
bool SameName(std::wstring_view a, std::u16string_view b)
{
    return EqualsIgnoringAsciiCase<wchar_t>(a, Utf16ToWide(b));
}

// Flags may hold several bits: DISPATCH_METHOD | DISPATCH_PROPERTYGET matches a method or a
// property get with that id, whichever comes first in the table. A put member answers both
// PROPERTYPUT and PROPERTYPUTREF.
bool Matches(MemberKind kind, uint16_t flags)
{
    switch (kind)
    {
    case MemberKind::Method:
        return (flags & DISPATCH_METHOD) != 0;
    case MemberKind::PropertyGet:
        return (flags & DISPATCH_PROPERTYGET) != 0;
    case MemberKind::PropertyPut:
        return (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    }
    return false;
}

struct Tables
{
    std::mutex mutex;
    std::map<IID, const DispatchTable*> byIid;
};

Tables& TheTables()
{
    // Allocated once and never deleted, so the registry stays usable from destructors of other
    // statics that run at exit.
    static Tables* tables = new Tables();
    return *tables;
}

[[noreturn]] void Refuse(const wchar_t* method, const std::string& why)
{
    throw std::logic_error("dispatch table, " + WideToUtf8(method) + ": " + why);
}

} // namespace

uint32_t MethodInfo::ArgumentCount() const
{
    // A trailing Retval does not travel in DISPPARAMS: three params whose last is Retval give 2.
    return static_cast<uint32_t>(params.size() - (HasRetval() ? 1 : 0));
}

DispatchTable::DispatchTable(const IID& iid, std::wstring name, std::vector<MethodInfo> methods)
    : iid_(iid), name_(std::move(name)), methods_(std::move(methods))
{
    // Each pair is compared once (j < i). An id may repeat across kinds, so a property get and put
    // can share one id, but never within one kind.
    for (size_t i = 0; i < methods_.size(); ++i)
    {
        for (size_t j = 0; j < i; ++j)
        {
            if (methods_[i].id == methods_[j].id && methods_[i].kind == methods_[j].kind)
            {
                Refuse(methods_[i].name.c_str(), "dispatch id used twice");
            }
            if (methods_[i].tag == methods_[j].tag)
            {
                Refuse(methods_[i].name.c_str(), "member listed twice");
            }
        }
    }
}

const MethodInfo* DispatchTable::Find(DISPID id, uint16_t flags) const
{
    for (const MethodInfo& method : methods_)
    {
        // Both id and kind must match; an id known only as a put gives null for a get.
        if (method.id == id && Matches(method.kind, flags))
        {
            return &method;
        }
    }
    return nullptr;
}

const MethodInfo* DispatchTable::FindByTag(const void* tag) const
{
    for (const MethodInfo& method : methods_)
    {
        if (method.tag == tag)
        {
            return &method;
        }
    }
    return nullptr;
}

HRESULT DispatchTable::IdsOfNames(const OLECHAR* const* names, uint32_t count, DISPID* ids) const
{
    // Null arrays are accepted only when count is 0, which succeeds with nothing written.
    if ((names == nullptr || ids == nullptr) && count > 0)
    {
        return E_POINTER;
    }
    if (count == 0)
    {
        return S_OK;
    }
    // Every slot is preset so that a name left unmatched reports DISPID_UNKNOWN.
    for (uint32_t i = 0; i < count; ++i)
    {
        ids[i] = DISPID_UNKNOWN;
    }
    const MethodInfo* member = nullptr;
    for (const MethodInfo& method : methods_)
    {
        if (names[0] != nullptr && SameName(method.name, names[0]))
        {
            member = &method;
            break;
        }
    }
    if (member == nullptr)
    {
        return DISP_E_UNKNOWNNAME;
    }
    ids[0] = member->id;
    HRESULT hr = S_OK;
    // Each later name gets the zero-based position of the parameter it names, a Retval counted
    // too: for Generate, prmDate gives 1. The loop continues past an unknown name so every slot is
    // filled; if two parameters match one name, the later position wins.
    for (uint32_t i = 1; i < count; ++i)
    {
        for (size_t p = 0; p < member->params.size(); ++p)
        {
            if (names[i] != nullptr && SameName(member->params[p].name, names[i]))
            {
                ids[i] = static_cast<DISPID>(p);
            }
        }
        if (ids[i] == DISPID_UNKNOWN)
        {
            hr = DISP_E_UNKNOWNNAME;
        }
    }
    return hr;
}

void RegisterDispatchTable(const DispatchTable& table)
{
    Tables& tables = TheTables();
    const std::lock_guard<std::mutex> lock(tables.mutex);
    tables.byIid[table.Iid()] = &table;
}

const DispatchTable* FindDispatchTable(const IID& iid)
{
    Tables& tables = TheTables();
    const std::lock_guard<std::mutex> lock(tables.mutex);
    const auto found = tables.byIid.find(iid);
    return found == tables.byIid.end() ? nullptr : found->second;
}

std::vector<ParamInfo> dispatch_detail::Describe(const wchar_t* method, std::initializer_list<Param> params,
                                                 size_t arity, const VARTYPE* types, const bool* pointers)
{
    // arity is the parameter count of the C++ member, so every parameter must be named.
    if (params.size() != arity)
    {
        Refuse(method, "names " + std::to_string(params.size()) + " parameters, the member has " +
                           std::to_string(arity));
    }
    std::vector<ParamInfo> described;
    size_t index = 0;
    for (const Param& param : params)
    {
        ParamInfo info{param.name, types[index], ParamDirection::In};
        // Only VT_BOOL for an int16_t and VT_DATE for a double may differ from the C++ type's own;
        // any other declared type that differs throws.
        if (param.type != VT_EMPTY && param.type != info.type)
        {
            const bool shared = (info.type == VT_I2 && param.type == VT_BOOL) ||
                                (info.type == VT_R8 && param.type == VT_DATE);
            if (!shared)
            {
                Refuse(method, "parameter " + WideToUtf8(param.name) + " cannot be declared with that type");
            }
            info.type = param.type;
        }
        if (pointers[index])
        {
            // A pointer without a declared direction becomes Out; In is refused, and Retval is
            // accepted only at index arity - 1.
            info.direction = param.directed ? param.direction : ParamDirection::Out;
            if (info.direction == ParamDirection::In)
            {
                Refuse(method, "pointer parameter " + WideToUtf8(param.name) + " declared In");
            }
            if (info.direction == ParamDirection::Retval && index + 1 != arity)
            {
                Refuse(method, "only the last parameter can be the Retval");
            }
        }
        else if (param.directed && param.direction != ParamDirection::In)
        {
            Refuse(method, "value parameter " + WideToUtf8(param.name) + " must be In");
        }
        described.push_back(std::move(info));
        ++index;
    }
    return described;
}
