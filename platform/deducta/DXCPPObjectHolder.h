#pragma once
// The holder of a T*: frees the object on release when it owns it, compares by address and
// prints the type's print text (empty unless the server gives the type a holder of its own). The
// descriptor of T (DXObjectType::Of) is defined here too: it makes this holder for T's values
// until the server gives the type another, and the holder answers that descriptor as its type.
#include "deducta/DXObjectType.h"
#include "deducta/DXVirtualCPPObjectHolder.h"

template <class T> class DXCPPObjectHolder : public DXVirtualCPPObjectHolder
{
public:
    using HeldType = T;

    DXCPPObjectHolder(T* prmObjectP, bool prmOwned) : DXVirtualCPPObjectHolder(prmOwned), objectP_(prmObjectP)
    {
    }
    ~DXCPPObjectHolder() override { Release(); }

    void Release() override
    {
        if (owned_)
            delete objectP_;
        objectP_ = nullptr;
    }
    bool IsEqual(const DXVirtualCPPObjectHolder& prmOther) const override
    {
        return &prmOther.GetType() == &GetType() && prmOther.GetObjectP() == GetObjectP();
    }
    void* GetObjectP() const override { return objectP_; }
    HCString Print() const override { return objectP_ ? HCString() : HCString(L"null"); }
    const DXObjectType& GetType() const override;
    void Forget() override { objectP_ = nullptr; }

protected:
    T* objectP_;
};

template <class T> DXObjectType& DXObjectType::Of()
{
    static DXObjectType type(
        typeid(T), [](void* prmObjectP) { throw static_cast<T*>(prmObjectP); },
        [](void* prmObjectP, bool prmOwned) -> DXVirtualCPPObjectHolder*
        { return new DXCPPObjectHolder<T>(static_cast<T*>(prmObjectP), prmOwned); });
    return type;
}

template <class T> const DXObjectType& DXCPPObjectHolder<T>::GetType() const
{
    return DXObjectType::Of<T>();
}
