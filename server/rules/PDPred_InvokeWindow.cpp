// Asks the client a question through the request status record and waits for the answer. Evaluate
// checks the arguments and stores the database, handle and question in the call's
// DXInvokeWindowDS. It refuses while the run holds the lock, then runs PostQuestion to add the
// goal's warnings, BeginWait to publish the request, ReadResponse in a polling loop, and EndWait
// before binding the answer. Each method touches the record only under the database's request
// status section. The polling pace lives in atomic statics shared by all instances.
#define PD_SOURCE L"Src/PDPred_InvokeWindow"
#include "rules/PDPred_InvokeWindow.h"

#include "model/PDDatabase.h"
#include "model/PDLog.h"
#include "model/PDRequestStatus.h"
#include "rules/DXInvokeWindowDS.h"
#include "rules/PDPredicateCodes.h"
#include "rules/PDRunContext.h"

#include "deducta/DXCallState.h"
#include "deducta/DXEngineError.h"
#include "deducta/DXExtPredicateCallbackArgs.h"
#include "deducta/DXGoal.h"
#include "deducta/DXLog.h"
#include "deducta/DXObjectCast.h"

#include <chrono>
#include <thread>

std::atomic<int> PDPred_InvokeWindow::intervalMillis_{PDPred_InvokeWindow::theIntervalMillis};
std::atomic<int> PDPred_InvokeWindow::pollCount_{PDPred_InvokeWindow::thePollCount};

namespace
{
const HCString questionEnd = L"</DXQuestion>";
const HCString stackEnd = L"</WarningStack>";
const HCString navigationsEnd = L"</Navigations>";

// Inserts before the first occurrence of the mark, and leaves the text unchanged when the mark is
// absent.
void InsertBefore(HCString& prmText, const HCString& prmMark, const HCString& prmWhat)
{
    const std::size_t pos = prmText.Find(prmMark);
    if (pos != HCString::npos)
        prmText = prmText.SubStr(0, pos) + prmWhat + prmText.SubStr(pos);
}

bool StartsWith(const HCString& prmText, const wchar_t* prmStart)
{
    return prmText.Find(HCString(prmStart)) == 0;
}
} // namespace

PDPred_InvokeWindow::PDPred_InvokeWindow(std::vector<DXArg*> prmArgs)
    : DXBindAndWait(L"InvokeWindow", std::move(prmArgs), true)
{
}

void PDPred_InvokeWindow::SetPolling(int prmIntervalMillis, int prmCount)
{
    intervalMillis_ = prmIntervalMillis;
    pollCount_ = prmCount;
}

DXInvokeWindowDS* PDPred_InvokeWindow::Data(DXCallState* prmCallStateP)
{
    // Reuses the call state's data when it is a DXInvokeWindowDS. Otherwise it creates one and
    // stores it on the call state, so the later steps of this call see the same data.
    auto* dataP = dynamic_cast<DXInvokeWindowDS*>(prmCallStateP->GetSpecificDS());
    if (dataP == nullptr)
    {
        dataP = new DXInvokeWindowDS;
        prmCallStateP->SetSpecificDS(dataP);
    }
    return dataP;
}

bool PDPred_InvokeWindow::Evaluate(DXTransaction* prmTrnP, int prmLevel, DXCallState* prmCallStateP)
{
    PD_ASSERT(prmTrnP != 0);
    PD_ASSERT(prmLevel >= 0);
    if (!PD_ASSERT(GetArgs().size() == 5) || !PD_ASSERT(prmCallStateP != 0) ||
        !PD_ASSERT(prmCallStateP->GetNbArgs() == 5))
        return false;
    if (enableDynamicErrorCheck)
    {
        // Inputs 0 to 3 must be bound, and the answer, argument 4, must still be unbound.
        for (std::size_t i = 0; i < 4; ++i)
            if (GetArgPFromAPS(prmCallStateP, i)->GetValP() == nullptr)
            {
                DXLogError(prmTrnP, 5502, 2, GetArgPFromAPS(prmCallStateP, i)->Name().GetNameAsString());
                return false;
            }
        if (GetArgPFromAPS(prmCallStateP, 4)->GetValP() != nullptr)
        {
            DXLogError(prmTrnP, PD_DX_OUTPUT_BOUND, 2,
                       GetArgPFromAPS(prmCallStateP, 4)->Name().GetNameAsString());
            return false;
        }
    }
    DXInvokeWindowDS* dataP = Data(prmCallStateP);
    if (!PD_ASSERT(dataP != 0))
        return false;
    dataP->databaseP_ = DXObjectCast<PDDatabase>(*GetArgPFromAPS(prmCallStateP, 0)->GetValP(), true);
    dataP->statusHandle_ = static_cast<int32_t>(GetArgPFromAPS(prmCallStateP, 1)->GetValP()->GetInteger());
    // A handle of -1 fails quietly, before the database is checked.
    if (dataP->statusHandle_ == -1)
        return false;
    if (!PD_ASSERT(dataP->databaseP_ != NULL))
        return false;
    PDRunContext* contextP = PDRunContext::GetCurrent();
    // Thrown before anything is posted, so the status record is left untouched.
    if (contextP != nullptr && contextP->HoldsLock())
        throw DXEngineError(DXEngineErrorKind::Validity, theLockedText);
    dataP->request_ = GetArgPFromAPS(prmCallStateP, 3)->GetValP()->GetString();

    // PostQuestion must come first, because BeginWait publishes the request as it stands once the
    // warnings are in it.
    if (!PostQuestion(prmCallStateP) || !BeginWait(prmCallStateP))
        return false;
    bool present = true;
    // Each poll sleeps before it reads. The loop stops at the first non-empty answer, when the
    // record disappears, or after pollCount_ polls; with the defaults that is at most 600 × 500
    // ms, which is 300 seconds.
    for (int polls = 0; present && dataP->response_.empty() && polls < pollCount_.load(); ++polls)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(intervalMillis_.load()));
        present = ReadResponse(prmCallStateP);
    }
    // Reached on each path past a successful BeginWait, so the pending flag is cleared on a
    // timeout as well.
    EndWait(prmCallStateP);
    if (!present || dataP->response_.empty())
        return false;

    // The answer reaches the output argument as a string through a temporary source argument.
    DXSimpleArg source(L"toBind", DXValue::STRINGI, HCString(), false, true);
    DXValue value;
    value.SetString(dataP->response_);
    source.SetVal(value);
    return GetArgPFromAPS(prmCallStateP, 4)->Bind(&source, prmLevel);
}

