/*
 * Reads the program's arguments. Join rebuilds one command line from them, Scan picks the run mode
 * from its switches, and StartedByActivation checks for an activation start.
 */
#include "program/OstrelCommandLine.h"

#include <cstring>
#include <strings.h>

std::string OstrelCommandLine::Join(int prmArgc, char** prmArgv)
{
    std::string line;
    // The program name in argv[0] is skipped, so with no arguments the line is empty; an argument
    // that holds blanks cannot be told from several arguments.
    for (int i = 1; i < prmArgc; ++i)
    {
        if (i > 1)
        {
            line += ' ';
        }
        line += prmArgv[i];
    }
    return line;
}

bool OstrelCommandLine::StartedByActivation(int prmArgc, char** prmArgv)
{
    // The match is exact and case-sensitive, and any further argument rules it out.
    return prmArgc == 2 && std::strcmp(prmArgv[1], "-Embedding") == 0;
}

OstrelRunMode OstrelCommandLine::Scan(const std::string& prmCommandLine)
{
    for (std::size_t slash = prmCommandLine.find('/'); slash != std::string::npos;
         slash = prmCommandLine.find('/', slash + 1))
    {
        // Only a slash at the start of the line or after a blank starts a switch.
        if (slash > 0 && prmCommandLine[slash - 1] != ' ')
        {
            continue;
        }
        const char* rest = prmCommandLine.c_str() + slash + 1;
        // The comparison runs to the end of the line, so only the last word can match. "a/b
        // /regserver" skips the first slash and gives Register, while "/RegServer x" gives Serve.
        if (strcasecmp(rest, "UnregServer") == 0)
        {
            return OstrelRunMode::Unregister;
        }
        if (strcasecmp(rest, "RegServer") == 0)
        {
            return OstrelRunMode::Register;
        }
    }
    return OstrelRunMode::Serve;
}
