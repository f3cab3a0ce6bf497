#pragma once
// Every record of a table in creation order, hence by ascending record id.
#include "memtable/TNXRAMIndex.h"

class TNXRAMBaseIndex : public TNXRAMIndex
{
    VCL_CLASS(TNXRAMBaseIndex, TNXRAMIndex)
    using TNXRAMIndex::TNXRAMIndex;

    int KeySize() const override { return 4; }
    int KeyOffset() const override { return 0; }
    int FlagOffset() const override { return -1; }
    TNXRAMFieldType KeyType() const override { return nxrftInteger; }
};