bool PDPred_InvokeWindow::ReadResponse(DXCallState* prmCallStateP)
{
    DXInvokeWindowDS* dataP = Data(prmCallStateP);
    HCCriticalSection::Lock lock(dataP->databaseP_->GetRequestStatusSection());
    PDRequestStatus* statusP = dataP->databaseP_->GetRequestStatus(dataP->statusHandle_);
    if (statusP == nullptr)
        return false;
    dataP->response_ = statusP->GetAnswer();
    return true;
}

bool PDPred_InvokeWindow::BeginWait(DXCallState* prmCallStateP)
{
    DXInvokeWindowDS* dataP = Data(prmCallStateP);
    HCCriticalSection::Lock lock(dataP->databaseP_->GetRequestStatusSection());
    PDRequestStatus* statusP = dataP->databaseP_->GetRequestStatus(dataP->statusHandle_);
    if (!PD_ASSERT(statusP != NULL))
        return false;
    // The old answer is cleared in the same locked step that sets the request, so the next poll
    // cannot pick up an answer left from an earlier question.
    statusP->SetRequest(dataP->request_);
    statusP->SetAnswer(HCString());
    statusP->SetQuestionPending(true);
    dataP->response_.clear();
    dataP->waiting_ = true;
    return true;
}

void PDPred_InvokeWindow::EndWait(DXCallState* prmCallStateP)
{
    DXInvokeWindowDS* dataP = Data(prmCallStateP);
    {
        HCCriticalSection::Lock lock(dataP->databaseP_->GetRequestStatusSection());
        if (PDRequestStatus* statusP = dataP->databaseP_->GetRequestStatus(dataP->statusHandle_))
            statusP->SetQuestionPending(false);
    }
    dataP->waiting_ = false;
}

bool PDPred_InvokeWindow::PostQuestion(DXCallState* prmCallStateP)
{
    auto* dataP = dynamic_cast<DXInvokeWindowDS*>(prmCallStateP->GetSpecificDS());
    if (!PD_ASSERT(dataP != NULL))
        return false;
    HCString& request = dataP->request_;
    // Every insertion is anchored at this mark, so a question without it is not asked.
    if (request.Find(questionEnd) == HCString::npos)
    {
        LogMessage(L"InvokeWindow: the question has no </DXQuestion> and is not asked: " + request, 1);
        return false;
    }
    const std::vector<DXWarning>& warnings = prmCallStateP->GetGoalP()->GetWarnings();
    if (warnings.empty())
        return true;
    // The stack is created only when there is at least one warning. Each message goes before its
    // closing tag, which keeps the warning order.
    InsertBefore(request, questionEnd, L"<WarningStack></WarningStack>");
    for (const DXWarning& warning : warnings)
    {
        if (StartsWith(warning.text, L"<Message"))
            InsertBefore(request, stackEnd, warning.text);
        else if (StartsWith(warning.text, L"<Navigation"))
        {
            // The Navigations block is added at the first navigation only, and later navigations
            // go inside it in warning order.
            if (request.Find(navigationsEnd) == HCString::npos)
                InsertBefore(request, questionEnd, L"<Navigations></Navigations>");
            InsertBefore(request, navigationsEnd, warning.text);
        }
        else
            PD_ASSERT_FAILED();
    }
    return true;
}
