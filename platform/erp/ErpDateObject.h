#pragma once

// An ERP date object: one instant (whole seconds since 1970 UTC). The converter turns it into text
// and back; records answer their date-times as these.

#include "erp/ErpDispatch.h"

class ErpDateObject : public ErpDispatch
{
public:
    explicit ErpDateObject(int64_t seconds);
    int64_t Seconds() const { return seconds_; }

    static ComPtr<IDispatch> Make(int64_t seconds);
    // The instant of an ERP date object; ComError E_INVALIDARG for anything else.
    static int64_t SecondsOf(IDispatch* object, const std::wstring& what);

protected:
    const ErpMembers& Members() const override;

private:
    int64_t seconds_;
};
