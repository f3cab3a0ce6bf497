/*
 * Adds records and re-sorts the whole list: it is packed, then quick-sorted by the index's own key
 * layout.
 */
#include "components/TNXRAMIndex.h"

#include "components/NXRAMSort.h"

void TNXRAMIndex::AddAndSort(TNXRecordPtr prmRecord)
{
    Add(prmRecord);
    Sort();
}

void TNXRAMIndex::Sort()
{
    const TNXRAMRecordCompare compare = NXRAMKeyCompare({KeyOffset(), FlagOffset(), KeySize(), KeyType()});
    list_.Pack();
    NXRAMQuickSort(list_, compare);
}
