#pragma once
// Base of the holders through which native objects travel as engine values. A holder points at
// one object, owns it or not, and carries two validity marks that the server sets and checks.
#include "halcyn/HCString.h"

#include <cstdint>

class DXObjectType;

enum DXValidityMark : uint8_t
{
    DX_MARK_VALID = 0x01,
    DX_MARK_CURRENT = 0x02,
    DX_MARKS_ALL = 0x03
};

class DXVirtualCPPObjectHolder
{
public:
    DXVirtualCPPObjectHolder(bool prmOwned) : owned_(prmOwned) {}
    virtual ~DXVirtualCPPObjectHolder() = default;
    DXVirtualCPPObjectHolder(const DXVirtualCPPObjectHolder&) = delete;
    DXVirtualCPPObjectHolder& operator=(const DXVirtualCPPObjectHolder&) = delete;

    // Frees the held object when the holder owns it; the holder is empty afterwards.
    virtual void Release() = 0;
    virtual bool IsEqual(const DXVirtualCPPObjectHolder& prmOther) const = 0;
    // The held object; null when empty.
    virtual void* GetObjectP() const = 0;
    // The text the engine writes for the value; must not throw.
    virtual HCString Print() const = 0;
    virtual const DXObjectType& GetType() const = 0;
    // Drops the pointer without freeing it: the storage was freed elsewhere.
    virtual void Forget() = 0;

    uint8_t GetMarks() const { return marks_; }
    void SetMark(DXValidityMark prmMark, bool prmOn)
    {
        marks_ = static_cast<uint8_t>(prmOn ? (marks_ | prmMark) : (marks_ & ~prmMark));
    }

protected:
    bool owned_;

private:
    uint8_t marks_ = DX_MARKS_ALL;
};
