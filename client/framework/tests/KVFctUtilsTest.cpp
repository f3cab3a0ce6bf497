// Server error texts, message arguments, durations, numbers, server dates, the trace and the
// ordinal string list.
#include "framework/KVClassTrace.h"
#include "framework/KVFctUtils_UNT.h"
#include "framework/KVMessages_UNT.h"
#include "testsupport/ClientTestSupport.h"
#include "vcl/rtl/DateTime.h"
#include "vcl/rtl/SysExceptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
// Checks the framework's text helpers against exact expected output: server error codes turned
// into display text with their "||"-separated arguments, placeholder filling, duration and number
// formatting, the ordinal-sorted string list, the trace log and the parsing of server date
// strings. Each test builds its input, calls one helper and compares the whole result. The trace
// tests swap the current folder and the command line through scoped helpers so the log file can be
// read back afterwards. P is the two-character placeholder that message texts carry, and
// expectations are built by concatenating it.
const String P = L"\u00B6\u00B6";

// One row of the error table: the code, the raw argument string as the server sends it, and the
// complete text the user should see.
struct ErrorCase
{
    std::uint32_t Code;
    String Arguments;
    String Expected;
};

TEST(GetServerErrorMessage, TextsForServerAndOtherCodes)
{
    // Arguments are split on "||" and fill placeholders left to right. For example, "C1||K1||3"
    // fills all three slots of code 0x800C0126, while "C1" fills only the first and leaves P in
    // the other two.
    const ErrorCase cases[] = {
        // No placeholder: the argument follows on a line of its own.
        {0x800C0101, L"CELL-7", L"Error: Unknown Production Cell.\r\nCELL-7"},
        // Dropped arguments.
        {0x800C0117, L"anything", L"Error: Unable to lock the database."},
        {0x800C010D, L"K1||3", L"Error: This record has been modified by another user. Please refresh."},
        // Placeholders filled in order; too few leave the rest; too many go on new lines.
        {0x800C0126, L"C1||K1||3",
         L"Error: The cell was not found for a given kanban.\nCellId: C1, KanbanId: K1, KanbanSeqNo: 3"},
        {0x800C0126, L"C1",
         L"Error: The cell was not found for a given kanban.\nCellId: C1, KanbanId: " + P +
             L", KanbanSeqNo: " + P},
        {0x800C0127, L"C1||LB2||extra||more",
         L"Error: Line balance of multi model cell did not have an item defined. \nCellId: C1, "
         L"LinebalanceId: LB2\r\nextra\r\nmore"},
        {0x800C0126, L"",
         L"Error: The cell was not found for a given kanban.\nCellId: " + P + L", KanbanId: " + P +
             L", KanbanSeqNo: " + P},
        // Other codes: "Unknown error." and the code, or the server's own text.
        {0x80004005, L"", L"Error: Unknown error.80004005"},
        {0x80004005, L"The server says no", L"Error: \r\nThe server says no"},
        {0x800C0129, L"", L"Error: Unknown error.800C0129"},
        {0x800C0129, L"ERP: item locked||by ann", L"Error: \r\nERP: item locked\r\nby ann"},
        // Outside text is never a format: only a doubled percent sign becomes one.
        {0x800C0101, L"50% done", L"Error: Unknown Production Cell.\r\n50% done"},
        {0x800C0101, L"%s%d%n", L"Error: Unknown Production Cell.\r\n%s%d%n"},
        {0x800C0101, L"100%% sure", L"Error: Unknown Production Cell.\r\n100% sure"},
        {0x800C0129, L"%1 failed", L"Error: \r\n%1 failed"},
        // An argument holding the placeholder is not filled in again by the next argument.
        {0x800C0126, P + L"x||K||1",
         L"Error: The cell was not found for a given kanban.\nCellId: " + P +
             L"x, KanbanId: K, KanbanSeqNo: 1"},
    };
    for (const ErrorCase& c : cases)
    {
        String text;
        // The text comes back through the out-parameter; a failure prints the code in hex and the
        // arguments as UTF-8 so the failing row can be found.
        EXPECT_NO_THROW(GetServerErrorMessage(static_cast<std::int32_t>(c.Code), c.Arguments, text));
        EXPECT_EQ(text, c.Expected) << std::hex << c.Code << " " << StringToUtf8(c.Arguments);
    }
}

