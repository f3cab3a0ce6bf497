// Class identities by name, in the registry and among the in-process components.

#include "TempHome.h"
#include "TestBoardObject.h"

#include "base/Utf.h"
#include "com/Activation.h"
#include "com/Apartment.h"
#include "com/ComponentTable.h"
#include "com/MessageQueue.h"
#include "com/ProgId.h"
#include "com/Registry.h"
#include "com/TypeLibRegistration.h"

#include <fstream>
#include <gtest/gtest.h>

namespace
{

// kClass is the class that version 1 of the ProgID names, and kOldClass is named both by version 0
// and by the version-independent key's own CLSID value.
constexpr CLSID kClass = {0x232696B0, 0xDCD3, 0x40C4, {0xB9, 0x3B, 0x25, 0x52, 0x8D, 0x6C, 0xBE, 0xFC}};
constexpr CLSID kOldClass = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};

class IdentityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A single edit writes every key the tests resolve, including keys made to conflict and a
        // key made to fail.
        Registry::Edit(HKEY_CLASSES_ROOT,
                       [](RegistryTree& tree)
                       {
                           tree.SetValue(L"Ostrel.OstrelManager.1\\CLSID", L"", StringFromGUID(kClass));
                           tree.SetValue(L"Ostrel.OstrelManager.0\\CLSID", L"", StringFromGUID(kOldClass));
                           // The version-independent name's own CLSID points at kOldClass while
                           // its CurVer names version 1, so the resolved class shows which of the
                           // two paths was taken.
                           tree.SetValue(L"Ostrel.OstrelManager\\CLSID", L"", StringFromGUID(kOldClass));
                           tree.SetValue(L"Ostrel.OstrelManager\\CurVer", L"", L"Ostrel.OstrelManager.1");
                           // Only kClass gets a ProgID entry, so the reverse lookup for kOldClass
                           // must fail with REGDB_E_CLASSNOTREG.
                           tree.SetValue(L"CLSID\\" + StringFromGUID(kClass) + L"\\ProgID", L"",
                                         L"Ostrel.OstrelManager.1");
                           // A CLSID value that does not parse as a GUID is reported the same way
                           // as an unknown name, with CO_E_CLASSSTRING.
                           tree.SetValue(L"Broken\\CLSID", L"", L"not a guid");
                       });
    }

    TempHome home_;
};

