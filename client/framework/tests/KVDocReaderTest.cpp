#include "framework/KVDocReader.h"
#include "framework/KVServerChange.h"

#include "framework/KVFctUtils_UNT.h"
#include "framework/KVKanbans_UNT.h"
#include "framework/KVMessages_UNT.h"
#include "testsupport/ClientTestSupport.h"
#include "testsupport/GuiTestSupport.h"
#include "vcl/rtl/DateTimeText.h"
#include "vcl/rtl/FormatSettings.h"
#include "vcl/rtl/NumberText.h"

#include <gtest/gtest.h>

#include "com/HResult.h"
#include "com/Utf.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

// A small board document in the writer's shape: CR LF line ends, tab indentation, the stamp on
// the root's start tag in line 2.
const String kKanbans =
    L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
    L"<CLBData CellId=\"C1\" TimeStamp=\"2006/03/01 14:05:09\">\r\n"
    L"\t<Kanbans>\r\n"
    L"\t\t<Kanban KanbanId=\"K1\" SeqNo=\"1\" Quantity=\"12.5\" DueDate=\"2006/03/02\" Type=\"40\"/>\r\n"
    L"\t\t<Kanban KanbanId=\"K2\" SeqNo=\"two\" Quantity=\"1,5\" DueDate=\"someday\" Type=\"99\"/>\r\n"
    L"\t\t<Note/>\r\n"
    L"\t\t<Kanban KanbanId=\"K3\"/>\r\n"
    L"\t</Kanbans>\r\n"
    L"</CLBData>\r\n";

// Holds one Kanban element's values. The zero start values only matter before the first read;
// after that, a failed conversion leaves whatever the previous element stored.
struct Record
{
    String KanbanId;
    int SeqNo = 0;
    double Quantity = 0;
    TDateTime DueDate = 0;
    TKVKanbanKind Kind = TKVKanbanKind(0);
};

// Returns false as soon as the walk ends, leaving Into untouched. Otherwise it overwrites each
// field that reads and converts, and ignores the per-attribute results, so one record can mix
// values from two elements.
bool ReadRecord(TKVElementWalker& Walker, const MSXML::DOMDocument& Document, Record& Into)
{
    if (!Walker.Next(Document))
    {
        return false;
    }
    const TKVAttributeReader attributes(Walker.Current());
    attributes.Read(L"KanbanId", Into.KanbanId);
    attributes.Read(L"SeqNo", Into.SeqNo);
    attributes.Read(L"Quantity", Into.Quantity);
    attributes.ReadDate(L"DueDate", Into.DueDate);
    // The numeric Type is mapped through KanbanKindFromType; the walk test shows that an unmapped
    // type such as 99 leaves Kind as it was.
    attributes.ReadCode(L"Type", Into.Kind, KanbanKindFromType);
    return true;
}

// A read and the general conversion of the same text, each into a field of the same start value:
// both store or both keep it, and the fields end alike.
template <typename T, typename Read, typename Convert>
void ExpectSameAsConversion(const String& prmValue, Read prmRead, Convert prmConvert)
{
    // -99 is not among the tested texts, so any store by only one side shows up as a difference in
    // the second check.
    T read = T(-99);
    T converted = T(-99);
    // Both sides must also agree on success, not only on the value left behind.
    EXPECT_EQ(prmRead(read), prmConvert(converted)) << prmValue;
    EXPECT_EQ(read, converted) << prmValue;
}

} // namespace

