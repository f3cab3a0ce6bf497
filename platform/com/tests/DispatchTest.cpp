// IDispatch of an object through its method table, and the checks a table makes of itself.

#include "TestBoardObject.h"

#include "base/Utf.h"
#include "com/ComPtr.h"

#include <gtest/gtest.h>

namespace
{

class DispatchTest : public ::testing::Test
{
protected:
    // board_ holds the test board that every test of this fixture calls through IDispatch.
    DispatchTest() { board_.Attach(new TestBoardObject()); }

    // If the lookup fails, the EXPECT reports it and the id stays DISPID_UNKNOWN.
    DISPID IdOf(const char16_t* name)
    {
        const OLECHAR* names[] = {name};
        DISPID id = DISPID_UNKNOWN;
        EXPECT_EQ(board_->GetIDsOfNames(GUID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK);
        return id;
    }

    // Invoke with the arguments in the order a caller writes them; DISPPARAMS gets them reversed.
    HRESULT Call(DISPID id, uint16_t flags, std::vector<VARIANT> args, VARIANT* result = nullptr,
                 EXCEPINFO* exception = nullptr, uint32_t* argErr = nullptr)
    {
        // rgvarg holds the last argument first, so the arguments {a, b, c} are passed as {c, b,
        // a}.
        std::vector<VARIANTARG> reversed(args.rbegin(), args.rend());
        DISPPARAMS params{reversed.data(), nullptr, static_cast<uint32_t>(reversed.size()), 0};
        return board_->Invoke(id, GUID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, exception, argErr);
    }

    ComPtr<ITestBoard> board_;
};

// The callee writes the out value into `target`, so that storage must stay alive until the call
// returns.
VARIANT RefTo(VARTYPE type, void* target)
{
    VARIANT ref{};
    ref.vt = static_cast<VARTYPE>(VT_BYREF | type);
    ref.byref = target;
    return ref;
}

TEST_F(DispatchTest, NamesFindMembersAndParametersWithoutRegardToCase)
{
    EXPECT_EQ(IdOf(u"ECHO"), 1);
    EXPECT_EQ(IdOf(u"name"), 10);
    const OLECHAR* names[] = {u"Serial", u"overlapped", u"nonsense"};
    DISPID ids[3];
    // The first name is the member and the rest are its parameters, whose ids are zero-based
    // positions: overlapped is Serial's third parameter, so its id is 2. A name that is not found
    // gets DISPID_UNKNOWN while the others are still filled in.
    EXPECT_EQ(board_->GetIDsOfNames(GUID_NULL, names, 3, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], 5);
    EXPECT_EQ(ids[1], 2);
    EXPECT_EQ(ids[2], DISPID_UNKNOWN);
    const OLECHAR* unknown[] = {u"Missing"};
    EXPECT_EQ(board_->GetIDsOfNames(GUID_NULL, unknown, 1, 0, ids), DISP_E_UNKNOWNNAME);
}

TEST_F(DispatchTest, ArgumentsArriveInDeclarationOrderConvertedToTheirTypes)
{
    // Serial(sleepMs, onMainThread*, overlapped*): the first argument a text that converts to a number,
    // the outs one typed reference and one through a caller's VARIANT.
    Variant sleep(L"0");
    int32_t onMain = -1;
    Variant overlapped;
    // The text "0" is read as the number 0. onMain is written through a VT_I4 reference, and
    // overlapped is filled in as a VT_I4 of 0.
    EXPECT_EQ(Call(5, DISPATCH_METHOD,
                   {sleep, RefTo(VT_I4, &onMain), RefTo(VT_VARIANT, static_cast<VARIANT*>(&overlapped))}),
              S_OK);
    EXPECT_NE(onMain, -1);
    EXPECT_EQ(overlapped.vt, VT_I4);
    EXPECT_EQ(overlapped.lVal, 0);

    BSTR echoed = nullptr;
    Variant text(L"K-100");
    EXPECT_EQ(Call(1, DISPATCH_METHOD, {text, RefTo(VT_BSTR, &echoed)}), S_OK);
    EXPECT_EQ(BstrToWide(echoed), L"K-100");
    // The caller owns the BSTR that came back through the out reference.
    SysFreeString(echoed);
}

TEST_F(DispatchTest, ArgumentFaultsAreReportedBeforeTheMethodRuns)
{
    int32_t out = 0;
    uint32_t argErr = 99;
    Variant notANumber(L"seven");
    // DISPPARAMS position of the first argument of three is 2.
    EXPECT_EQ(Call(5, DISPATCH_METHOD, {notANumber, RefTo(VT_I4, &out), RefTo(VT_I4, &out)}, nullptr, nullptr,
                   &argErr),
              DISP_E_TYPEMISMATCH);
    // argErr counts in DISPPARAMS order, so the first of three arguments is at 2.
    EXPECT_EQ(argErr, 2u);
    // A text for an integer is read whole: the automation rules would round "1.5" and pass over
    // the blank of " 0".
    for (const wchar_t* text : {L"1.5", L" 0", L"0 ", L"0x", L"", L"2147483648", L"--1"})
    {
        argErr = 99;
        Variant number(text);
        EXPECT_EQ(Call(5, DISPATCH_METHOD, {number, RefTo(VT_I4, &out), RefTo(VT_I4, &out)}, nullptr, nullptr,
                       &argErr),
                  DISP_E_TYPEMISMATCH)
            << WideToUtf8(text);
        EXPECT_EQ(argErr, 2u);
    }
    Variant byValue(int32_t{1});
    EXPECT_EQ(Call(5, DISPATCH_METHOD, {byValue, byValue, RefTo(VT_I4, &out)}, nullptr, nullptr, &argErr),
              DISP_E_TYPEMISMATCH)
        << "an out parameter needs a reference";
    // A value given for the second parameter, an out one, is at DISPPARAMS position 1.
    EXPECT_EQ(argErr, 1u);
    // This passes one argument where Serial takes three.
    EXPECT_EQ(Call(5, DISPATCH_METHOD, {byValue}), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Call(77, DISPATCH_METHOD, {}), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(Call(1, DISPATCH_PROPERTYGET, {}), DISP_E_MEMBERNOTFOUND) << "Echo is no property";
}

TEST_F(DispatchTest, PropertiesGetThroughTheResultAndPutThroughTheNamedValue)
{
    Variant value(L"Cell 7");
    DISPID named = DISPID_PROPERTYPUT;
    // A put passes its value as one named argument with the id DISPID_PROPERTYPUT.
    DISPPARAMS put{&value, &named, 1, 1};
    EXPECT_EQ(board_->Invoke(10, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr), S_OK);
    Variant result;
    // METHOD and PROPERTYGET together are accepted as a get, and the value comes back through
    // result.
    EXPECT_EQ(Call(10, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(result.vt, VT_BSTR);
    EXPECT_EQ(BstrToWide(result.bstrVal), L"Cell 7");
    DISPID other = 0;
    // Any named argument other than the one of a property put is refused.
    DISPPARAMS namedArgs{&value, &other, 1, 1};
    EXPECT_EQ(board_->Invoke(1, GUID_NULL, 0, DISPATCH_METHOD, &namedArgs, nullptr, nullptr, nullptr),
              DISP_E_NONAMEDARGS);
}

TEST_F(DispatchTest, FailingMethodFillsTheExceptionFromItsErrorObject)
{
    Variant code(static_cast<int32_t>(0x800C0101u));
    Variant description(L"no such cell");
    EXCEPINFO exception{};
    // Method 3 fails with the code and description it is given, and the EXCEPINFO texts then
    // belong to the caller.
    EXPECT_EQ(Call(3, DISPATCH_METHOD, {code, description}, nullptr, &exception), DISP_E_EXCEPTION);
    EXPECT_EQ(exception.scode, static_cast<HRESULT>(0x800C0101u));
    EXPECT_EQ(BstrToWide(exception.bstrDescription), L"no such cell");
    EXPECT_EQ(BstrToWide(exception.bstrSource), kTestBoardProgId);
    EXPECT_EQ(BstrToWide(exception.bstrHelpFile), L"board.hlp");
    EXPECT_EQ(exception.dwHelpContext, 42u);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrHelpFile);
    EXPECT_FALSE(TakeErrorDetails().has_value()) << "the error object went into the exception";
    // Without an EXCEPINFO the caller gets the method's own code and the error object stays to be read.
    EXPECT_EQ(Call(3, DISPATCH_METHOD, {code, description}), static_cast<HRESULT>(0x800C0101u));
    EXPECT_TRUE(TakeErrorDetails().has_value());
}

// The interface whose members the tables below are checked against.
struct IBadFit : IDispatch
{
    virtual HRESULT Take(int32_t value, BSTR* text) = 0;
    virtual HRESULT Flag(double value) = 0;
};

TEST(DispatchTableCheck, RefusesATableThatDoesNotFitItsMembers)
{
    // Each lambda builds a table that does not fit its member and must throw std::logic_error.
    const std::function<void()> cases[] = {
        [] { Method<&IBadFit::Take>(1, L"Take", {L"value"}); }, // too few names
        [] {
            Method<&IBadFit::Take>(1, L"Take", {{L"value", InOut}, L"text"});
        }, // a value In/Out
        [] {
            Method<&IBadFit::Take>(1, L"Take", {{L"value", VT_BSTR}, L"text"});
        }, // wrong type
        [] {
            Method<&IBadFit::Flag>(1, L"Flag", {{L"value", VT_BOOL}});
        }, // BOOL is 16-bit
        [] {
            // The text parameter is a BSTR* for output but is declared as In.
            Method<&IBadFit::Take>(1, L"Take", {L"value", {L"text", ParamDirection::In}});
        },
        []
        {
            DispatchTable(GUID_NULL, L"IBadFit",
                          {Method<&IBadFit::Take>(1, L"Take", {L"v", L"t"}),
                           Method<&IBadFit::Flag>(1, L"Flag", {L"v"})}); // the same id twice
        },
    };
    for (const auto& build : cases)
    {
        EXPECT_THROW(build(), std::logic_error);
    }
    // A double parameter may be declared as VT_DATE, because an automation date is a double.
    EXPECT_NO_THROW(Method<&IBadFit::Flag>(2, L"Flag", {{L"value", VT_DATE}}));
}

} // namespace
