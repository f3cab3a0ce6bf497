#pragma once
// Board windows and dialogs on the fake server: documents written as the server's writers do, with
// CR LF line ends and tab indentation, and the pictures registered.
#include "testsupport/FakeMainWindowFixture.h"

#include "framework/KVResources_UNT.h"

class FakeServerFixture : public FakeMainWindowTest
{
protected:
    FakeServerFixture() { RegisterKVResources(); }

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
    void AnswerText(const std::wstring& prmMethod, const std::wstring& prmOut, const std::wstring& prmText)
    {
        fake->Answer(prmMethod, {{prmOut, ::Variant(prmText)}});
    }
};