TEST(DocReader, TimeStampComesFromTheRootTagInLineTwo)
{
    // The text and its UTF-8 form read alike.
    const auto both = [](const String& prmText)
    {
        const TDateTime wide = DocumentTimeStamp(prmText);
        // The same stamp must come from the UTF-8 bytes, so the byte scan and the wide scan must
        // locate the attribute alike.
        EXPECT_DOUBLE_EQ(DocumentTimeStamp(std::string_view(WideToUtf8(prmText))), wide) << prmText;
        return wide;
    };
    EXPECT_DOUBLE_EQ(both(kKanbans), EncodeDate(2006, 3, 1) + EncodeTime(14, 5, 9, 0));
    // The attribute is found wherever it stands on line 2, and only there.
    EXPECT_DOUBLE_EQ(both(L"<?xml?>\n<R Name=\"Zürich\" TimeStamp=\"2001/02/03 04:05:06\" A=\"1\">\n</R>"),
                     EncodeDate(2001, 2, 3) + EncodeTime(4, 5, 6, 0));
    // A board's stamp carries its milliseconds, and they are kept: the board sends them back, and
    // a change the server stamped a millisecond after the board is later than it.
    const TDateTime board = both(L"<?xml?>\r\n<CLBData TimeStamp=\"2027/03/17 08:00:00.123\">\r\n</CLBData>");
    // ".123" becomes 123 ms through EncodeTime, not a rounded second.
    EXPECT_DOUBLE_EQ(board, EncodeDate(2027, 3, 17) + EncodeTime(8, 0, 0, 123));
    EXPECT_GT(both(L"<?xml?>\r\n<CLBData TimeStamp=\"2027/03/17 08:00:00.124\">\r\n</CLBData>"), board);
    EXPECT_LT(both(L"<?xml?>\r\n<CLBData TimeStamp=\"2027/03/17 08:00:00\">\r\n</CLBData>"), board);
    for (const String& bad : {String(L"<R TimeStamp=\"2001/02/03 04:05:06\"/>"),
                              String(L"<?xml?>\r\n<R/>\r\n<X TimeStamp=\"2001/02/03 04:05:06\"/>"),
                              String(L"<?xml?>\r\n<R TimeStamp=\"2001/02/03 04:05:06/>"),
                              String(L"<?xml?>\r\n<R TimeStamp=\"yesterday\"/>")})
    {
        EXPECT_THROW(DocumentTimeStamp(bad), EConvertError) << bad;
        EXPECT_THROW(DocumentTimeStamp(std::string_view(WideToUtf8(bad))), EConvertError) << bad;
    }
}

TEST(DocReader, WalkKeepsOldValuesOfFailedConversionsAndStopsAtAnotherName)
{
    MSXML::DOMDocument document;
    LoadDocumentText(document, kKanbans);
    // The walker is bound to one path and, as the test shows, stops at the first sibling of
    // another name rather than skipping it.
    TKVElementWalker walker(L"/CLBData/Kanbans/Kanban");
    Record record;

    // K1 converts fully: SeqNo 1, Quantity 12.5, a date-only DueDate, and Type 40 mapped through
    // KanbanKindFromType.
    ASSERT_TRUE(ReadRecord(walker, document, record));
    EXPECT_EQ(record.KanbanId, L"K1");
    EXPECT_EQ(record.SeqNo, 1);
    EXPECT_DOUBLE_EQ(record.Quantity, 12.5);
    EXPECT_DOUBLE_EQ(record.DueDate, EncodeDate(2006, 3, 2));
    const TKVKanbanKind firstKind = KanbanKindFromType(40);
    EXPECT_EQ(record.Kind, firstKind);

    // A word for a number, a comma decimal, a bad date and an unknown type: each keeps the first
    // element's value.
    ASSERT_TRUE(ReadRecord(walker, document, record));
    // The Id is plain text and always reads, so only the converted fields stay behind.
    EXPECT_EQ(record.KanbanId, L"K2");
    EXPECT_EQ(record.SeqNo, 1);
    EXPECT_DOUBLE_EQ(record.Quantity, 12.5);
    EXPECT_DOUBLE_EQ(record.DueDate, EncodeDate(2006, 3, 2));
    EXPECT_EQ(record.Kind, firstKind);

    // <Note/> ends the walk: K3 behind it is never read, and the walk stays ended.
    EXPECT_FALSE(ReadRecord(walker, document, record));
    // After the end, Current is null and further Next calls keep returning false.
    EXPECT_TRUE(walker.Current().IsNull());
    // ReadRecord returned before reading, so the record still holds K2's values.
    EXPECT_EQ(record.KanbanId, L"K2");

    // Reset starts the walk again from the first matching element.
    walker.Reset();
    ASSERT_TRUE(ReadRecord(walker, document, record));
    EXPECT_EQ(record.KanbanId, L"K1");
}

