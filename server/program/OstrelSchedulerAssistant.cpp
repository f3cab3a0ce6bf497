/*
 * Runs and tracks scheduler-assistant requests. Start checks the configured bounds, creates a
 * request-status record owned by the caller's user and starts a PDSchedulerAssistantThread for it.
 * Status, Request, Result and Respond reach a record only through WithOwn, which first drops
 * finished results kept too long and then checks ownership. section_ guards the bounds and the
 * list of runs, and the database's request-status section guards the records; the two are never
 * held at once here. Ended runs leave the list in Reap, and the destructor joins the rest.
 */
#include "program/OstrelSchedulerAssistant.h"

#include "program/OstrelArguments.h"
#include "program/OstrelCallFrame.h"

#include "model/PDDatabase.h"
#include "model/PDFunctions.h"
#include "model/PDLog.h"
#include "model/PDRequestStatus.h"

#include "com/CallContext.h"

#include <cwchar>

#define PD_SOURCE L"OstrelSchedulerAssistant"

namespace
{
// With no caller user name the owner is an empty text, so all requests made inside the process
// share one owner for the per-user bound.
HCString CallerUser()
{
    const std::optional<std::wstring> user = CallerUserName();
    return user ? HCString(*user) : HCString();
}

// An unknown handle and another user's handle get the same refusal.
HRESULT NoRequest()
{
    return OstrelCallFrame::Refuse(E_INVALIDARG, OstrelSchedulerAssistant::theNoRequestText);
}

// Every item of a comma-separated list a kept text, and not more of them than a request moves.
bool ListInBounds(const HCString& prmList)
{
    // items starts at 1 because n commas separate n+1 items. Example: "A,B" checks the length 1 of
    // A, counts a second item at the comma, then checks B and returns true. An empty list is one
    // empty item and passes.
    std::size_t items = 1;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t comma = prmList.Find(L',', start);
        const std::size_t end = comma == HCString::npos ? prmList.size() : comma;
        if (end - start > OstrelArguments::theLongestKeptText)
            return false;
        if (comma == HCString::npos)
            return true;
        // A list of exactly theMostKanbans items passes; one item more fails at its last comma,
        // before that item's length is read.
        if (++items > OstrelSchedulerAssistant::theMostKanbans)
            return false;
        start = comma + 1;
    }
}

// Whether a question document offers the answer: one of its ResponseMsg elements carries it as its
// Value, or carries no Value and so stands for -1, as the client reads it.
bool Offers(const HCString& prmQuestion, int32_t prmAnswer)
{
    const std::wstring& text = prmQuestion.str();
    static const std::wstring element = L"<ResponseMsg";
    for (std::size_t at = text.find(element); at != std::wstring::npos; at = text.find(element, at + 1))
    {
        const std::size_t nameEnd = at + element.size();
        // The character after the name must end it (blank, slash or '>'), so a longer element name
        // that only starts with ResponseMsg is skipped, as is a name at the very end of the text.
        if (nameEnd >= text.size() || std::wcschr(L" \t\r\n/>", text[nameEnd]) == nullptr)
            continue;
        // The attributes are read up to the next '>', or to the end of the text when the tag never
        // closes.
        const std::size_t tagEnd = text.find(L'>', nameEnd);
        const std::wstring tag =
            text.substr(nameEnd, tagEnd == std::wstring::npos ? std::wstring::npos : tagEnd - nameEnd);
        // Example: <ResponseMsg Value="2"/> gives the tag text  Value="2"/, the quoted 2 and value
        // 2; <ResponseMsg/> keeps -1.
        int32_t value = -1;
        const std::size_t name = tag.find(L"Value");
        if (name != std::wstring::npos)
        {
            // Blanks and '=' after the name are skipped; an unquoted value, a missing closing
            // quote or text that is not an integer makes this element offer nothing.
            std::size_t quote = tag.find_first_not_of(L" \t\r\n=", name + 5);
            if (quote == std::wstring::npos || (tag[quote] != L'"' && tag[quote] != L'\''))
                continue;
            const std::size_t close = tag.find(tag[quote], quote + 1);
            if (close == std::wstring::npos ||
                !TextToInteger(HCString(tag.substr(quote + 1, close - quote - 1)), true, value))
                continue;
        }
        if (value == prmAnswer)
            return true;
    }
    return false;
}
} // namespace

// The bounds are replaced whole under section_, and readers copy them under it, so no reader sees
// half of an update.
void OstrelSchedulerAssistant::SetBounds(const Bounds& prmBounds)
{
    HCCriticalSection::Lock lock(section_);
    bounds_ = prmBounds;
}

bool OstrelSchedulerAssistant::ListsInBounds(const HCString& prmKanbanIds, const HCString& prmSeqNos)
{
    return ListInBounds(prmKanbanIds) && ListInBounds(prmSeqNos);
}

