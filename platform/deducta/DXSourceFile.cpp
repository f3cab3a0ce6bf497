#include "deducta/DXSourceFile.h"

#include "halcyn/HCOwnFile.h"

#include <SWI-Prolog.h>

#include <new>

namespace
{
foreign_t RaiseRefusal(term_t prmPath, const char* prmReason, size_t prmLength)
{
    term_t error = PL_new_term_ref();
    term_t context = PL_new_term_ref();
    term_t message = PL_new_term_ref();
    if (!PL_put_chars(message, PL_STRING | REP_UTF8, prmLength, prmReason) ||
        !PL_unify_term(context, PL_FUNCTOR_CHARS, "context", 2, PL_VARIABLE, PL_TERM, message) ||
        !PL_unify_term(error, PL_FUNCTOR_CHARS, "error", 2, PL_FUNCTOR_CHARS, "permission_error", 3, PL_ATOM,
                       PL_new_atom("load"), PL_ATOM, PL_new_atom("source_sink"), PL_TERM, prmPath, PL_TERM,
                       context))
        return FALSE;
    return PL_raise_exception(error);
}

// dx_checked_source(+Path, -Text): the checked file's text, or a permission error with the reason.
// No C++ exception leaves it: one crossing the engine would leave the load it is part of locked.
foreign_t CheckedSource(term_t prmPath, term_t prmText)
{
    char* path = nullptr;
    if (!PL_get_chars(prmPath, &path, CVT_ATOM | CVT_STRING | REP_UTF8 | CVT_EXCEPTION))
        return FALSE;
    try
    {
        std::string bytes;
        HCString resolved;
        HCString reason;
        bool missing = false;
        if (DXSourceFile::Read(HCString::FromUtf8(path), "the source file", bytes, resolved, reason, missing))
            return PL_unify_chars(prmText, PL_STRING | REP_UTF8, bytes.size(), bytes.data());
        const std::string text = reason.ToUtf8();
        return RaiseRefusal(prmPath, text.data(), text.size());
    }
    catch (const std::bad_alloc&)
    {
        return PL_resource_error("memory");
    }
    catch (...)
    {
        static const char unreadable[] = "the source file could not be read";
        return RaiseRefusal(prmPath, unreadable, sizeof unreadable - 1);
    }
}
} // namespace

bool DXSourceFile::Read(const HCString& prmPath, const std::string& prmWhat, std::string& prmBytes,
                        HCString& prmResolved, HCString& prmReason, bool& prmMissing)
{
    const HCCheckedFile file = HCOwnFile::ReadWhole(prmPath.ToUtf8(), prmWhat, &prmBytes);
    prmMissing = file.failure == HCCheckedFile::Failure::Missing;
    if (!file)
    {
        prmReason = HCString::FromUtf8(file.reason);
        return false;
    }
    // The engine knows a source by its absolute name, and finds what it includes beside it: a file in
    // a working folder that has no name cannot be given one.
    if (file.path.empty() || file.path[0] != '/')
    {
        prmReason = HCString::FromUtf8(prmWhat + " " + file.path +
                                       " lies in the working folder, which has no name (it was removed or "
                                       "lies deeper than the longest path): name it by a path from the root");
        return false;
    }
    prmResolved = HCString::FromUtf8(file.path);
    return true;
}

void DXSourceFile::RegisterForeignPredicates()
{
    PL_register_foreign_in_module("dx", "dx_checked_source", 2,
                                  reinterpret_cast<pl_function_t>(CheckedSource), 0);
}
