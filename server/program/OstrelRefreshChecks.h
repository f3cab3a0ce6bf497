#pragma once
// The boards' polls: whether anything behind a board changed after its document's stamp. They
// only compare the model's change stamps, under the shared lock, and change nothing; prmResult is 1
// for a stale board, else 0.

#include "com/HResult.h"
#include "halcyn/HCDateEx.h"
#include "halcyn/HCDateTimeEx.h"
#include "halcyn/HCString.h"

#include <cstdint>
#include <vector>

class PDDatabase;

class OstrelRefreshChecks
{
public:
    static HRESULT Cell(PDDatabase& prmDatabase, const HCString& prmCellId, const HCDateEx& prmStartDate,
                        int32_t prmHorizon, const HCDateTimeEx& prmStamp, int32_t& prmResult);
    // prmType 1 cells, 2 suppliers, 3 both (checked by the caller); an empty list stands for every
    // cell, or every supplier of the model's supplier kanbans.
    static HRESULT KSB(PDDatabase& prmDatabase, const std::vector<HCString>& prmCells,
                       const std::vector<HCString>& prmSuppliers, const HCDateTimeEx& prmStamp,
                       int32_t prmType, int32_t& prmResult);
    static HRESULT Kanban(PDDatabase& prmDatabase, const std::vector<HCString>& prmKanbanIds,
                          const std::vector<int32_t>& prmSeqNos, const HCDateTimeEx& prmStamp,
                          int32_t& prmResult);
};
