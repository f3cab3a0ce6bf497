#pragma once
// Object values inside the runtime. A value that points at an object owned elsewhere is a unique
// blob of the pointer, its type and its marks: the same object with the same marks is the same
// value. A value that owns its storage is a blob of its holder, which the runtime releases when
// it collects the value (on whichever thread collects it).
#include "deducta/DXValue.h"

#include <SWI-Prolog.h>

class DXObjectBlob
{
public:
    static void RegisterTypes();

    // False when the term is not an object value (and not the atom null).
    static bool Get(term_t prmTerm, DXObjectRef& prmRef);
    // Unifies with the value: null, the value of the pointer, or a new owned value when the type
    // owns its storage.
    static bool Unify(term_t prmTerm, const DXObjectRef& prmRef);
    // A new value owning the holder.
    static bool UnifyOwned(term_t prmTerm, DXVirtualCPPObjectHolder* prmHolderP);
};
