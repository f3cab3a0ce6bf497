#pragma once
// The code of a kanban's item, as the boards write it and sort by it.
#include "halcyn/HCString.h"

class PDKanban;

// The code of the kanban's item; empty without an item. A reference, not a copy: the boards take
// it for every kanban they write or order.
const HCString& ItemCode(const PDKanban& prmKanban);
