/*
 * Builds a type descriptor from its type_info, thrower and holder maker, and names it by the
 * demangled C++ type name.
 */
#include "deducta/DXObjectType.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

DXObjectType::DXObjectType(const std::type_info& prmInfo, Thrower prmThrower, HolderMaker prmMaker)
    : info_(prmInfo), name_(Demangle(prmInfo)), thrower_(prmThrower), holderMaker_(std::move(prmMaker))
{
}

HCString DXObjectType::Demangle(const std::type_info& prmInfo)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> text(
        abi::__cxa_demangle(prmInfo.name(), nullptr, nullptr, &status), std::free);
    // Falls back to the mangled name when demangling fails.
    return HCString::FromUtf8(status == 0 && text ? text.get() : prmInfo.name());
}
