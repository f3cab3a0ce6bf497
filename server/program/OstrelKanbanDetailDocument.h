#pragma once
// The Kanban Detail Board's document: one line with every field of one kanban. Runs under the
// shared lock.

#include "com/Bstr.h"
#include "com/HResult.h"
#include "halcyn/HCDateEx.h"
#include "halcyn/HCDateTimeEx.h"
#include "halcyn/HCString.h"

#include <cstdint>
#include <string>

class PDDatabase;

class OstrelKanbanDetailDocument
{
public:
    static HRESULT Generate(PDDatabase& prmDatabase, const HCString& prmKanbanId, int32_t prmSeqNo,
                            BStr& prmXml);
};