// Values are read from the document's bytes in place: each reads as the general conversion of
// its wide text reads it, and a value that does not convert keeps the field.
TEST(DocReader, ValuesReadInPlaceConvertAsTheirWideText)
{
    // The texts probe int limits (2147483647 fits, 2147483648 overflows), signs, spaces, a '$'
    // prefix, decimal forms, a comma, empty and lone-sign texts, date shapes, an impossible day,
    // and non-ASCII text. The test only demands that the reader and the conversion agree.
    const String values[] = {L"0",          L"-17",
                             L"2147483647", L"2147483648",
                             L"+5",         L" 5",
                             L"$1F",        L"12.5",
                             L"-0.25",      L"5.",
                             L".5",         L"1e3",
                             L"1,5",        L"",
                             L"-",          L"12.5.1",
                             L"two",        L"2006/03/02",
                             L"2006/3/2",   L"2006/03/02 14:05:09",
                             L"2006/02/30", L"K\u00e9\u4e2d\U0001F600"};
    for (const String& value : values)
    {
        MSXML::DOMDocument document;
        String text = L"<R V=\"";
        // The value is written as an attribute; only '&' is escaped, so the parsed attribute
        // equals value.
        for (const wchar_t c : value)
            text += c == L'&' ? String(L"&amp;") : String(1, c);
        text += L"\"/>";
        LoadDocumentText(document, text);
        const TKVAttributeReader reader(document.documentElement());

        // The placeholder proves the text read replaces the field, even when value is empty.
        String asText = L"kept";
        EXPECT_TRUE(reader.Read(L"V", asText));
        EXPECT_EQ(asText, value);

        TFormatSettings settings = FormatSettings();
        // Fixing the separators pins the float conversion to a point decimal and a comma thousands
        // sign, whatever the machine's locale.
        settings.DecimalSeparator = L'.';
        settings.ThousandSeparator = L',';
        // Adapts a throwing converter to the bool form ExpectSameAsConversion wants: EConvertError
        // becomes false and leaves the field unchanged.
        const auto asDate = [&](TDateTime (*prmConvert)(const String&))
        {
            // value is the loop variable, alive through both calls, so capturing it by reference
            // is enough.
            return [&value, prmConvert](TDateTime& prmInto)
            {
                try
                {
                    prmInto = prmConvert(value);
                    return true;
                }
                catch (const EConvertError&)
                {
                    return false;
                }
            };
        };
        ExpectSameAsConversion<int>(
            value, [&](int& prmField) { return reader.Read(L"V", prmField); },
            [&](int& prmField) { return TryStrToInt(value, prmField); });
        ExpectSameAsConversion<double>(
            value, [&](double& prmField) { return reader.Read(L"V", prmField); },
            [&](double& prmField) { return TryStrToFloat(value, prmField, settings); });
        // ReadDate must match StrToServerDate, and ReadDateTime must match StrToServerDateTime, on
        // every text including dates with times or with impossible days.
        ExpectSameAsConversion<TDateTime>(
            value, [&](TDateTime& prmField) { return reader.ReadDate(L"V", prmField); },
            asDate(StrToServerDate));
        ExpectSameAsConversion<TDateTime>(
            value, [&](TDateTime& prmField) { return reader.ReadDateTime(L"V", prmField); },
            asDate(StrToServerDateTime));

        // A missing attribute returns false and leaves the string field exactly as read before.
        EXPECT_FALSE(reader.Read(L"W", asText)) << "a missing attribute";
        EXPECT_EQ(asText, value);
    }
}

TEST(DocReader, DocumentOfOnlyItsRootEndsBothWalksAtOnce)
{
    MSXML::DOMDocument document;
    LoadDocumentText(
        document,
        L"<?xml version=\"1.0\"?>\r\n<CLBData TimeStamp=\"2006/03/01 14:05:09\">\r\n</CLBData>\r\n");
    TKVElementWalker lines(L"/CLBData/Layout/Line");
    TKVElementWalker kanbans(L"/CLBData/Kanbans/Kanban");
    // Neither Layout nor Kanbans exists under the root, so the first Next of each walker already
    // ends it.
    EXPECT_FALSE(lines.Next(document));
    EXPECT_FALSE(kanbans.Next(document));
}

