#pragma once
// The board server of this process as the client reaches it, with the time spent inside its calls
// counted and every XML document it answers kept, so that a measure of a window can take the
// server's share out and set the client's share beside parsing the same documents.
#include "com/ComObject.h"
#include "com/ComPtr.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

// The CPU time of the whole process so far, every thread's.
double ProcessCpuSeconds();
// The process's resident memory now, and its peak since the last ResetPeakMemory (or its start).
std::size_t ResidentBytes();
std::size_t PeakResidentBytes();
void ResetPeakMemory();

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
    // The XML documents answered since Reset, in the order of the calls, in UTF-8 (a plant's
    // whole status document is hundreds of megabytes).
    const std::vector<std::string>& Documents() const { return documents_; }
    std::vector<std::string> TakeDocuments() { return std::move(documents_); }
    // When set, each answer that carries a document gives the freed heap back and resets the peak
    // of the process's memory as it leaves the server, so that the peak after it is the client's alone, and
    // notes the memory then.
    void SetMarkAnswers(bool prmMark) { markAnswers_ = prmMark; }
    std::size_t AnswerResidentBytes() const { return answerResident_; }
    // The process's peak as the answer left the server (since the last reset of the peak).
    std::size_t AnswerPeakBytes() const { return answerPeak_; }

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
    std::vector<std::string> documents_;
    bool markAnswers_ = false;
    std::size_t answerResident_ = 0;
    std::size_t answerPeak_ = 0;
};
