// Objects that a call hands back across the connection: the caller's proxy reaches the object that
// stays in the server, and the server lets go of it when the proxy goes or the connection ends.

#include "RemotingFixture.h"

#include "base/Utf.h"

namespace
{

// What the server answers to Spawn: its HRESULT and the id of the board it hands back.
struct Spawned
{
    HRESULT hr = E_FAIL;
    uint32_t id = 0;
};

std::string CallFrame(uint32_t object, DISPID id, uint16_t flags, const std::vector<Variant>& ins,
                      bool outVariant)
{
    WireWriter call;
    call.U32(object);
    call.I32(id);
    call.U16(flags);
    call.U8(flags == DISPATCH_PROPERTYGET ? 1 : 0);
    call.U16(static_cast<uint16_t>(ins.size() + (outVariant ? 1 : 0)));
    for (const Variant& in : ins)
    {
        call.U8(static_cast<uint8_t>(WireDirection::In));
        EXPECT_EQ(call.Value(in), S_OK);
    }
    if (outVariant)
    {
        call.U8(static_cast<uint8_t>(WireDirection::Out));
        call.U16(VT_VARIANT);
    }
    return call.Finish(FrameType::Call);
}

class ReferenceTest : public RemotingTest
{
protected:
    // A raw connection with one board created on it (object id 1).
    void Connect(RawClient& raw)
    {
        ASSERT_EQ(raw.Authenticate(true), FrameType::AuthAccepted);
        WireWriter create;
        create.Guid(CLSID_TestBoard);
        create.Guid(ITestBoard::Iid);
        raw.Send(create.Finish(FrameType::Create));
        FrameType type{};
        std::string body;
        ASSERT_EQ(raw.Read(&type, &body), FrameStatus::Ok);
        ASSERT_EQ(type, FrameType::Created);
        ASSERT_EQ(WireReader(body).I32(), S_OK);
    }

    static Spawned Spawn(RawClient& raw, uint32_t object)
    {
        raw.Send(CallFrame(object, 11, DISPATCH_METHOD, {Variant(L"spawned")}, true));
        FrameType type{};
        std::string body;
        Spawned spawned;
        EXPECT_EQ(raw.Read(&type, &body), FrameStatus::Ok);
        WireReader in(body);
        spawned.hr = in.I32();
        in.U8();
        if (in.U16() == 1 && in.U16() == VT_DISPATCH)
        {
            spawned.id = in.U32();
        }
        return spawned;
    }

    // The HRESULT of reading the Name of `object` on the raw connection.
    static HRESULT ReadName(RawClient& raw, uint32_t object)
    {
        raw.Send(CallFrame(object, 10, DISPATCH_PROPERTYGET, {}, false));
        FrameType type{};
        std::string body;
        EXPECT_EQ(raw.Read(&type, &body), FrameStatus::Ok);
        return WireReader(body).I32();
    }