TEST(DocReader, ParseErrorMessageCarriesTheTextReasonAndPosition)
{
    // The <Kanban> start tag is closed by </CLBData>, so parsing fails after a non-ASCII
    // attribute.
    const String text = L"<?xml version=\"1.0\"?>\r\n<CLBData Name=\"Zürich\">\r\n<Kanban>\r\n</CLBData>\r\n";
    MSXML::DOMDocument document;
    try
    {
        LoadDocumentText(document, text);
        FAIL() << "no parse error";
    }
    catch (const Exception& error)
    {
        const String& message = error.Message();
        // Expected shape: the full text, a blank line, "XML parse error : ", the parser's reason,
        // then "\r\nPos : " and the file position.
        const String head = text + L"\r\n\r\nXML parse error : ";
        ASSERT_EQ(message.substr(0, head.size()), head);
        // The search starts after the head so nothing in the document text itself can match.
        const std::size_t pos = message.find(L"\r\nPos : ", head.size());
        ASSERT_NE(pos, String::npos);
        EXPECT_GT(pos, head.size()) << "the parser's reason is missing";
        // 8 is the length of "\r\nPos : " (2 + 3 + 1 + 1 + 1), so the rest must be exactly the
        // position digits.
        EXPECT_EQ(message.substr(pos + 8), std::to_wstring(document.parseError().filepos));
    }
}

TEST(DocReader, ServerErrorIsRaisedAgainWithTheClientsText)
{
    const EOleException server(L"CELL-7", static_cast<std::int32_t>(0x800C0101u), L"Ostrel.OstrelManager.1",
                               L"help.chm", 17);
    try
    {
        // The client text replaces the message and keeps the server description as a second line.
        // The code, source, help file and help context carry over unchanged.
        RaiseServerError(server);
    }
    catch (const EOleException& error)
    {
        EXPECT_EQ(error.Message(), L"Error: Unknown Production Cell.\r\nCELL-7");
        EXPECT_EQ(error.ErrorCode, server.ErrorCode);
        EXPECT_EQ(error.Source, server.Source);
        EXPECT_EQ(error.HelpFile, server.HelpFile);
        EXPECT_EQ(error.HelpContext, 17);
    }
}