TEST_F(IdentityTest, ProgIdsResolveThroughCurVerAndBack)
{
    CLSID clsid = GUID_NULL;
    EXPECT_EQ(CLSIDFromProgID(L"Ostrel.OstrelManager.1", &clsid), S_OK);
    EXPECT_EQ(clsid, kClass);
    // The name still resolves in lower case, so ProgID lookup ignores case.
    EXPECT_EQ(CLSIDFromProgID(L"ostrel.ostrelmanager", &clsid), S_OK);
    EXPECT_EQ(clsid, kClass) << "the version-independent name follows CurVer, not its own CLSID";
    EXPECT_EQ(CLSIDFromProgID(L"Ostrel.OstrelManager.0", &clsid), S_OK);
    EXPECT_EQ(clsid, kOldClass);
    EXPECT_EQ(CLSIDFromProgID(L"Nobody.Here", &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(CLSIDFromProgID(L"Broken", &clsid), CO_E_CLASSSTRING);

    std::wstring progId;
    EXPECT_EQ(ProgIDFromCLSID(kClass, &progId), S_OK);
    EXPECT_EQ(progId, L"Ostrel.OstrelManager.1");
    EXPECT_EQ(ProgIDFromCLSID(kOldClass, &progId), REGDB_E_CLASSNOTREG);
}

TEST_F(IdentityTest, InProcessComponentsAreFoundFirstAndCreatedOnTheCallersThread)
{
    ASSERT_EQ(RegisterInProcComponent<TestBoardObject>(CLSID_TestBoard, kTestBoardProgId), S_OK);
    ComPtr<ITestBoard> board;
    // Registration alone is not enough: before CoInitializeEx on this thread, creation fails with
    // CO_E_NOTINITIALIZED.
    EXPECT_EQ(CoCreateInstance(CLSID_TestBoard, nullptr, CLSCTX_ALL, ITestBoard::Iid, board.PutVoid()),
              CO_E_NOTINITIALIZED);
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    ASSERT_EQ(
        CoCreateInstance(CLSID_TestBoard, nullptr, CLSCTX_INPROC_SERVER, ITestBoard::Iid, board.PutVoid()),
        S_OK);
    int32_t onMain = 0;
    int32_t overlapped = 0;
    // Serial reports whether it ran on the thread marked as main, so marking this thread gives
    // onMain 1 only when the call was not handed to another thread.
    ServerModule::Instance().SetMainThread(GetCurrentThreadId());
    EXPECT_EQ(board->Serial(0, &onMain, &overlapped), S_OK);
    EXPECT_EQ(onMain, 1) << "an in-process object is called directly";
    ComPtr<IUnknown> refused;
    // kOldClass has a ProgID in the registry but no in-process component, so creation finds no
    // class.
    EXPECT_EQ(CoCreateInstance(kOldClass, nullptr, CLSCTX_ALL, IID_IUnknown, refused.PutVoid()),
              REGDB_E_CLASSNOTREG);
    // Passing an outer object asks for aggregation, and the in-process component refuses it.
    EXPECT_EQ(CoCreateInstance(CLSID_TestBoard, board.get(), CLSCTX_ALL, IID_IUnknown, refused.PutVoid()),
              CLASS_E_NOAGGREGATION);
    // The reference is released before CoUninitialize ends this thread's initialization.
    board.Reset();
    CoUninitialize();

    CLSID clsid = GUID_NULL;
    // After CoUninitialize the component's ProgID still resolves in both directions, in lower case
    // too, so name lookup needs no initialized thread.
    EXPECT_EQ(CLSIDFromProgID(L"plandeck.testboard.1", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_TestBoard);
    std::wstring progId;
    EXPECT_EQ(ProgIDFromCLSID(CLSID_TestBoard, &progId), S_OK);
    EXPECT_EQ(progId, kTestBoardProgId);
    // Revoking the class removes its ProgID as well.
    EXPECT_TRUE(RevokeInProcClass(CLSID_TestBoard));
    EXPECT_EQ(CLSIDFromProgID(kTestBoardProgId, &clsid), CO_E_CLASSSTRING);
}

TEST_F(IdentityTest, DamagedHiveGivesReadErrorNamingTheFile)
{
    // The hive gets a header line followed by a damaged second line, and the error details must
    // name the file followed by :2:.
    std::ofstream(Registry::HiveFile(HKEY_CLASSES_ROOT), std::ios::trunc) << "plandeck-registry 1\nbad\n";
    CLSID clsid;
    EXPECT_EQ(CLSIDFromProgID(L"Ostrel.OstrelManager", &clsid), REGDB_E_READREGDB);
    const std::optional<ErrorDetails> details = TakeErrorDetails();
    ASSERT_TRUE(details.has_value());
    EXPECT_NE(details->description.find(Utf8ToWide(Registry::HiveFile(HKEY_CLASSES_ROOT)) + L":2:"),
              std::wstring::npos);
}

TEST_F(IdentityTest, TypeLibraryRegistrationRecordsItsInterfaces)
{
    constexpr GUID kLib = {0xB5F0BC65, 0x2D6F, 0x4782, {0xA1, 0x9F, 0x47, 0xD9, 0xAD, 0xF3, 0x04, 0xBC}};
    // One library version with one interface is registered, and LookupInterface must then return
    // both the interface name and the library id.
    ASSERT_EQ(RegisterTypeLib({kLib, L"TestLib", L"1.0", {{ITestBoard::Iid, L"ITestBoard"}}}), S_OK);
    std::wstring name;
    GUID libid = GUID_NULL;
    EXPECT_EQ(LookupInterface(ITestBoard::Iid, &name, &libid), S_OK);
    EXPECT_EQ(name, L"ITestBoard");
    EXPECT_EQ(libid, kLib);
    EXPECT_EQ(Registry::GetValue(HKEY_CLASSES_ROOT, L"TypeLib\\" + StringFromGUID(kLib) + L"\\1.0", L""),
              L"TestLib");

    // Unregistering removes the interface lookup and the library's whole TypeLib key, while keys
    // written by SetUp remain.
    ASSERT_EQ(UnRegisterTypeLib(kLib, L"1.0"), S_OK);
    EXPECT_EQ(LookupInterface(ITestBoard::Iid, &name, &libid), REGDB_E_IIDNOTREG);
    EXPECT_FALSE(Registry::KeyExists(HKEY_CLASSES_ROOT, L"TypeLib\\" + StringFromGUID(kLib)));
    EXPECT_TRUE(Registry::KeyExists(HKEY_CLASSES_ROOT, L"Ostrel.OstrelManager")) << "other keys stay";
}

} // namespace
