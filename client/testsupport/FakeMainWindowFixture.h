#pragma once
// The main window on the fake server, for tests of the board parts that reach the server through
// it: a temporary home and current folder, scripted message boxes, and the tracing command line.
#include "com/Bstr.h"
#include "framework/KVClient_FRM.h"
#include "program/KVClassFactories_UNT.h"
#include "testsupport/ClientTestSupport.h"
#include "testsupport/FakeOstrelManager.h"
#include "testsupport/GuiTestSupport.h"
#include "vcl/forms/Forms.h"

#include <gtest/gtest.h>

#include <memory>

// A recorded argument as text, or as a whole number.
inline String ArgumentText(const ::Variant& prmValue)
{
    return prmValue.vt == VT_BSTR ? BstrToWide(prmValue.bstrVal) : L"<not a text>";
}

inline int ArgumentInt(const ::Variant& prmValue)
{
    return prmValue.vt == VT_I4 ? prmValue.lVal : -999;
}

class FakeMainWindowTest : public ::testing::Test
{
protected:
    FakeMainWindowTest()
    {
        TKVClientForm::ServerCreatorForTesting() = [this](const String&) { return fake->Interface(); };
        TKVClientForm::QuitForTesting() = [] {};
        InstallClientClasses();
        mainWindow.reset(Forms::Create<TKVClientForm>(nullptr));
    }
    ~FakeMainWindowTest() override
    {
        mainWindow.reset();
        TKVClientForm::ServerCreatorForTesting() = nullptr;
        TKVClientForm::QuitForTesting() = nullptr;
    }

    TemporaryPlandeckHome home;
    TemporaryCurrentFolder folder;
    ScopedCommandLine commandLine{{L"-Hostname:", L"-User:ann", L"/Trace"}};
    ScopedScriptedDialogs dialogs;
    ComPtr<FakeOstrelManager> fake = FakeOstrelManager::Create();
    std::unique_ptr<TKVClientForm> mainWindow;
};
