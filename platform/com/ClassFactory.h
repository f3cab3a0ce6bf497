#pragma once

// Class objects: the factory through which a class's objects are created.

#include "com/ComObject.h"
#include "com/ServerModule.h"

#include <functional>

using BOOL = int32_t;

struct IClassFactory : IUnknown
{
    static constexpr IID Iid = {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

    virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** ppv) = 0;
    virtual HRESULT LockServer(BOOL lock) = 0;
};

inline constexpr const IID& IID_IClassFactory = IClassFactory::Iid;

// A class object whose CreateInstance calls the creator for every new object. Aggregation is not
// supported: any outer object gives CLASS_E_NOAGGREGATION. LockServer(TRUE/FALSE) raises and lowers
// the module's lock count, and so does every reference beyond the first one: the first is the one its
// registration holds (CoRegisterClassObject), the others are outside users that keep the server alive.
// A class whose CreateInstance does more (a singleton, say) derives and overrides it.
class ClassFactory : public ComObject<IClassFactory>
{
public:
    using Creator = std::function<HRESULT(const IID& iid, void** ppv)>;

    explicit ClassFactory(Creator creator) : creator_(std::move(creator)) {}

    HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** ppv) override;
    HRESULT LockServer(BOOL lock) override;

    uint32_t AddRef() override;
    uint32_t Release() override;

    // A class object that makes a new T for every creation.
    template <class T> static ClassFactory* For()
    {
        return new ClassFactory([](const IID& iid, void** ppv) { return CreateComObject<T>(iid, ppv); });
    }

private:
    Creator creator_;
};
