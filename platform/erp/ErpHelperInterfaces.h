#pragma once

// The vtable interfaces of the ERP installation's helper components: the date converter (called
// directly, not by dispid) and the two information components (dual: their first method follows those
// of IDispatch).

#include "com/DispatchTable.h"

// "PDHelper.DateConverter".
struct IPDDateConverter : IUnknown
{
    static constexpr IID Iid = {0x68297A36, 0x314B, 0x438E, {0xAF, 0x06, 0x10, 0x0C, 0x9D, 0x16, 0x34, 0x3C}};

    // 1: an ERP date object as "%Y/%m/%d %H:%M:%S" in UTC.
    virtual HRESULT DateToText(IDispatch* date, BSTR* text) = 0;
    // 2 and 3: E_NOTIMPL.
    virtual HRESULT Operation2(VARIANT value, VARIANT* result) = 0;
    virtual HRESULT Operation3(VARIANT value, VARIANT* result) = 0;
    // 4: that text (UTC) as an ERP date object; any other text is E_INVALIDARG.
    virtual HRESULT TextToDate(BSTR text, IDispatch** date) = 0;
};

// "PDHelper.TovaniMetaInfo".
struct ITovaniMetaInfo : IDispatch
{
    static constexpr IID Iid = {0x997D7411, 0x5F89, 0x47C1, {0xB8, 0xD4, 0x42, 0x74, 0x88, 0x1D, 0x4A, 0x24}};
    static const DispatchTable& Table();

    virtual HRESULT GetCompanyNumber(BSTR prmBusComponent, int32_t* prmCompanyNumber) = 0;
};

// "PDHelper.HelpInfo".
struct IHelpInfo : IDispatch
{
    static constexpr IID Iid = {0xEEE20E0C, 0x411F, 0x41D7, {0x90, 0xC7, 0x59, 0x11, 0xBE, 0xCB, 0xF2, 0xBF}};
    static const DispatchTable& Table();

    virtual HRESULT GetHelpInfo(BSTR prmUserID, BSTR prmBusComponent, BSTR* prmHelpServer, BSTR* prmUserLang,
                                BSTR* prmPVRC, VARIANT* prmResult) = 0;
};
