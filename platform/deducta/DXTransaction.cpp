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
    if (!attached_)
        return;
    // The values the engine made (object values owning their objects, texts made atoms) are atoms,
    // which only a collection gives back; left to the runtime's own margin, every run of a
    // long-lived server would keep them until thousands more had come. Nothing of this run holds
    // them any more.
    static const predicate_t collect = PL_predicate("garbage_collect_atoms", 0, "system");
    PL_call_predicate(nullptr, PL_Q_NODEBUG | PL_Q_CATCH_EXCEPTION, collect, PL_new_term_refs(0));
    PL_thread_destroy_engine();
}
