#pragma once
// What the program is started for. Its arguments are joined by blanks into one command line; a
// "/" that begins a word starts a switch, and the switch decides when the whole rest of the line
// after it is "UnregServer" or "RegServer" (any case; the former is tried first). A "/" inside a
// word (a path) starts nothing, "-" is no switch character, and a word followed by anything else
// does not match: the program then runs as the server.

#include <string>

enum class OstrelRunMode
{
    Serve,
    Register,
    Unregister,
};

class OstrelCommandLine
{
public:
    static std::string Join(int prmArgc, char** prmArgv);
    static OstrelRunMode Scan(const std::string& prmCommandLine);
    // Whether a caller's activation started the program: it passes the one argument "-Embedding".
    static bool StartedByActivation(int prmArgc, char** prmArgv);
};