// Walks the whole table in order and checks that the codes are consecutive, that every message id
// loads a real translation, and that the ArgumentDropped flag matches what the output shows.
TEST(GetServerErrorMessage, EveryTableCodeReachesARealMessageAndNineDropTheirArgument)
{
    int dropped = 0;
    std::uint32_t expectedCode = 0x800C0100;
    for (const TServerErrorMessage& entry : ServerErrorMessageTable)
    {
        EXPECT_EQ(static_cast<std::uint32_t>(entry.Code), expectedCode++);
        EXPECT_GE(entry.MessageId, KVFirstMessageId);
        EXPECT_LE(entry.MessageId, KVLastMessageId);
        // "No translation" is the text LoadMessage returns for an id it cannot find, so a match
        // here means a broken id.
        const String message = LoadMessage(entry.MessageId);
        EXPECT_NE(message, L"No translation") << entry.MessageId;
        String text;
        GetServerErrorMessage(entry.Code, L"ARG", text);
        // Only the first ten characters are compared, so placeholders or appended arguments later
        // in the message cannot spoil the prefix check.
        EXPECT_EQ(text.rfind(L"Error: " + message.substr(0, 10), 0), 0u) << entry.MessageId;
        // A dropped argument must be absent from the output; any other entry must show "ARG",
        // either in a placeholder or on its own line.
        EXPECT_EQ(text.find(L"ARG") == String::npos, entry.ArgumentDropped) << entry.MessageId;
        dropped += entry.ArgumentDropped ? 1 : 0;
    }
    // After the loop the counter is one past the last code, so the table holds 0x800C0100 to
    // 0x800C0128: 0x29, or 41 entries.
    EXPECT_EQ(expectedCode, 0x800C0129u);
    EXPECT_EQ(dropped, 9);
}

// ReplaceMessagePlaceholder takes a single argument, while FillMessageArguments splits its
// argument on "||" as the error texts do.
TEST(MessageArguments, ReplaceAndFill)
{
    String text;
    ReplaceMessagePlaceholder(L"Cannot move " + P, L"K-1", text);
    EXPECT_EQ(text, L"Cannot move K-1");
    // Without a placeholder the argument is appended after "\r\n", as with the error texts.
    ReplaceMessagePlaceholder(L"No placeholder", L"K-1", text);
    EXPECT_EQ(text, L"No placeholder\r\nK-1");
    FillMessageArguments(P + L" overlaps with " + P, L"K-1||K-2", text);
    EXPECT_EQ(text, L"K-1 overlaps with K-2");
    FillMessageArguments(L"Unchanged " + P, L"", text);
    EXPECT_EQ(text, L"Unchanged " + P);
    FillMessageArguments(P + L"/" + P, L"||b", text); // an empty first argument is still an argument
    EXPECT_EQ(text, L"/b");
}

// The value is a fraction of a day, and the unit index runs from 0 (seconds) through 1 minutes, 2
// hours and 3 days to 4 (weeks). Whole chosen units are shown first, and smaller non-zero parts
// follow.
TEST(FormatDuration, UnitsFoldingAndTheSecondsRule)
{
    // One second expressed in days, so that cases can add exact second offsets.
    const double second = 1.0 / 86400.0;
    const struct
    {
        int Unit;
        double Days;
        const wchar_t* Expected;
    } cases[] = {
        {2, 1.5, L"36h"},
        {1, 0.0625, L"90m"},
        {4, 10.0, L"1w3d"},
        {4, 3.0, L"0w3d"},                        // the chosen unit is always shown
        {4, 14.0 + 2.0 / 24, L"2w2h"},            // zero days left out
        {3, 1.5 + 30 * 60 * second, L"1d12h30m"}, // seconds zero: not shown
        {3, 0.0, L"0d"},
        {2, 0.5 + 7 * second, L"12h7s"}, // minutes zero left out, seconds shown
        {0, 1.0 / 24 + 5 * second, L"3605s"},
        {0, 0.4 * second, L"0s"},
        {1, 59.9996 * second, L"1m"}, // to the nearest second
        {1, 0.4 * second, L"0m"},
        {0, 0.6 * second, L"1s"},
        {2, 2.8333 / 24, L"2h50m"}, // the ERP's four decimals of an hour
        {2, 7.8333 / 24, L"7h50m"},
        {2, 2.0 / 24 + 59.4 * second, L"2h59s"},
        {2, -1.5, L"-36h"},
    };
    for (const auto& c : cases)
    {
        String text;
        // The argument order is unit, output, value; the failure message prints the unit and the
        // raw days.
        FormatDuration(c.Unit, text, c.Days);
        EXPECT_EQ(text, c.Expected) << c.Unit << " " << c.Days;
    }
    String text;
    // Only indices 0 to 4 are accepted; both neighbours, 5 and -1, throw.
    EXPECT_THROW(FormatDuration(5, text, 1.0), Exception);
    EXPECT_THROW(FormatDuration(-1, text, 1.0), Exception);
}

