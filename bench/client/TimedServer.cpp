/*
 * Wraps a dispatch server so that every Invoke is timed in wall-clock and whole-process CPU
 * seconds, and every BSTR argument that starts with "<?xml" after the call is kept as UTF-8. It
 * also reads resident and peak memory from /proc/self/status and resets the peak through
 * /proc/self/clear_refs. Invoke forwards the call first. It then collects documents while a scope
 * guard, on return, adds the elapsed time, so the copying counts as server time.
 */
#include "TimedServer.h"

#include "com/Bstr.h"

#include <cstdio>
#include <fstream>
#include <string>

#include <malloc.h>
#include <time.h>

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

namespace
{
// A "Vm...:" line of /proc/self/status, in bytes.
std::size_t StatusBytes(const char* prmField)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string field = std::string(prmField) + ":";
    while (std::getline(status, line))
    {
        // The prefix test with the appended colon matches "VmRSS:" but not a longer field name
        // that starts with "VmRSS".
        if (line.rfind(field, 0) == 0)
            return std::stoull(line.substr(field.size())) * 1024;
    }
    // A missing field or an unreadable file reads as 0.
    return 0;
}
} // namespace

std::size_t ResidentBytes()
{
    return StatusBytes("VmRSS");
}

std::size_t PeakResidentBytes()
{
    return StatusBytes("VmHWM");
}

void ResetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

ComPtr<TimedServer> TimedServer::Create(ComPtr<IDispatch> prmServer)
{
    return ComPtr<TimedServer>::Adopt(new TimedServer(std::move(prmServer)));
}

void TimedServer::Reset()
{
    serverSeconds_ = 0;
    serverCpuSeconds_ = 0;
    documents_.clear();
}

HRESULT TimedServer::GetTypeInfoCount(uint32_t* count)
{
    return server_->GetTypeInfoCount(count);
}

HRESULT TimedServer::GetTypeInfo(uint32_t index, LCID locale, ITypeInfo** info)
{
    return server_->GetTypeInfo(index, locale, info);
}

HRESULT TimedServer::GetIDsOfNames(const IID& riid, const OLECHAR** names, uint32_t count, LCID locale,
                                   DISPID* ids)
{
    return server_->GetIDsOfNames(riid, names, count, locale, ids);
}

HRESULT TimedServer::Invoke(DISPID id, const IID& riid, LCID locale, uint16_t flags, DISPPARAMS* params,
                            VARIANT* result, EXCEPINFO* exception, uint32_t* argErr)
{
    const auto start = std::chrono::steady_clock::now();
    const double cpu = ProcessCpuSeconds();
    const HRESULT answer = server_->Invoke(id, riid, locale, flags, params, result, exception, argErr);
    // Taken before collection, so the later size test sees only this call's documents.
    const std::size_t documentsBefore = documents_.size();
    // Keeping the documents is the bench's own work: it counts as the server's.
    struct Count
    {
        std::chrono::steady_clock::time_point start;
        double cpu;
        double& seconds;
        double& cpuSeconds;
        // Runs as Invoke returns, after collection and the marking steps, so their time is added
        // to the server's totals too.
        ~Count()
        {
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            cpuSeconds += ProcessCpuSeconds() - cpu;
        }
    } count{start, cpu, serverSeconds_, serverCpuSeconds_};
    if (SUCCEEDED(answer) && params != nullptr)
    {
        for (uint32_t i = 0; i < params->cArgs; ++i)
        {
            const VARIANT* argument = &params->rgvarg[i];
            // A VARIANT passed by reference is unwrapped one level to reach a BSTR inside it.
            if (argument->vt == (VT_BYREF | VT_VARIANT) && argument->pvarVal != nullptr)
            {
                argument = argument->pvarVal;
            }
            const BSTR* value = argument->vt == (VT_BYREF | VT_BSTR) ? argument->pbstrVal
                                : argument->vt == VT_BSTR            ? &argument->bstrVal
                                                                     : nullptr;
            if (value != nullptr)
            {
                std::string text = BstrToUtf8(*value);
                if (text.rfind("<?xml", 0) == 0)
                {
                    documents_.push_back(std::move(text));
                }
            }
        }
    }
    if (markAnswers_ && documents_.size() > documentsBefore)
    {
        // Read before the trim and the reset, so it still covers the server's work in this call.
        answerPeak_ = PeakResidentBytes();
        // What the server freed goes back first: the client's peak is then of its own blocks,
        // not of room the server left in the heap.
        malloc_trim(0);
        ResetPeakMemory();
        answerResident_ = ResidentBytes();
    }
    return answer;
}
