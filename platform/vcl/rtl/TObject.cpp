/*
 * Answers class questions by walking TClassInfo records from a class up through Parent until
 * nullptr, so every class inherits from itself and from TObject.
 */
#include "vcl/rtl/TObject.h"

bool TClassInfo::InheritsFrom(const String& prmName) const
{
    for (const TClassInfo* info = this; info != nullptr; info = info->Parent)
    {
        if (prmName == info->Name)
        {
            return true;
        }
    }
    return false;
}

bool TClassInfo::InheritsFrom(const TClassInfo& prmClass) const
{
    // Compares record addresses; each class has one record from its StaticClassInfo, so names play
    // no part here.
    for (const TClassInfo* info = this; info != nullptr; info = info->Parent)
    {
        if (info == &prmClass)
        {
            return true;
        }
    }
    return false;
}

const TClassInfo& TObject::StaticClassInfo()
{
    static const TClassInfo info{L"TObject", nullptr};
    return info;
}

String TObject::ClassParentName() const
{
    const TClassInfo* parent = ClassInfo().Parent;
    return parent != nullptr ? String(parent->Name) : String();
}
