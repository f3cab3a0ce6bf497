#pragma once
// The value types shared by the in-memory table, its indexes and its cursors.
#include "vcl/db/BoundedText.h"
#include "vcl/rtl/VclString.h"

#include <cstdint>
#include <cstring>
#include <vector>

// Stored as one byte in the field definitions.
enum TNXRAMFieldType : std::uint8_t
{
    nxrftBoolean = 0,
    nxrftCurrency = 1,
    nxrftDateTime = 2,
    nxrftDuration = 3,
    nxrftFloat = 4,
    nxrftInteger = 5,
    nxrftSmallint = 6,
    nxrftString = 7,
    nxrftWord = 8
};

// The walking direction of a cursor.
enum TNXRAMCursorOrder
{
    nxrcoAscending = 0,
    nxrcoDescending = 1
};

// One record block: the record id (4 bytes), a reserved byte, then per field a has-value byte and
// its data.
using TNXRecordPtr = std::uint8_t*;

// One field of a row passed in or out of the table. A text value has ByteSize bytes of UTF-8;
// the other types keep their value in the first bytes of an 8-byte area, in the field's layout.
struct TNXRAMFieldValue
{
    std::uint8_t IsNull = 1; // 1 = no value
    TNXRAMFieldType FieldType = nxrftBoolean;
    std::vector<std::uint8_t> Value;

    template <class T> void Set(T prmValue)
    {
        static_assert(sizeof(T) <= 8);
        if (Value.size() < sizeof(T))
        {
            Value.resize(8);
        }
        std::memcpy(Value.data(), &prmValue, sizeof(T));
        IsNull = 0;
    }
    template <class T> T Get() const
    {
        T result{};
        if (Value.size() >= sizeof(T))
        {
            std::memcpy(&result, Value.data(), sizeof(T));
        }
        return result;
    }
    void SetText(const String& prmText)
    {
        PutBoundedText(Value.data(), Value.size(), prmText);
        IsNull = 0;
    }
    String Text() const { return GetBoundedText(Value.data(), Value.size()); }
};

// A row: one entry per table field in definition order. FieldCount is what the caller claims; the
// table checks it against its definitions.
struct TNXRAMRecordStruct
{
    std::int32_t FieldCount = 0;
    std::vector<TNXRAMFieldValue> FieldArray;
};
