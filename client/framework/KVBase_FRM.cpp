/*
 * Implements the base window's per-user settings store and its close tracking. ReadPersistent and
 * WritePersistent open the class's key under the current user on every call and store each value
 * as typed text under a prefixed name. The context hooks and Save are empty here for subclasses to
 * fill. CloseQuery latches the closed flag once a close is accepted.
 */
#include "framework/KVBase_FRM.h"

#include "framework/KVTypedValueText.h"

#include "vcl/registry/TRegistry.h"

using System::Variant;

const wchar_t* const ClientSettingsKey = L"\\Software\\Tovani\\Sarvenne\\Plandeck\\2.0\\Client\\";

namespace
{
void OpenSettings(TRegistry& prmRegistry, const String& prmKey)
{
    prmRegistry.RootKey = HKEY_CURRENT_USER;
    // OpenKey's second argument lets the key be created, so the first read for a new class finds
    // no value rather than failing; only a key that can be neither opened nor made throws.
    if (!prmRegistry.OpenKey(prmKey, true))
    {
        throw Exception(L"Cannot open registry for persistent property lookup!");
    }
}

String ValueName(const String& prmName)
{
    return L"User_" + prmName;
}
} // namespace

TKVBaseForm::TKVBaseForm(TComponent* AOwner) : TKVIntlForm(AOwner)
{
    SetBounds(Left(), Top(), 700, 500);
    OnCloseQuery = Handler(this, &TKVBaseForm::FormCloseQuery);
}

void TKVBaseForm::Created()
{
    TKVIntlForm::Created();
    LoadClassContext();
}

bool TKVBaseForm::GetDirty()
{
    return dirty_;
}

void TKVBaseForm::SetDirty(bool Value)
{
    dirty_ = Value;
}

void TKVBaseForm::LoadClassContext() {}

void TKVBaseForm::SaveClassContext() {}

void TKVBaseForm::Save() {}

String TKVBaseForm::GetSettingsKey()
{
    return ClientSettingsKey + ClassName();
}

Variant TKVBaseForm::ReadPersistent(const String& Name, const Variant& Default)
{
    TRegistry registry;
    OpenSettings(registry, GetSettingsKey());
    const Variant value = TypedValueTextToVariant(registry.ReadString(ValueName(Name)));
    return value.IsEmpty() ? Default : value;
}

void TKVBaseForm::WritePersistent(const String& Name, const Variant& Value)
{
    // Encoded first: a kind that cannot be stored leaves the store as it was.
    const String text = VariantToTypedValueText(Value);
    TRegistry registry;
    OpenSettings(registry, GetSettingsKey());
    registry.WriteString(ValueName(Name), text);
}

bool TKVBaseForm::CloseQuery()
{
    const bool canClose = TKVIntlForm::CloseQuery();
    // Once true it stays true, even if a later close query is refused.
    isClosed_ = isClosed_ || canClose;
    return canClose;
}

void TKVBaseForm::FormCloseQuery(TObject* /*Sender*/, bool& /*CanClose*/)
{
    SaveClassContext();
}
