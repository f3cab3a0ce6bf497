// The access layer: calls and their errors, component creation, the enumeration walk, the server
// clock.
#include "boi/PDBOIClass.h"
#include "boi/PDBOIDispatch.h"
#include "boi/PDBOIIterator.h"
#include "boi/PDBOIServerDate.h"
#include "boi/tests/FakeComponents.h"
#include "model/PDErrorCode.h"
#include "model/PDException.h"
#include "model/tests/support/LogCapture.h"

#include "com/ErrorInfo.h"

#include <gtest/gtest.h>

namespace
{
std::vector<ComPtr<FakeDispatch>> Records(int prmCount)
{
    std::vector<ComPtr<FakeDispatch>> records;
    for (int i = 0; i < prmCount; ++i)
        records.push_back(FakeDispatch::Record({{1, Variant(int32_t{i})}}));
    return records;
}

// The values of field 1 of every element the walk gives.
std::vector<int32_t> Walk(IDispatch* prmEnumerationP)
{
    std::vector<int32_t> values;
    PDBOIClass::ForEachElement(prmEnumerationP, [&values](IDispatch* prmRecordP)
                               { values.push_back(PDBOIDispatch::Long(prmRecordP, 1)); });
    return values;
}

uint32_t References(IUnknown* prmObjectP)
{
    prmObjectP->AddRef();
    return prmObjectP->Release();
}
} // namespace

// Dispid 5 answers the text "42", so the Long read converts it to 42 while the Text read returns
// it unchanged. Dispid 6 fails with E_INVALIDARG and a description that the ComError must carry.
TEST(PDBOIDispatchTest, AFailedCallCarriesTheCalleesCodeAndDescriptionAndTypedReadsConvert)
{
    ComPtr<FakeDispatch> objectP = FakeDispatch::Make();
    objectP->On(5, Variant(L"42")).Fail(6, E_INVALIDARG, L"kbid does not convert");
    EXPECT_EQ(PDBOIDispatch::Long(objectP.get(), 5), 42);
    EXPECT_EQ(PDBOIDispatch::Text(objectP.get(), 5), L"42");
    try
    {
        PDBOIDispatch::Call(objectP.get(), 6, {Variant(L"x")});
        FAIL() << "no error";
    }
    catch (const ComError& e)
    {
        EXPECT_EQ(e.Error(), E_INVALIDARG);
        EXPECT_EQ(e.Description(), L"kbid does not convert");
        // The conversion to PDException keeps the callee's description inside the text and
        // replaces the code with PD_E_COM_ERROR.
        const PDException error = PDException::FromComError(e);
        EXPECT_EQ(error.GetCode(), PD_E_COM_ERROR);
        EXPECT_NE(error.GetText().str().find(L"kbid does not convert"), std::wstring::npos);
    }
    // Three calls: the two reads of dispid 5 and the failed call of 6. The failure is still logged
    // with its one argument.
    ASSERT_EQ(objectP->Calls().size(), 3u);
    EXPECT_EQ(objectP->Calls()[2].args.size(), 1u);
    // A text that is no number makes the Long read fail with DISP_E_TYPEMISMATCH rather than give
    // a value.
    objectP->On(7, Variant(L"no number"));
    try
    {
        PDBOIDispatch::Long(objectP.get(), 7);
        FAIL() << "no error";
    }
    catch (const ComError& e)
    {
        EXPECT_EQ(e.Error(), DISP_E_TYPEMISMATCH);
    }
    EXPECT_THROW(PDBOIDispatch::Call(nullptr, 1), ComError);
}

TEST(PDBOIDispatchTest, ACreationByProgIdOrClsidTextAndAFailedOneNamingTheProgIdWithAnEmptyHolder)
{
    // Register makes the prog id create the given object, and Refuse makes creation of that prog
    // id fail.
    FakeComponents fakes;
    ComPtr<FakeDispatch> managerP = FakeDispatch::Make(L"manager");
    fakes.Register(L"Q77bkvpsmItems.ItemsManager", managerP.get());
    fakes.Refuse(L"Q77bkvcomRemarks.RemarksManager");

    ComPtr<IDispatch> holderP;
    PDBOIDispatch::CreateComponent(L"Q77bkvpsmItems.ItemsManager", holderP);
    EXPECT_EQ(holderP.get(), static_cast<IDispatch*>(managerP.get()));
    // The same component is created again through its class id in text form and lands in the same
    // holder.
    PDBOIDispatch::CreateComponent(HCString(StringFromGUID(fakes.ClassOf(L"Q77bkvpsmItems.ItemsManager"))),
                                   holderP);
    EXPECT_EQ(holderP.get(), static_cast<IDispatch*>(managerP.get()));

    // A refused prog id, an unregistered one and a text that is no class id each throw a
    // PDException whose text is exactly the name that was given.
    for (const wchar_t* progId : {L"Q77bkvcomRemarks.RemarksManager", L"No.SuchManager", L"{not a clsid}"})
    {
        SCOPED_TRACE(progId);
        try
        {
            PDBOIDispatch::CreateComponent(progId, holderP);
            FAIL() << "created";
        }
        catch (const PDException& e)
        {
            EXPECT_EQ(e.GetCode(), static_cast<HRESULT>(0x800C0112u));
            EXPECT_EQ(e.GetText(), progId);
        }
        // The holder kept the manager from the earlier creations, so this also shows that a failed
        // creation empties it.
        EXPECT_FALSE(holderP);
    }
    // The one held before was released: only the test and the registration keep the manager.
    EXPECT_EQ(References(managerP.get()), 2u);
}

