/*
 * Checks the HRESULT helpers. Success depends on the sign bit, MAKE_HRESULT packs severity,
 * facility and code, and the split macros take them apart again. HResultMessage gives each known
 * code a fixed one-line text, names dispatch-range codes by their offset and falls back to Unknown
 * error with unpadded hex.
 */
#include "com/HResult.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace
{

static_assert(std::is_same_v<HRESULT, int32_t>);

TEST(HResult, SeverityDecidesSuccess)
{
    EXPECT_TRUE(SUCCEEDED(S_OK));
    // S_FALSE is a success even though it is not zero: only the severity bit decides.
    EXPECT_TRUE(SUCCEEDED(S_FALSE));
    EXPECT_FALSE(FAILED(S_FALSE));
    EXPECT_TRUE(FAILED(E_FAIL));
    EXPECT_TRUE(FAILED(static_cast<HRESULT>(0x800C0101u)));
    EXPECT_LT(E_UNEXPECTED, 0);
}

TEST(HResult, MakeAndSplit)
{
    // The severity bit gives 0x80000000, facility 4 sits in bits 16 and up as 0x00040000, and the
    // code fills the low 16 bits, so the result is 0x80040101.
    const HRESULT hr = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x0101);
    EXPECT_EQ(hr, static_cast<HRESULT>(0x80040101u));
    EXPECT_EQ(HRESULT_FACILITY(hr), FACILITY_ITF);
    EXPECT_EQ(HRESULT_CODE(hr), 0x0101u);
    // FACILITY_WIN32 with code 0x57 packs to 0x80070057, which is E_INVALIDARG, the same value as
    // the parameter case below.
    EXPECT_EQ(MAKE_HRESULT(SEVERITY_ERROR, FACILITY_WIN32, 0x57), E_INVALIDARG);
    EXPECT_EQ(HRESULT_FACILITY(E_UNEXPECTED), FACILITY_NULL);
    // E_UNEXPECTED is 0x8000FFFF, with facility 0 and code 0xFFFF.
    EXPECT_EQ(HRESULT_CODE(E_UNEXPECTED), 0xFFFFu);
    // The facility comes from bits 16 and up, so 0x800C0117 yields 0xC.
    EXPECT_EQ(HRESULT_FACILITY(static_cast<HRESULT>(0x800C0117u)), 0xCu);
}

// system is the expected answer of HResultHasSystemMessage, which is false for the generated
// dispatch and unknown texts.
struct MessageCase
{
    uint32_t code;
    const wchar_t* text;
    bool system;
};

class HResultMessageTest : public testing::TestWithParam<MessageCase>
{
};

TEST_P(HResultMessageTest, Text)
{
    const MessageCase& c = GetParam();
    const HRESULT hr = static_cast<HRESULT>(c.code);
    EXPECT_EQ(HResultMessage(hr), c.text);
    EXPECT_EQ(HResultHasSystemMessage(hr), c.system);
}

// The dispatch texts count from 0x80040200, so for 0x8004FFFF the number is 0xFFFF minus 0x200,
// which is 65023.
INSTANTIATE_TEST_SUITE_P(
    Codes, HResultMessageTest,
    testing::Values(
        MessageCase{0x80004005u, L"Unspecified error", true},
        MessageCase{0x80070057u, L"The parameter is incorrect.", true},
        MessageCase{0x80004003u, L"Invalid pointer", true},
        MessageCase{0x8007000Eu, L"Not enough memory resources are available to complete this operation.",
                    true},
        MessageCase{0x80020005u, L"Type mismatch.", true},
        MessageCase{0x80040110u, L"Class does not support aggregation (or class object is remote)", true},
        MessageCase{0x800401F3u, L"Invalid class string", true},
        MessageCase{0x80010108u, L"The object invoked has disconnected from its clients.", true},
        // The dispatch range: the offset from its start, from the very first code on.
        MessageCase{0x80040200u, L"IDispatch error #0", false},
        MessageCase{0x80040205u, L"IDispatch error #5", false},
        MessageCase{0x8004FFFFu, L"IDispatch error #65023", false},
        // Just outside it on either side.
        MessageCase{0x800401FFu, L"Unknown error 0x800401FF", false},
        MessageCase{0x80050000u, L"Unknown error 0x80050000", false},
        MessageCase{0x800C0101u, L"Unknown error 0x800C0101", false},
        // No zero padding.
        MessageCase{0x00000002u, L"Unknown error 0x2", false}));

// Every named code has a text of its own, and none ends in a line break.
TEST(HResultMessage, EveryNamedCodeHasOneLineText)
{
    // Each named code must have a system text that is not empty, does not end in CR or LF, and is
    // not the Unknown error fallback.
    const HRESULT named[] = {
        S_OK,
        S_FALSE,
        E_NOTIMPL,
        E_NOINTERFACE,
        E_POINTER,
        E_ABORT,
        E_FAIL,
        E_UNEXPECTED,
        E_ACCESSDENIED,
        E_HANDLE,
        E_OUTOFMEMORY,
        E_INVALIDARG,
        DISP_E_UNKNOWNINTERFACE,
        DISP_E_MEMBERNOTFOUND,
        DISP_E_PARAMNOTFOUND,
        DISP_E_TYPEMISMATCH,
        DISP_E_UNKNOWNNAME,
        DISP_E_BADVARTYPE,
        DISP_E_EXCEPTION,
        DISP_E_OVERFLOW,
        DISP_E_BADINDEX,
        DISP_E_BADPARAMCOUNT,
        CLASS_E_NOAGGREGATION,
        CLASS_E_CLASSNOTAVAILABLE,
        REGDB_E_CLASSNOTREG,
        CO_E_CLASSSTRING,
        CO_E_SERVER_EXEC_FAILURE,
        CO_E_NOTINITIALIZED,
        RPC_E_DISCONNECTED,
        RPC_E_SERVERFAULT,
        RPC_E_CALL_REJECTED,
        RPC_E_ACCESS_DENIED,
        TYPE_E_ELEMENTNOTFOUND,
    };
    for (HRESULT hr : named)
    {
        // The code is printed in hex so that a failing iteration names its code.
        SCOPED_TRACE(testing::Message() << std::hex << static_cast<uint32_t>(hr));
        EXPECT_TRUE(HResultHasSystemMessage(hr));
        const std::wstring text = HResultMessage(hr);
        // ASSERT rather than EXPECT, because back() on an empty string below would be undefined.
        ASSERT_FALSE(text.empty());
        EXPECT_NE(text.back(), L'\n');
        EXPECT_NE(text.back(), L'\r');
        // rfind with position 0 only matches at the start, so this is a prefix test.
        EXPECT_NE(text.rfind(L"Unknown error", 0), 0u);
    }
}

} // namespace
