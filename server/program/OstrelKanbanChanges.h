#pragma once
// The four changes of a single production kanban from the Cell Leader Board: schedule, hold or
// release, book a completed quantity, complete. Each runs under the update lock, refuses a change
// to what changed after the client's board stamp, has the business-object back end write the
// change first, then changes the model and stamps what changed. prmStamp comes in as the client's
// board stamp and goes out, on success, as the change's new stamp, or unchanged when another
// change was stamped after it (PDChangeStamp::HandBack).

#include "com/HResult.h"
#include "halcyn/HCDateEx.h"
#include "halcyn/HCDateTimeEx.h"
#include "halcyn/HCString.h"

#include <cstdint>

class PDDatabase;

class OstrelKanbanChanges
{
public:
    static HRESULT Schedule(PDDatabase& prmDatabase, const HCString& prmCellId, const HCDateEx& prmDate,
                            const HCString& prmKanbanId, int32_t prmSeqNo, int32_t prmFlowLine,
                            double prmProdSeq, HCDateTimeEx& prmStamp, int32_t& prmKanbanStatus);
    static HRESULT Hold(PDDatabase& prmDatabase, const HCString& prmKanbanId, int32_t prmSeqNo,
                        const HCString& prmReasonCode, bool prmOnHold, HCDateTimeEx& prmStamp,
                        double& prmDuration, int32_t& prmTimeUnit, int32_t& prmKanbanStatus);
    static HRESULT CompletedQuantity(PDDatabase& prmDatabase, const HCString& prmKanbanId, int32_t prmSeqNo,
                                     double prmQuantity, int32_t prmFlowLine, HCDateTimeEx& prmStamp,
                                     double& prmDuration, double& prmCompleteDuration);
    static HRESULT Complete(PDDatabase& prmDatabase, const HCString& prmKanbanId, int32_t prmSeqNo,
                            double prmQuantity, HCDateTimeEx& prmStamp);
};
