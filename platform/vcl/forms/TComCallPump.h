#pragma once
// Delivers the automation calls that arrive for this program's objects on the GUI thread: the COM
// layer queues each one on the thread that registered the class objects, and the pump takes them
// from that queue inside the toolkit's event loop as soon as they are queued (each post wakes the
// loop; nothing polls), each through Application->Dispatch, so an exception never crosses the loop.
// A quit posted to the queue ends the application. One pump at a time, on the GUI thread. While the
// window thread waits for a call of its own (Application->Waiting), the calls that arrive wait too.

class TComCallPump
{
public:
    // Starts pumping the calling thread's queue.
    TComCallPump();
    TComCallPump(const TComCallPump&) = delete;
    TComCallPump& operator=(const TComCallPump&) = delete;
    ~TComCallPump();

    // Runs what is queued now; the number of calls run.
    int Pump();
};
