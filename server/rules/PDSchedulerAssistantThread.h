#pragma once
// One scheduler-assistant request carried out on a thread of its own: the knowledge base "RAVO"
// resolves its goal once per kanban of the request and reports through the request's status record.
// Whatever the run ends with, its status record is finished and every kanban the request still
// holds reserved is given back.
//
// The object is owned by whoever starts it (the manager keeps it until its thread has ended and
// then joins and frees it): a thread that freed its own object would destroy the thread handle it
// still runs on.
#include "halcyn/HCCriticalSection.h"
#include "halcyn/HCDateEx.h"
#include "halcyn/HCString.h"
#include "halcyn/HCThreadObject.h"

#include <atomic>
#include <cstdint>
#include <vector>

class DXTransaction;
class PDDatabase;

class PDSchedulerAssistantThread : public HCThreadObject
{
public:
    PDSchedulerAssistantThread(PDDatabase* prmDatabaseP, int32_t prmStatusHandle,
                               const HCString& prmKanbanIds, const HCString& prmSeqNos,
                               const HCDateEx& prmNewScheduledDate);
    ~PDSchedulerAssistantThread() override;

    // Splits the two comma-separated lists: items are kept as they are, an empty item at the end
    // is dropped and an empty item before a comma ends the list. False when either text is empty
    // or the two give different counts.
    static bool ParseKanbanLists(const HCString& prmKanbanIds, const HCString& prmSeqNos,
                                 std::vector<HCString>& prmIdList, std::vector<uint32_t>& prmSeqNoList);

    // The goal resolved once per kanban.
    static constexpr const wchar_t* theGoalText =
        L"rSA_ChangeKanbanDate(_Database, _StatusHandle, _LockManager, _KanbanID, _SeqNo, "
        L"_NewScheduledDate, _LastKanban, _DisplayWarnings, _Response)..";
    static constexpr const wchar_t* theKnowledgeBase = L"RAVO";
    static constexpr const wchar_t* theListText = L"Invalid sequence of kanban Id's and seq no's!";
    static constexpr const wchar_t* theUnknownText = L"Unknown error has occured";
    static constexpr const wchar_t* theNoBaseText =
        L"-2147467259||The knowledge base RAVO could not be loaded.";
    // E_ACCESSDENIED, followed by why the knowledge base's file (or one it loads) is not loaded
    // (another user could have written it or put it there), naming the file.
    static constexpr const wchar_t* theRefusedBaseCode = L"-2147024891||";
    // Followed by the kanban's key and a full stop.
    static constexpr const wchar_t* theNoAnswerText =
        L"-2147467259||The scheduler assistant rules gave no answer for kanban ";

    // True once the request's reservations are given back: what is left of the run (its record
    // finished, its thread's end) waits for nothing, so a join of it returns at once.
    bool HasFinished() const { return finished_.load(); }

protected:
    void Run() override;

private:
    // The run's error text, empty when every goal ended normally.
    HCString ResolveGoals(const std::vector<HCString>& prmIdList, const std::vector<uint32_t>& prmSeqNoList);
    // The last step of every run: the request's reservations given back and the record finished.
    void Finish(HCString prmResult) noexcept;
    // The record at the run's start (running) and end (finished with the result, which it takes
    // without a copy).
    void SetRecord(bool prmRunning, HCString prmResult);

    PDDatabase* databaseP_;
    int32_t statusHandle_;
    HCString kanbanIds_;
    HCString seqNos_;
    HCDateEx newScheduledDate_;
    // The result of a run that failed outside its goals, made with the object so that no memory is
    // needed to give it.
    HCString unknownText_;
    HCCriticalSection section_;
    std::atomic<bool> finished_{false};
};