void OstrelSchedulerAssistant::DropUncollected(PDDatabase& prmDatabase)
{
    // Only keep is copied out, so section_ is released before the request-status section is taken.
    std::chrono::milliseconds keep;
    {
        HCCriticalSection::Lock lock(section_);
        keep = bounds_.keep;
    }
    const auto now = std::chrono::steady_clock::now();
    HCCriticalSection::Lock lock(prmDatabase.GetRequestStatusSection());
    // Handles are gathered during the walk and released after it, so no record is released while
    // ForEachRequestStatus is visiting them.
    std::vector<int32_t> expired;
    prmDatabase.ForEachRequestStatus(
        [&](const PDRequestStatus& prmRecord)
        {
            // Only finished records expire, timed on the steady clock from their finish; one still
            // running or waiting for an answer is kept however old. With keep zero, every finished
            // record goes at the next call.
            if (prmRecord.IsFinished() && now - prmRecord.GetFinishedAt() >= keep)
                expired.push_back(prmRecord.GetHandle());
        });
    for (const int32_t handle : expired)
    {
        LogMessage(HCString::Formatted(
                       L"The result of scheduler-assistant request %d was not collected in time: it is "
                       L"dropped.",
                       static_cast<int>(handle)),
                   1);
        prmDatabase.ReleaseRequestStatus(handle);
    }
}

OstrelSchedulerAssistant::~OstrelSchedulerAssistant()
{
    // Every run still listed is joined through JoinAll before the assistant's members go.
    JoinAll();
}

// The caller must hold the request-status section, as WithOwn does.
PDRequestStatus* OstrelSchedulerAssistant::FindOwn(PDDatabase& prmDatabase, int32_t prmHandle)
{
    PDRequestStatus* objP = prmDatabase.GetRequestStatus(prmHandle);
    // Inside the process every request is the caller's own; over the network only those its user made.
    const std::optional<std::wstring> user = CallerUserName();
    // A record made by another user is treated as absent, so its handle answers like an unknown
    // one.
    if (objP != nullptr && user && objP->GetOwner() != HCString(*user))
        objP = nullptr;
    if (!PD_ASSERT(objP != NULL))
        return nullptr;
    return objP;
}

HRESULT OstrelSchedulerAssistant::Start(PDDatabase& prmDatabase, const HCString& prmKanbanIds,
                                        const HCString& prmSeqNos, const HCDateEx& prmNewScheduledDate,
                                        int32_t& prmHandle)
{
    // Expired results are dropped first so their records do not count toward the bounds below;
    // Reap only trims the run list.
    Reap();
    DropUncollected(prmDatabase);
    Bounds bounds;
    {
        HCCriticalSection::Lock lock(section_);
        bounds = bounds_;
    }
    const HCString user = CallerUser();
    int32_t handle = 0;
    {
        HCCriticalSection::Lock lock(prmDatabase.GetRequestStatusSection());
        // Every record counts, finished and uncollected ones too, until Result or expiry releases
        // it. Example: with requests 10 and requestsPerUser 2, a user holding two records is
        // refused with theUserFullText formatted with 2 while the server has room; the server
        // bound is checked first.
        std::size_t open = 0;
        std::size_t own = 0;
        prmDatabase.ForEachRequestStatus(
            [&](const PDRequestStatus& prmRecord)
            {
                ++open;
                own += prmRecord.GetOwner() == user ? 1 : 0;
            });
        // A bound met refuses the request before anything of it is made.
        const wchar_t* refusal = open >= bounds.requests         ? theServerFullText
                                 : own >= bounds.requestsPerUser ? theUserFullText
                                                                 : nullptr;
        if (refusal != nullptr)
            return OstrelCallFrame::Refuse(
                E_FAIL,
                HCString::Formatted(refusal, static_cast<int>(refusal == theServerFullText ? open : own)));
        // The record is created and owned inside the same section as the count, so no other Start
        // can slip in between check and creation.
        prmDatabase.CreateRequestStatus(handle);
        prmDatabase.GetRequestStatus(handle)->SetOwner(user);
    }
    std::unique_ptr<PDSchedulerAssistantThread> runP;
    bool started = false;
    try
    {
        // Room for the run before it starts: once it runs, keeping it must not fail.
        {
            HCCriticalSection::Lock lock(section_);
            runPV_.reserve(runPV_.size() + 1);
        }
        // When runMaker_ is set it replaces the thread construction; a maker that returns null
        // counts as a failed start.
        runP = runMaker_ ? runMaker_(&prmDatabase, handle, prmKanbanIds, prmSeqNos, prmNewScheduledDate)
                         : std::make_unique<PDSchedulerAssistantThread>(&prmDatabase, handle, prmKanbanIds,
                                                                        prmSeqNos, prmNewScheduledDate);
        started = runP != nullptr && runP->Start();
    }
    catch (...)
    {
        // An exception from the reservation, the maker, the constructor or Start is treated like a
        // Start that returned false.
        started = false;
    }
    // A record no run will ever finish would only wait for a result that never comes.
    if (!started)
    {
        prmDatabase.ReleaseRequestStatus(handle);
        return OstrelCallFrame::Refuse(E_FAIL, theNotStartedText);
    }
    {
        HCCriticalSection::Lock lock(section_);
        runPV_.push_back(std::move(runP));
    }
    // prmHandle is written only on success; a refused request leaves the caller's value untouched.
    prmHandle = handle;
    return S_OK;
}

