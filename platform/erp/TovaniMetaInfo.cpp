/*
 * Answers GetCompanyNumber by opening the BusComponent's existing company database and returning
 * the number from its company row. Any ComError becomes the returned HRESULT, with error details
 * set for ISupportErrorInfo callers.
 */
#include "erp/TovaniMetaInfo.h"

#include "com/Utf.h"
#include "erp/ErpCompany.h"
#include "erp/ErpDatabase.h"

HRESULT TovaniMetaInfo::GetCompanyNumber(BSTR prmBusComponent, int32_t* prmCompanyNumber)
{
    // Checked before the database is opened.
    if (prmCompanyNumber == nullptr)
    {
        return E_POINTER;
    }
    try
    {
        ErpDatabase db(ErpCompany::DatabaseOf(BstrToUtf8(prmBusComponent)), ErpDatabase::Open::Existing);
        *prmCompanyNumber = ErpCompany::Read(db).number;
        return S_OK;
    }
    catch (const ComError& error)
    {
        SetErrorDetails({ITovaniMetaInfo::Iid,
                         L"PDHelper.TovaniMetaInfo",
                         L"PDHelper.TovaniMetaInfo: " + error.Description(),
                         {},
                         0});
        return error.Error();
    }
}

HRESULT TovaniMetaInfo::InterfaceSupportsErrorInfo(const IID& iid)
{
    // Error details are advertised for this interface and IDispatch only.
    return iid == ITovaniMetaInfo::Iid || iid == IID_IDispatch ? S_OK : S_FALSE;
}
