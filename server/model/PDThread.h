#pragma once
// A thread of the load's work. Starting one never throws: where no thread or no stack can be had,
// Start answers false and the caller does the work itself, so a load short of memory goes on with
// fewer threads. Nothing leaves the body: what it throws is kept for the owner, who takes it from
// Join. The stack is a small fixed size rather than the process's default, which an address-space
// limit would pay for many times over.
#include <cstddef>
#include <exception>
#include <functional>
#include <pthread.h>
#include <utility>

class PDThread
{
public:
    // Enough for the deepest of a load's work (a provider's read, a row with its exception and log
    // lines, a sort).
    static constexpr std::size_t theStackSize = std::size_t{1} << 20;

    PDThread() = default;
    // Waits for the body; an error it left and nobody took is dropped.
    ~PDThread() { Join(); }
    PDThread(const PDThread&) = delete;
    PDThread& operator=(const PDThread&) = delete;

    // Runs the body on a thread of its own; false, and nothing runs, where no thread can be had or
    // one already runs here.
    template <class Body> bool Start(Body&& prmBody) noexcept
    {
        if (started_)
            return false;
        try
        {
            body_ = std::forward<Body>(prmBody);
        }
        catch (...)
        {
            return false;
        }
        return Launch();
    }
    // Waits for the body; what it threw, or none (also for a thread never started).
    std::exception_ptr Join() noexcept;
    bool IsStarted() const { return started_; }

    // A test's seam: from now on only prmStarts more threads start, as if the system had no more;
    // SetStartsLeft(theUnlimited) lifts the bound.
    static constexpr std::size_t theUnlimited = ~std::size_t{0};
    static void SetStartsLeft(std::size_t prmStarts);

private:
    bool Launch() noexcept;
    static void* Run(void* prmSelfP) noexcept;

    std::function<void()> body_;
    std::exception_ptr error_;
    pthread_t thread_{};
    bool started_ = false;
};
