/*
 * Keeps a form pointer that clears itself when the form is removed. SetForm moves the free
 * notification from the old form to the new one, and FreeForm detaches the link before it deletes
 * the form.
 */
#include "framework/KVFormLink.h"

TKVFormLink::~TKVFormLink()
{
    SetForm(nullptr);
}

void TKVFormLink::SetForm(TKVBaseForm* prmForm)
{
    if (form_ != nullptr)
    {
        form_->RemoveFreeNotification(this);
    }
    form_ = prmForm;
    if (form_ != nullptr)
    {
        form_->FreeNotification(this);
    }
}

void TKVFormLink::FreeForm()
{
    TKVBaseForm* form = form_;
    SetForm(nullptr);
    delete form;
}

void TKVFormLink::Notification(TComponent* prmComponent, TOperation prmOperation)
{
    TComponent::Notification(prmComponent, prmOperation);
    // Only the linked form's removal clears the pointer, so a later Form() returns null and
    // FreeForm deletes nothing.
    if (prmOperation == opRemove && prmComponent == form_)
    {
        form_ = nullptr;
    }
}
