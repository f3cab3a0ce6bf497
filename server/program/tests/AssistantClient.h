#pragma once
// The scheduler assistant's client in a test: a plant on the manager with the knowledge base the
// test names, requests started as the board starts them, and a scripted planner that polls the
// handle, notes every question and gives the next answer of its script (none once the script is
// used up, so the question times out; one the question does not offer is refused and the next is
// given). A question waits for its answer as long as QuestionsWait says.
#include "program/tests/ManagerFixture.h"

#include "rules/PDPred_InvokeWindow.h"

#include "com/Bstr.h"

#include <chrono>
#include <string>
#include <vector>

struct Dialogue
{
    std::vector<std::wstring> questions;
    // The answers refused as not offered by the question they were given to.
    std::vector<int32_t> refused;
    std::wstring result;
};

class AssistantTest : public ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        QuestionsWait(true);
    }
    void TearDown() override
    {
        manager_->GetAssistant().JoinAll();
        PDPred_InvokeWindow::SetPolling(PDPred_InvokeWindow::theIntervalMillis,
                                        PDPred_InvokeWindow::thePollCount);
        ManagerTest::TearDown();
    }

    // How long the run waits for an answer: 60 ms for a question the script leaves unanswered; for
    // one the planner will answer, as long as a loaded machine may keep the scripted planner from its
    // next poll (10 s: a whole suite at once has kept it away for more than 60 ms).
    static void QuestionsWait(bool prmAnswered)
    {
        PDPred_InvokeWindow::SetPolling(5, prmAnswered ? 2000 : 12);
    }

    void ConnectWith(const std::string& prmKnowledgeBase)
    {
        Connect("[KnowledgeBases]\nRAVO=" + prmKnowledgeBase + "\n");
    }

    int32_t Start(const wchar_t* prmIds, const wchar_t* prmSeqNos, VARIANT prmDay)
    {
        const BStr ids(prmIds);
        const BStr seqNos(prmSeqNos);
        int32_t handle = -1;
        VARIANT stamp{};
        EXPECT_EQ(manager_->ChangeKanbanScheduledDate(ids.get(), seqNos.get(), prmDay, &handle, stamp), S_OK);
        return handle;
    }

    int32_t Status(int32_t prmHandle)
    {
        int32_t status = -3;
        EXPECT_EQ(manager_->GetDXStatus(prmHandle, &status), S_OK);
        return status;
    }

    std::wstring Text(HRESULT (COstrelManager::*prmMethod)(int32_t, BSTR*), int32_t prmHandle,
                      HRESULT prmExpected = S_OK)
    {
        BSTR text = nullptr;
        EXPECT_EQ((manager_->*prmMethod)(prmHandle, &text), prmExpected);
        BStr owned;
        owned.Attach(text);
        return owned.ToWide();
    }

    // Plays the planner until the request finishes, then fetches its result.
    Dialogue Converse(int32_t prmHandle, std::vector<int32_t> prmAnswers = {})
    {
        Dialogue dialogue;
        std::wstring last;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < end)
        {
            const int32_t status = Status(prmHandle);
            if (status == 2)
            {
                dialogue.result = Text(&COstrelManager::GetDXResult, prmHandle);
                return dialogue;
            }
            if (status == 0)
            {
                const std::wstring request = Text(&COstrelManager::GetDXRequest, prmHandle);
                if (!request.empty() && request != last)
                {
                    dialogue.questions.push_back(request);
                    last = request;
                    // An answer the question does not offer is refused; the next one is given.
                    while (!prmAnswers.empty())
                    {
                        const int32_t answer = prmAnswers.front();
                        prmAnswers.erase(prmAnswers.begin());
                        const HRESULT hr = manager_->SetDXResponse(prmHandle, answer);
                        if (hr == S_OK)
                        {
                            last.clear();
                            break;
                        }
                        EXPECT_EQ(hr, E_INVALIDARG);
                        dialogue.refused.push_back(answer);
                    }
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ADD_FAILURE() << "the request did not finish";
        return dialogue;
    }
};
