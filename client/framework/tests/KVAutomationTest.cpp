// The client's automation objects: board objects and their windows, the IKVBase members, the
// application object, the object list and the failures members report.
#include "boards/KVCellLeaderBoard_FRM.h"
#include "framework/KVBase_CO.h"
#include "framework/KVClassTable_UNT.h"
#include "framework/KVClient_FRM.h"
#include "framework/KVObjectManager_UNT.h"
#include "framework/KVResources_UNT.h"
#include "testsupport/CellLeaderFixture.h"
#include "testsupport/ClientTestSupport.h"
#include "testsupport/FakeOstrelManager.h"
#include "testsupport/GuiTestSupport.h"

#include "com/Bstr.h"
#include "com/HResult.h"
#include "program/KVClassFactories_UNT.h"
#include "vcl/forms/Forms.h"
#include "vcl/rtl/SysExceptions.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

// Creates the object through the client's class factory. A failing code records a non-fatal test
// failure and returns an empty pointer.
template <class I> ComPtr<I> Create(const CLSID& prmClass)
{
    ComPtr<I> object;
    EXPECT_EQ(CreateClientObject(prmClass, I::Iid, object.PutVoid()), S_OK);
    return object;
}

// Finds an object's board window by matching its base interface in the global object list. It
// returns null when no entry holds the object, or when the entry's window is gone.
TKVBaseForm* WindowOf(IKVBase* prmObject)
{
    for (TKVAutoObject* object : *GComObjects)
    {
        if (object->BaseInterface() == prmObject)
        {
            return object->GetForm();
        }
    }
    return nullptr;
}

String NameOf(IKVBase* prmObject)
{
    // The caller owns the returned BSTR and frees it once it has been copied into a String.
    BSTR name = nullptr;
    EXPECT_EQ(prmObject->get_Name(&name), S_OK);
    const String text = BstrToWide(name);
    SysFreeString(name);
    return text;
}

class Automation : public ::testing::Test
{
protected:
    Automation()
    {
        // The fake server must be in place before the main form is created, because creating the
        // form obtains its server through this hook.
        TKVClientForm::ServerCreatorForTesting() = [this](const String&) { return fake->Interface(); };
        // A status board draws its pictures and loads its document at creation: a plant without
        // kanbans.
        RegisterKVResources();
        fake->Answer(L"GenerateKSB",
                     {{L"prmXmlStreamP", ::Variant(L"<?xml version=\"1.0\"?>\r\n"
                                                   L"<KSBData TimeStamp=\"2026/12/15 08:00:00\">\r\n"
                                                   L"</KSBData>\r\n")}});
        // Quitting is replaced by a no-op, so closing the main form inside a test does not end the
        // process.
        TKVClientForm::QuitForTesting() = [] {};
        AnswerCellLeaderBoard(*fake.get());
        // The host and user that the main form reads from the command line when it is created.
        commandLine = std::make_unique<ScopedCommandLine>(std::vector<String>{L"-Hostname:h", L"-User:demo"});
        InstallClientClasses();
        main.reset(Forms::Create<TKVClientForm>(nullptr));
    }
    // Tears down in the reverse order of setup: the form goes first, while the command line and
    // hooks it may use are still in place.
    ~Automation() override
    {
        main.reset();
        commandLine.reset();
        TKVClientForm::ServerCreatorForTesting() = nullptr;
        TKVClientForm::QuitForTesting() = nullptr;
    }

    // These members are built before the constructor body and destroyed after the destructor body,
    // so the temporary folders and scripted dialogs outlive the main form.
    TemporaryPlandeckHome home;
    TemporaryCurrentFolder folder;
    ScopedScriptedDialogs dialogs;
    ComPtr<FakeOstrelManager> fake = FakeOstrelManager::Create();
    std::unique_ptr<ScopedCommandLine> commandLine;
    std::unique_ptr<TKVClientForm> main;
};

