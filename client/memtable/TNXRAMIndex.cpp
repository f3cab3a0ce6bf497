/*
 * Sorts an index's list on the key its subclass describes; AddAndSort sorts the whole list again
 * after each append.
 */
#include "memtable/TNXRAMIndex.h"

#include "memtable/NXRAMSort.h"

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
