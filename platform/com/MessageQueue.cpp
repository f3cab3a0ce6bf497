/*
 * Gives each thread a queue on first use and registers it by kernel thread id in a process-wide
 * directory, so other threads can post to it. Posting appends under the queue's mutex, wakes
 * waiters through the condition variable, then calls the queue's optional notify hook. GetMessage,
 * PeekMessage and WaitMessage all work on the caller's own queue. A task travels as a heap
 * std::function whose pointer rides in lParam under kTaskMessage; DispatchMessage runs and frees
 * it, and a queue destroyed with tasks still inside frees them unrun. The directory holds shared
 * pointers, so a poster that already looked up a queue keeps it alive after its thread ends.
 */
#include "com/MessageQueue.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <sys/syscall.h>
#include <unistd.h>
#include <unordered_map>

namespace
{

// Message number of a task; in the system's range, so it never meets a program's own messages.
constexpr uint32_t kTaskMessage = 0x03F1;

using Task = std::function<void()>;

bool InRange(uint32_t message, uint32_t filterMin, uint32_t filterMax)
{
    // WM_QUIT ignores the filter, and a 0..0 filter means every message. For example,
    // WM_USER..WM_APP takes 0x0400 through 0x8000 inclusive, plus WM_QUIT.
    if (message == WM_QUIT || (filterMin == 0 && filterMax == 0))
    {
        return true;
    }
    return message >= filterMin && message <= filterMax;
}

uint32_t Now()
{
    // Keeps only the low 32 bits of steady-clock milliseconds, so MSG::time wraps about every 49.7
    // days and is meaningful only as a difference.
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

struct Queue
{
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<MSG> messages;
    // Post copies this under the mutex and calls it after releasing the lock, so the hook may
    // itself post to this queue without deadlocking.
    std::function<void()> notify;

    ~Queue()
    {
        // Task messages own the heap std::function that lParam points to. These tasks never
        // reached DispatchMessage, so they are freed here without running.
        for (const MSG& msg : messages)
        {
            if (msg.message == kTaskMessage)
            {
                delete reinterpret_cast<Task*>(msg.lParam);
            }
        }
    }

    // Takes the first message in range; the caller holds the mutex.
    bool Take(MSG* msg, uint32_t filterMin, uint32_t filterMax, bool remove)
    {
        for (auto it = messages.begin(); it != messages.end(); ++it)
        {
            if (InRange(it->message, filterMin, filterMax))
            {
                *msg = *it;
                if (remove)
                {
                    // Erasing from the middle keeps the rest in arrival order. Messages outside
                    // the range stay queued for a later, wider filter.
                    messages.erase(it);
                }
                return true;
            }
        }
        return false;
    }
};

// Queues by thread id. Never destroyed: threads may still post while the process ends.
struct Directory
{
    std::mutex mutex;
    std::unordered_map<uint32_t, std::shared_ptr<Queue>> queues;
};

Directory& TheDirectory()
{
    static Directory* directory = new Directory();
    return *directory;
}

// Removes the thread's queue from the directory when the thread ends.
struct QueueOwner
{
    std::shared_ptr<Queue> queue;
    uint32_t threadId = 0;

    ~QueueOwner()
    {
        // Only a thread that made a queue registered one. The directory entry goes, but the Queue
        // lives on while a poster still holds a pointer from QueueOf.
        if (queue)
        {
            Directory& directory = TheDirectory();
            const std::lock_guard<std::mutex> lock(directory.mutex);
            directory.queues.erase(threadId);
        }
    }
};

thread_local QueueOwner ownQueue;

Queue& OwnQueue()
{
    // Only the owning thread touches ownQueue, so this test needs no lock; the directory lock
    // guards only the map insert.
    if (!ownQueue.queue)
    {
        ownQueue.queue = std::make_shared<Queue>();
        ownQueue.threadId = GetCurrentThreadId();
        Directory& directory = TheDirectory();
        const std::lock_guard<std::mutex> lock(directory.mutex);
        directory.queues[ownQueue.threadId] = ownQueue.queue;
    }
    return *ownQueue.queue;
}

std::shared_ptr<Queue> QueueOf(uint32_t threadId)
{
    Directory& directory = TheDirectory();
    const std::lock_guard<std::mutex> lock(directory.mutex);
    const auto found = directory.queues.find(threadId);
    // Returns a copy of the shared pointer, so the queue outlives this lock and its thread's end
    // while the caller posts.
    return found == directory.queues.end() ? nullptr : found->second;
}

bool Post(Queue& queue, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    std::function<void()> notify;
    {
        const std::lock_guard<std::mutex> lock(queue.mutex);
        queue.messages.push_back(MSG{nullptr, message, wParam, lParam, Now()});
        notify = queue.notify;
    }
    // Waiters are woken after the lock is dropped, then the hook runs. Post never fails, so
    // PostThreadMessage's result only tells whether a queue was found.
    queue.changed.notify_all();
    if (notify)
    {
        notify();
    }
    return true;
}

} // namespace

uint32_t GetCurrentThreadId()
{
    // gettid is called once per thread and cached. It is the directory's key, so a thread's queue
    // is always found under the same number.
    thread_local const uint32_t id = static_cast<uint32_t>(syscall(SYS_gettid));
    return id;
}

void EnsureThreadQueue()
{
    OwnQueue();
}

bool PostThreadMessage(uint32_t threadId, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    const std::shared_ptr<Queue> queue = QueueOf(threadId);
    return queue && Post(*queue, message, wParam, lParam);
}

void PostQuitMessage(int exitCode)
{
    Post(OwnQueue(), WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}

int GetMessage(MSG* msg, HWND hwnd, uint32_t filterMin, uint32_t filterMax)
{
    if (msg == nullptr || hwnd != nullptr)
    {
        return -1;
    }
    Queue& queue = OwnQueue();
    std::unique_lock<std::mutex> lock(queue.mutex);
    // The predicate tests and removes in one step, so a wakeup takes the first message in range.
    // Messages outside the range wake the thread but do not end the wait.
    queue.changed.wait(lock, [&] { return queue.Take(msg, filterMin, filterMax, true); });
    return msg->message == WM_QUIT ? 0 : 1;
}

bool PeekMessage(MSG* msg, HWND hwnd, uint32_t filterMin, uint32_t filterMax, uint32_t remove)
{
    if (msg == nullptr || hwnd != nullptr)
    {
        return false;
    }
    Queue& queue = OwnQueue();
    const std::lock_guard<std::mutex> lock(queue.mutex);
    return queue.Take(msg, filterMin, filterMax, (remove & PM_REMOVE) != 0);
}

bool WaitMessage()
{
    Queue& queue = OwnQueue();
    std::unique_lock<std::mutex> lock(queue.mutex);
    // Any message ends this wait, whatever filter a later GetMessage uses.
    queue.changed.wait(lock, [&] { return !queue.messages.empty(); });
    return true;
}

bool WaitMessage(std::chrono::milliseconds timeout)
{
    Queue& queue = OwnQueue();
    std::unique_lock<std::mutex> lock(queue.mutex);
    // wait_for with a predicate returns the predicate's final value, so false means the time ran
    // out with the queue still empty.
    return queue.changed.wait_for(lock, timeout, [&] { return !queue.messages.empty(); });
}

bool TranslateMessage(const MSG*)
{
    return false;
}

intptr_t DispatchMessage(const MSG* msg)
{
    // Only tasks run. Every other message, WM_QUIT among them, yields 0 and does nothing.
    if (msg == nullptr || msg->message != kTaskMessage)
    {
        return 0;
    }
    // The unique_ptr frees the task even when the task throws.
    const std::unique_ptr<Task> task(reinterpret_cast<Task*>(msg->lParam));
    (*task)();
    return 0;
}

bool PostThreadTask(uint32_t threadId, std::function<void()> task)
{
    const std::shared_ptr<Queue> queue = QueueOf(threadId);
    if (!queue)
    {
        return false;
    }
    // From here the queue owns the allocation: Post always queues it, and either DispatchMessage
    // or ~Queue deletes it.
    auto* held = new Task(std::move(task));
    return Post(*queue, kTaskMessage, 0, reinterpret_cast<LPARAM>(held));
}

void SetThreadQueueNotify(std::function<void()> notify)
{
    Queue& queue = OwnQueue();
    const std::lock_guard<std::mutex> lock(queue.mutex);
    // Replaces any earlier hook, and applies to posts made after this store.
    queue.notify = std::move(notify);
}
