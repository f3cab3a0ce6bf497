/*
 * Implements the scripted IDispatch fake. On, OnObject and Fail fill per-DISPID tables of answers
 * and failures, and Name maps member names to DISPIDs for GetIDsOfNames. Invoke records each call,
 * writes a log line and then answers from those tables. Record and Enumeration are built on the
 * same mechanism; an enumeration is two named members sharing one cursor.
 */
#include "boi/tests/FakeDispatch.h"

#include "com/Bstr.h"
#include "com/Utf.h"

#include <sstream>

ComPtr<FakeDispatch> FakeDispatch::Make(std::wstring prmLabel, std::shared_ptr<CallLog> prmLogP)
{
    ComPtr<FakeDispatch> objectP = ComPtr<FakeDispatch>::Adopt(new FakeDispatch());
    objectP->label_ = std::move(prmLabel);
    objectP->logP_ = std::move(prmLogP);
    return objectP;
}

ComPtr<FakeDispatch> FakeDispatch::Record(const std::map<DISPID, Variant>& prmFields, std::wstring prmLabel,
                                          std::shared_ptr<CallLog> prmLogP)
{
    ComPtr<FakeDispatch> recordP = Make(std::move(prmLabel), std::move(prmLogP));
    // Each field becomes a fixed answer, so a record answers the same value on every read.
    for (const auto& [id, value] : prmFields)
        recordP->On(id, value);
    return recordP;
}

ComPtr<FakeDispatch> FakeDispatch::Enumeration(std::vector<ComPtr<FakeDispatch>> prmRecords,
                                               bool prmFetchSize, std::shared_ptr<CallLog> prmLogP)
{
    ComPtr<FakeDispatch> enumP = Make(L"enumeration", std::move(prmLogP));
    // setFetchSize is named and answered only when prmFetchSize is set; otherwise looking it up
    // fails as an unknown name.
    enumP->Name(L"hasMoreElements", 1).Name(L"nextElement", 2);
    if (prmFetchSize)
        enumP->Name(L"setFetchSize", 3).On(3, Variant());
    // Both answers capture the same records and cursor, so hasMoreElements sees what nextElement
    // consumed: with two records the calls give true, first, true, second, false, empty.
    auto records = std::make_shared<std::vector<ComPtr<FakeDispatch>>>(std::move(prmRecords));
    auto next = std::make_shared<std::size_t>(0);
    enumP->On(1,
              [records, next](const std::vector<Variant>&, Variant& prmResult)
              {
                  prmResult = Variant(*next < records->size());
                  return S_OK;
              });
    enumP->On(2,
              [records, next](const std::vector<Variant>&, Variant& prmResult)
              {
                  // Past the end, nextElement returns an empty variant with S_OK rather than an
                  // error.
                  prmResult.Clear();
                  if (*next >= records->size())
                      return S_OK;
                  // The cursor advances even for a null entry, which is answered as an empty
                  // variant.
                  const ComPtr<FakeDispatch>& recordP = (*records)[(*next)++];
                  if (recordP)
                  {
                      prmResult.vt = VT_DISPATCH;
                      prmResult.pdispVal = recordP.get();
                      recordP->AddRef();
                  }
                  return S_OK;
              });
    return enumP;
}

FakeDispatch& FakeDispatch::On(DISPID prmId, const Variant& prmValue)
{
    return On(prmId,
              [prmValue](const std::vector<Variant>&, Variant& prmResult)
              {
                  prmResult = prmValue;
                  return S_OK;
              });
}

FakeDispatch& FakeDispatch::On(DISPID prmId, Answer prmAnswer)
{
    // Setting an answer clears any Fail for the same DISPID; because Invoke checks failures first,
    // a Fail set later wins over this answer.
    failures_.erase(prmId);
    answers_[prmId] = std::move(prmAnswer);
    return *this;
}

FakeDispatch& FakeDispatch::OnObject(DISPID prmId, const ComPtr<FakeDispatch>& prmObjectP)
{
    ComPtr<FakeDispatch> objectP = prmObjectP;
    return On(prmId,
              [objectP](const std::vector<Variant>&, Variant& prmResult)
              {
                  prmResult.Clear();
                  if (objectP)
                  {
                      prmResult.vt = VT_DISPATCH;
                      prmResult.pdispVal = objectP.get();
                      objectP->AddRef();
                  }
                  return S_OK;
              });
}