// Numbers are formatted with two decimals and thousands grouping, using whatever separators the
// display settings hold at the time of the call.
TEST(FormatNumber, ThousandsAndTwoDecimalsOfTheDisplaySettings)
{
    TFormatSettings comma;
    comma.DecimalSeparator = L',';
    comma.ThousandSeparator = L'.';
    // Comma decimals and dot thousands, so a formatter that ignores the display settings fails
    // every case. 999.995 also checks that rounding carries into a new thousands group.
    ScopedFormatSettings display(comma);
    const struct
    {
        double Value;
        const wchar_t* Expected;
    } cases[] = {
        {1234567.891, L"1.234.567,89"}, {0.0, L"0,00"},   {-0.5, L"-0,50"},
        {999.995, L"1.000,00"},         {12.0, L"12,00"}, {123456789012345.678, L"123.456.789.012.346,00"},
    };
    for (const auto& c : cases)
    {
        String text;
        FormatNumber(c.Value, text);
        EXPECT_EQ(text, c.Expected) << c.Value;
    }
}

// The order is by character code, not by locale. Upper-case letters come before lower case, a
// prefix comes before its extensions ("ab" before "ab " before "abc"), the empty string comes
// first, and the accented letter comes after all the ASCII strings.
TEST(TKVStringList, OrdinalOrderForSortingAndLookUp)
{
    TKVStringList list;
    for (const wchar_t* text : {L"abc", L"ab", L"Abc", L"abd", L"\u00E4b", L"b", L"B", L"", L"ab "})
    {
        list.Add(text);
    }
    // The list is sorted after the items were added, so this also checks that switching to sorted
    // reorders existing entries.
    list.SetSorted(true);
    const std::vector<String> expected = {L"", L"Abc", L"B", L"ab", L"ab ", L"abc", L"abd", L"b", L"\u00E4b"};
    ASSERT_EQ(list.Count(), static_cast<int>(expected.size()));
    for (int i = 0; i < list.Count(); ++i)
    {
        EXPECT_EQ(list[i], expected[static_cast<std::size_t>(i)]) << i;
    }
    EXPECT_EQ(list.IndexOf(L"ABC"), -1); // case is significant in look-ups too
    EXPECT_EQ(list.IndexOf(L"Abc"), 1);
    // Adding a duplicate to the sorted list returns the index of the existing entry, and the count
    // stays at nine.
    EXPECT_EQ(list.Add(L"abc"), 5); // a duplicate is ignored where it already stands
    EXPECT_EQ(list.Count(), static_cast<int>(expected.size()));
    EXPECT_EQ(list.ClassName(), L"TKVStringList");
}

// Reads the file as raw bytes so that line ends and UTF-8 sequences are compared exactly. A
// missing file yields an empty string.
std::string ReadFile(const std::filesystem::path& prmPath)
{
    std::ifstream in(prmPath, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Only the exact spelling "/Trace" turns tracing on. Other casings leave it off, and no log file
// is created.
TEST(Trace, OnlyWithTheExactSwitch)
{
    TemporaryCurrentFolder folder;
    ScopedCommandLine line({L"-User:ann", L"/trace", L"/TRACE"});
    EXPECT_FALSE(IsTraceEnabled());
    WriteTrace(L"Begin - TKVClientForm.FormCreate");
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "PDClient.log"));
}

// The switch is asked on each scope: a command line set while the program runs is honoured at once.
TEST(Trace, AClassTraceFollowsTheCommandLineSetMidRun)
{
    // A class trace prefixes its class name to scope and step texts. A scope writes a Begin line
    // when it opens and an End line when it is destroyed.
    TemporaryCurrentFolder folder;
    const TKVClassTrace trace(L"TKVBoard");
    ScopedCommandLine line({L"-User:ann"});
    {
        auto scope = trace.Scope(L"Refresh");
        trace.Step(L"Refresh.Read");
    }
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "PDClient.log"));
    SetCommandLine({L"-User:ann", L"/Trace"});
    {
        auto scope = trace.Scope(L"Refresh");
        trace.Step(L"Refresh.Read");
    }
    SetCommandLine({L"-User:ann"});
    // The switch has been removed again, so this step must not reach the log.
    trace.Step(L"Refresh.Lost");
    const std::string log = ReadFile(folder.Path() / "PDClient.log");
    EXPECT_NE(log.find(":Begin - TKVBoard.Refresh\n"), std::string::npos) << log;
    EXPECT_NE(log.find(":TKVBoard.Refresh.Read\n"), std::string::npos) << log;
    EXPECT_NE(log.find(":End   - TKVBoard.Refresh\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Lost"), std::string::npos) << log;
}

