#pragma once
// A container of non-visual components, made like a form: Forms::Create runs the constructor
// chain, then the Created() chain, then OnCreate.
#include "vcl/controls/ControlTypes.h"
#include "vcl/rtl/TComponent.h"

class TDataModule : public TComponent
{
    VCL_CLASS(TDataModule, TComponent)

    explicit TDataModule(TComponent* prmOwner) : TComponent(prmOwner) {}

    void AfterConstruction()
    {
        Created();
        if (OnCreate)
        {
            OnCreate(this);
        }
    }

    TNotifyEvent OnCreate;

protected:
    virtual void Created() {}
};
