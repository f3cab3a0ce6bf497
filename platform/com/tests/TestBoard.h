#pragma once

// The interface of the layer's tests: the test server program serves it, the in-process tests call it
// directly. It has a member for each thing a test needs to see happen on the far side.

#include "com/DispatchTable.h"
#include "com/Guid.h"

struct ITestBoard : IDispatch
{
    static constexpr IID Iid = {0x6A1D3F52, 0x0B7E, 0x4C21, {0x9E, 0x31, 0x5D, 0x44, 0x7C, 0x10, 0xA2, 0x8B}};
    static const DispatchTable& Table();

    // 1: echoed = text
    virtual HRESULT Echo(BSTR text, BSTR* echoed) = 0;
    // 2: each typed out is its in changed in a fixed way (see TestBoardObject.cpp); anyBack = any;
    // stamp (in-out) becomes the text "<old stamp as text>/<any as text>".
    virtual HRESULT AllKinds(int16_t i2, int32_t i4, float r4, double r8, VARIANT_BOOL flag, DATE date,
                             BSTR text, VARIANT any, int16_t* outI2, int32_t* outI4, float* outR4,
                             double* outR8, VARIANT_BOOL* outFlag, DATE* outDate, BSTR* outText,
                             VARIANT* anyBack, VARIANT* stamp) = 0;
    // 3: returns `code`, with an error object carrying `description` when it is not empty.
    virtual HRESULT Fail(int32_t code, BSTR description) = 0;
    // 4: throws a C++ exception.
    virtual HRESULT Throw() = 0;
    // 5: sleeps; tells whether it ran on the main thread and whether another call ran meanwhile.
    virtual HRESULT Serial(int32_t sleepMs, int32_t* onMainThread, int32_t* overlapped) = 0;
    // 6
    virtual HRESULT ProcessId(int32_t* pid) = 0;
    // 7: ends the process at once, without an answer.
    virtual HRESULT Exit() = 0;
    // 8: the user the caller named.
    virtual HRESULT CallerUser(BSTR* user) = 0;
    // 9: live TestBoard objects in the process.
    virtual HRESULT LiveObjects(int32_t* count) = 0;
    // 10: a property.
    virtual HRESULT get_Name(BSTR* name) = 0;
    virtual HRESULT put_Name(BSTR name) = 0;
    // 11: a new board of that name, as VT_DISPATCH.
    virtual HRESULT Spawn(BSTR name, VARIANT* board) = 0;
    // 12: `count` units, each the first of `text` (an answer of any length from a short call).
    virtual HRESULT Repeat(BSTR text, int32_t count, BSTR* repeated) = 0;
    // 13: runs until the writer of the named pipe has closed it: a test opens the pipe for writing
    // once the call runs, and ends the call when it closes it.
    virtual HRESULT Hold(BSTR pipe) = 0;
};

inline constexpr CLSID CLSID_TestBoard = {
    0x3F0C9B6E, 0x61A2, 0x4D0B, {0x8C, 0x57, 0x1E, 0x92, 0xB4, 0x0D, 0x7A, 0x33}};
inline constexpr wchar_t kTestBoardProgId[] = L"Plandeck.TestBoard.1";
