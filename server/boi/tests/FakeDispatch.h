#pragma once
// A recording stand-in for an automation object: answers per dispid as the test sets them (a value,
// a function of the arguments, or a failure with a description), binds the names it is given, and
// writes every call it receives into a call log that several objects may share.
#include "com/ComObject.h"
#include "com/ComPtr.h"
#include "com/Unknown.h"
#include "com/Variant.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class FakeDispatch : public ComObject<IDispatch>
{
public:
    struct Call
    {
        DISPID id;
        uint16_t flags;
        // In declared order.
        std::vector<Variant> args;
    };
    // One line per call of any object of the log: "label.dispid(arg,arg)".
    using CallLog = std::vector<std::wstring>;
    using Answer = std::function<HRESULT(const std::vector<Variant>& prmArgs, Variant& prmResult)>;

    static ComPtr<FakeDispatch> Make(std::wstring prmLabel = L"object",
                                     std::shared_ptr<CallLog> prmLogP = nullptr);
    // A record: every dispid answers its value, by method and by property get.
    static ComPtr<FakeDispatch> Record(const std::map<DISPID, Variant>& prmFields,
                                       std::wstring prmLabel = L"record",
                                       std::shared_ptr<CallLog> prmLogP = nullptr);
    // An enumeration over the records ("hasMoreElements" 1, "nextElement" 2, "setFetchSize" 3 when
    // prmFetchSize); an empty entry answers VT_EMPTY.
    static ComPtr<FakeDispatch> Enumeration(std::vector<ComPtr<FakeDispatch>> prmRecords,
                                            bool prmFetchSize = true,
                                            std::shared_ptr<CallLog> prmLogP = nullptr);

    FakeDispatch& On(DISPID prmId, const Variant& prmValue);
    FakeDispatch& On(DISPID prmId, Answer prmAnswer);
    FakeDispatch& OnObject(DISPID prmId, const ComPtr<FakeDispatch>& prmObjectP);
    // The call fails with the code, and the description through the exception information.
    FakeDispatch& Fail(DISPID prmId, HRESULT prmCode, std::wstring prmDescription);
    FakeDispatch& Name(const std::wstring& prmName, DISPID prmId);

    // Read once no other thread calls the object.
    const std::vector<Call>& Calls() const { return calls_; }
    // The calls of one dispid, so far: a test may count while the refresh thread calls.
    std::size_t CountOf(DISPID prmId) const;
    const std::wstring& Label() const { return label_; }
    // A text the test attaches (a date object's time).
    std::wstring tag;

    HRESULT GetTypeInfoCount(uint32_t* prmCount) override;
    HRESULT GetTypeInfo(uint32_t, LCID, ITypeInfo** prmInfo) override;
    HRESULT GetIDsOfNames(const IID&, const OLECHAR** prmNames, uint32_t prmCount, LCID,
                          DISPID* prmIds) override;
    HRESULT Invoke(DISPID prmId, const IID&, LCID, uint16_t prmFlags, DISPPARAMS* prmParams,
                   VARIANT* prmResult, EXCEPINFO* prmException, uint32_t*) override;

private:
    struct Failure
    {
        HRESULT code;
        std::wstring description;
    };

    std::wstring label_;
    std::shared_ptr<CallLog> logP_;
    std::map<DISPID, Answer> answers_;
    std::map<DISPID, Failure> failures_;
    std::map<std::wstring, DISPID> names_;
    mutable std::mutex callsMutex_;
    std::vector<Call> calls_;
};
