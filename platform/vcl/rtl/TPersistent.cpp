/*
 * Assign defers to the source's AssignTo, whose base version raises EConvertError naming both
 * classes.
 */
#include "vcl/rtl/TPersistent.h"

#include "vcl/rtl/SysExceptions.h"

void TPersistent::Assign(const TPersistent& prmSource)
{
    prmSource.AssignTo(*this);
}

void TPersistent::AssignTo(TPersistent& prmDest) const
{
    throw EConvertError(L"Cannot assign a " + ClassName() + L" to a " + prmDest.ClassName());
}