TEST(DocReader, EveryServerErrorReadsAsTheMessageOfItsCode)
{
    // HRESULTs are written as unsigned literals but stored as signed 32-bit codes, so each is
    // converted once here.
    const auto code = [](std::uint32_t prmCode) { return static_cast<std::int32_t>(prmCode); };
    // The client text for code 0x800C0101, used by the first two cases.
    const String cell = LoadMessage(12088);
    struct Case
    {
        const char* Name;
        std::function<void()> Raise;
        String Text;
    };
    // The description is treated as empty when it equals the code's system message, which drops
    // the detail line. E_FAIL has no client text, so a general text plus the code in hex
    // (80004005) is used. A disconnected server keeps its own message.
    const Case cases[] = {
        {"with a detail", [&] { throw EOleException(L"CELL-7", code(0x800C0101u), L"", L"", 0); },
         L"Error: " + cell + L"\r\nCELL-7"},
        {"with an empty description",
         [&] { throw EOleException(HResultMessage(code(0x800C0101u)), code(0x800C0101u), L"", L"", 0); },
         L"Error: " + cell},
        {"a plain code", [&] { throw EOleSysError(HResultMessage(code(0x800C010Du)), code(0x800C010Du)); },
         L"Error: " + LoadMessage(12099)},
        {"a plain code without a message", [&] { throw EOleSysError(HResultMessage(E_FAIL), E_FAIL); },
         L"Error: " + LoadMessage(12102) + L"80004005"},
        {"a server that is gone", [&] { throw EOleSysError(L"Ostrel does not answer", RPC_E_DISCONNECTED); },
         L"Ostrel does not answer"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        try
        {
            c.Raise();
        }
        catch (const EOleSysError& error)
        {
            // Each case is checked three ways, all yielding one text: ServerErrorText, one dialog
            // from RunServerChange, and the exception ServerDocument raises again.
            EXPECT_EQ(ServerErrorText(error), c.Text);
            // Dialogs are scripted per case, so exactly one message is expected from the change
            // below.
            ScopedScriptedDialogs dialogs;
            EXPECT_FALSE(RunServerChange(c.Raise)) << "a change it refuses is shown, never raised";
            ASSERT_EQ(dialogs.Messages().size(), 1u);
            EXPECT_EQ(dialogs.Messages()[0].Text, c.Text);
            try
            {
                ServerDocument(
                    [&]() -> String
                    {
                        c.Raise();
                        return String();
                    });
                ADD_FAILURE() << "no error";
            }
            catch (const EOleSysError& raised)
            {
                EXPECT_EQ(raised.Message(), c.Text);
                // ServerDocument keeps the server's code while replacing the text.
                EXPECT_EQ(raised.ErrorCode, error.ErrorCode);
            }
        }
    }
}

TEST(DocReader, ServerDocumentPassesTheTextAndRaisesServerErrorsWithTheClientsText)
{
    EXPECT_EQ(ServerDocument([] { return String(L"<a/>"); }), L"<a/>");
    try
    {
        // The explicit String return type lets a lambda that only throws stand in for a document
        // source.
        ServerDocument(
            []() -> String
            { throw EOleException(L"CELL-7", static_cast<std::int32_t>(0x800C0101u), L"", L"", 0); });
        FAIL() << "no error";
    }
    catch (const EOleException& error)
    {
        EXPECT_EQ(error.Message(), L"Error: Unknown Production Cell.\r\nCELL-7");
    }
}

TEST(DocReader, BoardDocumentIsStampedBeforeTheWindowHearsAndKeptOnlyWhenStamped)
{
    TemporaryPlandeckHome home;
    TObject sender;
    TKVStaleCheck check(&sender);
    TKVCacheFile cache(L"CellLeaderData");
    MSXML::DOMDocument document;
    TDateTime stamp = 0;
    TDateTime stampWhenTold = 0;
    // The handler copies the stamp at the moment the window is told. Equality below with the
    // nonzero stamp shows the event came, and came after the stamp was set.
    check.OnNeedRefresh = [&](TObject*, bool) { stampWhenTold = stamp; };

    LoadBoardDocument(kKanbans, stamp, check, cache, document);
    EXPECT_DOUBLE_EQ(stamp, EncodeDate(2006, 3, 1) + EncodeTime(14, 5, 9, 0));
    EXPECT_EQ(stampWhenTold, stamp) << "the window may ask the new stamp at once";
    EXPECT_FALSE(cache.FileName().empty());
    EXPECT_TRUE(document.selectSingleNode(L"/CLBData/Kanbans/Kanban"));

    // No stamp: nothing of the old document is replaced.
    const String kept = cache.FileName();
    // A root with no TimeStamp throws before anything is replaced: the cache keeps its file and
    // the document its Kanbans.
    EXPECT_THROW(
        LoadBoardDocument(L"<?xml version=\"1.0\"?>\r\n<CLBData/>\r\n", stamp, check, cache, document),
        EConvertError);
    EXPECT_EQ(cache.FileName(), kept);
    EXPECT_TRUE(document.selectSingleNode(L"/CLBData/Kanbans/Kanban"));
}

TEST(DocReader, ChangeShowsServerErrorsAndPassesOthers)
{
    ScopedScriptedDialogs dialogs;
    EXPECT_TRUE(RunServerChange([] {}));
    EXPECT_FALSE(RunServerChange(
        [] { throw EOleException(L"CELL-7", static_cast<std::int32_t>(0x800C0101u), L"", L"", 0); }));
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].Text, L"Error: Unknown Production Cell.\r\nCELL-7");
    EXPECT_THROW(RunServerChange([] { throw EConvertError(L"not a server error"); }), EConvertError);
    EXPECT_EQ(dialogs.Messages().size(), 1u);
}

