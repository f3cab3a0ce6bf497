// The date converter, the server-date manager and the two information helpers.

#include "ErpTestSupport.h"
#include "erp/ErpCompany.h"

#include "base/tests/ZoneGuard.h"

#include <ctime>

namespace
{

// Adds a way to create the helpers by ProgID, typed with their own interface instead of IDispatch.
class ErpHelperTest : public ErpTest
{
protected:
    // Resolves the ProgID to a CLSID and creates the object for I::Iid; the checks are EXPECTs, so
    // a failure leaves an empty pointer and the test goes on to fail at its use.
    template <class I> static ComPtr<I> Helper(const wchar_t* progId)
    {
        CLSID clsid = GUID_NULL;
        EXPECT_EQ(CLSIDFromProgID(progId, &clsid), S_OK);
        ComPtr<I> helper;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, I::Iid, helper.PutVoid()), S_OK);
        return helper;
    }
};

TEST_F(ErpHelperTest, TheConverterRoundTripsInAnyZone)
{
    // Each text must come back unchanged under every zone, the epoch start and a leap day's last
    // second among them.
    for (const char* zone : {"UTC", "America/New_York", "Asia/Kolkata"})
    {
        SCOPED_TRACE(zone);
        const ZoneGuard guard(zone);
        for (const wchar_t* text : {L"2024/03/05 08:00:00", L"2024/03/31 02:30:00", L"1970/01/01 00:00:00",
                                    L"2038/01/01 00:00:00", L"2024/02/29 23:59:59"})
        {
            EXPECT_EQ(DateText(Date(text).get()), text);
        }
    }
}

TEST_F(ErpHelperTest, TheConverterRefusesBadTextsAndForeignObjects)
{
    const ComPtr<IPDDateConverter> converter = Helper<IPDDateConverter>(L"PDHelper.DateConverter");
    // Refused texts: empty, dashes instead of slashes, February 30, no time, hour 24 and a
    // trailing space; each gives E_INVALIDARG, no date, and an error naming the converter.
    for (const wchar_t* text : {L"", L"2024-03-05 08:00:00", L"2024/02/30 00:00:00", L"2024/03/05",
                                L"2024/03/05 24:00:00", L"2024/03/05 08:00:00 "})
    {
        BStr bad(text);
        ComPtr<IDispatch> date;
        EXPECT_EQ(converter->TextToDate(bad.get(), date.Put()), E_INVALIDARG) << text;
        EXPECT_FALSE(date);
        EXPECT_NE(ErrorText().find(L"PDHelper.DateConverter"), std::wstring::npos);
    }
    ComPtr<IDispatch> manager = Create(L"Q77bkvcomRemarks.RemarksManager");
    BStr text;
    // DateToText refuses an object that is not a date and a null one alike.
    EXPECT_EQ(converter->DateToText(manager.get(), text.Out()), E_INVALIDARG);
    EXPECT_EQ(converter->DateToText(nullptr, text.Out()), E_INVALIDARG);
    Variant in, out;
    EXPECT_EQ(converter->Operation2(in, &out), E_NOTIMPL);
    EXPECT_EQ(converter->Operation3(in, &out), E_NOTIMPL);
}

TEST_F(ErpHelperTest, TheHelpersAnswerFromTheCompanyRow)
{
    // Company 100's row is written first; both helpers answer only from it.
    ErpCompany::Write(Erp().Db(), {100, "http://help.example", "de", "PV-7"});
    const auto meta = Helper<ITovaniMetaInfo>(L"PDHelper.TovaniMetaInfo");
    BStr company(L"100");
    int32_t number = 0;
    EXPECT_EQ(meta->GetCompanyNumber(company.get(), &number), S_OK);
    EXPECT_EQ(number, 100);

    const auto help = Helper<IHelpInfo>(L"PDHelper.HelpInfo");
    BStr user(L"ann"), server, language, pvrc;
    Variant result;
    EXPECT_EQ(help->GetHelpInfo(user.get(), company.get(), server.Out(), language.Out(), pvrc.Out(), &result),
              S_OK);
    EXPECT_EQ(server.ToWide(), L"http://help.example");
    EXPECT_EQ(language.ToWide(), L"de");
    EXPECT_EQ(pvrc.ToWide(), L"PV-7");
    EXPECT_EQ(result.vt, VT_EMPTY);

    // A company with no row is refused by both helpers, and the error text carries the number
    // asked for.
    BStr unknown(L"999");
    EXPECT_EQ(meta->GetCompanyNumber(unknown.get(), &number), E_INVALIDARG);
    EXPECT_NE(ErrorText().find(L"999"), std::wstring::npos);
    EXPECT_EQ(help->GetHelpInfo(user.get(), unknown.get(), server.Out(), language.Out(), pvrc.Out(), &result),
              E_INVALIDARG);
}

// A manager that loads nothing still answers E_UNEXPECTED until it is handed its company: here the
// history manager, created by its CLSID text, succeeds only after dispid 115.
TEST_F(ErpHelperTest, ManagersWithoutALoadStillWantTheirBusComponentFirst)
{
    Variant result;
    ComPtr<IDispatch> serverDate = Create(L"Q77bGENServerDate.ServerDateManager");
    EXPECT_EQ(Invoke(serverDate.get(), 113, {}, &result), E_UNEXPECTED);
    ComPtr<IDispatch> history = Create(L"{F21F1DE7-C906-47C0-A27C-DEDC7BD0916D}");
    EXPECT_EQ(Invoke(history.get(), 102, {Variant(L"K-1"), Variant(int32_t{1}), Variant()}, &result),
              E_UNEXPECTED);
    Call(history.get(), 115, {Variant(L"100")});
    EXPECT_EQ(Call(history.get(), 102, {Variant(L"K-1"), Variant(int32_t{1}), Variant()}).vt, VT_EMPTY);
}

} // namespace
