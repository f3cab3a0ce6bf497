/*
 * Wraps one instant in seconds as a dispatch object with no members; Make creates one, and
 * SecondsOf reads it back, rejecting any object that is not one.
 */
#include "erp/ErpDateObject.h"

// A null lock makes the base class give the date its own lock.
ErpDateObject::ErpDateObject(int64_t seconds) : ErpDispatch(nullptr, L"ERP date"), seconds_(seconds) {}

ComPtr<IDispatch> ErpDateObject::Make(int64_t seconds)
{
    return ComPtr<IDispatch>::Adopt(new ErpDateObject(seconds));
}

int64_t ErpDateObject::SecondsOf(IDispatch* object, const std::wstring& what)
{
    const ComPtr<ErpDateObject> date = Own<ErpDateObject>(object);
    if (!date)
    {
        ThrowComError(E_INVALIDARG, what + L" is not an ERP date object");
    }
    return date->Seconds();
}

const ErpMembers& ErpDateObject::Members() const
{
    // An empty member list, so every name lookup and invoke finds nothing.
    static const ErpMembers none;
    return none;
}
