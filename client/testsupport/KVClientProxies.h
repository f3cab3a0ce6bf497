#pragma once
// Proxies of the client's automation interfaces, for calling a running client from another
// process: one forwarding line per method; the tables do the marshalling.
#include "framework/KVClient_TLB.h"

#include "com/Proxy.h"

template <class I> class KVBaseProxy : public Proxy<I>
{
public:
    using Proxy<I>::Proxy;

    // Forward lives in the dependent base Proxy<I>, so it needs this-> to be found and template
    // because explicit template arguments follow.
    HRESULT Save() override { return this->template Forward<&IKVBase::Save>(); }
    HRESULT get_Name(BSTR* v) override { return this->template Forward<&IKVBase::get_Name>(v); }
    HRESULT get_Dirty(int16_t* v) override { return this->template Forward<&IKVBase::get_Dirty>(v); }
    HRESULT get_Application(VARIANT* v) override
    {
        return this->template Forward<&IKVBase::get_Application>(v);
    }
    HRESULT put_Application(VARIANT v) override
    {
        return this->template Forward<&IKVBase::put_Application>(v);
    }
    HRESULT get_Visible(int16_t* v) override { return this->template Forward<&IKVBase::get_Visible>(v); }
    HRESULT put_Visible(int16_t v) override { return this->template Forward<&IKVBase::put_Visible>(v); }
    HRESULT get_WindowState(int32_t* v) override
    {
        return this->template Forward<&IKVBase::get_WindowState>(v);
    }
    HRESULT put_WindowState(int32_t v) override
    {
        return this->template Forward<&IKVBase::put_WindowState>(v);
    }
    HRESULT get_Left(int32_t* v) override { return this->template Forward<&IKVBase::get_Left>(v); }
    HRESULT put_Left(int32_t v) override { return this->template Forward<&IKVBase::put_Left>(v); }
    HRESULT get_Top(int32_t* v) override { return this->template Forward<&IKVBase::get_Top>(v); }
    HRESULT put_Top(int32_t v) override { return this->template Forward<&IKVBase::put_Top>(v); }
    HRESULT get_Width(int32_t* v) override { return this->template Forward<&IKVBase::get_Width>(v); }
    HRESULT put_Width(int32_t v) override { return this->template Forward<&IKVBase::put_Width>(v); }
    HRESULT get_Height(int32_t* v) override { return this->template Forward<&IKVBase::get_Height>(v); }
    HRESULT put_Height(int32_t v) override { return this->template Forward<&IKVBase::put_Height>(v); }
    HRESULT get_IsClosed(int16_t* v) override { return this->template Forward<&IKVBase::get_IsClosed>(v); }
};

// The base here is a concrete class, so Forward is found without this->template.
class KVPlandeckProxy : public KVBaseProxy<IKVPlandeck>
{
public:
    using KVBaseProxy::KVBaseProxy;
    using I = IKVPlandeck;

    HRESULT CreateKanbanDetailBoard(VARIANT* b) override { return Forward<&I::CreateKanbanDetailBoard>(b); }
    HRESULT CreateKanbanDependenciesBoard(VARIANT* b) override
    {
        return Forward<&I::CreateKanbanDependenciesBoard>(b);
    }
    HRESULT CreateKanbanStatusBoard(VARIANT* b) override { return Forward<&I::CreateKanbanStatusBoard>(b); }
    HRESULT CreateProductionLevelingBoard(VARIANT* b) override
    {
        return Forward<&I::CreateProductionLevelingBoard>(b);
    }
    HRESULT CreateCellLeaderBoard(VARIANT* b) override { return Forward<&I::CreateCellLeaderBoard>(b); }
    HRESULT RegisterForm(VARIANT f) override { return Forward<&I::RegisterForm>(f); }
    HRESULT UnregisterForm(VARIANT f) override { return Forward<&I::UnregisterForm>(f); }
    HRESULT get_AvailableLanguages(VARIANT* v) override { return Forward<&I::get_AvailableLanguages>(v); }
    HRESULT get_CurrentLanguage(BSTR* v) override { return Forward<&I::get_CurrentLanguage>(v); }
    HRESULT put_CurrentLanguage(BSTR v) override { return Forward<&I::put_CurrentLanguage>(v); }
    HRESULT get_UserName(BSTR* v) override { return Forward<&I::get_UserName>(v); }
};

class KVCellLeaderProxy : public KVBaseProxy<IKVCellLeader>
{
public:
    using KVBaseProxy::KVBaseProxy;

    // The three arguments go on in declaration order, exactly as received.
    HRESULT SetNavigationContext(BSTR cell, int32_t mode, double date) override
    {
        return Forward<&IKVCellLeader::SetNavigationContext>(cell, mode, date);
    }
};
