#pragma once
// The automation object behind every window the client exposes: IKVBase's members applied to the
// object's window. A board object owns its window and frees it when its last reference goes; an
// object created from outside has none, and then every window member fails with E_FAIL and a
// message instead of reaching a window that is not there.
//
// An exception inside a member becomes the call's failure with the exception's message as error
// information: the code of an OLE error, E_UNEXPECTED for any other.

#include "framework/KVBase_FRM.h"
#include "framework/KVClient_TLB.h"
#include "framework/KVFormLink.h"
#include "framework/KVObjectManager_UNT.h"

#include "com/ComObject.h"
#include "com/DispatchImpl.h"
#include "com/ErrorInfo.h"

#include <functional>
#include <type_traits>

// What the object list and the application object see of every object.
class TKVAutoObject
{
public:
    virtual ~TKVAutoObject() = default;
    // The window the members act on; null when the object has none.
    virtual TKVBaseForm* GetForm() const = 0;
    virtual IKVBase* BaseInterface() = 0;
};

namespace kvbase_detail
{
// Runs a member's work and turns an exception into its failure code and error information.
HRESULT SafeCall(const std::function<void()>& prmWork) noexcept;
// The object's window, or the failure of a window-less object.
TKVBaseForm& RequireForm(TKVBaseForm* prmForm);
void SetWindowState(TKVBaseForm& prmForm, int32_t prmState);
int32_t GetWindowState(const TKVBaseForm& prmForm);
// Unregisters and frees the window when it is still there; never throws (a failure goes to the
// application's handler).
void Destroy(TKVAutoObject* prmObject, TKVFormLink& prmOwnedForm) noexcept;
} // namespace kvbase_detail

template <class I>
class TKVBaseImpl : public ComObject<DispatchImpl<I>, ISupportErrorInfo>, public TKVAutoObject
{
public:
    TKVBaseImpl()
    {
        // Callers over the network may ask for the base interfaces too.
        RegisterDispatchTable(IKVBase::Table());
        RegisterDispatchTable(IKVData::Table());
        RegisterComObject(this);
    }

    TKVBaseForm* GetForm() const override { return form_.Form(); }
    IKVBase* BaseInterface() override { return this; }

    // Also the interfaces I derives from.
    HRESULT QueryInterface(const IID& iid, void** ppv) override
    {
        const bool inherited =
            (iid == IKVBase::Iid) || (iid == IKVData::Iid && std::is_base_of_v<IKVData, I>);
        if (inherited && ppv != nullptr)
        {
            *ppv = static_cast<IKVBase*>(this);
            this->AddRef();
            return S_OK;
        }
        return ComObject<DispatchImpl<I>, ISupportErrorInfo>::QueryInterface(iid, ppv);
    }

    HRESULT Save() override
    {
        return kvbase_detail::SafeCall([this] { Form().Save(); });
    }
    HRESULT get_Name(BSTR* Value) override
    {
        return kvbase_detail::SafeCall([&] { *Value = SysAllocWide(Form().Caption()); });
    }
    HRESULT get_Dirty(int16_t* Value) override
    {
        return kvbase_detail::SafeCall([&] { *Value = Form().GetDirty() ? -1 : 0; });
    }
    HRESULT get_Application(VARIANT* Value) override
    {
        return kvbase_detail::SafeCall([&] { *Value = InterfaceVariant(application_.get()).Detach(); });
    }
    HRESULT put_Application(VARIANT Value) override
    {
        return kvbase_detail::SafeCall([&] { StoreApplication(InterfaceFromVariant<IKVPlandeck>(Value)); });
    }
    HRESULT get_Visible(int16_t* Value) override
    {
        return kvbase_detail::SafeCall([&] { *Value = Form().Visible() ? -1 : 0; });
    }
    HRESULT put_Visible(int16_t Value) override
    {
        return kvbase_detail::SafeCall([&] { Form().SetVisible(Value != 0); });
    }
    HRESULT get_WindowState(int32_t* Value) override
    {
        return kvbase_detail::SafeCall([&] { *Value = kvbase_detail::GetWindowState(Form()); });
    }
    HRESULT put_WindowState(int32_t Value) override
    {
        return kvbase_detail::SafeCall([&] { kvbase_detail::SetWindowState(Form(), Value); });
    }
    HRESULT get_Left(int32_t* Value) override
    {
        return kvbase_detail::SafeCall([&] { *Value = Form().Left(); });
    }
    HRESULT put_Left(int32_t Value) override
    {
        return kvbase_detail::SafeCall([&] { Form().SetLeft(Value); });
    }
    HRESULT get_Top(int32_t* Value) override
    {
        return kvbase_detail::SafeCall([&] { *Value = Form().Top(); });
    }
    HRESULT put_Top(int32_t Value) override
    {
        return kvbase_detail::SafeCall([&] { Form().SetTop(Value); });
    }
    HRESULT get_Width(int32_t* Value) override
    {
        return kvbase_detail::SafeCall([&] { *Value = Form().Width(); });
    }
    HRESULT put_Width(int32_t Value) override
    {
        return kvbase_detail::SafeCall([&] { Form().SetWidth(Value); });
    }
    HRESULT get_Height(int32_t* Value) override
    {
        return kvbase_detail::SafeCall([&] { *Value = Form().Height(); });
    }
    HRESULT put_Height(int32_t Value) override
    {
        return kvbase_detail::SafeCall([&] { Form().SetHeight(Value); });
    }
    HRESULT get_IsClosed(int16_t* Value) override
    {
        return kvbase_detail::SafeCall([&] { *Value = FormIsClosed() ? -1 : 0; });
    }

    HRESULT InterfaceSupportsErrorInfo(const IID& iid) override
    {
        return iid == I::Iid || iid == IKVBase::Iid ? S_OK : S_FALSE;
    }

protected:
    ~TKVBaseImpl() override { kvbase_detail::Destroy(this, form_); }

    TKVBaseForm& Form() const { return kvbase_detail::RequireForm(GetForm()); }
    // Takes ownership of the board window.
    void SetOwnedForm(TKVBaseForm* prmForm) { form_.SetForm(prmForm); }
    virtual bool FormIsClosed() const { return Form().IsClosed(); }
    virtual void StoreApplication(ComPtr<IKVPlandeck> prmApplication)
    {
        application_ = std::move(prmApplication);
    }

    ComPtr<IKVPlandeck> application_;

private:
    TKVFormLink form_;
};

// The object of class KVBase: created from outside it has no window.
class TKVBase final : public TKVBaseImpl<IKVBase>
{
};
