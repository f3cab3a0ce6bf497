#include "framework/KVFctUtils_UNT.h"

#include "framework/KVMessages_UNT.h"
#include "vcl/rtl/Clock.h"
#include "vcl/rtl/DateTimeText.h"
#include "vcl/rtl/NumberText.h"
#include "vcl/rtl/Program.h"
#include "vcl/rtl/SysExceptions.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr int kUnknownErrorMessage = 12102;
constexpr int kErrorPrefixMessage = 12103;
constexpr const char* kTraceFile = "PDClient.log";

// Unit letters of FormatDuration, by unit.
const wchar_t* const kDurationUnitLetters[] = {L"s", L"m", L"h", L"d", L"w"};

// Replaces the first placeholder at or after prmFrom and returns where the search goes on: after
// the argument, so that an argument is never searched for placeholders itself.
std::size_t ReplaceFrom(String& prmText, const String& prmArgument, std::size_t prmFrom)
{
    const std::size_t at = prmText.find(MessagePlaceholder, prmFrom);
    if (at == String::npos)
    {
        prmText += L"\r\n" + prmArgument;
        return prmText.size();
    }
    prmText.replace(at, MessagePlaceholder.size(), prmArgument);
    return at + prmArgument.size();
}

std::vector<String> SplitArguments(const String& prmArguments)
{
    std::vector<String> arguments;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t at = prmArguments.find(MessageArgumentSeparator, start);
        if (at == String::npos)
        {
            arguments.push_back(prmArguments.substr(start));
            return arguments;
        }
        arguments.push_back(prmArguments.substr(start, at - start));
        start = at + MessageArgumentSeparator.size();
    }
}

const TServerErrorMessage* FindServerError(std::int32_t prmCode)
{
    for (const TServerErrorMessage& entry : ServerErrorMessageTable)
    {
        if (entry.Code == prmCode)
        {
            return &entry;
        }
    }
    return nullptr;
}

TFormatSettings ServerDateSettings()
{
    TFormatSettings settings = FormatSettings();
    settings.DateSeparator = L'/';
    settings.ShortDateFormat = L"yyyy/mm/dd";
    settings.TimeSeparator = L':';
    settings.LongTimeFormat = L"hh:nn:ss";
    return settings;
}

// The digits of Text from At, Count of them; -1 when one is no digit.
int Digits(const String& Text, std::size_t At, std::size_t Count)
{
    int value = 0;
    for (std::size_t i = At; i < At + Count; ++i)
    {
        if (Text[i] < L'0' || Text[i] > L'9')
        {
            return -1;
        }
        value = value * 10 + (Text[i] - L'0');
    }
    return value;
}

// A date "yyyy/mm/dd" or date-time "yyyy/mm/dd hh:nn:ss" exactly as the server writes it, read
// without the display settings: a board reads thousands of them. A board's time stamp carries the
// milliseconds too ("yyyy/mm/dd hh:nn:ss.zzz"), which are kept: the board sends them back. False
// for any other form, which the general conversion then reads (or refuses) as before.
bool ServerDateTimeAsWritten(const String& Text, bool WithTime, TDateTime& Value)
{
    const bool withMillis = WithTime && Text.size() == 23u;
    if ((Text.size() != (WithTime ? 19u : 10u) && !withMillis) || Text[4] != L'/' || Text[7] != L'/' ||
        (WithTime && (Text[10] != L' ' || Text[13] != L':' || Text[16] != L':')) ||
        (withMillis && Text[19] != L'.'))
    {
        return false;
    }
    const int year = Digits(Text, 0, 4);
    const int month = Digits(Text, 5, 2);
    const int day = Digits(Text, 8, 2);
    TDateTime date = 0;
    // A year of fewer than four significant digits is left to the general reading.
    if (year < 1000 || month < 0 || day < 0 || !TryEncodeDate(year, month, day, date))
    {
        return false;
    }
    TDateTime time = 0;
    if (WithTime)
    {
        const int hour = Digits(Text, 11, 2);
        const int minute = Digits(Text, 14, 2);
        const int second = Digits(Text, 17, 2);
        const int millis = withMillis ? Digits(Text, 20, 3) : 0;
        if (hour < 0 || minute < 0 || second < 0 || millis < 0 ||
            !TryEncodeTime(hour, minute, second, millis, time))
        {
            return false;
        }
    }
    Value = date + time;
    return true;
}

