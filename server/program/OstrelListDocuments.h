#pragma once
// The four list documents that fill the clients' selection dialogs: the production cells, the
// suppliers, the reason codes and the sales-order lines. Each runs under the shared lock the call
// frame holds.

#include "com/Bstr.h"
#include "com/HResult.h"
#include "halcyn/HCDateEx.h"
#include "halcyn/HCDateTimeEx.h"
#include "halcyn/HCString.h"

#include <string>

class PDDatabase;

class OstrelListDocuments
{
public:
    static BStr Cells(PDDatabase& prmDatabase);
    static BStr Suppliers(PDDatabase& prmDatabase);
    static BStr ReasonCodes(PDDatabase& prmDatabase);
    static BStr SalesOrders(PDDatabase& prmDatabase);
};
