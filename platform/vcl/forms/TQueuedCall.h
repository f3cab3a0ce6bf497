#pragma once
// A call queued to the thread of a Qt object (QMetaObject::invokeMethod with Qt::QueuedConnection),
// mostly from another thread to the window thread. Qt builds the queued call on the asking thread and
// runs and destroys it on the other, ordered by the lock of its event queue; that lock lives in
// Qt's own library, which the thread sanitizer cannot see into, so it would take every such hand-off
// (the call's object and what the asking thread wrote before it asked) for a race. In the thread
// sanitizer's build the call tells the sanitizer of the order Qt keeps: a release on the call once it
// stands in Qt's queued call, and an acquire as it runs and as it goes. Nothing else is ordered by
// it, so a race of either thread with anything but the call is still reported. Other builds run the
// call as it is.
#include <QMetaObject>
#include <QObject>

#include <utility>

#if defined(PLANDECK_SANITIZE_THREAD)
#include <sanitizer/tsan_interface.h>
#endif

template <class TCall> class TQueuedCall
{
public:
    explicit TQueuedCall(TCall prmCall) : call_(std::move(prmCall)) { Publish(); }
    // Qt moves the call into its own object on the asking thread: the last move is the one that runs.
    TQueuedCall(TQueuedCall&& prmOther) : call_(std::move(prmOther.call_)) { Publish(); }
    TQueuedCall(const TQueuedCall&) = delete;
    TQueuedCall& operator=(const TQueuedCall&) = delete;
    TQueuedCall& operator=(TQueuedCall&&) = delete;
    ~TQueuedCall() { Take(); }

    void operator()()
    {
        Take();
        call_();
    }

private:
    void Publish()
    {
#if defined(PLANDECK_SANITIZE_THREAD)
        __tsan_release(this);
#endif
    }
    void Take()
    {
#if defined(PLANDECK_SANITIZE_THREAD)
        __tsan_acquire(this);
#endif
    }

    TCall call_;
};

// Runs prmCall on prmContext's thread from its event loop, in the order of the calls queued there.
template <class TCall> void QueueCall(QObject* prmContext, TCall prmCall)
{
    QMetaObject::invokeMethod(prmContext, TQueuedCall<TCall>(std::move(prmCall)), Qt::QueuedConnection);
}
