#define PD_SOURCE L"Src/PDSchedulerAssistantThread"
#include "rules/PDSchedulerAssistantThread.h"

#include "model/PDDBLock.h"
#include "model/PDDatabase.h"
#include "model/PDErrorCode.h"
#include "model/PDException.h"
#include "model/PDFunctions.h"
#include "model/PDLog.h"
#include "model/PDMeta.h"
#include "model/PDRequestStatus.h"
#include "rules/PDDBLockManager.h"
#include "rules/PDObjectHolder.h"
#include "rules/PDRuleBinding.h"
#include "rules/PDRunContext.h"

#include "com/Apartment.h"
#include "deducta/DXAPIGoal.h"
#include "deducta/DXAPIGoalException.h"
#include "deducta/DXAccessParser.h"
#include "deducta/DXCPPObjectHolder.h"
#include "deducta/DXLog.h"
#include "deducta/DXParser.h"
#include "deducta/DXTransaction.h"
#include "halcyn/HCConfigFile.h"
#include "halcyn/HCException.h"

#include <chrono>
#include <cwchar>
#include <memory>
#include <thread>

namespace
{
// The items of one list, as ParseKanbanLists reads them.
std::vector<HCString> SplitList(const HCString& prmText)
{
    std::vector<HCString> items;
    std::size_t start = 0;
    while (start <= prmText.size())
    {
        const std::size_t comma = prmText.Find(L',', start);
        const HCString item = prmText.SubStr(start, comma == HCString::npos ? HCString::npos : comma - start);
        if (item.empty())
            break; // an empty item ends the list; at the very end it is only the last comma's
        items.push_back(item);
        if (comma == HCString::npos)
            break;
        start = comma + 1;
    }
    return items;
}

// The configuration read and checked when the database was connected: the knowledge base's file is
// taken from it, never from the file read again.
const HCConfigFile& Configuration(PDDatabase* prmDatabaseP)
{
    static const HCConfigFile none;
    PDMeta* metaP = prmDatabaseP->GetMetaP();
    if (metaP == nullptr || metaP->GetConfigFile() == nullptr)
        return none;
    return *metaP->GetConfigFile();
}
} // namespace

PDSchedulerAssistantThread::PDSchedulerAssistantThread(PDDatabase* prmDatabaseP, int32_t prmStatusHandle,
                                                       const HCString& prmKanbanIds,
                                                       const HCString& prmSeqNos,
                                                       const HCDateEx& prmNewScheduledDate)
    : databaseP_(prmDatabaseP), statusHandle_(prmStatusHandle), kanbanIds_(prmKanbanIds), seqNos_(prmSeqNos),
      newScheduledDate_(prmNewScheduledDate), unknownText_(theUnknownText)
{
}

PDSchedulerAssistantThread::~PDSchedulerAssistantThread()
{
    Join();
}

bool PDSchedulerAssistantThread::ParseKanbanLists(const HCString& prmKanbanIds, const HCString& prmSeqNos,
                                                  std::vector<HCString>& prmIdList,
                                                  std::vector<uint32_t>& prmSeqNoList)
{
    prmIdList.clear();
    prmSeqNoList.clear();
    if (prmKanbanIds.empty() || prmSeqNos.empty())
        return false;
    prmIdList = SplitList(prmKanbanIds);
    for (const HCString& item : SplitList(prmSeqNos))
    {
        int32_t seqNo = 0;
        if (!TextToInteger(item, false, seqNo))
            return false;
        prmSeqNoList.push_back(static_cast<uint32_t>(seqNo));
    }
    return prmIdList.size() == prmSeqNoList.size();
}

void PDSchedulerAssistantThread::Run()
{
    // Whatever ends the run, memory that ran out among it, its record is finished with a result.
    HRESULT hRes = E_FAIL;
    HCString result;
    try
    {
        hRes = CoInitialize(nullptr);
        if (!SUCCEEDED(hRes))
            LogAssertion(L"SUCCEEDED(hRes)", PD_SOURCE, __LINE__);
        SetRecord(true, HCString());
        std::vector<HCString> idList;
        std::vector<uint32_t> seqNoList;
        if (!ParseKanbanLists(kanbanIds_, seqNos_, idList, seqNoList))
            result = theListText;
        else
            result = ResolveGoals(idList, seqNoList);
    }
    catch (...)
    {
        result = std::move(unknownText_);
    }
    Finish(std::move(result));
    if (SUCCEEDED(hRes))
        CoUninitialize();
}

