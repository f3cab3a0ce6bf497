#pragma once
// The line balances of a production cell that apply on a day, grouped by item, the one of a
// kanban's schedule marked. Runs under the update lock: it builds the cell's bucket of the day
// afresh before it reads the selection from it.

#include "com/Bstr.h"
#include "com/HResult.h"
#include "halcyn/HCDateEx.h"
#include "halcyn/HCDateTimeEx.h"
#include "halcyn/HCString.h"

#include <cstdint>
#include <string>

class PDDatabase;

class OstrelLineBalanceDocument
{
public:
    static HRESULT Generate(PDDatabase& prmDatabase, const HCString& prmCellId, const HCString& prmKanbanId,
                            int32_t prmSeqNo, const HCDateEx& prmDate, BStr& prmXml);
};
