#pragma once
// One tick of a board's poll timer with its answer taken in: the poll is asked on a thread of its
// own and its answer comes back through the event loop.
#include "testsupport/GuiTestSupport.h"

template <class M> bool PollOnce(M& prmModule)
{
    prmModule.NeedRefreshCheckTimerTimer(nullptr);
    return WaitUntil([&] { return !prmModule.PollOut(); });
}
