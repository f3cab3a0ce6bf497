/*
 * Tests the OLE DB database's connection, select statements, load and reason-code list against a
 * small SQLite test plant, or against no connection at all. Most tests load through LoadDatabase
 * or OLEDBTestPlant::Load and inspect the OLEDBLoad they return: either an error or a loaded
 * database. Unconnected builds a database whose classes exist but whose connection was never
 * opened, so statements and no-connection failures can be checked without a provider. Log output
 * is either captured by LogCapture or routed through a custom stream buffer, which lets one test
 * act at a precise moment during the load.
 */
#include "oledb/tests/OLEDBTestPlant.h"

#include "model/tests/support/LogCapture.h"

#include "model/PDException.h"
#include "model/PDMeta.h"
#include "model/PDProductionKanban.h"
#include "oledb/PDCOLEClass.h"
#include "oledb/PDOLEDBDatabase.h"

#include "ado/Ado.h"
#include "com/Utf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <streambuf>
#include <string>

namespace
{
// Converts to UTF-8 so wide texts can appear in SCOPED_TRACE and gtest failure messages, which
// print narrow strings.
std::string Narrow(const std::wstring& prmText)
{
    return WideToUtf8(prmText);
}

// Null when the meta has no class for the id or that class is not a PDCOLEClass, because the
// pointer is cast with dynamic_cast.
PDCOLEClass* LoaderOf(const PDOLEDBDatabase& prmDatabase, int32_t prmClsId)
{
    return dynamic_cast<PDCOLEClass*>(prmDatabase.GetMetaP()->GetClassP(prmClsId));
}

// A database with the settings and its classes created, never connected.
std::unique_ptr<PDOLEDBDatabase> Unconnected(const std::wstring& prmSettings)
{
    auto databaseP = std::make_unique<PDOLEDBDatabase>();
    auto configP = std::make_shared<HCConfigFile>();
    configP->LoadFromText(prmSettings);
    // The settings are attached before CreateClasses; with empty text the config has no keys, and
    // every class falls back to its placeholder statement, as the statement test shows.
    databaseP->GetMetaP()->SetConfigFile(configP);
    databaseP->CreateClasses();
    return databaseP;
}

// Each case fails to connect. The shown parameter replaces any password value with eight
// asterisks, whatever its length. A quoted value that holds a semicolon is masked whole, the key
// is found in any case, and the blanks around the value are kept. With no key at all, the
// parameter shown is empty.
TEST(PDOLEDBDatabaseTest, ConnectFailureShowsTheConnectionStringWithoutItsPassword)
{
    // Every password below holds XYZZY; none may reach the text or the log.
    const struct
    {
        const wchar_t* connectionString; // none: no key at all
        const wchar_t* shown;
    } cases[] = {
        {nullptr, L""},
        {L"Provider=SQLite;Data Source=/nonexistent/plant.db",
         L"Provider=SQLite;Data Source=/nonexistent/plant.db"},
        {L"Provider=PostgreSQL;Host=127.0.0.1;Port=1;Database=x;User ID=u;Password=XYZZY",
         L"Provider=PostgreSQL;Host=127.0.0.1;Port=1;Database=x;User ID=u;Password=********"},
        {L"Provider=PostgreSQL;Host=127.0.0.1;Port=1;Pwd=XYZZY;Database=x",
         L"Provider=PostgreSQL;Host=127.0.0.1;Port=1;Pwd=********;Database=x"},
        {L"Provider=PostgreSQL;Host=127.0.0.1;Port=1;Password=\"XY;ZZY\";Database=x",
         L"Provider=PostgreSQL;Host=127.0.0.1;Port=1;Password=********;Database=x"},
        {L"Provider=PostgreSQL;Host=127.0.0.1;Port=1;pAsSwOrD = XYZZY ;Database=x",
         L"Provider=PostgreSQL;Host=127.0.0.1;Port=1;pAsSwOrD = ******** ;Database=x"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(Narrow(c.shown));
        // Created inside the loop, so log.Text() holds only this attempt's lines.
        LogCapture log(2);
        // No ConnectionString key at all when the case has none, rather than an empty value.
        const std::wstring settings =
            c.connectionString ? std::wstring(L"[DatabaseConnection]\nConnectionString=") + c.connectionString
                               : L"";
        OLEDBLoad load = LoadDatabase(settings);
        ASSERT_TRUE(load.error) << load.Failure();
        EXPECT_EQ(load.error->GetCode(), E_FAIL);
        const std::wstring text = load.error->GetText().str();
        const std::wstring head = std::wstring(L"Error opening ADO Connection\nConnection Parameter:") +
                                  c.shown + L"\nError Description:";
        // Only the head is compared exactly; the description and message that follow come from the
        // provider.
        EXPECT_EQ(text.substr(0, head.size()), head) << Narrow(text);
        EXPECT_NE(text.find(L"\nError Message:"), std::wstring::npos) << Narrow(text);
        EXPECT_EQ(text.back(), L'\n');
        for (const std::wstring& output : {text, log.Text()})
        {
            // Two fragments are searched rather than the whole password: for "XY;ZZY", a split at
            // the semicolon would leak either half alone.
            EXPECT_EQ(output.find(L"ZZY"), std::wstring::npos) << Narrow(output);
            EXPECT_EQ(output.find(L"XY;"), std::wstring::npos) << Narrow(output);
        }
        // Nothing of a connected database is left.
        EXPECT_EQ(load.databaseP->GetObjectTableCount(), 0u);
        EXPECT_EQ(load.databaseP->GetConnection(), nullptr);
    }
}

TEST(PDOLEDBDatabaseTest, ConnectOpensTheConnectionAndGivesSeventeenTables)
{
    OLEDBTestPlant plant;
    OLEDBLoad load = plant.Load();
    ASSERT_TRUE(load.Succeeded()) << load.Failure();
    ASSERT_NE(load.databaseP->GetConnection(), nullptr);
    EXPECT_EQ(load.databaseP->GetConnection()->State(), ADODB::adStateOpen);
    // 17 object tables against 15 classes: the two counts are not one per class.
    EXPECT_EQ(load.databaseP->GetObjectTableCount(), 17u);
    EXPECT_EQ(load.databaseP->GetMetaP()->GetClassPV().size(), 15u);
    EXPECT_EQ(load.databaseP->GetDatabaseType(), PD_OLEDB_DATABASE);
}

// The configured statements come from the keys in oledbTableSettings; without them each class uses
// a built-in "SELECT xxx FROM ..." placeholder. The multi-model and mixed-model cells share one
// table and statement.
TEST(PDOLEDBDatabaseTest, StatementsAreBuiltFromTheKeysOrTheirDefaults)
{
    const struct
    {
        int32_t clsId;
        const wchar_t* configured;
        const wchar_t* unconfigured;
    } cases[] = {
        {PD_CLASS_ITEM, L"SELECT item,dsca,kitm,cwar,ldtm,tunt FROM kvpsm001",
         L"SELECT xxx FROM RWUser.PsmGenItems"},
        {PD_CLASS_CALENDAR, L"SELECT ccal FROM kvcom010", L"SELECT xxx FROM kvcom011"},
        {PD_CLASS_CALENDAR_LINE, L"SELECT ccal,date,whrs FROM kvcom011 ORDER BY date",
         L"SELECT xxx FROM kvcom011 ORDER BY date"},
        {PD_CLASS_MULTI_MODEL_CELL, L"SELECT cell,dsca,ccal,ctyp,sflt,addc FROM kvpcd001",
         L"SELECT xxx FROM TODO"},
        {PD_CLASS_MIXED_MODEL_CELL, L"SELECT cell,dsca,ccal,ctyp,sflt,addc FROM kvpcd001",
         L"SELECT xxx FROM TODO"},
        {PD_CLASS_CELL_ASSIGNMENT, L"SELECT cell,seqn,item,efdt,exdt,stme,tunt FROM kvpcd004",
         L"SELECT xxx FROM TODO"},
        {PD_CLASS_LINE_BALANCE_INFO,
         L"SELECT item,lbid,efdt,exdt,dflb,takt,cycl,tunt,nofp,cell FROM kvpcd005", L"SELECT xxx FROM TODO"},
        {PD_CLASS_RESOURCE, L"SELECT cell,seqn,efdt,exdt,nofl,noop,perc FROM kvpcd002",
         L"SELECT xxx FROM TODO"},
        {PD_CLASS_ADJUSTMENT, L"SELECT date,adty,dutn,tunt,cell FROM kvpcd003", L"SELECT xxx FROM TODO"},
        {PD_CLASS_SALES_ORDER, L"SELECT sono,spno,ddat FROM kvkan250", L"SELECT xxx FROM SalesOrderTest"},
        {PD_CLASS_PRODUCTION_KANBAN,
         L"SELECT kbid,seqn,kbst,item,cwar,kbqt,stdt,endt,cell,reco,pkid,pksq,type,hold,orno,orpo,kbct FROM "
         L"kvkan120",
         L"SELECT xxx FROM kvkanXXX"},
        {PD_CLASS_SUPPLIER_KANBAN,
         L"SELECT "
         L"kbid,seqn,item,cwar,kbqt,stdt,endt,bpid,kbst,reco,akdt,rcdt,rldt,pkid,pksq,type,esdt,kbct,puor,"
         L"puno "
         L"FROM kvkan110",
         L"SELECT xxx FROM kvkan110"},
        {PD_CLASS_SCHEDULE,
         L"SELECT cell,pono,sdat,kbid,kbsq,dutn,tunt,flln,lbid,squa,cqua,sseq FROM kvpcd006",
         L"SELECT xxx FROM TODO"},
    };
    // One database per settings text, reused across all cases; neither is connected, because only
    // the statements are read.
    std::unique_ptr<PDOLEDBDatabase> configuredP = Unconnected(oledbTableSettings);
    std::unique_ptr<PDOLEDBDatabase> unconfiguredP = Unconnected(L"");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.clsId);
        ASSERT_NE(LoaderOf(*configuredP, c.clsId), nullptr);
        EXPECT_EQ(LoaderOf(*configuredP, c.clsId)->GetSelectStatement().str(), c.configured);
        EXPECT_EQ(LoaderOf(*unconfiguredP, c.clsId)->GetSelectStatement().str(), c.unconfigured);
    }
}

