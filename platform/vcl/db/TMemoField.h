#pragma once
// A memo field. No dataset of the client stores memos: the class exists so that code can tell a
// memo field by its class, and it shows the platform's placeholder text.
#include "vcl/db/TField.h"

class TMemoField : public TField
{
    VCL_CLASS(TMemoField, TField)

    explicit TMemoField(TComponent* prmOwner) : TField(prmOwner, ftMemo) {}

    int DataSize() const override { return 0; }

protected:
    String GetText(bool /*prmDisplayText*/) const override { return L"(MEMO)"; }
};
