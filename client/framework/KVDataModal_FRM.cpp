/*
 * Forwards the dialog's server to the main window and its date and duration field texts to the
 * shared display-text helpers.
 */
#include "framework/KVDataModal_FRM.h"

#include "framework/KVDataModule_DM.h"
#include "framework/KVMainWindow.h"

TKVDataModalForm::TKVDataModalForm(TComponent* AOwner) : TKVModalForm(AOwner) {}

Ostrel_TLB::TCOMIOstrelManager TKVDataModalForm::GetServer() const
{
    // Without a main window the server is an empty, default-constructed manager.
    return KVMainWindow != nullptr ? KVMainWindow->ConnectedServer() : Ostrel_TLB::TCOMIOstrelManager();
}

void TKVDataModalForm::DateFieldGetText(TField* Sender, String& Text, bool /*DisplayText*/)
{
    DateDisplayText(Sender, Text);
}

void TKVDataModalForm::DurationFieldGetText(TField* Sender, String& Text, bool /*DisplayText*/)
{
    // The server codes hours as 10 and minutes as 20; the data module passes 1 and 2 instead.
    DurationDisplayText(Sender, Text, 20, 10);
}
