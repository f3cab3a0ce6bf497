#pragma once

// Faults for tests. Creation: a ProgID named in the environment variable ERPSIM_REFUSE_CREATE
// (comma-separated, read at each creation, so a test can set it for a server it starts) or through
// RefuseCreation is refused. Calls: a row of the database's erp_fault table makes one object (a
// manager's ProgID) fail a dispatch id with an HRESULT and a text, or answer a success status, for
// the next N calls or always. Memory: the environment variable ERPSIM_HEAP_LIMIT (bytes), read at each
// opening of the database, bounds what SQLite may hold in the whole process (unset: left as it is; 0: no
// bound), so that a test can run the ERP short of memory in a server it starts. Holding a call: an in-process
// test's hook runs before every call of a component, outside the component's lock, so that the test can hold
// one call while another thread calls on.

#include <cstdint>
#include <functional>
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

// A call that a fault could make fail (a manager's call, a record's setter), noted as "OBJECT DISPID"
// on a line of its own in the file the environment variable ERPSIM_CALL_LOG names (read at each
// call; unset: nothing is noted), so that a test can list what a server it started asked of the ERP
// and make each of those calls fail in turn.
void NoteCall(const std::string& object, int32_t dispid);

// Applies ERPSIM_HEAP_LIMIT.
void ApplyHeapLimit();

// The hook gets the component's ProgID (as its error information names it) and the dispatch id; an
// empty hook ends it. The hook runs on the caller's thread and may be called from several at once.
using CallHook = std::function<void(const std::wstring& source, int32_t dispid)>;
void SetCallHook(CallHook hook);
void BeforeCall(const std::wstring& source, int32_t dispid);

} // namespace ErpFaults
