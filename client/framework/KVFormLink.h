#pragma once
// An automation object's hold on its window: it hears of the window's removal, so an object whose
// window went first (the application frees its forms at the end) never reaches or frees it again.
#include "framework/KVBase_FRM.h"

class TKVFormLink : public TComponent
{
    VCL_CLASS(TKVFormLink, TComponent)

    TKVFormLink() : TComponent(nullptr) {}
    ~TKVFormLink() override;

    TKVBaseForm* Form() const { return form_; }
    void SetForm(TKVBaseForm* prmForm);
    // Frees the window when it is still there.
    void FreeForm();

protected:
    void Notification(TComponent* prmComponent, TOperation prmOperation) override;

private:
    TKVBaseForm* form_ = nullptr;
};
