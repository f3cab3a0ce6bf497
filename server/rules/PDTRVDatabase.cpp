// Wraps the scheduler-assistant rules' database services so that each answers with a bool plus an
// out message and code instead of throwing. The three services that change kanbans send their work
// through RunLocked. In one hold of the update lock, RunLocked checks that every key of the vector
// still names its kanban, calls the optional test hook, and then runs the caller's work.
// GetProductionCell and GetKanban only look an object up and write a message when none is found. A
// PDException becomes message and code through Report; any other exception gets the caller's
// unknown-error text and theUnknownErrorCode.
#define PD_SOURCE L"Src/PDTRVDatabase"
#include "rules/PDTRVDatabase.h"

#include "model/PDDBLock.h"
#include "model/PDDatabase.h"
#include "model/PDErrorCode.h"
#include "model/PDException.h"
#include "model/PDKanban.h"
#include "model/PDLog.h"
#include "rules/PDKanbanPV.h"
#include "rules/PDRunContext.h"

#include <functional>

namespace
{
std::function<void()>& FoundSeam()
{
    static std::function<void()> seam;
    return seam;
}

// The message is the exception's own text and the code is its error code widened to long; the
// caller then answers false.
void Report(const PDException& prmError, HCString& prmMessage, long& prmCode)
{
    prmMessage = prmError.ToString();
    prmCode = static_cast<long>(prmError.GetCode());
}

// The work of a locking service: refused at once when this run holds the lock already (it would
// wait out every try for its own lock), and refused when a kanban of the vector is no longer the
// one its key names. The kanbans are found again and worked on in one hold of the lock: a refresh
// pass that removes one waits until the work is done.
bool RunLocked(PDDatabase* prmDatabaseP, PDKanbanPV* prmKanbanPV, HCString& prmMessage, long& prmCode,
               const wchar_t* prmUnknown, const std::function<HCString()>& prmWork)
{
    try
    {
        // A null context means no run is known, so the own-lock check is skipped. The throw is
        // caught below, so the service answers false with the lock-timeout code instead of
        // waiting.
        PDRunContext* contextP = PDRunContext::GetCurrent();
        if (contextP != nullptr && contextP->HoldsLock())
            throw PDException(PD_E_LOCK_TIMEOUT, HCString());
        // The lock object lives to the end of the try block, so the stale check, the hook and the
        // work all happen inside this one hold.
        PDDBLock lock(prmDatabaseP, PD_UPDATE);
        // A non-negative answer is an index into GetKeys(); a negative one means every kanban was
        // found again.
        long stale = prmKanbanPV->FindStale(prmDatabaseP);
        if (stale >= 0)
        {
            const PDKanbanPV::Key& key = prmKanbanPV->GetKeys()[static_cast<std::size_t>(stale)];
            // The message names the key as id and sequence number; for example, kanban K1 with
            // sequence 1 gives "K1:1".
            throw PDException(PD_E_KANBAN_NOT_FOUND,
                              HCString::Formatted(L"%ls:%u", key.kanbanId.c_str(), key.seqNo));
        }
        if (FoundSeam())
            FoundSeam()();
        // The work's message decides the answer: an empty message is success, and any text is a
        // refusal returned as false with that text. A refusal keeps whatever code the work set.
        prmMessage = prmWork();
        return prmMessage.empty();
    }
    catch (const PDException& e)
    {
        Report(e, prmMessage, prmCode);
    }
    catch (...)
    {
        // Each service passes its own text here; UpdateTRV's has no final period, unlike the other
        // two.
        prmMessage = prmUnknown;
        prmCode = PDTRVDatabase::theUnknownErrorCode;
    }
    return false;
}
} // namespace

bool PDTRVDatabase::GetProductionCell(PDDatabase* prmDatabaseP, const HCString& prmCellId,
                                      PDProductionCell*& prmCellP, HCString& prmMessage)
{
    // The out pointer is cleared first, so every false answer leaves it null. When the assertion
    // fails, the message is left untouched.
    prmCellP = nullptr;
    if (!PD_ASSERT(prmDatabaseP))
        return false;
    prmCellP = prmDatabaseP->FindProductionCell(prmCellId);
    if (prmCellP == nullptr)
        prmMessage = L"The production cell " + prmCellId + L" does not exist!";
    return prmCellP != nullptr;
}

bool PDTRVDatabase::GetKanban(PDDatabase* prmDatabaseP, const HCString& prmKanbanId, unsigned long prmSeqNo,
                              PDKanban*& prmKanbanP, HCString& prmMessage)
{
    prmKanbanP = nullptr;
    if (!PD_ASSERT(prmDatabaseP))
        return false;
    prmKanbanP = prmDatabaseP->FindKanban(prmKanbanId, static_cast<uint32_t>(prmSeqNo));
    if (prmKanbanP == nullptr)
        prmMessage =
            L"The kanban " + prmKanbanId + HCString::Formatted(L":%lu", prmSeqNo) + L" does not exist!";
    return prmKanbanP != nullptr;
}

bool PDTRVDatabase::SetBeingScheduled(PDDatabase* prmDatabaseP, int prmStatusHandle, PDKanbanPV* prmKanbanPV,
                                      bool prmReserve, HCString& prmMessage, long& prmCode)
{
    // A null database or vector answers false at once and writes neither the message nor the code.
    if (prmDatabaseP == nullptr || prmKanbanPV == nullptr)
        return false;
    return RunLocked(prmDatabaseP, prmKanbanPV, prmMessage, prmCode, L"Unknown error.",
                     [&]
                     {
                         // The code is set only after ReserveKanbans returns, so an exception from
                         // it leaves the code to Report.
                         HCString message =
                             prmDatabaseP->ReserveKanbans(*prmKanbanPV, prmReserve, prmStatusHandle);
                         prmCode = theBeingScheduledCode;
                         return message;
                     });
}

bool PDTRVDatabase::UpdateTRV(PDDatabase* prmDatabaseP, PDKanbanPV* prmKanbanPV, HCString& prmMessage,
                              long& prmCode)
{
    if (prmDatabaseP == nullptr || prmKanbanPV == nullptr)
        return false;
    return RunLocked(prmDatabaseP, prmKanbanPV, prmMessage, prmCode, L"Unknown error",
                     [&] { return prmDatabaseP->WriteTRVUpdate(*prmKanbanPV); });
}

bool PDTRVDatabase::SetTimeStamp(PDDatabase* prmDatabaseP, PDKanbanPV* prmKanbanPV, HCString& prmMessage,
                                 long& prmCode)
{
    if (prmDatabaseP == nullptr || prmKanbanPV == nullptr)
        return false;
    return RunLocked(prmDatabaseP, prmKanbanPV, prmMessage, prmCode, L"Unknown error.",
                     [&] { return prmDatabaseP->SetTimeStamp(*prmKanbanPV); });
}

void PDTRVDatabase::SetFoundSeam(std::function<void()> prmSeam)
{
    // Moves the new hook in; an empty function turns the hook off for all three services.
    FoundSeam() = std::move(prmSeam);
}
