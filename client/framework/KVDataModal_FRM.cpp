#include "framework/KVDataModal_FRM.h"

#include "framework/KVClient_FRM.h"
#include "framework/KVDataModule_DM.h"

TKVDataModalForm::TKVDataModalForm(TComponent* AOwner) : TKVModalForm(AOwner) {}

Ostrel_TLB::TCOMIOstrelManager TKVDataModalForm::GetServer() const
{
    return KVClientForm != nullptr ? KVClientForm->ConnectedServer() : Ostrel_TLB::TCOMIOstrelManager();
}

void TKVDataModalForm::DateFieldGetText(TField* Sender, String& Text, bool /*DisplayText*/)
{
    DateDisplayText(Sender, Text);
}

void TKVDataModalForm::DurationFieldGetText(TField* Sender, String& Text, bool /*DisplayText*/)
{
    DurationDisplayText(Sender, Text, 20, 10);
}
