#pragma once
// The board server of this process as the client reaches it, with the time spent inside its calls
// counted and every XML document it answers kept, so that a measure of a window can take the
// server's share out and set the client's share beside parsing the same documents.
#include "com/ComObject.h"
#include "com/ComPtr.h"

#include <chrono>
#include <string>
#include <vector>

// The CPU time of the whole process so far, every thread's.
double ProcessCpuSeconds();

class TimedServer : public ComObject<IDispatch>
{
public:
    // A new proxy of the server object; the caller holds its one reference.
    static ComPtr<TimedServer> Create(ComPtr<IDispatch> prmServer);

    // Forgets the time and the documents counted so far.
    void Reset();
    double ServerSeconds() const { return serverSeconds_; }
    // The process's CPU time inside the calls, every thread's: the server may spread a call over
    // threads of its own.
    double ServerCpuSeconds() const { return serverCpuSeconds_; }
    // The XML documents answered since Reset, in the order of the calls.
    const std::vector<std::wstring>& Documents() const { return documents_; }

    HRESULT GetTypeInfoCount(uint32_t* count) override;
    HRESULT GetTypeInfo(uint32_t index, LCID locale, ITypeInfo** info) override;
    HRESULT GetIDsOfNames(const IID& riid, const OLECHAR** names, uint32_t count, LCID locale,
                          DISPID* ids) override;
    HRESULT Invoke(DISPID id, const IID& riid, LCID locale, uint16_t flags, DISPPARAMS* params,
                   VARIANT* result, EXCEPINFO* exception, uint32_t* argErr) override;

private:
    explicit TimedServer(ComPtr<IDispatch> prmServer) : server_(std::move(prmServer)) {}

    ComPtr<IDispatch> server_;
    double serverSeconds_ = 0;
    double serverCpuSeconds_ = 0;
    std::vector<std::wstring> documents_;
};
