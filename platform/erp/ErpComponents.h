#pragma once

// Registers every component of the ERP stand-in in this process's component table, by ProgID and by
// CLSID: the managers, the change-list criteria, the date converter and the two information helpers.
// They are free-threaded: created and called on the caller's thread, each instance guarding itself.
// Idempotent.

#include "com/Guid.h"

#include <string>
#include <vector>

struct ErpComponentInfo
{
    std::wstring progId;
    CLSID clsid;
};

void RegisterErpComponents();
// Every component's ProgID and CLSID, in registration order.
std::vector<ErpComponentInfo> ErpComponentList();
