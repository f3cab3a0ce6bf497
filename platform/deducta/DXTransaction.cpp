#include "deducta/DXTransaction.h"

#include "deducta/DXRuntime.h"

#include <SWI-Prolog.h>
#include <cstring>

DXTransaction::DXTransaction()
{
    if (!DXRuntime::Get().IsStarted())
        return;
    if (PL_thread_self() != -1)
    {
        valid_ = true;
        return;
    }
    PL_thread_attr_t attributes;
    std::memset(&attributes, 0, sizeof(attributes));
    attributes.stack_limit = stackLimit;
    attached_ = PL_thread_attach_engine(&attributes) >= 0;
    valid_ = attached_;
}

DXTransaction::~DXTransaction()
{
    if (attached_)
        PL_thread_destroy_engine();
}
