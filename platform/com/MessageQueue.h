#pragma once

// Thread message queues. Every thread may have one queue of thread messages; it is made by the
// thread's first GetMessage, PeekMessage, WaitMessage or CoInitializeEx (or EnsureThreadQueue) and
// goes with the thread. There are no windows: HWND is always null and DispatchMessage runs only the
// layer's own tasks (PostThreadTask), which is how calls that arrive over the network reach the
// server's main thread, one at a time and in arrival order.
//
// A range filter (min..max, both 0 for every message) selects which messages GetMessage and
// PeekMessage take; WM_QUIT passes every filter, so a loop over a range still ends when told to.

#include <chrono>
#include <cstdint>
#include <functional>

using WPARAM = uintptr_t;
using LPARAM = intptr_t;
struct HWND__;
using HWND = HWND__*;

struct MSG
{
    HWND hwnd;
    uint32_t message;
    WPARAM wParam;
    LPARAM lParam;
    uint32_t time; // milliseconds on a steady clock when the message was posted
};

constexpr uint32_t WM_NULL = 0x0000;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_USER = 0x0400;
constexpr uint32_t WM_APP = 0x8000;

constexpr uint32_t PM_NOREMOVE = 0;
constexpr uint32_t PM_REMOVE = 1;

// The kernel's id of the calling thread.
uint32_t GetCurrentThreadId();

// Gives the calling thread its queue when it has none yet.
void EnsureThreadQueue();

// False when the thread has no queue (it never made one, or it has ended).
bool PostThreadMessage(uint32_t threadId, uint32_t message, WPARAM wParam, LPARAM lParam);
// Posts WM_QUIT with the exit code in wParam to the calling thread.
void PostQuitMessage(int exitCode);

// Waits for a message in the range and takes it: 0 for WM_QUIT, 1 for any other. `hwnd` must be null
// (-1 otherwise).
int GetMessage(MSG* msg, HWND hwnd, uint32_t filterMin, uint32_t filterMax);
// As GetMessage but returns at once: false when no message in the range is queued. With PM_NOREMOVE
// the message stays queued.
bool PeekMessage(MSG* msg, HWND hwnd, uint32_t filterMin, uint32_t filterMax, uint32_t remove);
// Waits until the calling thread's queue holds a message (of any kind).
bool WaitMessage();
// The same, at most `timeout`; false when it ran out.
bool WaitMessage(std::chrono::milliseconds timeout);

// Nothing to translate without keyboards; answers false.
bool TranslateMessage(const MSG* msg);
// Runs a task posted with PostThreadTask (and frees it); other messages have no window to go to.
intptr_t DispatchMessage(const MSG* msg);

// Queues `task` to run on the thread when its loop dispatches it. False when the thread has no queue;
// the task is then dropped. A task still queued when the thread ends is dropped unrun.
bool PostThreadTask(uint32_t threadId, std::function<void()> task);

// For a thread whose loop is not GetMessage (a GUI toolkit's): `notify` is called, on the posting
// thread, after every post to the calling thread's queue, so that loop can drain it with PeekMessage.
void SetThreadQueueNotify(std::function<void()> notify);
