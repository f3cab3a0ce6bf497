// A move on the Production Leveling Board's data module against the real server on the demo plant:
// the project's rules ask about it, the balloon shows the question and the answer applies the move.
#include "boards/KVProductionLevelingBoard_DM.h"
#include "boards/KVSchedAssis_FRM.h"
#include "testsupport/DemoClient.h"
#include "testsupport/GuiTestSupport.h"
#include "vcl/controls/TLabel.h"
#include "vcl/forms/Forms.h"
#include "vcl/forms/TApplication.h"
#include "vcl/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <memory>

TEST(SchedulerAssistantEndToEnd, AMoveTheRulesAskAboutIsMadeOnTheAnswer)
{
    DemoClient client({L"-Hostname:", L"-User:demo", L"-Access:111"});
    std::unique_ptr<TKVProductionLevelingBoardDatamodule> module(
        Forms::Create<TKVProductionLevelingBoardDatamodule>(nullptr));
    // This move overfills its day, so the rules warn and wait for the planner.
    module->KanbanIdList = L"OT-5102A";
    module->SeqNoList = L"1";
    const int handle = module->ChangeDateofSelectedKanban(EncodeDate(2027, 3, 23)).value();

    std::unique_ptr<TKVSchedulerAssistantForm> assistant(Forms::Create<TKVSchedulerAssistantForm>(nullptr));
    String question;
    assistant->StatusTimer->OnTimer = [&](TObject* prmSender)
    {
        assistant->StatusTimerTimer(prmSender);
        if (!question.empty() || !assistant->Visible() || assistant->AnswerCount() == 0)
        {
            return;
        }
        question = assistant->MessageText;
        GrabToArtifactPng(*assistant, "assistant-balloon.png");
        for (int i = 0; i < assistant->AnswerCount(); ++i)
        {
            if (assistant->AnswerButton(i)->Tag == 1) // "Continue"
            {
                assistant->AnswerButton(i)->Click();
                return;
            }
        }
        ADD_FAILURE() << "no answer to continue";
        assistant->SetMercResponse(3);
    };
    EXPECT_EQ(assistant->Execute(handle, Point(400, 600)), mrOk);
    EXPECT_FALSE(question.empty());
    EXPECT_EQ(assistant->Result, L"");
    module->ChangeDateDone(assistant->Result);
    EXPECT_TRUE(client.Messages().empty());
}