TEST(DocReader, CacheFilesLiveInThisProcessFolderOneAtATime)
{
    TemporaryPlandeckHome home;
    // With a fixed clock, the file name's seconds are predictable: the TDateTime day count times
    // 86400, truncated.
    FixedClock clock(EncodeDate(2006, 3, 1) + EncodeTime(14, 5, 9, 0));
    // One folder per process id, under the home's cache folder.
    const fs::path folder = home.Path() / "cache" / ("KVClient." + std::to_string(::getpid()));
    // KVCacheFolder ends with a separator; appending "" to the path adds one.
    EXPECT_EQ(fs::path(StringToUtf8(KVCacheFolder())), folder / "");
    // Only the owner may read, write or enter the folder.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    {
        TKVCacheFile cache(L"CellLeaderData");
        cache.Save(L"<a/>\r\n");
        const long long seconds = static_cast<long long>(std::trunc(Now() * 86400));
        EXPECT_EQ(fs::path(StringToUtf8(cache.FileName())),
                  folder / ("CellLeaderData." + std::to_string(seconds) + ".xml"));
        EXPECT_TRUE(fs::exists(StringToUtf8(cache.FileName())));
        const String first = cache.FileName();

        // Twice in one second, and once a second later: one file each time.
        cache.Save(L"<b/>\r\n");
        // The second save in the same second reuses the same name, so one file remains.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
        // 1/86400 of a day moves the clock one second, so the next save gets a new name.
        clock.Set(Now() + 1.0 / 86400);
        cache.Save(L"<c/>\r\n");
        // The new file replaces the old one: the previous name is removed.
        EXPECT_FALSE(fs::exists(StringToUtf8(first)));
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

        // Delete removes the file and clears the name; a later Save creates a new one, which the
        // destructor removes at scope end.
        cache.Delete();
        EXPECT_TRUE(cache.FileName().empty());
        EXPECT_TRUE(fs::is_empty(folder));
        cache.Save(L"<d/>\r\n");
    }
    EXPECT_TRUE(fs::is_empty(folder)) << "destruction deletes the copy";
}

