#pragma once
// The line-balance choice of a day, the renumbering of a flow line's production sequence and the
// number of flow lines a kanban's day offers.

#include "com/HResult.h"
#include "halcyn/HCDateEx.h"
#include "halcyn/HCDateTimeEx.h"
#include "halcyn/HCString.h"

#include <cstdint>

class PDDatabase;

class OstrelLineBalanceChanges
{
public:
    // Under the update lock.
    static HRESULT SetLineBalance(PDDatabase& prmDatabase, const HCString& prmCellId, const HCDateEx& prmDate,
                                  const HCString& prmLineBalanceId, const HCDateTimeEx& prmStamp,
                                  const HCString& prmItemId);
    // Under the update lock.
    static HRESULT RescheduleFlowLine(PDDatabase& prmDatabase, const HCString& prmCellId,
                                      const HCDateEx& prmDate, int32_t prmFlowLine);
    // Under the shared lock.
    static HRESULT GetNbFlowLine(PDDatabase& prmDatabase, const HCString& prmKanbanId, int32_t prmSeqNo,
                                 int32_t& prmNbFlowLine);
};
