// ostrelcall [--host HOST] METHOD [ARG ...]
//
// Calls one method of the board server by name. The arguments are the method's in and in-out
// parameters in order: texts as given, integers and reals in C notation, dates "yyyy/mm/dd" and
// time stamps "yyyy/mm/dd hh:mm:ss.mmm" or "yyyy/mm/dd hh:mm:ss" (UTC), both sent as dates. The server is
// activated as the client does it: on this host it is started when none runs yet.
//
// On success each out value is printed on its own line as NAME=VALUE (dates as
// "yyyy/mm/dd hh:mm:ss", UTC), except that a method whose one out value is a document prints the
// document as it stands; the exit code is 0. A failed call prints "HRESULT 0x%08X" and the error
// description on standard error and exits with 1; a command line that names no method or gives the
// wrong arguments exits with 2. KillServer never answers: the end of its connection is its success.

#include "interface/IOstrelManager.h"
#include "interface/OstrelManagerProxy.h"

#include "base/OleDate.h"
#include "base/Utf.h"
#include "com/Activation.h"
#include "com/Apartment.h"
#include "com/Bstr.h"
#include "com/ErrorInfo.h"

#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace
{

constexpr int kUsage = 2;

int Usage(const std::string& prmProblem)
{
    std::fprintf(stderr, "ostrelcall: %s\nusage: ostrelcall [--host HOST] METHOD [ARG ...]\n",
                 prmProblem.c_str());
    return kUsage;
}

std::optional<int32_t> ParseInteger(const std::string& prmText)
{
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(prmText.c_str(), &end, 0);
    if (prmText.empty() || *end != '\0' || errno != 0 || value < INT32_MIN || value > INT32_MAX)
    {
        return std::nullopt;
    }
    return static_cast<int32_t>(value);
}

std::optional<double> ParseReal(const std::string& prmText)
{
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(prmText.c_str(), &end);
    if (prmText.empty() || *end != '\0' || errno != 0 || !std::isfinite(value))
    {
        return std::nullopt;
    }
    return value;
}

// "yyyy/mm/dd", "yyyy/mm/dd hh:mm:ss" or "yyyy/mm/dd hh:mm:ss.mmm" as an OLE date, read as the
// automation layer reads a date text; the milliseconds of a board's or a change's stamp are added
// to it.
std::optional<DATE> ParseDate(const std::string& prmText)
{
    std::string text = prmText;
    int millis = 0;
    const std::size_t dot = text.size() >= 4 ? text.size() - 4 : std::string::npos;
    if (dot != std::string::npos && dot > 0 && text[dot] == '.' && text.find(':') != std::string::npos)
    {
        for (std::size_t i = dot + 1; i < text.size(); ++i)
        {
            if (text[i] < '0' || text[i] > '9')
            {
                return std::nullopt;
            }
            millis = millis * 10 + (text[i] - '0');
        }
        text.resize(dot);
    }
    Variant value(Utf8ToWide(text));
    if (FAILED(value.ChangeType(VT_DATE)))
    {
        return std::nullopt;
    }
    if (millis == 0)
    {
        return value.date;
    }
    int64_t whole = 0;
    if (!OleDateToUnixMillis(value.date, &whole))
    {
        return std::nullopt;
    }
    return OleDateFromUnixMillis(whole + millis);
}

// One argument as the VARIANT of its parameter; false when the text does not fit.
bool ToArgument(const ParamInfo& prmParam, const std::string& prmText, Variant& prmValue)
{
    switch (prmParam.type)
    {
    case VT_BSTR:
        prmValue = Variant(Utf8ToWide(prmText));
        return true;
    case VT_I4:
        if (const auto value = ParseInteger(prmText))
        {
            prmValue = Variant(*value);
            return true;
        }
        return false;
    case VT_R8:
        if (const auto value = ParseReal(prmText))
        {
            prmValue = Variant(*value);
            return true;
        }
        return false;
    case VT_VARIANT:
        if (const auto value = ParseDate(prmText))
        {
            prmValue = Variant::Date(*value);
            return true;
        }
        return false;
    default:
        return false;
    }
}

std::string Describe(const VARIANT& prmValue)
{
    char text[64];
    switch (prmValue.vt)
    {
    case VT_BSTR:
        return BstrToUtf8(prmValue.bstrVal);
    case VT_I4:
        return std::to_string(prmValue.lVal);
    case VT_I2:
    case VT_BOOL:
        return std::to_string(prmValue.iVal);
    case VT_R8:
        std::snprintf(text, sizeof text, "%.15g", prmValue.dblVal);
        return text;
    case VT_DATE:
    {
        // A change stamp's milliseconds are printed, so that passing back what was printed is
        // passing back the stamp itself.
        int64_t millis = 0;
        SYSTEMTIME time{};
        if (!OleDateToUnixMillis(prmValue.date, &millis))
        {
            return "";
        }
        const int64_t seconds = millis >= 0 ? millis / 1000 : -((-millis + 999) / 1000);
        if (!VariantTimeToSystemTime(OleDateFromUnixSeconds(seconds), &time))
        {
            return "";
        }
        std::snprintf(text, sizeof text, "%04u/%02u/%02u %02u:%02u:%02u", time.wYear, time.wMonth, time.wDay,
                      time.wHour, time.wMinute, time.wSecond);
        std::string out = text;
        if (millis - seconds * 1000 != 0)
        {
            std::snprintf(text, sizeof text, ".%03d", static_cast<int>(millis - seconds * 1000));
            out += text;
        }
        return out;
    }
    default:
        return "";
    }
}

// A text that starts with an XML declaration, told by its first units alone: a whole plant's
// status document runs to gigabytes.
bool IsDocument(const VARIANT& prmValue)
{
    return prmValue.vt == VT_BSTR &&
           std::u16string_view(prmValue.bstrVal, SysStringLen(prmValue.bstrVal)).starts_with(u"<?xml");
}

int Failed(HRESULT prmResult)
{
    // The server's description when it gave an error object, else the system's text of the code.
    const std::optional<ErrorDetails> error = TakeErrorDetails();
    std::fprintf(stderr, "HRESULT 0x%08X\n%s\n", static_cast<unsigned>(prmResult),
                 WideToUtf8(error ? error->description : HResultMessage(prmResult)).c_str());
    return 1;
}

int Call(const std::wstring& prmHost, const MethodInfo& prmMethod, const std::vector<std::string>& prmTexts)
{
    std::vector<const ParamInfo*> inputs;
    for (const ParamInfo& param : prmMethod.params)
    {
        if (param.direction == ParamDirection::In || param.direction == ParamDirection::InOut)
        {
            inputs.push_back(&param);
        }
    }
    if (inputs.size() != prmTexts.size())
    {
        std::string names;
        for (const ParamInfo* param : inputs)
        {
            names += ' ';
            names += WideToUtf8(param->name);
        }
        return Usage(WideToUtf8(prmMethod.name) + " takes " + std::to_string(inputs.size()) +
                     " arguments:" + names);
    }

    // Every parameter in declaration order: its value, or for an out or in-out one the holder its
    // value comes back in.
    std::vector<Variant> values(prmMethod.params.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i < prmMethod.params.size(); ++i)
    {
        const ParamInfo& param = prmMethod.params[i];
        if (param.direction != ParamDirection::Out && !ToArgument(param, prmTexts[next++], values[i]))
        {
            return Usage("the argument for " + WideToUtf8(param.name) + " is not " +
                         (param.type == VT_BSTR ? "a text"
                          : param.type == VT_I4 ? "an integer"
                          : param.type == VT_R8 ? "a real"
                                                : "a date yyyy/mm/dd or a time stamp yyyy/mm/dd hh:mm:ss"));
        }
    }
    std::vector<VARIANTARG> arguments(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        VARIANTARG& argument = arguments[values.size() - 1 - i]; // DISPPARAMS holds them last first
        if (prmMethod.params[i].direction == ParamDirection::In)
        {
            argument = values[i];
        }
        else
        {
            argument.vt = VT_BYREF | VT_VARIANT;
            argument.pvarVal = &values[i];
        }
    }

    ComPtr<IOstrelManager> manager;
    HRESULT hr = CreateRemote<IOstrelManager, OstrelManagerProxy>(CLSID_OstrelManager, prmHost, &manager);
    if (FAILED(hr))
    {
        return Failed(hr);
    }
    DISPPARAMS params{arguments.data(), nullptr, static_cast<uint32_t>(arguments.size()), 0};
    hr = manager->Invoke(prmMethod.id, GUID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    if (prmMethod.name == L"KillServer" && hr == RPC_E_DISCONNECTED)
    {
        return 0;
    }
    if (FAILED(hr))
    {
        return Failed(hr);
    }

    std::vector<std::size_t> outputs;
    for (std::size_t i = 0; i < prmMethod.params.size(); ++i)
    {
        if (prmMethod.params[i].direction != ParamDirection::In)
        {
            outputs.push_back(i);
        }
    }
    if (outputs.size() == 1 && IsDocument(values[outputs[0]]))
    {
        std::fputs(Describe(values[outputs[0]]).c_str(), stdout);
        return 0;
    }
    for (const std::size_t i : outputs)
    {
        std::printf("%s=%s\n", WideToUtf8(prmMethod.params[i].name).c_str(), Describe(values[i]).c_str());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> words(argv + 1, argv + argc);
    std::wstring host;
    if (!words.empty() && words[0] == "--host")
    {
        if (words.size() < 2)
        {
            return Usage("--host needs a host name");
        }
        host = Utf8ToWide(words[1]);
        words.erase(words.begin(), words.begin() + 2);
    }
    if (words.empty())
    {
        return Usage("no method given");
    }
    const std::wstring name = Utf8ToWide(words[0]);
    const MethodInfo* method = nullptr;
    for (const MethodInfo& candidate : IOstrelManager::Table().Methods())
    {
        if (candidate.name == name)
        {
            method = &candidate;
        }
    }
    if (method == nullptr)
    {
        return Usage("the server has no method " + words[0]);
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const int code = Call(host, *method, std::vector<std::string>(words.begin() + 1, words.end()));
    CoUninitialize();
    return code;
}