    // Waits (bounded) for the server's count of live boards to reach `expected`.
    int32_t LiveBoardsSettlingAt(ITestBoard* board, int32_t expected)
    {
        int32_t live = -1;
        board->LiveObjects(&live);
        for (const Deadline end = After(30s); live != expected && std::chrono::steady_clock::now() < end;)
        {
            std::this_thread::sleep_for(20ms);
            board->LiveObjects(&live);
        }
        return live;
    }
};

TEST_F(ReferenceTest, AReturnedObjectIsCalledWhereItLives)
{
    ComPtr<ITestBoard> board = Activate();
    ASSERT_TRUE(board);
    Variant spawned;
    ASSERT_EQ(board->Spawn(BStr(L"Cell 4").get(), &spawned), S_OK);
    ASSERT_EQ(spawned.vt, VT_DISPATCH);
    IDispatch* remote = spawned.pdispVal;

    Variant name;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    ASSERT_EQ(remote->Invoke(10, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &name, nullptr, nullptr), S_OK);
    ASSERT_EQ(name.vt, VT_BSTR);
    EXPECT_EQ(BstrToWide(name.bstrVal), L"Cell 4");

    Variant renamed(L"Cell 5");
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS putParams{&renamed, &put, 1, 1};
    ASSERT_EQ(remote->Invoke(10, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &putParams, nullptr, nullptr, nullptr),
              S_OK);
    name.Clear();
    ASSERT_EQ(remote->Invoke(10, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &name, nullptr, nullptr), S_OK);
    EXPECT_EQ(BstrToWide(name.bstrVal), L"Cell 5");
    BStr first;
    ASSERT_EQ(board->get_Name(first.Out()), S_OK);
    EXPECT_EQ(first.ToWide(), L"board") << "the spawned board is an object of its own";

    // A failure of the method comes back with its error information; a call it cannot make does not.
    ExpectLateBoundFailureCarriesItsError(remote);
    EXPECT_EQ(remote->Invoke(77, GUID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
    DISPID id = 0;
    const OLECHAR* names[] = {u"Name"};
    EXPECT_EQ(remote->GetIDsOfNames(GUID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);
}

TEST_F(ReferenceTest, TheLastReferenceOfTheProxyReleasesTheObject)
{
    ComPtr<ITestBoard> board = Activate();
    ASSERT_TRUE(board);
    Variant spawned;
    ASSERT_EQ(board->Spawn(BStr(L"Cell 4").get(), &spawned), S_OK);
    // A release goes out on the connection before the proxy's last reference is gone, and the server
    // runs it before the next call of the connection: what that call counts is final.
    int32_t live = 0;
    EXPECT_EQ(board->LiveObjects(&live), S_OK);
    EXPECT_EQ(live, 2);
    Variant copy;
    ASSERT_EQ(VariantCopy(&copy, &spawned), S_OK);
    spawned.Clear();
    EXPECT_EQ(board->LiveObjects(&live), S_OK);
    EXPECT_EQ(live, 2) << "a copy still holds it";
    copy.Clear();
    EXPECT_EQ(board->LiveObjects(&live), S_OK);
    EXPECT_EQ(live, 1);
}

TEST_F(ReferenceTest, AClosedConnectionFreesWhatItWasHanded)
{
    ComPtr<ITestBoard> board = Activate();
    ASSERT_TRUE(board);
    RawClient raw(port_);
    Connect(raw);
    const Spawned first = Spawn(raw, 1);
    const Spawned second = Spawn(raw, 1);
    ASSERT_EQ(first.hr, S_OK);
    EXPECT_NE(first.id, 0u);
    EXPECT_NE(first.id, second.id);
    EXPECT_EQ(ReadName(raw, first.id), S_OK);
    EXPECT_EQ(LiveBoardsSettlingAt(board.get(), 4), 4);

    raw.Drop();
    EXPECT_EQ(LiveBoardsSettlingAt(board.get(), 1), 1);
}

TEST_F(ReferenceTest, AnIdThatIsNotExportedIsRefused)
{
    ComPtr<ITestBoard> board = Activate();
    ASSERT_TRUE(board);
    RawClient raw(port_);
    Connect(raw);
    const Spawned spawned = Spawn(raw, 1);
    ASSERT_EQ(spawned.hr, S_OK);

    EXPECT_EQ(ReadName(raw, spawned.id + 100), RPC_E_DISCONNECTED) << "never exported";
    WireWriter release;
    release.U32(spawned.id);
    raw.Send(release.Finish(FrameType::Release));
    EXPECT_EQ(ReadName(raw, spawned.id), RPC_E_DISCONNECTED) << "released";
    EXPECT_EQ(ReadName(raw, 1), S_OK);

    // Objects go from the server to its callers only: a call that carries one is refused.
    WireWriter call;
    call.U32(1);
    call.I32(1);
    call.U16(DISPATCH_METHOD);
    call.U8(0);
    call.U16(2);
    call.U8(static_cast<uint8_t>(WireDirection::In));
    call.U16(VT_DISPATCH);
    call.U32(1);
    call.U8(static_cast<uint8_t>(WireDirection::Out));
    call.U16(VT_VARIANT);
    raw.Send(call.Finish(FrameType::Call));
    EXPECT_TRUE(raw.ClosedWithin(30s));
}

} // namespace
