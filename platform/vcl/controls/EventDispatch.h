#pragma once
// The exception boundary a control's event handler runs at. The application installs its own
// (Application->Dispatch) while it exists; before and after, an error goes to standard error. Lets
// the controls call their handlers without knowing the application.
#include <functional>

void VclDispatch(const std::function<void()>& prmCall) noexcept;

// The application's boundary; nullptr puts the standard-error one back.
using TEventDispatcher = void (*)(const std::function<void()>& prmCall) noexcept;
void SetEventDispatcher(TEventDispatcher prmDispatcher);