TEST_F(Automation, ABoardObjectOpensItsWindowAndTheLastReleaseFreesIt)
{
    // Each board object adds one entry to the list. Releasing one of two boards leaves the other's
    // entry, and the last release removes it.
    const std::size_t before = GComObjects->size();
    ComPtr<IKVCellLeader> board = Create<IKVCellLeader>(CLSID_KVCellLeader);
    ASSERT_EQ(GComObjects->size(), before + 1);
    TKVBaseForm* window = WindowOf(board.get());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->ClassName(), L"TKVCellLeaderBoardForm");
    EXPECT_TRUE(window->Visible());
    EXPECT_EQ(window->Owner(), Application);
    EXPECT_EQ(NameOf(board.get()), L"Cell Leader Board");

    ComPtr<IKVCellLeader> second = Create<IKVCellLeader>(CLSID_KVCellLeader);
    EXPECT_NE(WindowOf(second.get()), window) << "two boards, two windows";
    board.Reset();
    EXPECT_EQ(GComObjects->size(), before + 1);
    second.Reset();
    EXPECT_EQ(GComObjects->size(), before);
}

TEST_F(Automation, AWindowFreedFirstIsNeitherReachedNorFreedAgain)
{
    ComPtr<IKVCellLeader> board = Create<IKVCellLeader>(CLSID_KVCellLeader);
    // Once its window is gone, the object answers E_FAIL instead of reaching the freed form, and
    // releasing it deletes nothing again.
    delete WindowOf(board.get()); // as the application frees its forms at the end
    EXPECT_EQ(WindowOf(board.get()), nullptr);
    int32_t top = 0;
    EXPECT_EQ(board->get_Top(&top), E_FAIL);
    board.Reset(); // frees nothing a second time
}

TEST_F(Automation, WindowStateWrites)
{
    ComPtr<IKVKanbanStatus> board = Create<IKVKanbanStatus>(CLSID_KVKanbanStatus);
    TKVBaseForm* window = WindowOf(board.get());
    const struct
    {
        int32_t written;
        TWindowState state;
        int32_t read;
    } cases[] = {{1, wsMinimized, 1}, {0, wsNormal, 0}, {2, wsMaximized, 2}, {7, wsNormal, 0}};
    for (const auto& c : cases)
    {
        ASSERT_EQ(board->put_WindowState(c.written), S_OK);
        EXPECT_EQ(window->WindowState(), c.state) << c.written;
        int32_t read = -1;
        ASSERT_EQ(board->get_WindowState(&read), S_OK);
        EXPECT_EQ(read, c.read) << c.written;
    }
    ASSERT_EQ(board->put_Left(33), S_OK);
    ASSERT_EQ(board->put_Width(640), S_OK);
    EXPECT_EQ(window->Left(), 33);
    EXPECT_EQ(window->Width(), 640);
    ASSERT_EQ(board->put_Visible(0), S_OK);
    EXPECT_FALSE(window->Visible());
}

TEST_F(Automation, TheApplicationObjectOpensBoardsAndSavesAllOthers)
{
    IKVPlandeck* application = main->ApplicationObject.get();
    ASSERT_NE(application, nullptr);
    ::Variant first, second;
    ASSERT_EQ(application->CreateCellLeaderBoard(first.Out()), S_OK);
    ASSERT_EQ(application->CreateCellLeaderBoard(second.Out()), S_OK);
    ComPtr<IKVBase> a = InterfaceFromVariant<IKVBase>(first);
    ComPtr<IKVBase> b = InterfaceFromVariant<IKVBase>(second);
    ::Variant owner;
    ASSERT_EQ(a->get_Application(owner.Out()), S_OK);
    EXPECT_EQ(InterfaceFromVariant<IKVPlandeck>(owner).get(), application);
    ::Variant none;
    ASSERT_EQ(application->get_Application(none.Out()), S_OK);
    EXPECT_FALSE(InterfaceFromVariant<IKVPlandeck>(none)) << "the application object has no application";

    // Save reaches every board once, in the order the boards were registered, which the save
    // sequence numbers show.
    ASSERT_EQ(application->Save(), S_OK);
    auto* boardA = static_cast<TKVCellLeaderBoardForm*>(WindowOf(a.get()));
    auto* boardB = static_cast<TKVCellLeaderBoardForm*>(WindowOf(b.get()));
    EXPECT_EQ(boardA->SaveCalls, 1);
    EXPECT_EQ(boardB->SaveCalls, 1);
    EXPECT_LT(boardA->SaveSequence, boardB->SaveSequence) << "in registration order";

    // Registering puts the board at index 0 of an empty open-board list, and unregistering empties
    // that list again.
    ASSERT_EQ(application->RegisterForm(first), S_OK);
    EXPECT_EQ(main->FindOpenBoard(a), 0);
    ASSERT_EQ(application->UnregisterForm(first), S_OK);
    EXPECT_EQ(main->FindOpenBoard(a), -1);
    EXPECT_EQ(main->OpenBoardCount, 0);
}

