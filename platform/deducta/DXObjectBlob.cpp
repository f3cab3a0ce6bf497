/*
 * Represents native objects as runtime blobs of two kinds. A reference blob stores pointer, type
 * and marks as its bytes, so the runtime yields one atom per triple. An owned blob stores a holder
 * pointer, and the runtime frees the holder when it releases the atom. RegisterTypes must run
 * before either kind is made or read. Get reads either kind, or the atom null, into a DXObjectRef.
 * Unify picks the kind: null for no pointer, owned for a value-owned type with no owner, else a
 * reference.
 */
#include "deducta/DXObjectBlob.h"

#include "deducta/DXObjectType.h"
#include "deducta/DXVirtualCPPObjectHolder.h"

#include <SWI-Stream.h>
#include <cstring>
#include <memory>

namespace
{
// The content of a unique value; zero padding included, since the runtime compares bytes.
struct ObjectKey
{
    void* pointer;
    const DXObjectType* type;
    uint64_t marks;
};

void WriteText(IOSTREAM* prmStream, const HCString& prmText)
{
    for (wchar_t c : prmText.str())
        Sputcode(static_cast<int>(c), prmStream);
}

// Printing never throws: a print text that fails gives the type's name.
void WriteObject(IOSTREAM* prmStream, const DXObjectType* prmTypeP,
                 const DXVirtualCPPObjectHolder* prmHolderP)
{
    HCString text;
    try
    {
        text = prmHolderP->Print();
    }
    catch (...)
    {
        text.clear();
    }
    // An empty or failed print falls back to "<Name>", using the type's name.
    if (text.empty())
        text = L"<" + prmTypeP->GetName() + L">";
    WriteText(prmStream, text);
}

int WriteRef(IOSTREAM* prmStream, atom_t prmAtom, int)
{
    const auto* keyP = static_cast<const ObjectKey*>(PL_blob_data(prmAtom, nullptr, nullptr));
    try
    {
        // A reference blob has no holder, so a temporary non-owning holder is made just to print,
        // and unique_ptr frees it.
        std::unique_ptr<DXVirtualCPPObjectHolder> holder(keyP->type->NewHolder(keyP->pointer, false));
        WriteObject(prmStream, keyP->type, holder.get());
    }
    catch (...)
    {
        // If creating or printing the holder fails, the type name is still written, so nothing
        // throws into the runtime.
        WriteText(prmStream, L"<" + keyP->type->GetName() + L">");
    }
    return TRUE;
}

int WriteOwned(IOSTREAM* prmStream, atom_t prmAtom, int)
{
    auto* holderP = static_cast<DXVirtualCPPObjectHolder*>(PL_blob_data(prmAtom, nullptr, nullptr));
    WriteObject(prmStream, &holderP->GetType(), holderP);
    return TRUE;
}

// Frees the storage and nothing else: this may run on the collector's thread.
int ReleaseOwned(atom_t prmAtom)
{
    // With NOCOPY, the blob data is the holder pointer itself.
    auto* holderP = static_cast<DXVirtualCPPObjectHolder*>(PL_blob_data(prmAtom, nullptr, nullptr));
    try
    {
        // Release handles the object when owned, then the holder is deleted. Errors are swallowed
        // because the hook must return to the runtime.
        holderP->Release();
        delete holderP;
    }
    catch (...)
    {
    }
    return TRUE;
}

PL_blob_t MakeType(uintptr_t prmFlags, const char* prmName, int (*prmRelease)(atom_t),
                   int (*prmWrite)(IOSTREAM*, atom_t, int))
{
    PL_blob_t type;
    // Zeroing leaves every hook not set below null.
    std::memset(&type, 0, sizeof(type));
    type.magic = PL_BLOB_MAGIC;
    type.flags = prmFlags;
    type.name = prmName;
    type.release = prmRelease;
    type.write = prmWrite;
    return type;
}

// Unique blobs are compared by their bytes. There is no release hook, since the key owns nothing.
PL_blob_t refType = MakeType(PL_BLOB_UNIQUE, "dx_object", nullptr, WriteRef);
// The runtime keeps the holder pointer without copying it, and ReleaseOwned frees it when the atom
// is collected.
PL_blob_t ownedType = MakeType(PL_BLOB_NOCOPY, "dx_owned_object", ReleaseOwned, WriteOwned);
} // namespace

void DXObjectBlob::RegisterTypes()
{
    PL_register_blob_type(&refType);
    PL_register_blob_type(&ownedType);
}

bool DXObjectBlob::Get(term_t prmTerm, DXObjectRef& prmRef)
{
    prmRef = DXObjectRef();
    atom_t atom;
    if (PL_get_atom(prmTerm, &atom))
    {
        PL_blob_t* typeP = nullptr;
        void* dataP = PL_blob_data(atom, nullptr, &typeP);
        // A blob is recognized by its type pointer; a plain atom matches neither type and falls
        // through to the null test.
        if (typeP == &refType)
        {
            const auto* keyP = static_cast<const ObjectKey*>(dataP);
            prmRef.pointer = keyP->pointer;
            prmRef.type = keyP->type;
            // Only the low eight bits of the stored marks come back.
            prmRef.marks = static_cast<uint8_t>(keyP->marks);
            return true;
        }
        if (typeP == &ownedType)
        {
            auto* holderP = static_cast<DXVirtualCPPObjectHolder*>(dataP);
            prmRef.pointer = holderP->GetObjectP();
            prmRef.type = &holderP->GetType();
            // With ownerP set, a later Unify writes this object as a reference blob instead of
            // making a second owning holder.
            prmRef.ownerP = holderP;
            prmRef.marks = holderP->GetMarks();
            return true;
        }
    }
    char* text = nullptr;
    // Only the atom null succeeds here, leaving prmRef reset with a null pointer; every other term
    // fails.
    return PL_get_atom_chars(prmTerm, &text) && std::strcmp(text, "null") == 0;
}

bool DXObjectBlob::Unify(term_t prmTerm, const DXObjectRef& prmRef)
{
    if (prmRef.pointer == nullptr)
        return PL_unify_atom_chars(prmTerm, "null");
    // A value-owned type without a holder gets a new owning one, so the object is freed when the
    // atom is collected.
    if (prmRef.ownerP == nullptr && prmRef.type->IsOwnedByValue())
    {
        DXVirtualCPPObjectHolder* holderP = prmRef.type->NewHolder(prmRef.pointer, true);
        // All marks are cleared first, so the holder carries exactly the ref's marks within
        // DX_MARKS_ALL.
        holderP->SetMark(DX_MARKS_ALL, false);
        holderP->SetMark(static_cast<DXValidityMark>(prmRef.marks & DX_MARKS_ALL), true);
        return UnifyOwned(prmTerm, holderP);
    }
    ObjectKey key;
    // Zeroing first clears the padding bytes, since the runtime compares the whole key.
    std::memset(&key, 0, sizeof(key));
    key.pointer = prmRef.pointer;
    key.type = prmRef.type;
    key.marks = prmRef.marks;
    return PL_unify_blob(prmTerm, &key, sizeof(key), &refType);
}

bool DXObjectBlob::UnifyOwned(term_t prmTerm, DXVirtualCPPObjectHolder* prmHolderP)
{
    // The blob is put into a fresh term before unifying, so if unify fails, the atom still owns
    // the holder and the collector frees it.
    term_t value = PL_new_term_ref();
    if (!PL_put_blob(value, prmHolderP, sizeof(*prmHolderP), &ownedType))
    {
        // No atom exists to release the holder, so it is deleted here.
        delete prmHolderP;
        return false;
    }
    return PL_unify(prmTerm, value);
}
