#pragma once

// The late-bound side every ERP object shares: a member list (dispatch id, name, argument types, the
// work), argument count and type checks with coercion, results type-exact, error information with the
// component's text on every failure, and the lock of the object's manager around each call.
//
// Components are free-threaded: they are called on the caller's thread and serialise themselves.
// One recursive lock per component instance; the records, enumerations and answers a manager hands
// out share its lock. Work that has to call another component (reading a criteria object) runs
// before the lock is taken.

#include "com/ComObject.h"
#include "com/ComPtr.h"
#include "com/ErrorInfo.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class ErpDispatch;

// One call's arguments, coerced to the member's types and in declaration order, and its result.
struct ErpCall
{
    std::vector<Variant> args;
    Variant result;
    // A success status other than S_OK (S_FALSE, a status a fault answers) is the call's HRESULT.
    HRESULT status = S_OK;

    std::wstring Text(size_t index) const;
    std::string Utf8(size_t index) const;
    int32_t Int(size_t index) const { return args[index].lVal; }
    double Real(size_t index) const { return args[index].dblVal; }
    // Null for an empty object argument.
    IDispatch* Object(size_t index) const { return args[index].pdispVal; }
};

struct ErpMember
{
    DISPID id;
    std::wstring name;           // empty: reached by its id only
    std::vector<VARTYPE> params; // VT_BSTR, VT_I4, VT_R8, VT_DISPATCH or VT_VARIANT
    // The work; a failure throws ComError. Runs under the object's lock unless `unlocked`.
    std::function<void(ErpDispatch& self, ErpCall& call)> run;
    bool unlocked = false;
};
using ErpMembers = std::vector<ErpMember>;

// A result value holding an object (VT_DISPATCH), or VT_EMPTY for none.
Variant ErpObjectVariant(IDispatch* object);
// A text result (VT_BSTR) of UTF-8.
Variant ErpTextVariant(std::string_view utf8);

class ErpDispatch : public ComObject<IDispatch, ISupportErrorInfo>
{
public:
    using Lock = std::shared_ptr<std::recursive_mutex>;

    // `source` names the component in error information (its ProgID).
    ErpDispatch(Lock lock, std::wstring source);

    HRESULT QueryInterface(const IID& iid, void** ppv) override;
    HRESULT GetTypeInfoCount(uint32_t* count) override;
    HRESULT GetTypeInfo(uint32_t index, LCID lcid, ITypeInfo** info) override;
    HRESULT GetIDsOfNames(const IID& riid, const OLECHAR** names, uint32_t count, LCID lcid,
                          DISPID* ids) override;
    HRESULT Invoke(DISPID id, const IID& riid, LCID lcid, uint16_t flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, uint32_t* argErr) override;
    HRESULT InterfaceSupportsErrorInfo(const IID& iid) override;

    const Lock& SharedLock() const { return lock_; }
    const std::wstring& Source() const { return source_; }

    // The ERP object of type T behind `object`, or null when it is none of ours (or another type).
    template <class T> static ComPtr<T> Own(IUnknown* object)
    {
        ErpDispatch* self = OwnBase(object);
        T* typed = dynamic_cast<T*>(self);
        ComPtr<T> result(typed);
        if (self != nullptr)
        {
            self->Release();
        }
        return result;
    }

protected:
    ~ErpDispatch() override = default;
    virtual const ErpMembers& Members() const = 0;
    // Runs before a member's work, under the lock: true when it has answered the call itself.
    virtual bool Intercept(DISPID id, ErpCall& call);

private:
    static ErpDispatch* OwnBase(IUnknown* object);
    HRESULT Fail(HRESULT hr, const std::wstring& description);

    Lock lock_;
    std::wstring source_;
};
