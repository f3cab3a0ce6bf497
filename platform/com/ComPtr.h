#pragma once

// Holds one reference on an interface and releases it when it goes.

#include "com/Unknown.h"

#include <utility>

template <class T> class ComPtr
{
public:
    ComPtr() = default;
    // Takes a reference of its own on `p` (AddRef); use Attach to take over one the caller holds.
    explicit ComPtr(T* p) : p_(p)
    {
        if (p_ != nullptr)
        {
            p_->AddRef();
        }
    }
    ComPtr(const ComPtr& other) : ComPtr(other.p_) {}
    ComPtr(ComPtr&& other) noexcept : p_(other.Detach()) {}
    ComPtr& operator=(ComPtr other) noexcept
    {
        std::swap(p_, other.p_);
        return *this;
    }
    ~ComPtr() { Reset(); }

    static ComPtr Adopt(T* p)
    {
        ComPtr result;
        result.p_ = p;
        return result;
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

    void Reset()
    {
        if (T* p = std::exchange(p_, nullptr))
        {
            p->Release();
        }
    }
    void Attach(T* p)
    {
        Reset();
        p_ = p;
    }
    T* Detach() { return std::exchange(p_, nullptr); }
    // For a call that fills an interface out-parameter: releases what was held first.
    T** Put()
    {
        Reset();
        return &p_;
    }
    void** PutVoid() { return reinterpret_cast<void**>(Put()); }

    // QueryInterface for U, by its Iid.
    template <class U> HRESULT As(ComPtr<U>* out) const
    {
        if (p_ == nullptr)
        {
            return E_POINTER;
        }
        return p_->QueryInterface(U::Iid, out->PutVoid());
    }

private:
    T* p_ = nullptr;
};
