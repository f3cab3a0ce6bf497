#pragma once
// An object that can take the state of another through Assign.
#include "vcl/rtl/TObject.h"

class TPersistent : public TObject
{
    VCL_CLASS(TPersistent, TObject)

    // Copies prmSource into this object; raises EConvertError when the classes do not fit.
    virtual void Assign(const TPersistent& prmSource);

protected:
    // Lets the source class copy itself into a class that does not know it.
    virtual void AssignTo(TPersistent& prmDest) const;
};
