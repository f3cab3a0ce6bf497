/*
 * Captures call stacks as raw return addresses and only later turns each into a demangled symbol
 * name through dladdr, writing every frame that no hide prefix matches.
 */
#include "halcyn/HCStack.h"

#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

const std::vector<HCString> gblDefaultSymbolsToHideV = {L"GetCurrentStack", L"HCDumpStackToStream",
                                                        L"HCException::HCException"};

HCStack GetCurrentStack()
{
    // At most 64 frames are kept, so a deeper stack loses its outermost frames.
    HCStack frames(64);
    int n = backtrace(frames.data(), static_cast<int>(frames.size()));
    frames.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return frames;
}

namespace
{
HCString SymbolName(void* prmAddress, HCString& prmModule)
{
    Dl_info info{};
    // The address lies in no loaded object, so there is no name and prmModule keeps its value.
    if (!dladdr(prmAddress, &info))
        return HCString(L"?");
    if (info.dli_fname)
        prmModule = HCString::FromUtf8(info.dli_fname);
    // The object is known but not the symbol, so the module is still reported.
    if (!info.dli_sname)
        return HCString(L"?");
    int status = 0;
    char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
    // A non-zero status means the name is not a mangled one, for example a C function, and it is
    // shown as it is.
    HCString name = HCString::FromUtf8(status == 0 && demangled ? demangled : info.dli_sname);
    std::free(demangled);
    return name;
}
} // namespace

void HCDumpStackToStream(std::wostream& prmStream, const HCStack& prmStack, const HCString& prmSeparator,
                         bool prmShowAddresses, bool prmShowModules,
                         const std::vector<HCString>& prmSymbolsToHide)
{
    bool first = true;
    for (void* frame : prmStack)
    {
        HCString module;
        HCString name = SymbolName(frame, module);
        bool hidden = false;
        // An entry matches by prefix, so an empty entry hides every frame.
        for (const auto& hide : prmSymbolsToHide)
            if (name.str().compare(0, hide.length(), hide.str()) == 0)
                hidden = true;
        if (hidden)
            continue;
        // The separator goes only between written frames, so hidden ones leave no doubled
        // separator.
        if (!first)
            prmStream << prmSeparator;
        first = false;
        prmStream << name;
        if (prmShowAddresses)
            prmStream << L" [" << frame << L"]";
        if (prmShowModules && !module.empty())
            prmStream << L" in " << module;
    }
}
