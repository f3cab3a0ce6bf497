#pragma once
// One engine value as the adapters see it: a kind (the type codes of the registration), whether
// it is set (an out argument starts unset), and the value.
#include "halcyn/HCDateEx.h"
#include "halcyn/HCDateTimeEx.h"
#include "halcyn/HCString.h"

#include <cstdint>

class DXObjectType;
class DXVirtualCPPObjectHolder;

// An object value: the pointer, its type, its marks and, for a value that owns its storage, the
// holder the runtime frees when it collects the value.
struct DXObjectRef
{
    void* pointer = nullptr;
    const DXObjectType* type = nullptr;
    DXVirtualCPPObjectHolder* ownerP = nullptr;
    uint8_t marks = 0x03;
};

class DXValue
{
public:
    enum Kind : int
    {
        NONE = 0,
        BOOL = 1,
        INT = 2,
        UINT = 3,
        LONG = 4,
        ULONG = 5,
        REAL = 7,
        DATETIME = 8,
        DATE = 9,
        STRINGI = 11,
        CPPOBJECTP = 15
    };

    DXValue() = default;
    explicit DXValue(Kind prmKind) : kind_(prmKind) {}

    Kind GetKind() const { return kind_; }
    bool IsSet() const { return set_; }
    // Back to unset, keeping the kind.
    void Clear();

    bool GetBool() const { return integer_ != 0; }
    int64_t GetInteger() const { return integer_; }
    uint64_t GetUnsigned() const { return static_cast<uint64_t>(integer_); }
    double GetReal() const { return real_; }
    const HCDateEx& GetDate() const { return date_; }
    const HCDateTimeEx& GetDateTime() const { return dateTime_; }
    const HCString& GetString() const { return text_; }
    const DXObjectRef& GetObject() const { return object_; }
    // The object pointer of an object value; the address of the storage of any other value.
    void* GetObjectP();

    void SetBool(bool prmValue);
    // INT and LONG; the caller has checked the range.
    void SetInteger(Kind prmKind, int64_t prmValue);
    // UINT and ULONG.
    void SetUnsigned(Kind prmKind, uint64_t prmValue);
    void SetReal(double prmValue);
    void SetDate(const HCDateEx& prmValue);
    void SetDateTime(const HCDateTimeEx& prmValue);
    void SetString(const HCString& prmValue);
    void SetObject(const DXObjectRef& prmValue);

    // The engine's own text of the value: numbers in the "C" locale, dates "%Y/%m/%d", date-times
    // "%Y/%m/%d %H:%M:%S" (UTC), booleans "true"/"false", a null object "null".
    HCString AsText() const;

    // Same kind and value; objects by pointer and type.
    bool Equals(const DXValue& prmOther) const;

private:
    Kind kind_ = NONE;
    bool set_ = false;
    int64_t integer_ = 0;
    double real_ = 0.0;
    HCDateEx date_;
    HCDateTimeEx dateTime_;
    HCString text_;
    DXObjectRef object_;
};
