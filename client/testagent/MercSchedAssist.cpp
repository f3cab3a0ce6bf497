/*
 * Registers the scheduler assistant's single property, Response: a write passes the number to the
 * target's responder, and is ignored when the target has none. A read always gives -1, and no read
 * back follows a write.
 */
#include "testagent/MercCustControl.h"

#include "framework/KVMercResponder.h"
#include "vcl/typinfo/TypInfo.h"

void RegisterSchedAssistTable()
{
    TPropsOf<TMercSchedAssist>()
        .Int(
            L"Response", [](TMercSchedAssist&) { return -1; },
            [](TMercSchedAssist& p, std::int64_t v)
            {
                if (auto* responder = dynamic_cast<IKVMercResponder*>(p.Target))
                {
                    responder->SetMercResponse(static_cast<int>(v));
                }
            })
        .WithoutReadBack()
        .Register();
}

void TMercSchedAssist::GetExtraProperties(int& prmCount, String& prmNames)
{
    prmCount = 1;
    prmNames = L"Response;";
}
