/*
 * Builds the comparison for one key of a raw record and sorts lists of record pointers with it.
 * ChooseValueCompare picks a typed reader from the key type and captures the key's offset (and
 * size for texts), so the type switch runs once per comparator and not once per comparison.
 * NXRAMKeyCompare wraps that reader in a null test when the key has a has-value byte.
 * NXRAMQuickSort then runs a partitioning quicksort that only exchanges the pointers in the list
 * and never touches the records themselves.
 */
#include "memtable/NXRAMSort.h"

#include "memtable/NXRAMErrors.h"
#include "memtable/TNXList.h"

namespace
{
template <class T> T Read(TNXRecordPtr prmRecord, int prmOffset)
{
    T value{};
    // Copied rather than cast because field data sits right after a one-byte flag, so it is not
    // aligned for T: a table's first field has its data at offset 6, which is a multiple of
    // neither 4 nor 8.
    std::memcpy(&value, prmRecord + prmOffset, sizeof(T));
    return value;
}

template <class T> int CompareValues(T prmLeft, T prmRight)
{
    // Only operator< is used, so two values that are neither less nor greater than each other
    // count as equal.
    return prmLeft < prmRight ? -1 : (prmRight < prmLeft ? 1 : 0);
}

template <class T> TNXRAMRecordCompare ValueCompare(int prmOffset)
{
    return [prmOffset](TNXRecordPtr prmLeft, TNXRecordPtr prmRight)
    { return CompareValues(Read<T>(prmLeft, prmOffset), Read<T>(prmRight, prmOffset)); };
}

TNXRAMRecordCompare ChooseValueCompare(const TNXRAMKey& prmKey)
{
    const int offset = prmKey.KeyOffset;
    // Several table types share one stored width: currency, date-time and float are read as
    // doubles, and duration is read as a 32-bit integer.
    switch (prmKey.KeyType)
    {
    case nxrftBoolean:
        return ValueCompare<std::uint8_t>(offset);
    case nxrftCurrency:
    case nxrftDateTime:
    case nxrftFloat:
        return ValueCompare<double>(offset);
    case nxrftDuration:
    case nxrftInteger:
        return ValueCompare<std::int32_t>(offset);
    case nxrftSmallint:
        return ValueCompare<std::int16_t>(offset);
    case nxrftWord:
        return ValueCompare<std::uint16_t>(offset);
    case nxrftString:
    {
        // The key size goes into the text read so that a text filling its whole field, with no
        // terminator, is not read past the field's bytes.
        const auto size = static_cast<std::size_t>(prmKey.KeySize);
        return [offset, size](TNXRecordPtr prmLeft, TNXRecordPtr prmRight) {
            return AnsiCompareText(GetBoundedText(prmLeft + offset, size),
                                   GetBoundedText(prmRight + offset, size));
        };
    }
    }
    // Any type not handled above ends here when the comparator is built, before any record is
    // compared.
    throw ERTEInvalidFieldType(L"Cannot sort on a field of this type.");
}

// Sorts the left part by recursion and the right part by looping again with left moved up, so each
// partition costs one recursive call, not two.
void QuickSort(TNXList& prmList, int prmLeft, int prmRight, const TNXRAMRecordCompare& prmCompare)
{
    int left = prmLeft;
    do
    {
        int i = left;
        int j = prmRight;
        // The pivot is held as a record pointer and not as a position, so later exchanges cannot
        // change it; with left 0 and right 4 it is the record at position 2.
        TNXRecordPtr pivot = prmList.Items((left + prmRight) / 2);
        do
        {
            while (prmCompare(prmList.Items(i), pivot) < 0)
            {
                ++i;
            }
            while (prmCompare(prmList.Items(j), pivot) > 0)
            {
                --j;
            }
            // Exchanging also when i equals j moves both scans past that element, which ends the
            // loop.
            if (i <= j)
            {
                prmList.Exchange(i, j);
                ++i;
                --j;
            }
        } while (i <= j);
        // After the partition, positions left..j hold keys not above the pivot and i..right hold
        // keys not below it.
        if (left < j)
        {
            QuickSort(prmList, left, j, prmCompare);
        }
        left = i;
    } while (left < prmRight);
}
} // namespace

TNXRAMRecordCompare NXRAMKeyCompare(const TNXRAMKey& prmKey)
{
    TNXRAMRecordCompare byValue = ChooseValueCompare(prmKey);
    // A negative flag offset means the key has no has-value byte, so records are compared on their
    // data alone.
    if (prmKey.FlagOffset < 0)
    {
        return byValue;
    }
    const int flag = prmKey.FlagOffset;
    return [flag, byValue](TNXRecordPtr prmLeft, TNXRecordPtr prmRight)
    {
        // A flag byte of 0 means null, which matches the table's records, whose flags start at 0
        // and are set to 1 only when a value is stored.
        const bool leftNull = prmLeft[flag] == 0;
        const bool rightNull = prmRight[flag] == 0;
        if (leftNull || rightNull)
        {
            // A null left key against a right key with a value gives 1, so the null sorts after
            // it; two nulls give 0.
            return leftNull == rightNull ? 0 : (leftNull ? 1 : -1);
        }
        return byValue(prmLeft, prmRight);
    };
}

void NXRAMQuickSort(TNXList& prmList, const TNXRAMRecordCompare& prmCompare)
{
    // With 0 items the range would be 0 to -1, and the pivot read at position (0 + -1) / 2 = 0
    // would be out of range, so short lists are skipped.
    if (prmList.Count() > 1)
    {
        QuickSort(prmList, 0, prmList.Count() - 1, prmCompare);
    }
}
