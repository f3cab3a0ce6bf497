/*
 * Writes the registry entries and the type library a client needs to find and start the test
 * server by ProgID or by CLSID, with the local-server entry pointing at the given program and
 * port.
 */
#include "TestBoardRegistration.h"

#include "TestBoard.h"

#include "base/Utf.h"
#include "com/InstallationKey.h"
#include "com/LocalServerRegistration.h"
#include "com/Registry.h"
#include "com/TypeLibRegistration.h"

namespace
{

// Identity of the test type library that lists ITestBoard.
constexpr GUID kTestLib = {0x0D6B43C1, 0x77A8, 0x4E0C, {0xB1, 0x6F, 0x2A, 0x9C, 0x54, 0xE3, 0x18, 0x70}};

} // namespace

void RegisterTestBoard(const std::string& program, uint16_t port)
{
    Registry::Edit(HKEY_CLASSES_ROOT,
                   [&](RegistryTree& classes)
                   {
                       const std::wstring clsid = StringFromGUID(CLSID_TestBoard);
                       classes.SetValue(kTestBoardProgId, L"", L"TestBoard Class");
                       classes.SetValue(std::wstring(kTestBoardProgId) + L"\\CLSID", L"", clsid);
                       // The version-independent ProgID leads to the same CLSID and names the
                       // versioned one as current.
                       classes.SetValue(L"Plandeck.TestBoard\\CLSID", L"", clsid);
                       classes.SetValue(L"Plandeck.TestBoard\\CurVer", L"", kTestBoardProgId);
                       // The class key is deleted and then rewritten, so entries left under this
                       // CLSID by an earlier registration do not survive.
                       classes.DeleteTree(L"CLSID\\" + clsid);
                       classes.SetValue(L"CLSID\\" + clsid, L"", L"TestBoard Class");
                       classes.SetValue(L"CLSID\\" + clsid + L"\\ProgID", L"", kTestBoardProgId);
                       WriteLocalServer(classes, CLSID_TestBoard, Utf8ToWide(program), port);
                   });
    RegisterTypeLib({kTestLib, L"TestBoardLib", L"1.0", {{ITestBoard::Iid, ITestBoard::Table().Name()}}});
    EnsureInstallationKey();
}
