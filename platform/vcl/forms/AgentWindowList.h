#pragma once
// The test agent's list of the program's windows, their controls and their menu items, in the
// LIST format of AgentProtocol.
#include "vcl/rtl/VclString.h"

String AgentWindowList();
