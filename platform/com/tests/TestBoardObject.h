/*
 * Declares the server-side ITestBoard object, which also answers ISupportErrorInfo; its overrides
 * are defined in TestBoardObject.cpp, and each object keeps its own name.
 */
#pragma once

// The object behind ITestBoard. Each one holds the module, as a server's objects do.

#include "TestBoard.h"

#include "com/ComObject.h"
#include "com/DispatchImpl.h"
#include "com/ErrorInfo.h"
#include "com/ServerModule.h"

#include <string>

class TestBoardObject : public ComObject<DispatchImpl<ITestBoard>, ISupportErrorInfo>
{
public:
    TestBoardObject();
    ~TestBoardObject() override;

    HRESULT Echo(BSTR text, BSTR* echoed) override;
    HRESULT AllKinds(int16_t i2, int32_t i4, float r4, double r8, VARIANT_BOOL flag, DATE date, BSTR text,
                     VARIANT any, int16_t* outI2, int32_t* outI4, float* outR4, double* outR8,
                     VARIANT_BOOL* outFlag, DATE* outDate, BSTR* outText, VARIANT* anyBack,
                     VARIANT* stamp) override;
    HRESULT Fail(int32_t code, BSTR description) override;
    HRESULT Throw() override;
    HRESULT Serial(int32_t sleepMs, int32_t* onMainThread, int32_t* overlapped) override;
    HRESULT ProcessId(int32_t* pid) override;
    HRESULT Exit() override;
    HRESULT CallerUser(BSTR* user) override;
    HRESULT LiveObjects(int32_t* count) override;
    HRESULT get_Name(BSTR* name) override;
    HRESULT put_Name(BSTR name) override;
    HRESULT Spawn(BSTR name, VARIANT* board) override;
    HRESULT Repeat(BSTR text, int32_t count, BSTR* repeated) override;
    HRESULT Hold(BSTR pipe) override;

    // Reports error-info support for ITestBoard only, telling callers to look for error details
    // after that interface's failures.
    HRESULT InterfaceSupportsErrorInfo(const IID& iid) override;

private:
    // Held for as long as the object lives, so a live object keeps the module's lock count at one
    // or more and the shut-down monitor does not quit.
    ModuleLockHolder moduleLock_;
    // What get_Name returns until put_Name or Spawn sets another.
    std::wstring name_ = L"board";
};
