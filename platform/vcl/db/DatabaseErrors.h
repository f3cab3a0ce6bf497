#pragma once
// The framework's error texts and the way they are raised: as EDatabaseError, after the name of
// the component they concern when it has one ("Orders: Dataset not in edit or insert mode").
#include "vcl/rtl/SysExceptions.h"

class TComponent;

// The silent exception: it ends an operation without an error box.
class EAbort : public Exception
{
    VCL_CLASS(EAbort, Exception)
    using Exception::Exception;
};

[[noreturn]] void DatabaseError(const String& prmMessage, const TComponent* prmComponent = nullptr);

namespace DBText
{
extern const wchar_t* const DataSetOpen;
extern const wchar_t* const DataSetClosed;
extern const wchar_t* const DataSetEmpty;
extern const wchar_t* const DataSetReadOnly;
extern const wchar_t* const NotEditing;
extern const wchar_t* const RecordNotFound;
extern const wchar_t* const CircularDataLink;
extern const wchar_t* const FieldNotFound;      // %s: field name
extern const wchar_t* const FieldAccessError;   // %s: field, %s: type
extern const wchar_t* const FieldRangeError;    // %s: value, %s: field, %s..%s: range
extern const wchar_t* const InvalidBoolValue;   // %s: text, %s: field
extern const wchar_t* const DataSetMissing;     // %s: field
extern const wchar_t* const DuplicateFieldName; // %s: field
extern const wchar_t* const UnknownFieldType;   // %s: field
} // namespace DBText
