// The scheduler assistant's balloon through the test agent: a written Response is the user's
// answer, sent to the server as a click on the answer would send it.
#include "testagent/MercControl.h"
#include "testagent/MercCustControl.h"
#include "testsupport/FakeMainWindowFixture.h"

#include "boards/KVSchedAssis_FRM.h"

#include <gtest/gtest.h>

namespace
{
class AssistantThroughTheAgent : public FakeMainWindowTest
{
protected:
    AssistantThroughTheAgent() : form(Forms::Create<TKVSchedulerAssistantForm>(nullptr)) { form->Handle = 5; }

    std::unique_ptr<TMercControl> Proxy()
    {
        StartMercCustControl();
        TMercControl* proxy = nullptr;
        MercUnitManager().CreateProxy(form.get(), proxy);
        proxy->Attach(form.get());
        return std::unique_ptr<TMercControl>(proxy);
    }

    std::unique_ptr<TKVSchedulerAssistantForm> form;
};
} // namespace

TEST_F(AssistantThroughTheAgent, ResponseReadsMinusOneAndAWriteAnswersTheQuestion)
{
    auto proxy = Proxy();
    EXPECT_EQ(proxy->ClassName(), L"TMercSchedAssist");
    bool found = false;
    String value;
    proxy->GetValue(L"Response", found, value);
    EXPECT_EQ(value, L"-1");
    String description;
    proxy->Describe(description);
    EXPECT_EQ(description.substr(description.size() - 11), L";Response;;");

    String echo;
    Proxy()->SetValue(L"Response", L"4", echo);
    EXPECT_EQ(echo, L"4");
    const auto& call = fake->LastCall(L"SetDXResponse");
    EXPECT_EQ(ArgumentInt(call.Arguments[0]), 5);
    EXPECT_EQ(ArgumentInt(call.Arguments[1]), 4);
}