// The copy holds the text as a list of its lines writes it, also where a line end falls on the
// edge of a block written at once.
TEST(DocReader, CacheFileWritesEveryLineEndAsOneLineFeed)
{
    TemporaryPlandeckHome home;
    // Saves the text through a fresh cache, then reads the file back as raw bytes so line ends are
    // seen unchanged.
    const auto written = [](const String& prmText)
    {
        TKVCacheFile cache(L"Test");
        cache.Save(prmText);
        std::ifstream file(StringToUtf8(cache.FileName()), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(written(L""), "");
    // CR LF, a lone CR and a lone LF each become one LF, and a last line without an end gets one.
    EXPECT_EQ(written(L"a\r\nb\rc\nd"), "a\nb\nc\nd\n");
    // Text that already ends in a line end gets no extra LF, and empty lines are kept.
    EXPECT_EQ(written(L"a\r\n\r\n"), "a\n\n");
    // é is written as the two UTF-8 bytes C3 A9.
    EXPECT_EQ(written(L"\u00e9\r"), "\xc3\xa9\n");
    // The lengths move the CR LF pair across offset 1<<20 one character at a time. With (1<<20)-1
    // x's, the CR is character (1<<20)-1 and the LF is character 1<<20.
    for (const std::size_t before : {(1u << 20) - 2, (1u << 20) - 1, 1u << 20, (1u << 20) + 1})
    {
        String text(before, L'x');
        text += L"\r\n\u00e9\ry\n";
        text += String(before, L'z');
        std::string expected(before, 'x');
        expected += "\n\xc3\xa9\ny\n";
        expected += std::string(before, 'z') + "\n";
        EXPECT_EQ(written(text), expected) << before;
    }
}

TEST(DocReader, StaleCheckStopsOnceStaleAndCountsErrorsAsFresh)
{
    TObject sender;
    TKVStaleCheck check(&sender);
    std::vector<int> answers;
    int asked = 0;
    // Check returns the question to run. A negative scripted answer throws instead of answering,
    // to stand for a failed call.
    check.Check = [&]
    {
        return [&]
        {
            const int answer = answers.at(asked++);
            if (answer < 0)
            {
                throw EOleSysError(L"unreachable", 1);
            }
            return answer;
        };
    };
    std::vector<bool> events;

    // Without an event nothing is asked.
    answers = {1};
    // No OnNeedRefresh handler is set yet, so Tick must not call Check at all.
    check.Tick();
    EXPECT_EQ(asked, 0);

    check.OnNeedRefresh = [&](TObject* Sender, bool Stale)
    {
        EXPECT_EQ(Sender, &sender);
        events.push_back(Stale);
    };
    // The answers are: not changed, a failure, then changed. Only the third makes the check stale.
    answers = {0, -1, 1};
    check.Tick();
    check.Tick();
    EXPECT_FALSE(check.Stale());
    EXPECT_TRUE(events.empty()) << "no change, no event; an error is not stale";
    check.Tick();
    EXPECT_TRUE(check.Stale());
    // Once stale, Tick asks nothing until Loaded clears the state.
    check.Tick();
    EXPECT_EQ(asked, 3) << "no question once stale";

    // Loaded clears the stale state and tells the window with a false event.
    check.Loaded();
    EXPECT_FALSE(check.Stale());
    EXPECT_EQ(events, (std::vector<bool>{true, false}));
    // A fourth answer is needed because asking resumes after the load.
    answers.push_back(0);
    check.Tick();
    EXPECT_EQ(asked, 4) << "asks again after a load";
}

TEST(DocReader, StaleCheckAsksOneQuestionAtATimeAndDropsAnAnswerThatCameTooLate)
{
    TObject sender;
    TKVStaleCheck check(&sender);
    std::vector<bool> events;
    check.OnNeedRefresh = [&](TObject*, bool Stale) { events.push_back(Stale); };
    std::vector<std::int32_t> failures;
    // Failed receives the failure code of an answer that carries one.
    check.Failed = [&](std::int32_t Failure) { failures.push_back(Failure); };
    unsigned made = 0;
    // Made counts the window's own calls; a change in it while a question is out makes that answer
    // outdated.
    check.Made = [&] { return made; };
    int prepared = 0;
    check.Check = [&]
    {
        ++prepared;
        return [] { return 1; };
    };
    // Asked elsewhere: the answer comes when the test tells it.
    std::vector<TKVStaleCheck::TAnswered> out;
    // Ask keeps the answer callback instead of calling it, so the test decides when, and with
    // which answer and failure code, the question returns.
    check.Ask = [&](TKVStaleCheck::TQuestion, TKVStaleCheck::TAnswered Answered) { out.push_back(Answered); };

    check.Tick();
    check.Tick();
    // The second Tick finds a question out and prepares no new one.
    EXPECT_EQ(prepared, 1) << "one question out at a time";
    ASSERT_TRUE(check.Asking());

    struct Case
    {
        const char* what;
        std::function<void()> meanwhile;
    };
    const Case outdated[] = {
        {"a document came meanwhile", [&] { check.Loaded(); }},
        {"the window made another call meanwhile", [&] { ++made; }},
    };
    for (const Case& c : outdated)
    {
        SCOPED_TRACE(c.what);
        c.meanwhile();
        const std::size_t told = events.size();
        // A late stale answer clears Asking but is dropped: no stale state and no event.
        out.back()(1, 0);
        EXPECT_FALSE(check.Asking());
        EXPECT_FALSE(check.Stale());
        EXPECT_EQ(events.size(), told) << "the answer is dropped";
        // Each Tick here prepares a new question, so the count reaches 3 before the last one.
        check.Tick();
    }

    // A failure is not stale and goes to Failed; an answer in time is taken.
    out.back()(0, static_cast<std::int32_t>(0x8001011Fu));
    EXPECT_FALSE(check.Stale());
    EXPECT_EQ(failures, (std::vector<std::int32_t>{static_cast<std::int32_t>(0x8001011Fu)}));
    events.clear();
    check.Tick();
    out.back()(1, 0);
    EXPECT_TRUE(check.Stale());
    EXPECT_EQ(events, (std::vector<bool>{true}));
    // Questions were prepared once at the start, once after each outdated case, and once at the
    // last Tick, four in all.
    EXPECT_EQ(prepared, 4);
}
