#pragma once

// The option values and error codes of the ADO surface this layer offers, with ADO's own numbers so
// that callers written against ADO read the same.

#include "com/HResult.h"

#include <cstdint>

namespace ADODB
{

// Connection::Execute options: how the command text is to be read.
constexpr int32_t adCmdUnspecified = -1;
constexpr int32_t adCmdText = 1;
constexpr int32_t adCmdUnknown = 8;

// Connection::Open options.
constexpr int32_t adConnectUnspecified = -1;

// State() of a Connection or Recordset.
constexpr int32_t adStateClosed = 0;
constexpr int32_t adStateOpen = 1;

// Errors raised by the objects themselves (provider failures are E_FAIL).
constexpr HRESULT adErrItemNotFound = static_cast<HRESULT>(0x800A0CC1u);
constexpr HRESULT adErrNoCurrentRecord = static_cast<HRESULT>(0x800A0BCDu);
constexpr HRESULT adErrObjectClosed = static_cast<HRESULT>(0x800A0E78u);
constexpr HRESULT adErrObjectOpen = static_cast<HRESULT>(0x800A0E79u);
constexpr HRESULT adErrProviderNotFound = static_cast<HRESULT>(0x800A0E7Au);

} // namespace ADODB