constexpr std::int32_t ServerCode(std::uint32_t prmLow)
{
    return static_cast<std::int32_t>(0x800C0100u + prmLow);
}
} // namespace

const TServerErrorMessage ServerErrorMessageTable[41] = {
    {ServerCode(0x00), 12087, false}, {ServerCode(0x01), 12088, false}, {ServerCode(0x02), 12089, false},
    {ServerCode(0x03), 12090, false}, {ServerCode(0x04), 12006, false}, {ServerCode(0x05), 12091, false},
    {ServerCode(0x06), 12092, false}, {ServerCode(0x07), 12093, false}, {ServerCode(0x08), 12094, true},
    {ServerCode(0x09), 12095, false}, {ServerCode(0x0A), 12096, false}, {ServerCode(0x0B), 12097, false},
    {ServerCode(0x0C), 12098, false}, {ServerCode(0x0D), 12099, true},  {ServerCode(0x0E), 12100, true},
    {ServerCode(0x0F), 12101, false}, {ServerCode(0x10), 12104, false}, {ServerCode(0x11), 12105, true},
    {ServerCode(0x12), 12106, false}, {ServerCode(0x13), 12107, false}, {ServerCode(0x14), 12108, false},
    {ServerCode(0x15), 12109, false}, {ServerCode(0x16), 12110, false}, {ServerCode(0x17), 12111, true},
    {ServerCode(0x18), 12112, true},  {ServerCode(0x19), 12113, false}, {ServerCode(0x1A), 12160, true},
    {ServerCode(0x1B), 12161, false}, {ServerCode(0x1C), 12162, false}, {ServerCode(0x1D), 12163, false},
    {ServerCode(0x1E), 12164, false}, {ServerCode(0x1F), 12165, false}, {ServerCode(0x20), 12166, false},
    {ServerCode(0x21), 12167, false}, {ServerCode(0x22), 12168, false}, {ServerCode(0x23), 12169, false},
    {ServerCode(0x24), 12170, false}, {ServerCode(0x25), 12171, true},  {ServerCode(0x26), 12172, false},
    {ServerCode(0x27), 12181, false}, {ServerCode(0x28), 12186, true},
};

void ReplaceMessagePlaceholder(const String& Message, const String& Argument, String& Text)
{
    String result = Message;
    ReplaceFrom(result, Argument, 0);
    Text = result;
}

void FillMessageArguments(const String& Message, const String& Arguments, String& Text)
{
    String result = Message;
    if (!Arguments.empty())
    {
        std::size_t from = 0;
        for (const String& argument : SplitArguments(Arguments))
        {
            from = ReplaceFrom(result, argument, from);
        }
    }
    Text = result;
}

void GetServerErrorMessage(std::int32_t Code, const String& ArgumentText, String& Text)
{
    String message;
    String arguments = ArgumentText;
    if (const TServerErrorMessage* entry = FindServerError(Code))
    {
        LoadMessage(entry->MessageId, message);
        if (entry->ArgumentDropped)
        {
            arguments.clear();
        }
    }
    else if (ArgumentText.empty())
    {
        message = LoadMessage(kUnknownErrorMessage) + IntToHex(Code, 8);
    }
    FillMessageArguments(message, arguments, message);
    // A doubled percent sign stands for one; nothing else of the text is a format.
    for (std::size_t at = message.find(L"%%"); at != String::npos; at = message.find(L"%%", at + 1))
    {
        message.erase(at, 1);
    }
    Text = LoadMessage(kErrorPrefixMessage) + message;
}

