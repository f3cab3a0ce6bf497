/*
 * Raises the framework's EDatabaseError and defines the message texts, whose %s slots the caller
 * fills before passing them in. DatabaseError never returns; both of its paths throw.
 */
#include "vcl/db/DatabaseErrors.h"

#include "vcl/rtl/TComponent.h"

void DatabaseError(const String& prmMessage, const TComponent* prmComponent)
{
    // A null component or one with an empty name gives the bare message; a component named
    // Customers gives "Customers: Record not found".
    if (prmComponent != nullptr && !prmComponent->Name().empty())
    {
        throw EDatabaseError(prmComponent->Name() + L": " + prmMessage);
    }
    throw EDatabaseError(prmMessage);
}

namespace DBText
{
const wchar_t* const DataSetOpen = L"Cannot perform this operation on an open dataset";
const wchar_t* const DataSetClosed = L"Cannot perform this operation on a closed dataset";
const wchar_t* const DataSetEmpty = L"Cannot perform this operation on an empty dataset";
const wchar_t* const DataSetReadOnly = L"Cannot modify a read-only dataset";
const wchar_t* const NotEditing = L"Dataset not in edit or insert mode";
const wchar_t* const RecordNotFound = L"Record not found";
const wchar_t* const CircularDataLink = L"Circular datalinks are not allowed";
const wchar_t* const FieldNotFound = L"Field '%s' not found";
const wchar_t* const FieldAccessError = L"Cannot access field '%s' as type %s";
const wchar_t* const FieldRangeError =
    L"%s is not a valid value for field '%s'. The allowed range is %s to %s";
const wchar_t* const InvalidBoolValue = L"'%s' is not a valid boolean value for field '%s'";
const wchar_t* const DataSetMissing = L"Field '%s' has no dataset";
const wchar_t* const DuplicateFieldName = L"Duplicate field name '%s'";
const wchar_t* const UnknownFieldType = L"Field '%s' is of an unknown type";
} // namespace DBText
