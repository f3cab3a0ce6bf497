#pragma once
// The board server's entries in the registry store: its AppID, its two ProgIDs, its class key with
// the local-server program and port, its type library, and the installation key its clients
// authenticate with.

#include "com/HResult.h"

#include <cstdint>
#include <string>

class OstrelRegistration
{
public:
    // The class key and its Programmable key are written afresh; AppID and CLSID stay.
    static HRESULT Register(const std::string& prmProgram, uint16_t prmPort);
    // Removes every key Register wrote (with its subkeys) and the type library; the AppID and
    // CLSID keys themselves stay.
    static HRESULT Unregister();
};