TEST_F(Automation, CurrentLanguageWritesAreIgnoredAndTheDetailBoardNeverCloses)
{
    IKVPlandeck* application = main->ApplicationObject.get();
    BSTR text = SysAllocWide(L"german");
    // The write answers S_OK but changes nothing. The getter reflects the main form's UserLanguage
    // instead.
    EXPECT_EQ(application->put_CurrentLanguage(text), S_OK);
    SysFreeString(text);
    BSTR language = nullptr;
    ASSERT_EQ(application->get_CurrentLanguage(&language), S_OK);
    EXPECT_EQ(BstrToWide(language), L"english");
    SysFreeString(language);
    main->UserLanguage = L"french";
    ASSERT_EQ(application->get_CurrentLanguage(&language), S_OK);
    EXPECT_EQ(BstrToWide(language), L"french");
    SysFreeString(language);

    ComPtr<IKVKanbanDetail> detail = Create<IKVKanbanDetail>(CLSID_KVKanbanDetail);
    TKVBaseForm* window = WindowOf(detail.get());
    EXPECT_EQ(window->Owner(), nullptr);
    // The detail window agrees to close, yet it stays open.
    ASSERT_TRUE(window->CloseQuery());
    int16_t closed = -1;
    ASSERT_EQ(detail->get_IsClosed(&closed), S_OK);
    EXPECT_EQ(closed, 0);
}

TEST_F(Automation, AWindowLessObjectAnswersEFailWithAMessage)
{
    for (const CLSID* type : {&CLSID_KVBase, &CLSID_KVData})
    {
        ComPtr<IKVBase> bare = Create<IKVBase>(*type);
        int32_t left = 0;
        // The error information is cleared first, so the description checked afterwards belongs to
        // this call.
        SetErrorInfo(0, nullptr);
        EXPECT_EQ(bare->get_Left(&left), E_FAIL);
        const auto info = TakeErrorDetails();
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->description, L"This object has no board window");
        EXPECT_EQ(bare->Save(), E_FAIL);
        EXPECT_EQ(bare->put_Visible(-1), E_FAIL);
    }
}

TEST(AutomationMembers, AnExceptionBecomesTheCallsFailureWithItsMessage)
{
    struct Case
    {
        std::function<void()> work;
        HRESULT code;
        const wchar_t* message;
    };
    // An EOleSysError keeps its own code, while other exceptions become E_UNEXPECTED. In every
    // case the exception's message goes into the error information.
    const Case cases[] = {
        {[] { throw Exception(L"boom"); }, E_UNEXPECTED, L"boom"},
        {[] { throw EOleSysError(L"denied", E_ACCESSDENIED); }, E_ACCESSDENIED, L"denied"},
        {[] { throw std::runtime_error("plain"); }, E_UNEXPECTED, L"plain"},
    };
    for (const Case& c : cases)
    {
        SetErrorInfo(0, nullptr);
        EXPECT_EQ(kvbase_detail::SafeCall(c.work), c.code);
        const auto info = TakeErrorDetails();
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->description, c.message);
    }
    EXPECT_EQ(kvbase_detail::SafeCall([] {}), S_OK);
}

TEST(ObjectList, RemovesTheLastOfEqualEntriesAndComplainsWithoutAList)
{
    struct Object : TKVAutoObject
    {
        TKVBaseForm* GetForm() const override { return nullptr; }
        IKVBase* BaseInterface() override { return nullptr; }
    };
    // The global list is swapped out for this test and put back at the end. Unregistering with no
    // list throws, and the first RegisterComObject call creates a list.
    TKVComObjectList* saved = GComObjects;
    GComObjects = nullptr;
    Object x, y;
    EXPECT_THROW(UnregisterComObject(&x), Exception);
    RegisterComObject(&x);
    RegisterComObject(&y);
    RegisterComObject(&x);
    // x is registered twice. Removing its last entry leaves the first one, so the list becomes {x,
    // y}.
    UnregisterComObject(&x);
    EXPECT_EQ(*GComObjects, (TKVComObjectList{&x, &y}));
    FreeComObjects();
    GComObjects = saved;
}

} // namespace
