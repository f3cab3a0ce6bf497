#pragma once
// The database services of the scheduler-assistant rules (static methods only). Each answers
// false instead of throwing; its out message and out code are the whole failure report: a server
// exception as "%ld||text" of its HRESULT (signed 32-bit) with the HRESULT as the code.
#include "halcyn/HCString.h"

#include <cstdint>
#include <functional>

class PDDatabase;
class PDKanban;
class PDKanbanPV;
class PDProductionCell;

class PDTRVDatabase
{
public:
    // The code of SetBeingScheduled's every normal answer (reserved, released or refused), and of
    // a failure that is no server exception.
    static constexpr long theBeingScheduledCode = 12159;
    static constexpr long theUnknownErrorCode = 12102;

    static bool GetProductionCell(PDDatabase* prmDatabaseP, const HCString& prmCellId,
                                  PDProductionCell*& prmCellP, HCString& prmMessage);
    static bool GetKanban(PDDatabase* prmDatabaseP, const HCString& prmKanbanId, unsigned long prmSeqNo,
                          PDKanban*& prmKanbanP, HCString& prmMessage);
    // Reserves the vector's kanbans for the request of the handle, or releases them.
    static bool SetBeingScheduled(PDDatabase* prmDatabaseP, int prmStatusHandle, PDKanbanPV* prmKanbanPV,
                                  bool prmReserve, HCString& prmMessage, long& prmCode);
    // Writes the request's moves of its reserved kanbans and stamps them.
    static bool UpdateTRV(PDDatabase* prmDatabaseP, PDKanbanPV* prmKanbanPV, HCString& prmMessage,
                          long& prmCode);
    static bool SetTimeStamp(PDDatabase* prmDatabaseP, PDKanbanPV* prmKanbanPV, HCString& prmMessage,
                             long& prmCode);

    // Tests: called by the three locking services once they have found the vector's kanbans again,
    // still under the lock, before they work on them. Set while no service runs.
    static void SetFoundSeam(std::function<void()> prmSeam);
};
