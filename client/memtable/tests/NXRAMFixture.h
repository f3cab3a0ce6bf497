/*
 * Builds rows for the in-memory table from Cell values and reads results back for the tests.
 * MakeRow turns cells into a record structure typed by the table's field definitions. Insert
 * passes that structure to the table and returns the id it was given. Open hands out cursors, and
 * Walk and Ids collect record ids in order. ErrorOf runs an action and returns the message of the
 * Exception it throws, or an empty String when nothing is thrown.
 */
#pragma once
// Small tables for the tests of the in-memory table and its cursors.
#include "memtable/NXRAMTable_CMP.h"
#include "memtable/TNXRAMCursor.h"
#include "vcl/rtl/SysExceptions.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace nxram_test
{
// A value of one field: nullopt is null.
struct Cell
{
    // A Cell with neither member set is null; when text is set, MakeRow uses it and ignores the
    // number.
    std::optional<double> Number;
    std::optional<String> Text;

    Cell() = default;
    Cell(double prmNumber) : Number(prmNumber) {}
    Cell(int prmNumber) : Number(prmNumber) {}
    Cell(const wchar_t* prmText) : Text(String(prmText)) {}
    static Cell Null() { return Cell(); }
};

// Fills a row of the table from cells in field order.
inline std::unique_ptr<TNXRAMRecordStruct> MakeRow(const TNXRAMTable& prmTable,
                                                   const std::vector<Cell>& prmCells)
{
    auto row = prmTable.NewRecordStruct();
    for (std::size_t i = 0; i < prmCells.size(); ++i)
    {
        TNXRAMFieldValue& value = row->FieldArray[i];
        const Cell& cell = prmCells[i];
        // A null cell leaves the field as NewRecordStruct made it, which the tests read back as
        // null.
        if (cell.Text)
        {
            value.SetText(*cell.Text);
        }
        else if (cell.Number)
        {
            const double number = *cell.Number;
            switch (value.FieldType)
            {
            case nxrftBoolean:
                value.Set<std::uint8_t>(number != 0 ? 1 : 0);
                break;
            case nxrftCurrency:
            case nxrftDateTime:
            case nxrftFloat:
                value.Set<double>(number);
                break;
            case nxrftDuration:
            case nxrftInteger:
                // The cast truncates toward zero; Duration and Integer share the 4-byte store.
                value.Set<std::int32_t>(static_cast<std::int32_t>(number));
                break;
            case nxrftSmallint:
                value.Set<std::int16_t>(static_cast<std::int16_t>(number));
                break;
            case nxrftWord:
                value.Set<std::uint16_t>(static_cast<std::uint16_t>(number));
                break;
            // A number given for a text field is dropped, leaving the field null.
            case nxrftString:
                break;
            }
        }
    }
    return row;
}

inline std::int32_t Insert(TNXRAMTable& prmTable, const std::vector<Cell>& prmCells)
{
    std::int32_t id = -1;
    // The table writes the new id into id; if the insert throws, the exception goes on to the
    // caller.
    prmTable.InsertRecord(*MakeRow(prmTable, prmCells), -1, true, id, -1);
    return id;
}

// The ids of a list, in its order.
inline std::vector<std::int32_t> Ids(const TNXList& prmList)
{
    std::vector<std::int32_t> ids;
    for (int i = 0; i < prmList.Count(); ++i)
    {
        ids.push_back(TNXRAMTable::RecordId(prmList.Items(i)));
    }
    return ids;
}

// The ids a cursor walks from First.
inline std::vector<std::int32_t> Walk(TNXRAMCursor& prmCursor)
{
    std::vector<std::int32_t> ids;
    prmCursor.First();
    // First stands before the first record, so the first Next lands on it. The loop stops on the
    // first nonzero return, -2 past the end.
    while (prmCursor.Next() == 0)
    {
        ids.push_back(prmCursor.CurrentRecordId());
    }
    return ids;
}

inline TNXRAMCursor* Open(TNXRAMTable& prmTable, TNXRAMCursorDesc prmDesc = {})
{
    TNXRAMCursor* cursor = nullptr;
    prmTable.OpenCursor(nullptr, prmDesc, cursor);
    return cursor;
}

inline String ErrorOf(const std::function<void()>& prmAction)
{
    try
    {
        prmAction();
    }
    catch (const Exception& prmError)
    {
        return prmError.Message();
    }
    // An empty result means nothing was thrown, which the tests compare against L"".
    return String();
}
} // namespace nxram_test
