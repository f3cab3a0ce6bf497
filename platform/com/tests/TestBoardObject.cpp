/*
 * Implements ITestBoard so tests can observe on the far side what a call did. Inputs come back
 * changed in fixed ways, and failures and exceptions happen on request. Two process-wide atomic
 * counters track live objects and the Serial calls running at once.
 */
#include "TestBoardObject.h"

#include "base/Utf.h"
#include "com/CallContext.h"
#include "com/MessageQueue.h"

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace
{

// Raised in each constructor and lowered in each destructor, from any thread, so LiveObjects
// counts the objects still alive in the process.
std::atomic<int32_t> liveObjects{0};
// Serial calls in progress; a call that finds another already running when it enters reports an
// overlap.
std::atomic<int32_t> runningSerial{0};

// Text of any variant through VariantChangeType, or a question mark when it cannot be converted,
// as with a VT_NULL or an object.
std::wstring AsText(const VARIANT& value)
{
    Variant text;
    if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR)))
    {
        return L"?";
    }
    return BstrToWide(text.bstrVal);
}

} // namespace

TestBoardObject::TestBoardObject()
{
    ++liveObjects;
}

TestBoardObject::~TestBoardObject()
{
    --liveObjects;
}

HRESULT TestBoardObject::Echo(BSTR text, BSTR* echoed)
{
    *echoed = SysAllocStringLen(text, SysStringLen(text));
    return S_OK;
}

HRESULT TestBoardObject::AllKinds(int16_t i2, int32_t i4, float r4, double r8, VARIANT_BOOL flag, DATE date,
                                  BSTR text, VARIANT any, int16_t* outI2, int32_t* outI4, float* outR4,
                                  double* outR8, VARIANT_BOOL* outFlag, DATE* outDate, BSTR* outText,
                                  VARIANT* anyBack, VARIANT* stamp)
{
    *outI2 = static_cast<int16_t>(i2 + 1);
    *outI4 = i4 * 2;
    *outR4 = r4 / 2;
    *outR8 = -r8;
    *outFlag = flag ? VARIANT_FALSE : VARIANT_TRUE;
    *outDate = date + 1;
    *outText = SysAllocWide(BstrToWide(text) + L"!");
    VariantInit(anyBack);
    VariantCopy(anyBack, &any);
    // Read before the VariantClear below, which frees the old stamp's text. Example: stamp "a" and
    // any 5 give "a/5".
    const std::wstring combined = AsText(*stamp) + L"/" + AsText(any);
    VariantClear(stamp);
    stamp->vt = VT_BSTR;
    stamp->bstrVal = SysAllocWide(combined);
    return S_OK;
}

HRESULT TestBoardObject::Fail(int32_t code, BSTR description)
{
    // Only a non-empty description sets error details, so Fail with an empty one returns the bare
    // code.
    if (SysStringLen(description) > 0)
    {
        SetErrorDetails(ErrorDetails{GUID_NULL, kTestBoardProgId, BstrToWide(description), L"board.hlp", 42});
    }
    return code;
}

HRESULT TestBoardObject::Throw()
{
    throw std::runtime_error("a method's own failure");
}

HRESULT TestBoardObject::Serial(int32_t sleepMs, int32_t* onMainThread, int32_t* overlapped)
{
    *overlapped = ++runningSerial > 1 ? 1 : 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
    *onMainThread = GetCurrentThreadId() == ServerModule::Instance().MainThreadId() ? 1 : 0;
    // Lowered only after the sleep and the thread check, so any call that starts meanwhile sees
    // this one as still running.
    --runningSerial;
    return S_OK;
}

HRESULT TestBoardObject::ProcessId(int32_t* pid)
{
    *pid = static_cast<int32_t>(getpid());
    return S_OK;
}

HRESULT TestBoardObject::Exit()
{
    // _exit skips destructors and exit handlers, so the process ends without replying and without
    // releasing this object's module lock.
    _exit(0);
}

HRESULT TestBoardObject::CallerUser(BSTR* user)
{
    *user = SysAllocWide(CallerUserName().value_or(L"(not a remote call)"));
    return S_OK;
}

HRESULT TestBoardObject::LiveObjects(int32_t* count)
{
    *count = liveObjects.load();
    return S_OK;
}

HRESULT TestBoardObject::get_Name(BSTR* name)
{
    *name = SysAllocWide(name_);
    return S_OK;
}

HRESULT TestBoardObject::put_Name(BSTR name)
{
    name_ = BstrToWide(name);
    return S_OK;
}

HRESULT TestBoardObject::Spawn(BSTR name, VARIANT* board)
{
    auto* spawned = new TestBoardObject();
    spawned->name_ = BstrToWide(name);
    board->vt = VT_DISPATCH;
    board->pdispVal = spawned; // takes the reference it was made with
    return S_OK;
}

HRESULT TestBoardObject::Repeat(BSTR text, int32_t count, BSTR* repeated)
{
    // text[0] is needed below, so empty text is refused; a count of zero gives an empty string.
    // Example: "ab" and 3 give "aaa".
    if (count < 0 || SysStringLen(text) == 0)
    {
        return E_INVALIDARG;
    }
    *repeated = SysAllocStringLen(nullptr, static_cast<unsigned>(count));
    if (*repeated == nullptr)
    {
        return E_OUTOFMEMORY;
    }
    std::fill_n(*repeated, count, text[0]);
    return S_OK;
}

HRESULT TestBoardObject::Hold(BSTR pipe)
{
    // Opening for reading waits for the writer; reading ends once it has closed the pipe.
    const int fd = open(WideToUtf8(BstrToWide(pipe)).c_str(), O_RDONLY | O_CLOEXEC);
    // A path that cannot be opened, such as a missing one, fails at once.
    if (fd < 0)
    {
        return E_INVALIDARG;
    }
    char bytes[64];
    // Discards whatever the writer sends; read returns zero once the writer has closed, and a
    // negative value ends the loop as well.
    while (read(fd, bytes, sizeof bytes) > 0)
    {
    }
    close(fd);
    return S_OK;
}

HRESULT TestBoardObject::InterfaceSupportsErrorInfo(const IID& iid)
{
    return iid == ITestBoard::Iid ? S_OK : S_FALSE;
}
