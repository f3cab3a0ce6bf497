#pragma once

// The client's proxy of ITestBoard: one forwarding line per method; the table does the marshalling.

#include "TestBoard.h"

#include "com/Proxy.h"

// Constructors are inherited unchanged from Proxy<ITestBoard>; because every ITestBoard method is
// pure virtual, leaving one out here would make the class abstract.
class TestBoardProxy : public Proxy<ITestBoard>
{
public:
    using Proxy::Proxy;

    HRESULT Echo(BSTR text, BSTR* echoed) override { return Forward<&ITestBoard::Echo>(text, echoed); }
    HRESULT AllKinds(int16_t i2, int32_t i4, float r4, double r8, VARIANT_BOOL flag, DATE date, BSTR text,
                     VARIANT any, int16_t* outI2, int32_t* outI4, float* outR4, double* outR8,
                     VARIANT_BOOL* outFlag, DATE* outDate, BSTR* outText, VARIANT* anyBack,
                     VARIANT* stamp) override
    {
        // All seventeen arguments are passed, the out and in-out pointers included, in the order
        // the table's parameter names give.
        return Forward<&ITestBoard::AllKinds>(i2, i4, r4, r8, flag, date, text, any, outI2, outI4, outR4,
                                              outR8, outFlag, outDate, outText, anyBack, stamp);
    }
    HRESULT Fail(int32_t code, BSTR description) override
    {
        return Forward<&ITestBoard::Fail>(code, description);
    }
    HRESULT Throw() override { return Forward<&ITestBoard::Throw>(); }
    HRESULT Serial(int32_t sleepMs, int32_t* onMainThread, int32_t* overlapped) override
    {
        return Forward<&ITestBoard::Serial>(sleepMs, onMainThread, overlapped);
    }
    HRESULT ProcessId(int32_t* pid) override { return Forward<&ITestBoard::ProcessId>(pid); }
    HRESULT Exit() override { return Forward<&ITestBoard::Exit>(); }
    HRESULT CallerUser(BSTR* user) override { return Forward<&ITestBoard::CallerUser>(user); }
    HRESULT LiveObjects(int32_t* count) override { return Forward<&ITestBoard::LiveObjects>(count); }
    HRESULT get_Name(BSTR* name) override { return Forward<&ITestBoard::get_Name>(name); }
    HRESULT put_Name(BSTR name) override { return Forward<&ITestBoard::put_Name>(name); }
    HRESULT Spawn(BSTR name, VARIANT* board) override { return Forward<&ITestBoard::Spawn>(name, board); }
    HRESULT Repeat(BSTR text, int32_t count, BSTR* repeated) override
    {
        return Forward<&ITestBoard::Repeat>(text, count, repeated);
    }
    HRESULT Hold(BSTR pipe) override { return Forward<&ITestBoard::Hold>(pipe); }
};
