#pragma once

// Reference counting and QueryInterface for an object that implements the interfaces listed. A new
// object starts with one reference, owned by whoever created it; the last Release deletes it.
// QueryInterface answers IUnknown, IDispatch when one of the interfaces derives from it, and each
// listed interface by its Iid; a class that answers more overrides QueryInterface and falls back to
// this one.

#include "com/Unknown.h"

#include <atomic>
#include <type_traits>

template <class First, class... Rest> class ComObject : public First, public Rest...
{
public:
    ComObject() = default;
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    HRESULT QueryInterface(const IID& iid, void** ppv) override
    {
        if (ppv == nullptr)
        {
            return E_POINTER;
        }
        *ppv = Find<First, Rest...>(iid);
        if (*ppv == nullptr)
        {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    uint32_t AddRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
    uint32_t Release() override
    {
        const uint32_t left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0)
        {
            delete this;
        }
        return left;
    }

protected:
    ~ComObject() override = default;

private:
    template <class I, class... More> void* Find(const IID& iid)
    {
        if (iid == I::Iid)
        {
            return static_cast<I*>(this);
        }
        if constexpr (std::is_base_of_v<IDispatch, I>)
        {
            if (iid == IID_IDispatch)
            {
                return static_cast<IDispatch*>(static_cast<I*>(this));
            }
        }
        if constexpr (sizeof...(More) > 0)
        {
            return Find<More...>(iid);
        }
        else
        {
            return iid == IID_IUnknown ? static_cast<IUnknown*>(static_cast<First*>(this)) : nullptr;
        }
    }

    std::atomic<uint32_t> refs_{1};
};

// Creates a T and hands out its interface `iid` (the creator's reference is dropped again).
template <class T, class... Args> HRESULT CreateComObject(const IID& iid, void** ppv, Args&&... args)
{
    if (ppv == nullptr)
    {
        return E_POINTER;
    }
    *ppv = nullptr;
    T* object = new T(std::forward<Args>(args)...);
    const HRESULT hr = object->QueryInterface(iid, ppv);
    object->Release();
    return hr;
}
