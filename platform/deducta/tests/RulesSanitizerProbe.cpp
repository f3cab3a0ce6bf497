// A program whose own code, called from a goal, does one thing wrong, for DXSanitizerTest: run under
// a sanitizer with the run's own options and suppressions, it must be reported although its stack
// passes through the rules engine.
//   race-from-goal   a goal on another thread calls Scribble, which writes a plain variable the main
//                    thread writes too: a race (thread sanitizer).
//   leak-from-goal   a goal calls Drop, which forgets what it allocated: a leak (leak sanitizer).
#include "DXTestSupport.h"

#include "deducta/DXCPPFunctionNArg.h"

#include <cstdio>
#include <string>
#include <thread>

namespace
{
int plain = 0;

int Scribble(int prmValue)
{
    plain = prmValue;
    return prmValue;
}

int Drop(int prmSize)
{
    volatile int* forgotten = new int[static_cast<std::size_t>(prmSize)];
    forgotten[0] = prmSize;
    forgotten = nullptr;
    return prmSize;
}

bool Resolves(const HCString& prmGoal)
{
    DXTransaction transaction;
    DXParser* parserP = SampleParser(transaction);
    return parserP != nullptr && RunGoal(transaction, parserP, prmGoal, {L"R"}).size == 1;
}
} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    DXParser::AddCppFunction(new DXCPPFunction1Arg(L"Scribble", &Scribble));
    DXParser::AddCppFunction(new DXCPPFunction1Arg(L"Drop", &Drop));
    bool resolved = false;
    if (mode == "race-from-goal")
    {
        std::thread goal([&resolved] { resolved = Resolves(L"'Scribble'(1, R)"); });
        plain = 2;
        goal.join();
    }
    else if (mode == "leak-from-goal")
    {
        resolved = Resolves(L"'Drop'(64, R)");
    }
    else
    {
        std::fprintf(stderr, "usage: %s race-from-goal|leak-from-goal\n", argv[0]);
        return 2;
    }
    std::printf("resolved=%d plain=%d\n", resolved ? 1 : 0, plain);
    // Before the leak checker, which ends the program at its exit.
    std::fflush(stdout);
    return 0;
}
