#pragma once
// The board server's calls of the window thread, each made on a worker so that the windows go on
// painting and answering while it is out. The workers are kept from call to call: one serves them
// all, unless a call is made while another is out (from a timer of a window meanwhile), which takes
// a second one.
//
// A call the window thread waits for (Run) that answers at once is just made. One still out after a
// moment lets the event loop turn: the windows paint, the user's input and posted calls wait (see
// TApplication::BeginWait), and after a while the wait window shows, whose Cancel gives the call
// up; its connection is then closed, so that a late answer is never taken for another call's.
//
// Other work of the window thread that takes long (a large document's parse) may be waited for so
// too (Aside), without the wait window: it is no call to give up.
//
// A question asked in the background (Ask, the boards' polls) does not hold the window thread at
// all: it runs on a thread of its own with a short bound on its answer, and its outcome comes back
// as a posted call.
#include "vcl/rtl/VclString.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <vector>

struct TKVBackgroundCall;
class TKVCallWorker;

class TKVServerCalls
{
public:
    // Server: the "host:port" the wait window names.
    explicit TKVServerCalls(std::function<String()> Server);
    TKVServerCalls(const TKVServerCalls&) = delete;
    TKVServerCalls& operator=(const TKVServerCalls&) = delete;
    // Gives up every question still out and waits for its thread; ends the workers.
    ~TKVServerCalls();

    // Runs Transport to its end and waits for it as above; false when the user gave it up.
    bool Run(const std::function<void()>& Transport);
    // Runs Work to its end on a worker, the event loop turning meanwhile as for a call but with no
    // wait window; what Work raises is raised here.
    void Aside(const std::function<void()>& Work);
    // The window thread waits for a call now.
    bool Waiting() const { return waiting_ > 0; }
    // Grows with every call the window thread makes: an answer to a question asked before the count
    // changed may be out of date.
    unsigned Made() const { return made_; }

    // Asks Question on a thread of its own within the answer wait of the polls; Answered runs on the
    // window thread with its answer, or with the failure's code (0 when it answered).
    using TAnswered = std::function<void(int Answer, std::int32_t Failure)>;
    void Ask(std::function<int()> Question, TAnswered Answered);
    // Asks at once, on this thread.
    static void AskHere(const std::function<int()>& Question, const TAnswered& Answered);
    // How long a poll waits for its answer: KVCLIENT_POLL_WAIT_MS, else 5 s.
    static std::chrono::milliseconds PollWait();

    // How long a call is out before the event loop turns, and before the wait window shows.
    static constexpr std::chrono::milliseconds LoopAfter{50};
    static constexpr std::chrono::milliseconds WindowAfter{500};

private:
    // Runs Work on an idle worker (a new one when none is) and waits for it; false when it was given
    // up.
    bool Wait(const std::function<void()>& Work, bool WaitWindow);
    void Finished(const std::shared_ptr<TKVBackgroundCall>& Call);

    std::function<String()> server_;
    int waiting_ = 0;
    unsigned made_ = 0;
    std::list<std::shared_ptr<TKVBackgroundCall>> background_;
    // The workers that serve no call now.
    std::vector<std::unique_ptr<TKVCallWorker>> idle_;
    // Goes with the object: an outcome posted after it is dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
