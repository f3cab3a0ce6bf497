/*
 * Collects the key and value fields of one change and maps a change row's letter to its action.
 */
#include "model/PDNotification.h"

void PDNotification::SetField(FieldMap& prmMap, const HCString& prmName, const VARIANT& prmValue)
{
    // The first value set under a name wins. Setting "CODE" to a and then to b keeps a.
    if (prmMap.find(prmName) != prmMap.end())
        return;
    prmMap.emplace(prmName, Variant(prmValue));
}

void PDNotification::SetKeyField(const HCString& prmName, const VARIANT& prmValue)
{
    SetField(keyFields_, prmName, prmValue);
}

void PDNotification::SetValueField(const HCString& prmName, const VARIANT& prmValue)
{
    SetField(valueFields_, prmName, prmValue);
}

bool PDNotification::HasValueField(const HCString& prmName) const
{
    auto pos = valueFields_.find(prmName);
    return pos != valueFields_.end() && pos->second.Type() != VT_EMPTY;
}

int32_t NotificationActionFromCode(const HCString& prmCode)
{
    // Exact texts only: "I" gives insert, "X" gives unknown.
    if (prmCode.Compare(L"I") == 0 || prmCode.Compare(L"N") == 0)
        return PD_NOTIFY_INSERT;
    if (prmCode.Compare(L"U") == 0 || prmCode.Compare(L"M") == 0)
        return PD_NOTIFY_UPDATE;
    if (prmCode.Compare(L"D") == 0)
        return PD_NOTIFY_DELETE;
    return PD_NOTIFY_UNKNOWN;
}
