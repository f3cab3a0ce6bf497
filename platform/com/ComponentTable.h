#pragma once

// In-process components: classes that live in this program and are created by CoCreateInstance on
// the caller's own thread, without a registry entry (the ERP's components, the server's helpers). A
// ProgID registered here is found by CLSIDFromProgID before the registry is asked.

#include "com/ClassFactory.h"
#include "com/ComPtr.h"

#include <optional>
#include <string>
#include <string_view>

// Registers (or replaces) the class object of `clsid`; `progId` may be empty. The table holds a
// reference on the factory until the class is revoked.
HRESULT RegisterInProcClass(const CLSID& clsid, std::wstring_view progId, IClassFactory* factory);
// A class whose objects are new T's.
template <class T> HRESULT RegisterInProcComponent(const CLSID& clsid, std::wstring_view progId)
{
    const ComPtr<IClassFactory> factory = ComPtr<IClassFactory>::Adopt(ClassFactory::For<T>());
    return RegisterInProcClass(clsid, progId, factory.get());
}
bool RevokeInProcClass(const CLSID& clsid);

ComPtr<IClassFactory> FindInProcClass(const CLSID& clsid);
std::optional<CLSID> FindInProcProgId(std::wstring_view progId);
std::optional<std::wstring> FindInProcClassProgId(const CLSID& clsid);
