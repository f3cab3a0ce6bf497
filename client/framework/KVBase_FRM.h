#pragma once
// Per-user persistence of window values. Each window class keeps its values under
// HKEY_CURRENT_USER ClientSettingsKey + its class name, as string values "User_" + the setting's
// name holding a TypedValueText. The class context is loaded once at creation and saved at every
// close query; IsClosed turns true at the first accepted close query and stays true.
#include "framework/KVIntl_FRM.h"

#include "vcl/rtl/Variant.h"

extern const wchar_t* const ClientSettingsKey;

class TKVBaseForm : public TKVIntlForm
{
    VCL_CLASS(TKVBaseForm, TKVIntlForm)

    explicit TKVBaseForm(TComponent* AOwner);

    virtual bool GetDirty();
    virtual void SetDirty(bool Value);
    virtual void LoadClassContext();
    virtual void SaveClassContext();
    // The automation property IKVBase.Save calls it.
    virtual void Save();

    bool IsClosed() const { return isClosed_; }

    // The stored value, or Default when it is absent, empty or "v_empty".
    System::Variant ReadPersistent(const String& Name, const System::Variant& Default);
    void WritePersistent(const String& Name, const System::Variant& Value);
    String GetSettingsKey();

    bool CloseQuery() override;
    // The close-query handler: saves the class context; it never refuses.
    void FormCloseQuery(TObject* Sender, bool& CanClose);

protected:
    void Created() override;

private:
    bool dirty_ = false;
    bool isClosed_ = false;
};
