// The client's calls of the board server: arguments and out values through the server's table,
// in-out time stamps, and the two exceptions a failure becomes.
#include "framework/Ostrel_TLB.h"
#include "testsupport/FakeOstrelManager.h"

#include "com/Apartment.h"
#include "com/Bstr.h"
#include "com/HResult.h"
#include "vcl/rtl/DateTime.h"
#include "vcl/rtl/SysExceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace
{

using Ostrel_TLB::TCOMIOstrelManager;

// Reads only a BSTR Variant as text. Any other kind yields a marker, so a wrong kind fails the
// comparison readably.
String TextOf(const ::Variant& prmValue)
{
    return prmValue.vt == VT_BSTR ? BstrToWide(prmValue.bstrVal) : L"<not a text>";
}

// Each test gets a fresh fake and the client wrapper bound to its interface. server is initialized
// from fake, so the two members must stay in this order.
class ServerInterface : public ::testing::Test
{
protected:
    ComPtr<FakeOstrelManager> fake = FakeOstrelManager::Create();
    TCOMIOstrelManager server = fake->Interface();
};

// Answer scripts named out values for one method. LastCall holds the in arguments as they arrived,
// in declaration order, with a TDateTime carried as VT_DATE.
TEST_F(ServerInterface, InValuesTravelInDeclarationOrderAndOutValuesComeBack)
{
    const TDateTime day = EncodeDate(2003, 3, 12);
    fake->Answer(L"GenerateCLB", {{L"prmXmlStreamP", ::Variant(L"<CLBData/>")}});
    EXPECT_EQ(server.GenerateCLB(L"C1", day), L"<CLBData/>");
    const FakeOstrelCall& call = fake->LastCall(L"GenerateCLB");
    ASSERT_EQ(call.Arguments.size(), 2u);
    EXPECT_EQ(TextOf(call.Arguments[0]), L"C1");
    EXPECT_EQ(call.Arguments[1].vt, VT_DATE);
    EXPECT_EQ(call.Arguments[1].date, day);

    // Three out strings come back by name into the caller's references, whatever order they were
    // scripted in.
    fake->Answer(L"GetHelpInfo", {{L"prmHelpServer", ::Variant(L"help:8080")},
                                  {L"prmUserLang", ::Variant(L"german")},
                                  {L"prmPVRC", ::Variant(L"5.2")}});
    String helpServer, language, version;
    server.GetHelpInfo(L"demo", helpServer, language, version);
    EXPECT_EQ(helpServer, L"help:8080");
    EXPECT_EQ(language, L"german");
    EXPECT_EQ(version, L"5.2");

    fake->Answer(L"GetCompanyNumber", {{L"prmCompanyNumber", ::Variant(int32_t{42})}});
    EXPECT_EQ(server.GetCompanyNumber(), 42);
    // Nothing scripted: zero of the type.
    EXPECT_EQ(server.GetAllCells(), L"");
    EXPECT_EQ(server.GetClientRefreshRate(), 0);
}

// The caller's stamp travels to the server, and the scripted prmTimeStamp replaces it on return.
TEST_F(ServerInterface, TimeStampsAreInOut)
{
    const TDateTime before = EncodeDate(2003, 3, 12) + 0.25;
    const TDateTime after = EncodeDate(2003, 3, 12) + 0.5;
    fake->Answer(L"ScheduleKanban",
                 {{L"prmTimeStamp", ::Variant::Date(after)}, {L"prmKanbanStatus", ::Variant(int32_t{20})}});
    TDateTime stamp = before;
    EXPECT_EQ(server.ScheduleKanban(L"C1", EncodeDate(2003, 3, 12), L"K1", 1, 2, 1.5, stamp), 20);
    EXPECT_EQ(stamp, after);
    const FakeOstrelCall& call = fake->LastCall(L"ScheduleKanban");
    ASSERT_EQ(call.Arguments.size(), 7u); // the in-out stamp goes, the status only comes
    // The seventh argument is the stamp as it was before the call, not the answered one.
    EXPECT_EQ(call.Arguments[6].date, before);
    EXPECT_EQ(call.Arguments[5].dblVal, 1.5);

    fake->Answer(L"HoldKanban", {{L"prmTimeStamp", ::Variant::Date(after)},
                                 {L"prmDuration", ::Variant(2.5)},
                                 {L"prmTimeUnit", ::Variant(int32_t{10})},
                                 {L"prmKanbanStatus", ::Variant(int32_t{5})}});
    stamp = before;
    double duration = 0;
    int unit = 0, status = 0;
    // The stamp is in-out here too, while duration, unit and status come back only as out values.
    server.HoldKanban(L"K1", 1, L"R1", 1, stamp, duration, unit, status);
    EXPECT_EQ(stamp, after);
    EXPECT_EQ(duration, 2.5);
    EXPECT_EQ(unit, 10);
    EXPECT_EQ(status, 5);
}

// A failing HRESULT that comes with error details becomes EOleException, with the description as
// Message and the code, source, help file and help context copied over.
TEST_F(ServerInterface, AFailureWithErrorInformationIsAnOleExceptionWithAllItsFields)
{
    const HRESULT code = static_cast<HRESULT>(0x800C0101u);
    ErrorDetails info;
    info.description = L"Unknown cell";
    info.source = L"Ostrel.OstrelManager";
    info.helpFile = L"ostrel.hlp";
    info.helpContext = 77;
    TDateTime stamp = 1.0;
    fake->Fail(L"CompleteKanban", code, info);
    try
    {
        server.CompleteKanban(L"K1", 1, 3.0, stamp);
        FAIL() << "no exception";
    }
    catch (const EOleException& error)
    {
        EXPECT_EQ(error.ErrorCode, code);
        EXPECT_EQ(error.Message(), L"Unknown cell");
        EXPECT_EQ(error.Source, L"Ostrel.OstrelManager");
        EXPECT_EQ(error.HelpFile, L"ostrel.hlp");
        EXPECT_EQ(error.HelpContext, 77);
    }
    EXPECT_EQ(stamp, 1.0) << "a refused change keeps the old stamp";
}

// With no error object left, the failure is EOleSysError, and its Message is the system text for
// the HRESULT.
TEST_F(ServerInterface, AFailureWithoutInformationIsAnOleSysErrorWithTheSystemText)
{
    fake->Fail(L"GetCompanyNumber", E_FAIL);
    try
    {
        server.GetCompanyNumber();
        FAIL() << "no exception";
    }
    catch (const EOleException&)
    {
        FAIL() << "no error information was left";
    }
    catch (const EOleSysError& error)
    {
        EXPECT_EQ(error.ErrorCode, E_FAIL);
        EXPECT_EQ(error.Message(), HResultMessage(E_FAIL));
    }
    // An error object left by an earlier call is not taken for a later one's.
    fake->Succeed(L"GetCompanyNumber");
    ErrorDetails stale;
    stale.description = L"stale";
    // An error object is left on the thread before DumpDatabase fails without one of its own. The
    // inner catch reports a wrong kind and rethrows, so EXPECT_THROW still sees what was raised.
    SetErrorDetails(stale);
    fake->Fail(L"DumpDatabase", E_FAIL);
    EXPECT_THROW(
        {
            try
            {
                server.DumpDatabase();
            }
            catch (const EOleException&)
            {
                ADD_FAILURE() << "stale error information was used";
                throw;
            }
        },
        EOleSysError);
}

// The status document is taken into UTF-8 as part of its call: through a runner that carries the
// call to another thread, as the window thread's calls go, it comes back whole, and an answer that
// is no text raises on the calling thread.
TEST_F(ServerInterface, TheStatusDocumentIsTakenAsPartOfItsCall)
{
    int transports = 0;
    // The runner decides how each transport is carried. This one counts it and runs it to
    // completion on a new thread, and Restore puts the default runner back when the test leaves.
    TCOMIOstrelManager::SetCallRunner(
        [&](const std::function<void()>& prmTransport)
        {
            ++transports;
            std::thread(prmTransport).join();
        });
    struct Restore
    {
        ~Restore() { TCOMIOstrelManager::SetCallRunner(nullptr); }
    } restore;
    fake->Answer(L"GenerateKSB", {{L"prmXmlStreamP", ::Variant(L"<KSBData s=\"\u00E9\U0001F600\"/>")}});
    // The answer comes back as UTF-8 bytes: é is two bytes, and the emoji, outside the Basic
    // Multilingual Plane, is four.
    EXPECT_EQ(server.GenerateKSB(1, 15, L"", 0), "<KSBData s=\"\xC3\xA9\xF0\x9F\x98\x80\"/>");
    VARIANT null{};
    null.vt = VT_NULL;
    fake->Answer(L"GenerateKSB", {{L"prmXmlStreamP", ::Variant(null)}});
    // A VT_NULL where text is expected raises on the calling thread. Both calls, the failing one
    // included, went through the runner.
    EXPECT_THROW(server.GenerateKSB(1, 15, L"", 0), EOleSysError);
    EXPECT_EQ(transports, 2);
}

// A default-constructed wrapper tests false, and calling through it raises EOleSysError instead of
// dereferencing nothing.
TEST(ServerInterfaceEmpty, AnEmptyInterfaceRaisesInsteadOfCalling)
{
    TCOMIOstrelManager empty;
    EXPECT_FALSE(empty);
    EXPECT_THROW(empty.GetCompanyNumber(), EOleSysError);
}

// COM is initialized in a single-threaded apartment before the creation attempt, and CreateRemote
// is given an empty host name.
TEST(ServerInterfaceCreation, AClassThatIsNotRegisteredRaisesWithItsCode)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    try
    {
        Ostrel_TLB::CoOstrelManager::CreateRemote(L"");
        FAIL() << "the server is not registered in the test's home";
    }
    catch (const EOleSysError& error)
    {
        EXPECT_EQ(error.ErrorCode, REGDB_E_CLASSNOTREG);
    }
    CoUninitialize();
}

} // namespace
