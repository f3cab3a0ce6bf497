/*
 * Keeps every property table in one map keyed by the address of its class info and answers lookups
 * by walking the parent links. RegisterPropTable replaces a class's table. GetPropInfo searches
 * from the class upward and returns the first case-insensitive match, so a property on a subclass
 * hides an ancestor's property of the same name. GetPropList gathers from the root down.
 */
#include "vcl/typinfo/TypInfo.h"

#include "vcl/rtl/VclString.h"

#include <map>

namespace
{
// A function-local static, so the map exists before the first registering call, whatever order
// static initialization takes. Pointers handed out into a vector stay valid until that class's
// table is replaced.
std::map<const TClassInfo*, std::vector<TPropInfo>>& Tables()
{
    static std::map<const TClassInfo*, std::vector<TPropInfo>> tables;
    return tables;
}

const std::vector<TPropInfo>* TableOf(const TClassInfo* prmClass)
{
    auto found = Tables().find(prmClass);
    return found == Tables().end() ? nullptr : &found->second;
}

void CollectProps(const TClassInfo* prmClass, std::vector<const TPropInfo*>& prmList)
{
    if (prmClass == nullptr)
    {
        return;
    }
    // Recursing before appending puts the root's properties first and the object's own class last.
    CollectProps(prmClass->Parent, prmList);
    if (const std::vector<TPropInfo>* table = TableOf(prmClass))
    {
        for (const TPropInfo& info : *table)
        {
            prmList.push_back(&info);
        }
    }
}
} // namespace

void RegisterPropTable(const TClassInfo& prmClass, std::vector<TPropInfo> prmProps)
{
    Tables()[&prmClass] = std::move(prmProps);
}

const TPropInfo* GetPropInfo(const TClassInfo& prmClass, const String& prmName, const TClassInfo* prmUpTo)
{
    // prmUpTo itself is never searched; if it is not an ancestor of prmClass, the walk continues
    // to the root.
    for (const TClassInfo* cls = &prmClass; cls != nullptr && cls != prmUpTo; cls = cls->Parent)
    {
        if (const std::vector<TPropInfo>* table = TableOf(cls))
        {
            for (const TPropInfo& info : *table)
            {
                if (AnsiSameText(info.Name, prmName))
                {
                    return &info;
                }
            }
        }
    }
    return nullptr;
}

const TPropInfo* GetPropInfo(const TObject& prmObject, const String& prmName)
{
    return GetPropInfo(prmObject.ClassInfo(), prmName);
}

std::vector<const TPropInfo*> GetPropList(const TObject& prmObject)
{
    std::vector<const TPropInfo*> list;
    CollectProps(&prmObject.ClassInfo(), list);
    return list;
}

String TypeKindName(TTypeKind prmKind)
{
    switch (prmKind)
    {
    case tkInteger:
        return L"tkInteger";
    case tkEnumeration:
        return L"tkEnumeration";
    case tkFloat:
        return L"tkFloat";
    case tkString:
        return L"tkString";
    case tkSet:
        return L"tkSet";
    case tkClass:
        return L"tkClass";
    case tkLString:
        return L"tkLString";
    // tkChar, tkMethod, tkWChar, tkWString and any other kind all fall here.
    default:
        return L"tkUnknown";
    }
}
