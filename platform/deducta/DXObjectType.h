#pragma once
// What the engine knows of one native class whose pointers travel as object values: its name,
// its C++ type, whether a value of it owns what it points at, and how to make a holder for it.
// One descriptor per C++ type, made on first use; configure it before the first knowledge base
// loads (the running engine reads it without a lock).
#include "halcyn/HCString.h"

#include <functional>
#include <typeinfo>

class DXVirtualCPPObjectHolder;

class DXObjectType
{
public:
    // The descriptor of T, made with T's default holder; defined beside that holder
    // (DXCPPObjectHolder.h), which is what its users include.
    template <class T> static DXObjectType& Of();

    const HCString& GetName() const { return name_; }
    void SetName(const HCString& prmName) { name_ = prmName; }
    const std::type_info& GetTypeInfo() const { return info_; }

    // True for types whose values own their storage (a vector the rules create and drop): the
    // storage is freed when the engine collects the value.
    bool IsOwnedByValue() const { return ownedByValue_; }
    void SetOwnedByValue(bool prmOwned) { ownedByValue_ = prmOwned; }

    // Throws the pointer as a pointer of the type, so that a catch clause can test what it is.
    void Throw(void* prmObjectP) const { thrower_(prmObjectP); }

    // A holder of the pointer; the holder frees the object when it owns it.
    DXVirtualCPPObjectHolder* NewHolder(void* prmObjectP, bool prmOwned) const
    {
        return holderMaker_(prmObjectP, prmOwned);
    }
    // Holders of this type are made as H(T*, bool owned) from now on (for their print text and
    // their way of releasing).
    template <class H> void SetHolder();

private:
    using Thrower = void (*)(void*);
    using HolderMaker = std::function<DXVirtualCPPObjectHolder*(void*, bool)>;

    DXObjectType(const std::type_info& prmInfo, Thrower prmThrower, HolderMaker prmMaker);
    static HCString Demangle(const std::type_info& prmInfo);

    const std::type_info& info_;
    HCString name_;
    bool ownedByValue_ = false;
    Thrower thrower_;
    HolderMaker holderMaker_;
};

template <class H> void DXObjectType::SetHolder()
{
    holderMaker_ = [](void* prmObjectP, bool prmOwned) -> DXVirtualCPPObjectHolder*
    { return new H(static_cast<typename H::HeldType*>(prmObjectP), prmOwned); };
}
