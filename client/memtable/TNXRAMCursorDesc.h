#pragma once
// The parameters of a new cursor.
#include "memtable/NXRAMTypes.h"
#include "vcl/rtl/Variant.h"

class INXRAMCursorOwner;
class TNXRAMFieldDef;

struct TNXRAMCursorDesc
{
    INXRAMCursorOwner* Owner = nullptr; // the dataset that opens it; may be nullptr
    int IndexNumber = -1;               // position of a user index, -1 for none
    TNXRAMCursorOrder Order = nxrcoAscending;
    TNXRAMFieldDef* FilterField = nullptr;
    System::Variant FilterValue = System::Variant::Null();
    String SortedField; // sort order
};
