/*
 * Runs each control handler through the dispatcher set by SetEventDispatcher. When none is set, it
 * catches whatever the handler throws and prints the message to standard error, so nothing escapes
 * the noexcept boundary.
 */
#include "vcl/controls/EventDispatch.h"

#include <cstdio>
#include <exception>

namespace
{
TEventDispatcher dispatcher = nullptr;
} // namespace

void SetEventDispatcher(TEventDispatcher prmDispatcher)
{
    dispatcher = prmDispatcher;
}

void VclDispatch(const std::function<void()>& prmCall) noexcept
{
    if (dispatcher != nullptr)
    {
        dispatcher(prmCall);
        return;
    }
    try
    {
        prmCall();
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "%s\n", e.what());
    }
    catch (...)
    {
        std::fprintf(stderr, "unknown exception\n");
    }
}
