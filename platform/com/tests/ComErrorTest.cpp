/*
 * Checks that what() joins the code in hex, the system message and the description in UTF-8, and
 * that the accessors give each part back. Also checks that ThrowIfFailed throws only for failing
 * codes.
 */
#include "com/ComError.h"

#include <gtest/gtest.h>

namespace
{

TEST(ComError, WhatCarriesCodeMessageAndDescription)
{
    const ComError withText(E_FAIL, L"Zelle \u00E9 fehlt");
    EXPECT_STREQ(withText.what(), "0x80004005: Unspecified error: Zelle \xC3\xA9 fehlt");
    EXPECT_TRUE(withText.HasDescription());
    EXPECT_EQ(withText.Description(), L"Zelle \u00E9 fehlt");
    EXPECT_EQ(withText.ErrorMessage(), L"Unspecified error");

    // A code with no system message reads as "Unknown error" and its hex, and without a
    // description Description() is empty.
    const ComError bare(static_cast<HRESULT>(0x800C0101u));
    EXPECT_STREQ(bare.what(), "0x800C0101: Unknown error 0x800C0101");
    EXPECT_FALSE(bare.HasDescription());
    EXPECT_EQ(bare.Description(), L"");
    EXPECT_EQ(bare.Error(), static_cast<HRESULT>(0x800C0101u));

    EXPECT_EQ(ComError(E_POINTER, L"", L"Ostrel.Manager").Source(), L"Ostrel.Manager");
}

TEST(ComError, ThrowHelpers)
{
    try
    {
        ThrowComError(DISP_E_TYPEMISMATCH, L"bad date");
        FAIL() << "no throw";
    }
    catch (const ComError& e)
    {
        EXPECT_EQ(e.Error(), DISP_E_TYPEMISMATCH);
        EXPECT_EQ(e.Description(), L"bad date");
    }
    EXPECT_NO_THROW(ThrowIfFailed(S_OK));
    // S_FALSE is a success code, so nothing is thrown.
    EXPECT_NO_THROW(ThrowIfFailed(S_FALSE));
    try
    {
        ThrowIfFailed(E_OUTOFMEMORY);
        FAIL() << "no throw";
    }
    catch (const std::exception& e) // callers that know only std::exception still see the code
    {
        // Without a description, what() is only the code and the system message.
        EXPECT_STREQ(e.what(),
                     "0x8007000E: Not enough memory resources are available to complete this operation.");
    }
}

} // namespace
