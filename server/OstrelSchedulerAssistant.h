#pragma once
// The scheduler assistant's side of the server interface: requests started on assistant threads,
// and the status handles through which their client follows and answers them.
//
// A handle answers only the user whose call made it (calls from inside the process are not
// restricted); any other caller, and a handle without record, get E_INVALIDARG. The record map and
// every field of a record are read and written under the database's request-status section.
#include "PDSchedulerAssistantThread.h"

#include "com/HResult.h"
#include "halcyn/HCCriticalSection.h"
#include "halcyn/HCDateEx.h"
#include "halcyn/HCString.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class PDDatabase;
class PDRequestStatus;

class OstrelSchedulerAssistant
{
public:
    static constexpr const wchar_t* theUnfinishedText = L"The request has not finished.";
    static constexpr const wchar_t* theNoRequestText = L"The handle names no request of this user.";
    static constexpr const wchar_t* theNotStartedText = L"The scheduler assistant could not be started.";

    // Joins the runs still going; the database must outlive them.
    ~OstrelSchedulerAssistant();

    // A new request with its handle, its run started; E_FAIL (the record released) when the run
    // cannot be made or started.
    HRESULT Start(PDDatabase& prmDatabase, const HCString& prmKanbanIds, const HCString& prmSeqNos,
                  const HCDateEx& prmNewScheduledDate, int32_t& prmHandle);
    // 2 finished, 0 a question waits, 1 running, -1 not started (logged).
    static HRESULT Status(PDDatabase& prmDatabase, int32_t prmHandle, int32_t& prmStatus);
    static HRESULT Request(PDDatabase& prmDatabase, int32_t prmHandle, HCString& prmRequest);
    // The result of a finished request, whose handle ends with it; an unfinished one is E_FAIL and
    // keeps its record.
    static HRESULT Result(PDDatabase& prmDatabase, int32_t prmHandle, HCString& prmResult);
    static HRESULT Respond(PDDatabase& prmDatabase, int32_t prmHandle, int32_t prmResponse);

    // Makes the run of a request (by default a new assistant thread); a maker that throws or makes
    // none stands for a run that cannot be made.
    using RunMaker = std::function<std::unique_ptr<PDSchedulerAssistantThread>(
        PDDatabase*, int32_t, const HCString&, const HCString&, const HCDateEx&)>;
    void SetRunMaker(RunMaker prmMaker) { runMaker_ = std::move(prmMaker); }

    // The runs not yet joined.
    std::size_t GetNbRuns();
    // Waits for every run (tests, and the manager's end).
    void JoinAll();

private:
    // The caller's record; none (logged) without one or for another user's handle. The caller
    // holds the request-status section.
    static PDRequestStatus* FindOwn(PDDatabase& prmDatabase, int32_t prmHandle);
    // The work on the caller's record, under the section; E_INVALIDARG without one.
    template <class Work> static HRESULT WithOwn(PDDatabase& prmDatabase, int32_t prmHandle, Work prmWork);
    // Frees the runs whose thread has ended.
    void Reap();

    RunMaker runMaker_;
    HCCriticalSection section_;
    std::vector<std::unique_ptr<PDSchedulerAssistantThread>> runPV_;
};
