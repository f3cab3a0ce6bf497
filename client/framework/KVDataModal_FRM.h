#pragma once
// The base of the dialogs that show server data: the main window's server and the display-text
// handlers dialogs bind to their dataset fields.
#include "framework/KVModal_FRM.h"
#include "framework/Ostrel_TLB.h"

class TField;

class TKVDataModalForm : public TKVModalForm
{
    VCL_CLASS(TKVDataModalForm, TKVModalForm)

    explicit TKVDataModalForm(TComponent* AOwner);

    Ostrel_TLB::TCOMIOstrelManager GetServer() const;

    // A date in the short date format, empty when null or not after 0.
    void DateFieldGetText(TField* Sender, String& Text, bool DisplayText);
    // A duration in the server's coding of the record's "TIMEUNIT" (10 hours, 20 minutes).
    void DurationFieldGetText(TField* Sender, String& Text, bool DisplayText);
};
