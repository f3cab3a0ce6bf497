/*
 * Builds the engine errors that DXObjectCast throws when a value fails its check: wrong kind,
 * null, marked invalid, or an object of another class. Each error's kind names the failure and its
 * text names the wanted type.
 */
#include "deducta/DXObjectCast.h"

namespace dxdetail
{
void ThrowClassError(const DXValue& prmValue, const DXObjectType& prmWanted)
{
    throw DXEngineError(DXEngineErrorKind::Class,
                        L"a " + prmValue.GetObject().type->GetName() + L" is not a " + prmWanted.GetName());
}

void ThrowNullError(const DXObjectType& prmWanted)
{
    throw DXEngineError(DXEngineErrorKind::Null, L"null where a " + prmWanted.GetName() + L" is needed");
}

void ThrowValidityError(const DXObjectType& prmWanted)
{
    throw DXEngineError(DXEngineErrorKind::Validity, L"a " + prmWanted.GetName() + L" marked invalid");
}

// The value's kind is printed as its enum number, because no name for it is at hand here.
void ThrowKindError(const DXValue& prmValue, const wchar_t* prmWanted)
{
    throw DXEngineError(DXEngineErrorKind::Kind,
                        HCString(prmWanted) + L" expected, got a value of kind " +
                            HCString::Formatted(L"%d", static_cast<int>(prmValue.GetKind())));
}
} // namespace dxdetail