TEST(PDOLEDBDatabaseTest, AStatementThatCannotRunEndsTheLoadWithTheStatement)
{
    OLEDBTestPlant plant;
    // Without the item keys the first class runs its placeholder statement.
    OLEDBLoad load =
        LoadDatabase(L"[DatabaseConnection]\nConnectionString=" + plant.ConnectionString() + L"\n");
    ASSERT_TRUE(load.error) << load.Failure();
    EXPECT_EQ(load.error->GetCode(), E_FAIL);
    // The head stops at "Error Description:" because the provider's own text follows it; SQLite's
    // "no such table" is then checked separately.
    const std::wstring head = L"Error opening recordSet\nSelectStatement:SELECT xxx FROM RWUser.PsmGenItems\n"
                              L"Error Description:";
    const std::wstring text = load.error->GetText().str();
    EXPECT_EQ(text.substr(0, head.size()), head) << Narrow(text);
    EXPECT_NE(text.find(L"no such table"), std::wstring::npos) << Narrow(text);
    EXPECT_NE(text.find(L"\nError Message:"), std::wstring::npos);
}

// Items are the first class loaded, so their configured statement is the one named. With no
// connection the error comes from a null pointer, giving E_POINTER's message and an empty
// description.
TEST(PDOLEDBDatabaseTest, LoadWithoutConnectionFailsAtTheFirstClassForWantOfAConnection)
{
    std::unique_ptr<PDOLEDBDatabase> databaseP = Unconnected(oledbTableSettings);
    try
    {
        databaseP->Load();
        FAIL() << "the load went through";
    }
    catch (const PDException& e)
    {
        EXPECT_EQ(e.GetCode(), E_FAIL);
        // The whole text is compared here, including the trailing newline, because no provider
        // adds anything to it.
        EXPECT_EQ(e.GetText().str(),
                  L"Error opening recordSet\nSelectStatement:SELECT item,dsca,kitm,cwar,ldtm,tunt "
                  L"FROM kvpsm001\nError Description:\nError Message:" +
                      HResultMessage(E_POINTER) + L"\n");
    }
}

