#pragma once
// The scheduler assistant's side of the server interface: requests started on assistant threads,
// and the status handles through which their client follows and answers them.
//
// A handle answers only the user whose call made it (calls from inside the process are not
// restricted); any other caller, and a handle without record, get E_INVALIDARG. The record map and
// every field of a record are read and written under the database's request-status section.
//
// Requests are bounded: each has a thread and a record, so no caller may make them without end. A
// request is open from its start until its result is collected, or dropped once it has waited
// uncollected for the keep time; a start beyond the open requests allowed in all or to one user is
// refused and makes nothing.
#include "rules/PDSchedulerAssistantThread.h"

#include "com/HResult.h"
#include "halcyn/HCCriticalSection.h"
#include "halcyn/HCDateEx.h"
#include "halcyn/HCString.h"

#include <chrono>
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
    // With the answer given.
    static constexpr const wchar_t* theNotOfferedText = L"The question waiting does not offer the answer %d.";
    static constexpr const wchar_t* theNotStartedText = L"The scheduler assistant could not be started.";
    // Formats of the refusals of a bound met, with the number of requests open.
    static constexpr const wchar_t* theServerFullText =
        L"The server has %d scheduler-assistant requests open, as many as it takes; try again once one has "
        L"ended.";
    static constexpr const wchar_t* theUserFullText =
        L"This user has %d scheduler-assistant requests open, as many as one user may; collect their results "
        L"first.";
    // The most kanbans one request moves; each of their ids and sequence numbers is a kept text.
    static constexpr std::size_t theMostKanbans = 1000;

    struct Bounds
    {
        std::size_t requests = 16;
        std::size_t requestsPerUser = 4;
        std::chrono::milliseconds keep = std::chrono::minutes(5);
    };
    void SetBounds(const Bounds& prmBounds);

    // Whether the lists of a request are within the bounds of kept texts: at most theMostKanbans
    // items, none longer than the longest kept text.
    static bool ListsInBounds(const HCString& prmKanbanIds, const HCString& prmSeqNos);

    // Joins the runs still going; the database must outlive them.
    ~OstrelSchedulerAssistant();

    // A new request with its handle, its run started; E_FAIL (the record released) when the run
    // cannot be made or started.
    HRESULT Start(PDDatabase& prmDatabase, const HCString& prmKanbanIds, const HCString& prmSeqNos,
                  const HCDateEx& prmNewScheduledDate, int32_t& prmHandle);
    // 2 finished, 0 a question waits, 1 running, -1 not started (logged).
    HRESULT Status(PDDatabase& prmDatabase, int32_t prmHandle, int32_t& prmStatus);
    HRESULT Request(PDDatabase& prmDatabase, int32_t prmHandle, HCString& prmRequest);
    // The result of a finished request, whose handle ends with it and whose memory is given back;
    // an unfinished one is E_FAIL and keeps its record.
    HRESULT Result(PDDatabase& prmDatabase, int32_t prmHandle, HCString& prmResult);
    HRESULT Respond(PDDatabase& prmDatabase, int32_t prmHandle, int32_t prmResponse);

    // Makes the run of a request (by default a new assistant thread); a maker that throws or makes
    // none stands for a run that cannot be made.
    using RunMaker = std::function<std::unique_ptr<PDSchedulerAssistantThread>(
        PDDatabase*, int32_t, const HCString&, const HCString&, const HCDateEx&)>;
    void SetRunMaker(RunMaker prmMaker) { runMaker_ = std::move(prmMaker); }

    // The runs not yet joined.
    std::size_t GetNbRuns();
    // Frees the runs whose thread has ended or whose request has finished (their thread ends
    // without waiting for anything); those still going are kept.
    void Reap();
    // Waits for every run (tests, and the manager's end).
    void JoinAll();

private:
    // The caller's record; none (logged) without one or for another user's handle. The caller
    // holds the request-status section.
    static PDRequestStatus* FindOwn(PDDatabase& prmDatabase, int32_t prmHandle);
    // The work on the caller's record, under the section; E_INVALIDARG without one. Results left
    // uncollected too long are dropped first.
    template <class Work> HRESULT WithOwn(PDDatabase& prmDatabase, int32_t prmHandle, Work prmWork);
    // Releases the records whose result has waited the keep time (each logged).
    void DropUncollected(PDDatabase& prmDatabase);

    RunMaker runMaker_;
    Bounds bounds_;
    HCCriticalSection section_;
    std::vector<std::unique_ptr<PDSchedulerAssistantThread>> runPV_;
};
