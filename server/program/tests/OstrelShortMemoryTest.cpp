// The real server started under an address-space limit, as a child of the test, as an operator
// starts it with prlimit or ulimit: a load short of memory fails saying so and with what it was
// loading, the server goes on, and a load with more room succeeds, though a little room. Both back
// ends say the same.
#include "program/tests/BusinessObjectFixture.h"

#include "com/Bstr.h"
#include "com/Utf.h"
#include "com/tests/ProcStatus.h"

#include <regex>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

extern char** environ;

namespace
{

// The server as a child of the test under a soft address-space limit, the hard one kept so that the
// test can set another.
int StartUnderAddressSpace(rlim_t prmBytes)
{
    std::string program = OSTREL_PROGRAM;
    char* argv[] = {program.data(), nullptr};
    rlimit current{};
    getrlimit(RLIMIT_AS, &current);
    const rlimit limited{prmBytes, current.rlim_max};
    const pid_t pid = fork();
    if (pid == 0)
    {
        setrlimit(RLIMIT_AS, &limited);
        execve(program.c_str(), argv, environ);
        _exit(127);
    }
    return pid;
}

// The soft limit of a child, so much above what it holds now.
bool AllowAbove(int prmPid, long prmKib)
{
    rlimit current{};
    if (prlimit(prmPid, RLIMIT_AS, nullptr, &current) != 0)
        return false;
    const rlimit next{static_cast<rlim_t>(ProcStatusKib(prmPid, "VmSize") + prmKib) * 1024, current.rlim_max};
    return prlimit(prmPid, RLIMIT_AS, &next, nullptr) == 0;
}

} // namespace

class ShortMemoryTest : public BusinessObjectTest
{
protected:
    // The plant's configuration written: the server started under a limit, its first load short of
    // memory, failing with what it was loading (prmMessage matches it), and a later one with more room.
    void ExpectShortLoadThenWhole(const std::wstring& prmMessage)
    {
#if defined(PLANDECK_SANITIZE_ADDRESS) || defined(PLANDECK_SANITIZE_THREAD)
        GTEST_SKIP() << "a sanitizer's shadow memory takes more address space than any limit";
#endif
        // Started by hand, so that its process is the test's child; it waits for its first client.
        setenv("OSTREL_IDLE_MS", "60000", 1);
        const int server = StartUnderAddressSpace(rlim_t{1} << 30);
        ASSERT_GT(server, 0);
        ASSERT_TRUE(AwaitListening());
        ComPtr<IOstrelManager> manager = Activate();
        ASSERT_TRUE(manager);

        // Room for the plant's configuration and connections, not for its tables.
        ASSERT_TRUE(AllowAbove(server, 4 * 1024));
        EXPECT_EQ(Connect(manager), E_OUTOFMEMORY);
        const std::wstring description = TakeDescription();
        EXPECT_TRUE(std::regex_match(description, std::wregex(prmMessage))) << WideToUtf8(description);
        BStr date;
        EXPECT_EQ(manager->GetPDDate(date.Out()), S_OK) << "the server did not survive";

        // 64 MB more is what a load of eight threads with the process's own stacks and heap arenas
        // used up before it had loaded anything: it now loads the demo plant in less than half of it.
        ASSERT_TRUE(AllowAbove(server, 64 * 1024));
        ASSERT_EQ(Connect(manager), S_OK) << WideToUtf8(TakeDescription());
        const BStr cell(L"ASM-1");
        BStr xml;
        ASSERT_EQ(manager->GenerateCLB(cell.get(), DateVariant(2027, 3, 17), xml.Out()), S_OK);
        EXPECT_NE(xml.ToWide().find(L"KanbanId=\"OT-5101A\""), std::wstring::npos);

        EXPECT_EQ(manager->KillServer(), RPC_E_DISCONNECTED);
        servers_.clear();
        EXPECT_EQ(WaitProgram(server, std::chrono::seconds(30)), 0);
    }
};

TEST_F(ShortMemoryTest, ALoadShortOfAddressSpaceSaysWhatItWasLoadingAndALaterLoadWithMoreRoomSucceeds)
{
    Register();
    UseDemoPlant();
    ExpectShortLoadThenWhole(L"Not enough memory to load Item \\(table kvpsm001\\)");
}

TEST_F(ShortMemoryTest, TheBusinessObjectLoadShortOfAddressSpaceSaysTheSame)
{
    Register();
    UseDemoCompany();
    // The components take memory of their own: the load runs short in one of the tables.
    ExpectShortLoadThenWhole(L"Not enough memory to load [A-Za-z ]+ \\(table kv[a-z]{3}[0-9]{3}\\)");
}

// The ERP's own database short of memory (the stand-in's bound on the memory SQLite may hold in the
// server) at the connection's first read of it: the load's memory message with what it was reading,
// as the SQL back end gives, the reason codes or, without them, the ERP's time; the server goes on.
TEST_F(ShortMemoryTest, TheErpDatabaseShortOfMemoryFailsTheLoadSayingWhatItLoaded)
{
    Register();
    UseDemoCompany();
    const std::string configuration = ReadFile(Work() + "/Ostrel.ini");
    struct Case
    {
        const char* reasonCodes;
        const wchar_t* message;
    };
    const Case cases[] = {{"ReasonCode=YES", L"Not enough memory to load Reason Code (table kvcom001)"},
                          {"ReasonCode=NO", L"Not enough memory to read the ERP's time"}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.reasonCodes);
        std::string changed = configuration;
        const std::size_t at = changed.find("ReasonCode=YES");
        ASSERT_NE(at, std::string::npos);
        changed.replace(at, 14, test.reasonCodes);
        WriteFile(Work() + "/Ostrel.ini", changed);
        // The server started by the activation reads it whenever it opens the ERP's database.
        setenv("ERPSIM_HEAP_LIMIT", "1", 1);
        ComPtr<IOstrelManager> manager = Activate();
        unsetenv("ERPSIM_HEAP_LIMIT");
        ASSERT_TRUE(manager);
        EXPECT_EQ(Connect(manager), E_OUTOFMEMORY);
        EXPECT_EQ(TakeDescription(), test.message);
        BStr date;
        EXPECT_EQ(manager->GetPDDate(date.Out()), S_OK) << "the server did not survive";
        EXPECT_EQ(manager->KillServer(), RPC_E_DISCONNECTED);
        servers_.clear();
    }
}
