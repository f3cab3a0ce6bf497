#pragma once
// The two dependency documents: a kanban with its chain of parents, their sales-order lines and
// its tree of children, and a sales-order line with the trees of its kanbans. Both run under the
// shared lock and share the line writers and walks.

#include "com/Bstr.h"
#include "com/HResult.h"
#include "halcyn/HCDateEx.h"
#include "halcyn/HCDateTimeEx.h"
#include "halcyn/HCString.h"

#include <cstdint>
#include <string>

class PDDatabase;

class OstrelDependencyBoard
{
public:
    static HRESULT Kanban(PDDatabase& prmDatabase, const HCString& prmKanbanId, int32_t prmSeqNo,
                          BStr& prmXml);
    static HRESULT SalesOrder(PDDatabase& prmDatabase, const HCString& prmOrderId, int32_t prmPosition,
                              BStr& prmXml);
};
