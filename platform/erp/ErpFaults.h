#pragma once

// Faults for tests. Creation: a ProgID named in the environment variable ERPSIM_REFUSE_CREATE
// (comma-separated, read at each creation, so a test can set it for a server it starts) or through
// RefuseCreation is refused. Calls: a row of the database's erp_fault table makes one object (a
// manager's ProgID) fail a dispatch id with an HRESULT and a text, or answer a success status, for
// the next N calls or always.

#include <cstdint>
#include <optional>
#include <string>

class ErpDatabase;

struct ErpCallFault
{
    int32_t hresult = 0;
    std::string text;
    std::optional<int32_t> status; // answered instead of running the call
};

namespace ErpFaults
{

void RefuseCreation(const std::wstring& progId, bool refuse);
bool CreationRefused(const std::wstring& progId);

// `count` empty: always.
void AddCallFault(ErpDatabase& db, const std::string& object, int32_t dispid, const ErpCallFault& fault,
                  std::optional<int64_t> count);
void ClearCallFaults(ErpDatabase& db);
// The fault for this call, counted down; none when no row applies.
std::optional<ErpCallFault> TakeCallFault(ErpDatabase& db, const std::string& object, int32_t dispid);

} // namespace ErpFaults