// Creating the log writes a header line first. Each entry is hours:minutes:seconds:milliseconds
// without padding, so 09:05:03.007 becomes "9:5:3:7", and the text is written as UTF-8 (ü as C3
// BC).
TEST(Trace, HeaderOnCreationAndLinesWithoutLeadingZeros)
{
    TemporaryCurrentFolder folder;
    ScopedCommandLine line({L"-User:ann", L"/Trace"});
    // The fixed clock makes the timestamps predictable; Set moves it before the second line.
    FixedClock clock(EncodeDate(2027, 3, 17) + EncodeTime(9, 5, 3, 7));
    ASSERT_TRUE(IsTraceEnabled());
    WriteTrace(L"Begin - TKVClientForm.FormCreate");
    clock.Set(EncodeDate(2027, 3, 17) + EncodeTime(14, 30, 0, 250));
    WriteTrace(L"End   - TKVClientForm.FormCreate \u00FC");
    EXPECT_EQ(ReadFile(folder.Path() / "PDClient.log"),
              "New traces without dependency on Midas.dll\n"
              "9:5:3:7:Begin - TKVClientForm.FormCreate\n"
              "14:30:0:250:End   - TKVClientForm.FormCreate \xC3\xBC\n");
}

// WriteTrace must absorb a failure to create the log, so code that traces keeps its own result and
// exceptions.
TEST(Trace, AFolderThatCannotBeWrittenLosesTheLineButNotTheOperation)
{
    ScopedCommandLine line({L"/Trace"});
    TemporaryCurrentFolder folder;
    // A current folder that no longer exists: even root cannot create a file in it.
    std::filesystem::remove(folder.Path());
    auto tracedOperation = []
    {
        WriteTrace(L"Begin - TKVBaseForm.SaveSettings");
        WriteTrace(L"End   - TKVBaseForm.SaveSettings");
        return 42;
    };
    int result = 0;
    EXPECT_NO_THROW(result = tracedOperation());
    EXPECT_EQ(result, 42);
    // The trace does not recreate the missing folder.
    EXPECT_FALSE(std::filesystem::exists(folder.Path()));
}

// Server strings always use the year/month/day order with slashes and colon-separated times plus
// optional milliseconds, whatever the display settings say. The settings here use dots everywhere
// so that a parser relying on them would fail.
TEST(ServerDates, ConvertWithoutTouchingTheDisplaySettings)
{
    TFormatSettings swiss;
    swiss.DateSeparator = L'.';
    swiss.ShortDateFormat = L"dd.mm.yyyy";
    swiss.TimeSeparator = L'.';
    swiss.LongTimeFormat = L"hh.nn";
    ScopedFormatSettings display(swiss);

    // An empty string gives the zero date instead of throwing.
    EXPECT_EQ(StrToServerDate(L""), 0.0);
    EXPECT_EQ(StrToServerDateTime(L""), 0.0);
    EXPECT_EQ(StrToServerDate(L"2027/03/17"), EncodeDate(2027, 3, 17));
    EXPECT_EQ(StrToServerDateTime(L"2027/03/17 08:30:15"),
              EncodeDate(2027, 3, 17) + EncodeTime(8, 30, 15, 0));
    EXPECT_EQ(StrToServerDateTime(L"2027/03/17 08:30:15.042"),
              EncodeDate(2027, 3, 17) + EncodeTime(8, 30, 15, 42));
    // Malformed milliseconds, display-format dates, dotted times and impossible days all raise
    // EConvertError.
    EXPECT_THROW(StrToServerDateTime(L"2027/03/17 08:30:15.4x2"), EConvertError);
    EXPECT_THROW(StrToServerDate(L"17.03.2027"), EConvertError);
    EXPECT_THROW(StrToServerDateTime(L"2027/03/17 8.30"), EConvertError);
    EXPECT_THROW(StrToServerDate(L"2027/02/30"), EConvertError);

    // Parsing must not have changed the display settings installed above.
    EXPECT_EQ(FormatSettings().DateSeparator, L'.');
    EXPECT_EQ(FormatSettings().ShortDateFormat, L"dd.mm.yyyy");
    EXPECT_EQ(FormatSettings().TimeSeparator, L'.');
    EXPECT_EQ(FormatSettings().LongTimeFormat, L"hh.nn");
}
} // namespace