FakeDispatch& FakeDispatch::Fail(DISPID prmId, HRESULT prmCode, std::wstring prmDescription)
{
    failures_[prmId] = Failure{prmCode, std::move(prmDescription)};
    return *this;
}

FakeDispatch& FakeDispatch::Name(const std::wstring& prmName, DISPID prmId)
{
    names_[prmName] = prmId;
    return *this;
}

std::size_t FakeDispatch::CountOf(DISPID prmId) const
{
    // Counting takes the same mutex Invoke takes when it appends a call.
    std::lock_guard<std::mutex> lock(callsMutex_);
    std::size_t count = 0;
    for (const Call& call : calls_)
        count += call.id == prmId ? 1 : 0;
    return count;
}

HRESULT FakeDispatch::GetTypeInfoCount(uint32_t* prmCount)
{
    *prmCount = 0;
    return S_OK;
}

HRESULT FakeDispatch::GetTypeInfo(uint32_t, LCID, ITypeInfo** prmInfo)
{
    *prmInfo = nullptr;
    return E_NOTIMPL;
}

HRESULT FakeDispatch::GetIDsOfNames(const IID&, const OLECHAR** prmNames, uint32_t prmCount, LCID,
                                    DISPID* prmIds)
{
    HRESULT hr = S_OK;
    for (uint32_t i = 0; i < prmCount; ++i)
    {
        const std::wstring name = Utf16ToWide(prmNames[i]);
        const auto pos = names_.find(name);
        // An unknown name gets DISPID_UNKNOWN and makes the whole call return DISP_E_UNKNOWNNAME,
        // while known names in the same call are still filled in.
        prmIds[i] = pos != names_.end() ? pos->second : DISPID_UNKNOWN;
        if (pos == names_.end())
            hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT FakeDispatch::Invoke(DISPID prmId, const IID&, LCID, uint16_t prmFlags, DISPPARAMS* prmParams,
                             VARIANT* prmResult, EXCEPINFO* prmException, uint32_t*)
{
    Call call{prmId, prmFlags, {}};
    // DISPPARAMS holds arguments last first, so walking it backwards stores them in call order.
    for (uint32_t i = prmParams != nullptr ? prmParams->cArgs : 0; i > 0; --i)
        call.args.emplace_back(prmParams->rgvarg[i - 1]);
    if (logP_)
    {
        std::wostringstream line;
        // Each call is logged as label.id(args), for example period.105(x,<object>); an argument
        // that cannot become text leaves an empty slot.
        line << label_ << L'.' << prmId << L'(';
        for (std::size_t i = 0; i < call.args.size(); ++i)
        {
            Variant text(call.args[i]);
            line << (i > 0 ? L"," : L"");
            if (text.Type() == VT_DISPATCH)
                line << L"<object>";
            else if (SUCCEEDED(text.ChangeType(VT_BSTR)))
                line << BstrToWide(text.bstrVal);
        }
        line << L')';
        logP_->push_back(line.str());
    }
    {
        std::lock_guard<std::mutex> lock(callsMutex_);
        calls_.push_back(call);
    }
    if (const auto failure = failures_.find(prmId); failure != failures_.end())
    {
        // Without an EXCEPINFO the failure code is returned directly; with one, the code and
        // description go there and the call returns DISP_E_EXCEPTION.
        if (prmException == nullptr)
            return failure->second.code;
        *prmException = EXCEPINFO{};
        prmException->scode = failure->second.code;
        prmException->bstrDescription = SysAllocString(WideToUtf16(failure->second.description).c_str());
        return DISP_E_EXCEPTION;
    }
    const auto answer = answers_.find(prmId);
    // A DISPID with neither an answer nor a failure is reported as DISP_E_MEMBERNOTFOUND.
    if (answer == answers_.end())
        return DISP_E_MEMBERNOTFOUND;
    Variant result;
    const HRESULT hr = answer->second(call.args, result);
    // When the caller asks for no result, the answer's value is dropped with the local Variant;
    // the answer's HRESULT is returned in both cases.
    if (prmResult != nullptr)
        *prmResult = result.Detach();
    return hr;
}