// What another connection commits while the load goes on is not in the model: every table is read
// as the database was when the load began. The commit is made once the items are loaded (their log
// line is written), before the calendars are read.
TEST(PDOLEDBDatabaseTest, TheLoadReadsTheDatabaseAsItWasWhenItBegan)
{
    OLEDBTestPlant plant;
    plant.Sql("INSERT INTO kvpsm001 VALUES ('I1', 'Item one', 10, 'W1', 8, 10)");
    // A writer commits beside a reader only in write-ahead logging.
    BuildSqlite(plant.File(), "PRAGMA journal_mode=WAL");
    // A stream buffer with no put area, so every character written to the log reaches overflow. It
    // collects the text and commits one calendar the first time the items' log line appears.
    class CommitAfterTheItems : public std::wstreambuf
    {
    public:
        explicit CommitAfterTheItems(const std::filesystem::path& prmFile) : file_(prmFile) {}

    protected:
        int_type overflow(int_type prmChar) override
        {
            text_ += traits_type::to_char_type(prmChar);
            if (!committed_ && text_.find(L"Loading Item") != std::wstring::npos)
            {
                committed_ = true;
                // BuildSqlite writes to the file apart from the load's connection; this is the
                // concurrent commit the test is about.
                BuildSqlite(file_, "INSERT INTO kvcom010 VALUES ('LATE')");
            }
            return prmChar;
        }

    private:
        std::filesystem::path file_;
        std::wstring text_;
        bool committed_ = false;
    } commitAfterTheItems(plant.File());
    std::wostream log(&commitAfterTheItems);
    // Level 2 is set so that the items' log line is written and the commit happens. The stream is
    // reset after the load, before the local buffer goes out of scope.
    PDSetLogLevel(2);
    PDSetLogStream(&log);
    OLEDBLoad load = plant.Load();
    PDSetLogStream(nullptr);
    PDSetLogLevel(0);
    ASSERT_TRUE(load.Succeeded()) << load.Failure();
    EXPECT_EQ(load.Count(PD_CLASS_ITEM), 1);
    // Zero even though the row was committed before the calendars were read.
    EXPECT_EQ(load.Count(PD_CLASS_CALENDAR), 0);
    // The calendar was committed, and the next load has it.
    EXPECT_EQ(plant.Load().Count(PD_CLASS_CALENDAR), 1);
}

