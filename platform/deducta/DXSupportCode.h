#pragma once
// The engine's own Prolog code (module dx), loaded when the runtime starts.
extern const char* const dxSupportCode;
