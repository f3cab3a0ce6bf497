#pragma once
// The class check of object values: the T* a value holds, or an engine error when the value is
// null, marked invalid or holds an object that is not a T.
#include "deducta/DXCPPObjectHolder.h"
#include "deducta/DXEngineError.h"
#include "deducta/DXPolymorphicBase.h"
#include "deducta/DXValue.h"

#include <type_traits>

namespace dxdetail
{
[[noreturn]] void ThrowClassError(const DXValue& prmValue, const DXObjectType& prmWanted);
[[noreturn]] void ThrowNullError(const DXObjectType& prmWanted);
[[noreturn]] void ThrowValidityError(const DXObjectType& prmWanted);
[[noreturn]] void ThrowKindError(const DXValue& prmValue, const wchar_t* prmWanted);
} // namespace dxdetail

// Null stays null when prmAllowNull is set; the marks must all be on.
template <class T> T* DXObjectCast(const DXValue& prmValue, bool prmAllowNull)
{
    const DXObjectType& wanted = DXObjectType::Of<T>();
    if (prmValue.GetKind() != DXValue::CPPOBJECTP)
        dxdetail::ThrowKindError(prmValue, L"an object");
    const DXObjectRef& ref = prmValue.GetObject();
    if (ref.pointer == nullptr)
    {
        if (prmAllowNull)
            return nullptr;
        dxdetail::ThrowNullError(wanted);
    }
    if ((ref.marks & 0x03) != 0x03)
        dxdetail::ThrowValidityError(wanted);
    if (ref.type == &wanted)
        return static_cast<T*>(ref.pointer);
    // The pointer's own type decides through the language's catch rules (a T or derived from T)
    // and, for a shared polymorphic base, through the object's run-time class.
    try
    {
        ref.type->Throw(ref.pointer);
    }
    catch (T* prmObjectP)
    {
        return prmObjectP;
    }
    catch (...)
    {
    }
    using Base = typename DXPolymorphicBase<T>::type;
    if constexpr (!std::is_void_v<Base>)
    {
        try
        {
            ref.type->Throw(ref.pointer);
        }
        catch (Base* prmBaseP)
        {
            if (T* objectP = dynamic_cast<T*>(prmBaseP))
                return objectP;
        }
        catch (...)
        {
        }
    }
    dxdetail::ThrowClassError(prmValue, wanted);
}