// Lines are appended to the given text, not written over it. Rows come in table order (ZZ before
// A&B), with &, <, > and " escaped, and the numeric code 12 written as "12". Each line starts with
// a tab and ends with "\r\n".
TEST(PDOLEDBDatabaseTest, ReasonCodeLinesAreWrittenInTableOrderWithTheirTextsEscaped)
{
    OLEDBTestPlant plant;
    OLEDBLoad load = plant.Load();
    ASSERT_TRUE(load.Succeeded()) << load.Failure();
    HCString text(L"head\n");
    load.databaseP->GetReasonCodesXML(text);
    EXPECT_EQ(text.str(), L"head\n") << "an empty table appends nothing";

    // Inserted after the load, yet listed below, so the list reads the table when it is called.
    plant.Sql("INSERT INTO kvcom001 VALUES ('ZZ', 'Last <in> the alphabet'), ('A&B', 'Say \"hold\" & wait'), "
              "(12, 'numeric code')");
    load.databaseP->GetReasonCodesXML(text);
    EXPECT_EQ(text.str(),
              L"head\n"
              L"\t<ReasonCode Code=\"ZZ\" Description=\"Last &lt;in&gt; the alphabet\"/>\r\n"
              L"\t<ReasonCode Code=\"A&amp;B\" Description=\"Say &quot;hold&quot; &amp; wait\"/>\r\n"
              L"\t<ReasonCode Code=\"12\" Description=\"numeric code\"/>\r\n");
}

