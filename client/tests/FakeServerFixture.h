#pragma once
// A main window on the fake server, for tests of board windows and dialogs: a temporary home and
// current folder, scripted message boxes and modal hooks. Documents are written as the server's
// writers do, with CR LF line ends and tab indentation.
#include "support/ClientTestSupport.h"
#include "support/FakeOstrelManager.h"
#include "support/GuiTestSupport.h"

#include "com/Bstr.h"
#include "framework/KVClient_FRM.h"
#include "framework/KVResources_UNT.h"
#include "vcl/forms/Forms.h"

#include <gtest/gtest.h>

#include <memory>

class FakeServerFixture : public ::testing::Test
{
protected:
    FakeServerFixture()
    {
        RegisterKVResources();
        fake->Answer(L"GetCompanyNumber", {{L"prmCompanyNumber", ::Variant(int32_t(42))}});
        TKVClientForm::ServerCreatorForTesting() = [this](const String&) { return fake->Interface(); };
        mainWindow.reset(Forms::Create<TKVClientForm>(nullptr));
    }
    ~FakeServerFixture() override
    {
        mainWindow.reset();
        TKVClientForm::ServerCreatorForTesting() = nullptr;
    }

    // Lines joined by CR LF, the declaration first.
    static std::wstring Document(std::initializer_list<std::wstring> prmLines)
    {
        std::wstring text = L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n";
        for (const std::wstring& line : prmLines)
        {
            text += line + L"\r\n";
        }
        return text;
    }
    // An argument the fake recorded.
    static String ArgText(const ::Variant& prmValue)
    {
        return prmValue.vt == VT_BSTR ? BstrToWide(prmValue.bstrVal) : L"<not a text>";
    }
    void AnswerText(const std::wstring& prmMethod, const std::wstring& prmOut, const std::wstring& prmText)
    {
        fake->Answer(prmMethod, {{prmOut, ::Variant(prmText)}});
    }

    TemporaryPlandeckHome home;
    TemporaryCurrentFolder folder;
    ScopedCommandLine commandLine{{L"-Hostname:", L"-User:ann"}};
    ScopedScriptedDialogs dialogs;
    ComPtr<FakeOstrelManager> fake = FakeOstrelManager::Create();
    std::unique_ptr<TKVClientForm> mainWindow;
};