HCString PDSchedulerAssistantThread::ResolveGoals(const std::vector<HCString>& prmIdList,
                                                  const std::vector<uint32_t>& prmSeqNoList)
{
    RegisterCppMeta();
    PDDBLockManager lockManager(databaseP_);
    PDRunContext context(databaseP_, statusHandle_, &lockManager);
    PDRunContext::Scope scope(context);
    HCString error;
    try
    {
        DXTransaction transaction;
        HCString refused;
        DXParser* parserP =
            DXAccessParser(&transaction, theKnowledgeBase).GetParser(Configuration(databaseP_), &refused);
        if (parserP == nullptr && !refused.empty())
        {
            refused[0] = L'T';
            return theRefusedBaseCode + refused + L".";
        }
        if (parserP == nullptr)
        {
            PD_ASSERT_FAILED();
            return theNoBaseText;
        }
        std::unique_ptr<DXVirtualCPPObjectHolder> database(
            DXObjectType::Of<PDDatabase>().NewHolder(databaseP_, false));
        std::unique_ptr<DXVirtualCPPObjectHolder> manager(
            DXObjectType::Of<PDDBLockManager>().NewHolder(&lockManager, false));
        HCString response = L"1";
        bool displayWarnings = true;
        for (std::size_t i = 0; i < prmIdList.size(); ++i)
        {
            if (response == L"4")
                break;
            const bool lastKanban = i + 1 == prmIdList.size();
            unsigned long seqNo = prmSeqNoList[i];
            HCString answer = response;
            DXAPIGoal goal(&transaction, parserP, theGoalText);
            DXAPIBindGenericInputTerm(&goal, L"_Database", L"CPPObjectP", database.get());
            DXAPIBindGenericInputTerm(&goal, L"_StatusHandle", L"INT", &statusHandle_);
            DXAPIBindGenericInputTerm(&goal, L"_LockManager", L"CPPObjectP", manager.get());
            DXAPIBindGenericInputTerm(&goal, L"_KanbanID", L"STRING", &prmIdList[i]);
            DXAPIBindGenericInputTerm(&goal, L"_SeqNo", L"ULONG", &seqNo);
            DXAPIBindGenericInputTerm(&goal, L"_NewScheduledDate", L"DATE", &newScheduledDate_);
            DXAPIBindGenericInputTerm(&goal, L"_LastKanban", L"BOOL", &lastKanban);
            DXAPIBindGenericInputTerm(&goal, L"_DisplayWarnings", L"BOOL", &displayWarnings);
            DXAPIBindGenericOutputTerm(&goal, L"_Response", L"STRING", &answer);
            DXAPISolutionSet solutions = goal.Resolve();
            // Without exactly one answer nothing tells whether the kanban moved: the run stops
            // rather than report a move that may not have been made.
            if (solutions.Size() != 1)
            {
                lockManager.Unlock();
                return theNoAnswerText + prmIdList[i] + HCString::Formatted(L":%lu.", seqNo);
            }
            solutions.First();
            response = answer;
            if (response == L"2")
                displayWarnings = false;
        }
    }
    catch (const DXAPIGoalException& e)
    {
        error = e.Msg();
    }
    catch (const HCException& e)
    {
        error = e.GetMessage();
    }
    catch (...)
    {
        error = theUnknownText;
    }
    lockManager.Unlock();
    return error;
}

void PDSchedulerAssistantThread::Finish(HCString prmResult) noexcept
{
    // Kanbans the rules left reserved would never move again. The model changes, so the update
    // lock is needed; it is asked for again until it is had, since giving up would leave them so.
    try
    {
        for (;;)
        {
            try
            {
                PDDBLock lock(databaseP_, PD_UPDATE);
                databaseP_->ResetBeingScheduled(statusHandle_);
                // Still under the lock: whoever holds it next finds this run finished.
                finished_ = true;
                break;
            }
            catch (const PDException& e)
            {
                if (e.GetCode() != PD_E_LOCK_TIMEOUT)
                {
                    LogMessage(HCString(L"The reservations of request ") +
                                   HCString::Formatted(L"%d", statusHandle_) +
                                   L" were given back with an error: " + e.ToString(),
                               1);
                    break;
                }
            }
            catch (...)
            {
                LogMessage(
                    HCString::Formatted(L"The reservations of request %d were given back with an error.",
                                        statusHandle_),
                    1);
                break;
            }
        }
    }
    catch (...)
    {
        // Only a log line was lost; the record is finished all the same.
    }
    // Set before the record is finished, so that a client who sees it finished finds the run
    // joinable at once (the reservations given back with an error set it here).
    finished_ = true;
    try
    {
        SetRecord(false, std::move(prmResult));
    }
    catch (...)
    {
        // Only the failed check of a record gone could throw: there is nothing left to finish.
    }
}

void PDSchedulerAssistantThread::SetRecord(bool prmRunning, HCString prmResult)
{
    HCCriticalSection::Lock ownLock(section_);
    HCCriticalSection::Lock lock(databaseP_->GetRequestStatusSection());
    PDRequestStatus* statusP = databaseP_->GetRequestStatus(statusHandle_);
    if (PD_ASSERT(statusP != NULL))
    {
        // Running, the question counts as pending until the first answer.
        statusP->SetQuestionPending(prmRunning);
        statusP->SetRunning(prmRunning);
        statusP->SetResult(std::move(prmResult));
        statusP->SetFinished(!prmRunning);
    }
}