// A reason-code table without a key of its own may hold a code twice; the list would show it twice.
TEST(PDOLEDBDatabaseTest, ARepeatedReasonCodeEndsTheListAsARepeatedKeyEndsALoad)
{
    OLEDBTestPlant plant;
    // 'mat ' counts as a repeat of 'MAT', so the key comparison disregards case and the trailing
    // blank. The message quotes the later key as stored.
    plant.Sql("INSERT INTO kvcom001 VALUES ('MAT', 'Material'), ('QLT', 'Quality'), ('mat ', 'Again')");
    OLEDBLoad load = plant.Load();
    ASSERT_TRUE(load.Succeeded()) << load.Failure();
    HCString text;
    try
    {
        load.databaseP->GetReasonCodesXML(text);
        ADD_FAILURE() << "listed";
    }
    catch (const PDException& e)
    {
        EXPECT_EQ(e.GetCode(), E_FAIL);
        EXPECT_EQ(e.GetText(), L"Table kvcom001 repeats the key reco=mat ");
    }
}

TEST(PDOLEDBDatabaseTest, AReasonCodeThatCannotBeReadEndsTheListWithTheComError)
{
    OLEDBTestPlant plant;
    // A NULL description raises DISP_E_TYPEMISMATCH at the second row. The first row's line is
    // already in the text, so the list is left partial.
    plant.Sql("INSERT INTO kvcom001 VALUES ('MAT', 'Material'), ('QLT', NULL), ('TOL', 'Tooling')");
    OLEDBLoad load = plant.Load();
    ASSERT_TRUE(load.Succeeded()) << load.Failure();
    HCString text;
    EXPECT_TRUE(ThrowsComError([&] { load.databaseP->GetReasonCodesXML(text); }, DISP_E_TYPEMISMATCH));
    EXPECT_EQ(text.str(), L"\t<ReasonCode Code=\"MAT\" Description=\"Material\"/>\r\n");

    std::unique_ptr<PDOLEDBDatabase> unconnectedP = Unconnected(oledbTableSettings);
    // Without a connection the list raises a COM error with E_POINTER, unlike the load, which
    // reports a PDException.
    EXPECT_TRUE(ThrowsComError([&] { unconnectedP->GetReasonCodesXML(text); }, E_POINTER));
}

// A default-constructed database is enough. The kanban starts in the opposite hold state to the
// request, so any change to the flag, the kanban or its reason code would show.
TEST(PDOLEDBDatabaseTest, HoldKanbanChangesNothing)
{
    PDOLEDBDatabase database;
    for (bool hold : {true, false})
    {
        PDProductionKanban kanban;
        kanban.SetOnHold(!hold);
        bool flag = hold;
        EXPECT_EQ(database.HoldKanban(&kanban, L"MAT", flag), 0);
        EXPECT_EQ(flag, hold);
        EXPECT_EQ(kanban.IsOnHold(), !hold);
        EXPECT_TRUE(kanban.GetReasonCode().empty());
    }
}
} // namespace
