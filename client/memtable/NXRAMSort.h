#pragma once
// The key comparison and the quicksort that the index sort and the cursor's sort order
// share.
#include "memtable/NXRAMTypes.h"

#include <functional>

class TNXList;

// How one key of a record is read: its data, its has-value byte (-1 when it has none) and type.
struct TNXRAMKey
{
    int KeyOffset = 0;
    int FlagOffset = -1;
    int KeySize = 0;
    TNXRAMFieldType KeyType = nxrftInteger;
};

using TNXRAMRecordCompare = std::function<int(TNXRecordPtr, TNXRecordPtr)>;

// The comparison of one key: values by type (texts ignoring case, read no further than the key
// size), a null after every value, two nulls equal. Raises ERTEInvalidFieldType "Cannot sort on a
// field of this type." for a type outside the table's types, whether or not anything is compared.
TNXRAMRecordCompare NXRAMKeyCompare(const TNXRAMKey& prmKey);

// Sorts the list in place, ascending by prmCompare; equal keys end in no defined order.
void NXRAMQuickSort(TNXList& prmList, const TNXRAMRecordCompare& prmCompare);
