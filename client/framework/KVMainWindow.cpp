/*
 * Command-line switch lookups for the main window's static helpers, and the global main-window
 * pointer. Both helpers scan the parameters from 1 upward, past the program path.
 */
#include "framework/KVMainWindow.h"

#include "vcl/rtl/Program.h"
#include "vcl/rtl/VclString.h"

TKVMainWindow* KVMainWindow = nullptr;

namespace
{

bool IsSwitchParameter(const String& prmParameter)
{
    return !prmParameter.empty() && (prmParameter[0] == L'-' || prmParameter[0] == L'/');
}

} // namespace

bool TKVMainWindow::DiagnosticsEnabled()
{
    for (int i = 1; i <= ParamCount(); ++i)
    {
        if (ParamStr(i) == L"/Diagnostics")
        {
            return true;
        }
    }
    return false;
}

bool TKVMainWindow::GetSwitchValue(const String& Name, String& Value)
{
    bool found = false;
    const String wanted = UpperCase(Name);
    for (int i = 1; i <= ParamCount(); ++i)
    {
        const String parameter = ParamStr(i);
        const std::size_t colon = parameter.find(L':');
        if (!IsSwitchParameter(parameter) || colon == String::npos)
        {
            continue;
        }
        // The name is what lies between the sign and the first colon, compared upper-cased. Given
        // "/host:a" then "-HOST:b", "Host" matches both and the loop goes on, so "b" wins.
        if (UpperCase(parameter.substr(1, colon - 1)) == wanted)
        {
            Value = parameter.substr(colon + 1);
            found = true;
        }
    }
    return found;
}