TEST(PDBOIIteratorTest, WalksWithAndWithoutFetchSizeAndRefusesAnEnumerationWithoutItsNames)
{
    // The log is captured so the test can look for the batch-size warning.
    LogCapture log(2);
    ComPtr<FakeDispatch> withP = FakeDispatch::Enumeration(Records(3));
    EXPECT_EQ(Walk(withP.get()), (std::vector<int32_t>{0, 1, 2}));
    // With setFetchSize present, dispid 3 is called exactly once, as the first call of the walk,
    // with 250.
    ASSERT_EQ(withP->CountOf(3), 1u);
    EXPECT_EQ(withP->Calls()[0].args[0].lVal, 250);
    EXPECT_EQ(log.Text().find(L"read batch size"), std::wstring::npos);

    ComPtr<FakeDispatch> withoutP = FakeDispatch::Enumeration(Records(3), false);
    EXPECT_EQ(Walk(withoutP.get()), (std::vector<int32_t>{0, 1, 2}));
    const std::wstring text = log.Text();
    const std::size_t first = text.find(L"Unable to set the read batch size.");
    ASSERT_NE(first, std::wstring::npos);
    // Searching again after the first hit finds nothing, so the warning is written only once for
    // the whole walk of three elements.
    EXPECT_EQ(text.find(L"Unable to set the read batch size.", first + 1), std::wstring::npos);

    // An enumeration with no elements gives an empty walk and no error.
    EXPECT_TRUE(Walk(FakeDispatch::Enumeration({}).get()).empty());

    // The object binds only hasMoreElements, so Attach fails when it binds the other name.
    ComPtr<FakeDispatch> namelessP = FakeDispatch::Make();
    namelessP->Name(L"hasMoreElements", 1);
    PDBOIIterator iterator;
    try
    {
        iterator.Attach(namelessP.get());
        FAIL() << "attached";
    }
    catch (const ComError& e)
    {
        EXPECT_EQ(e.Error(), DISP_E_UNKNOWNNAME);
    }
    // An element that is no object is a null pointer where a record is needed.
    std::vector<ComPtr<FakeDispatch>> withHole = Records(1);
    withHole.push_back(ComPtr<FakeDispatch>());
    try
    {
        // The first record reads fine, and the empty second entry ends the walk with E_POINTER
        // when its field 1 is read.
        Walk(FakeDispatch::Enumeration(withHole).get());
        FAIL() << "walked";
    }
    catch (const ComError& e)
    {
        EXPECT_EQ(e.Error(), E_POINTER);
    }
}

TEST(PDBOIServerDateTest, GivesTheClockAndReleasesWhatItTookWhenABindingFails)
{
    FakeComponents fakes;
    // One clock value is registered, and the time object the server date hands out carries it as
    // its tag.
    fakes.RegisterServices({L"2024/03/04 08:00:00"});
    {
        PDBOIServerDate serverDate(L"ACME");
        const ComPtr<IDispatch> timeP = serverDate.GetServerTime();
        EXPECT_EQ(dynamic_cast<FakeDispatch*>(timeP.get())->tag, L"2024/03/04 08:00:00");
    }

    ComPtr<FakeDispatch> clockP = FakeDispatch::Make(L"clock");
    ComPtr<FakeDispatch> serverDateP = FakeDispatch::Make(L"serverDate");
    // The chain is built by hand: manager 113 gives serverDate, which binds only getServerUTC, so
    // the constructor's binding of another name fails.
    serverDateP->Name(L"getServerUTC", 1).OnObject(1, clockP);
    ComPtr<FakeDispatch> managerP = FakeDispatch::Make(L"manager");
    managerP->On(114, Variant()).OnObject(113, serverDateP);
    fakes.Register(PDBOIServerDate::theProgId, managerP.get());
    // The count is taken before the failed construction, so equality afterwards shows that it
    // released the manager it created.
    const uint32_t managerRefs = References(managerP.get());
    try
    {
        PDBOIServerDate serverDate(L"ACME");
        FAIL() << "made without getOutc";
    }
    catch (const ComError& e)
    {
        EXPECT_EQ(e.Error(), DISP_E_UNKNOWNNAME);
    }
    EXPECT_EQ(References(managerP.get()), managerRefs);
    EXPECT_EQ(References(serverDateP.get()), 2u);
    EXPECT_EQ(References(clockP.get()), 2u);
    // Dispid 114 was called once, with the bus component as its only argument.
    ASSERT_EQ(managerP->CountOf(114), 1u);
    EXPECT_EQ(BstrToWide(managerP->Calls()[0].args[0].bstrVal), L"ACME");
}
