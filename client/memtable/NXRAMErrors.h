#pragma once
// The exceptions of the in-memory table and its cursors. Consistency failures of a row passed in by
// the caller raise the base Exception itself.
#include "vcl/rtl/SysExceptions.h"

class ERAMTableError : public Exception
{
    VCL_CLASS(ERAMTableError, Exception)
    using Exception::Exception;
};

class ERTENoFieldDefChangesAllowed : public ERAMTableError
{
    VCL_CLASS(ERTENoFieldDefChangesAllowed, ERAMTableError)
    using ERAMTableError::ERAMTableError;
};

class ERTENoIndexDefChangesAllowed : public ERAMTableError
{
    VCL_CLASS(ERTENoIndexDefChangesAllowed, ERAMTableError)
    using ERAMTableError::ERAMTableError;
};

class ERTENoByteSizeChangesAllowed : public ERAMTableError
{
    VCL_CLASS(ERTENoByteSizeChangesAllowed, ERAMTableError)
    using ERAMTableError::ERAMTableError;
};

class ERTEInvalidFieldType : public ERAMTableError
{
    VCL_CLASS(ERTEInvalidFieldType, ERAMTableError)
    using ERAMTableError::ERAMTableError;
};

class ERTEFieldDoesNotExist : public ERAMTableError
{
    VCL_CLASS(ERTEFieldDoesNotExist, ERAMTableError)
    using ERAMTableError::ERAMTableError;
};

class ERTENoSuchIndex : public ERAMTableError
{
    VCL_CLASS(ERTENoSuchIndex, ERAMTableError)
    using ERAMTableError::ERAMTableError;
};

class ERTEBufferTooSmall : public ERAMTableError
{
    VCL_CLASS(ERTEBufferTooSmall, ERAMTableError)
    using ERAMTableError::ERAMTableError;
};

// The texts of the row consistency checks, shared by the table's insert and the cursor's update.
extern const wchar_t* const NXRAMFieldCountMismatch;
extern const wchar_t* const NXRAMFieldTypeMismatch;