void FormatDuration(int Unit, String& Text, double Days)
{
    if (Unit < 0 || Unit > 4)
    {
        throw Exception(L"Invalid duration unit : " + std::to_wstring(Unit));
    }
    if (!std::isfinite(Days) || std::fabs(Days) > 1e9)
    {
        throw EConvertError(L"Invalid duration");
    }
    // To the nearest second: the ERP keeps hours to four decimals (2.8333 for 2h50m), which lies a
    // fraction of a second short of the whole minute.
    const auto total = static_cast<std::int64_t>(std::llround(std::fabs(Days) * SecsPerDay));
    std::int64_t parts[5] = {};
    std::int64_t& seconds = parts[0];
    std::int64_t& minutes = parts[1];
    std::int64_t& hours = parts[2];
    std::int64_t& days = parts[3];
    std::int64_t& weeks = parts[4];
    days = total / 86400;
    const std::int64_t time = total % 86400;
    hours = time / 3600;
    minutes = time / 60 % 60;
    seconds = time % 60;
    switch (Unit)
    {
    case 0:
        seconds += hours * 3600 + days * 86400 + minutes * 60;
        break;
    case 1:
        minutes += days * 1440 + hours * 60;
        break;
    case 2:
        hours += days * 24;
        break;
    case 4:
        weeks = days / 7;
        days %= 7;
        break;
    default:
        break;
    }
    String result = Days < 0 && total > 0 ? L"-" : L"";
    for (int part = Unit; part >= 0; --part)
    {
        if (part == Unit || parts[part] != 0)
        {
            result += std::to_wstring(parts[part]) + kDurationUnitLetters[part];
        }
    }
    Text = result;
}

void FormatNumber(double Value, String& Text)
{
    Text = FloatToStrF(Value, ffNumber, 15, 2);
}

TDateTime StrToServerDate(const String& Text)
{
    TDateTime value = 0;
    if (Text.empty() || ServerDateTimeAsWritten(Text, false, value))
    {
        return value;
    }
    return StrToDate(Text, ServerDateSettings());
}

TDateTime StrToServerDateTime(const String& Text)
{
    TDateTime value = 0;
    if (Text.empty() || ServerDateTimeAsWritten(Text, true, value))
    {
        return value;
    }
    return StrToDateTime(Text, ServerDateSettings());
}

bool IsTraceEnabled()
{
    // Asked for every trace scope, thousands of times a load: the command line is searched in
    // place, and still on each call, so that a command line set later is honoured.
    return HasParam(L"/Trace");
}

void WriteTrace(const String& Text)
{
    if (!IsTraceEnabled())
    {
        return;
    }
    try
    {
        const bool existed = FileExists(Utf8ToString(kTraceFile));
        std::FILE* file = std::fopen(kTraceFile, "a");
        if (file == nullptr)
        {
            return;
        }
        int hour = 0, minute = 0, second = 0, milli = 0;
        DecodeTime(Now(), hour, minute, second, milli);
        std::string line;
        if (!existed)
        {
            line += "New traces without dependency on Midas.dll\n";
        }
        line += std::to_string(hour) + ":" + std::to_string(minute) + ":" + std::to_string(second) + ":" +
                std::to_string(milli) + ":" + StringToUtf8(Text) + "\n";
        std::fwrite(line.data(), 1, line.size(), file);
        std::fclose(file);
    }
    catch (...)
    {
        // The trace must never break what it traces.
    }
}

int TKVStringList::CompareStrings(const String& S1, const String& S2) const
{
    // Code points compared as unsigned values; the shorter first on a common prefix.
    const std::size_t common = std::min(S1.size(), S2.size());
    for (std::size_t i = 0; i < common; ++i)
    {
        const auto a = static_cast<std::uint32_t>(S1[i]);
        const auto b = static_cast<std::uint32_t>(S2[i]);
        if (a != b)
        {
            return a < b ? -1 : 1;
        }
    }
    if (S1.size() == S2.size())
    {
        return 0;
    }
    return S1.size() < S2.size() ? -1 : 1;
}