template <class Work>
HRESULT OstrelSchedulerAssistant::WithOwn(PDDatabase& prmDatabase, int32_t prmHandle, Work prmWork)
{
    // Expired results are dropped before the lookup, so a handle whose result waited past keep
    // reads as unknown.
    DropUncollected(prmDatabase);
    // The section is held while prmWork runs, so the work sees the record unchanged by other
    // callers and may release it, as Result does.
    HCCriticalSection::Lock lock(prmDatabase.GetRequestStatusSection());
    PDRequestStatus* objP = FindOwn(prmDatabase, prmHandle);
    return objP != nullptr ? prmWork(*objP) : NoRequest();
}

HRESULT OstrelSchedulerAssistant::Status(PDDatabase& prmDatabase, int32_t prmHandle, int32_t& prmStatus)
{
    return WithOwn(prmDatabase, prmHandle,
                   [&](const PDRequestStatus& prmRecord)
                   {
                       // The checks run in order and the last true one wins: finished beats a
                       // pending question, which beats running. So a running record with a
                       // question pending reads 0.
                       int32_t* prmResP = &prmStatus;
                       *prmResP = -1;
                       if (prmRecord.IsRunning())
                           *prmResP = 1;
                       if (prmRecord.IsQuestionPending())
                           *prmResP = 0;
                       if (prmRecord.IsFinished())
                           *prmResP = 2;
                       // -1 stays only for a record in none of the three states, and even then
                       // S_OK is returned.
                       PD_ASSERT(*prmResP != -1);
                       return S_OK;
                   });
}

HRESULT OstrelSchedulerAssistant::Request(PDDatabase& prmDatabase, int32_t prmHandle, HCString& prmRequest)
{
    return WithOwn(prmDatabase, prmHandle,
                   [&](const PDRequestStatus& prmRecord)
                   {
                       prmRequest = prmRecord.GetRequest();
                       return S_OK;
                   });
}

HRESULT OstrelSchedulerAssistant::Result(PDDatabase& prmDatabase, int32_t prmHandle, HCString& prmResult)
{
    const HRESULT hr = WithOwn(prmDatabase, prmHandle,
                               [&](const PDRequestStatus& prmRecord)
                               {
                                   // The run still writes the record; its result is not final yet.
                                   if (!prmRecord.IsFinished())
                                       return OstrelCallFrame::Refuse(E_FAIL, theUnfinishedText);
                                   // The result is copied before the record is released; after
                                   // that, every later call finds the handle unknown.
                                   prmResult = prmRecord.GetResult();
                                   prmDatabase.ReleaseRequestStatus(prmHandle);
                                   return S_OK;
                               });
    // The finished run's lists go with its record.
    Reap();
    return hr;
}

HRESULT OstrelSchedulerAssistant::Respond(PDDatabase& prmDatabase, int32_t prmHandle, int32_t prmResponse)
{
    return WithOwn(prmDatabase, prmHandle,
                   [&](PDRequestStatus& prmRecord)
                   {
                       // An answer the waiting question does not offer would be taken as some other
                       // answer by the rules: it is refused and the question stays open. One that
                       // comes when no question waits (after a question gave up waiting) is no
                       // answer to any question and is taken as before: the next question starts
                       // without an answer.
                       if (prmRecord.IsQuestionPending() && !Offers(prmRecord.GetRequest(), prmResponse))
                           return OstrelCallFrame::Refuse(
                               E_INVALIDARG,
                               HCString::Formatted(theNotOfferedText, static_cast<int>(prmResponse)));
                       // The answer is stored as decimal text: a response of 3 becomes "3".
                       prmRecord.SetAnswer(HCString::Formatted(L"%d", static_cast<int>(prmResponse)));
                       prmRecord.SetQuestionPending(false);
                       return S_OK;
                   });
}

void OstrelSchedulerAssistant::Reap()
{
    std::vector<std::unique_ptr<PDSchedulerAssistantThread>> ended;
    {
        HCCriticalSection::Lock lock(section_);
        for (auto pos = runPV_.begin(); pos != runPV_.end();)
        {
            // A run stays listed only while it reports running and not finished; the others are
            // moved into ended and destroyed when it goes out of scope.
            if ((*pos)->IsRunning() && !(*pos)->HasFinished())
                ++pos;
            else
            {
                ended.push_back(std::move(*pos));
                pos = runPV_.erase(pos);
            }
        }
    }
    // Their destructors join outside the section; a finished run's thread ends without waiting.
}

std::size_t OstrelSchedulerAssistant::GetNbRuns()
{
    // Reaping first makes the count cover only runs still running.
    Reap();
    HCCriticalSection::Lock lock(section_);
    return runPV_.size();
}

void OstrelSchedulerAssistant::JoinAll()
{
    std::vector<std::unique_ptr<PDSchedulerAssistantThread>> runs;
    {
        HCCriticalSection::Lock lock(section_);
        // The list is swapped out under section_, so runs added after the swap are not joined by
        // this call.
        runs.swap(runPV_);
    }
    // The runs are destroyed after the lock is released, so no destructor waits for its thread
    // while holding section_.
    runs.clear();
}
