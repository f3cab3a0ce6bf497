#pragma once
// The registration of the client's type library and its eight classes in the installation's
// class store: each class with its ProgID "KVClient.<coclass>", its type library and the program as
// its local server. It is updated at every start; "/REGSERVER" and "/UNREGSERVER" (after "-" or "/",
// in any case) only register or unregister and end the program.
#include "vcl/rtl/VclString.h"

#include <cstdint>

// The port the client's classes are registered with: KVCLIENT_PORT, else 47114.
constexpr std::uint16_t KVClientComPort = 47114;
std::uint16_t ClientComPort();

enum TKVRegistrationSwitch
{
    rsNone,
    rsRegister,
    rsUnregister,
};

// What the command line asks for; "AUTOMATION" and "EMBEDDING" mark a start by activation and ask
// for nothing more.
TKVRegistrationSwitch RegistrationSwitch();
bool IsAutomationStart();

void RegisterClientClasses(const String& Program);
void UnregisterClientClasses();

// Serves the eight classes from this process (their calls run on the calling thread, which must
// pump its queue); false, with one line on standard error, when they could not all be served.
bool ServeClientClasses();
void StopServingClientClasses();
