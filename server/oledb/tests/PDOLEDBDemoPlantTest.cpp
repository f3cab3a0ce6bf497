// The whole demo plant, with the demo's own settings, loaded from SQLite and from a private
// PostgreSQL server: both must give the same model.
#include "oledb/tests/OLEDBTestPlant.h"

#include "model/PDCalendar.h"
#include "model/PDCalendarLines.h"
#include "model/PDFunctions.h"
#include "model/PDItem.h"
#include "model/PDLineBalanceInfo.h"
#include "model/PDMeta.h"
#include "model/PDProductionCell.h"
#include "model/PDProductionKanban.h"
#include "model/PDSalesOrder.h"
#include "model/PDSchedule.h"
#include "model/PDSupplierKanban.h"

#include "ado/tests/AdoTestSupport.h"
#include "ado/tests/PgTestEnvironment.h"
#include "com/Utf.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

// gtest takes ownership of the environment. PgTestEnvironment::Server below reaches the PostgreSQL
// server it provides.
const auto* const pgEnvironment = testing::AddGlobalTestEnvironment(new PgTestEnvironment);

namespace
{
// Binary mode keeps the file's bytes as they are. Failure to open leaves the stream failed and
// throws, naming the file.
std::string ReadDemoFile(const char* prmName)
{
    std::ifstream file(std::string(PLANDECK_SOURCE_DIR) + "/demo/" + prmName, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    if (!file)
        throw std::runtime_error(std::string("cannot read demo/") + prmName);
    return text.str();
}

// The demo's settings with the test's database in place of the demo's.
std::wstring DemoSettings(const std::wstring& prmConnectionString)
{
    std::wstring settings = Utf8ToWide(ReadDemoFile("Ostrel.ini"));
    const std::wstring key = L"\nConnectionString=";
    // The key must begin a line, so the search includes the newline before it. Only the first
    // occurrence is replaced.
    const size_t at = settings.find(key);
    if (at == std::wstring::npos)
        throw std::runtime_error("demo/Ostrel.ini names no connection string");
    const size_t valueAt = at + key.size();
    // When the value is the last line and no newline follows it, find gives npos and the count is
    // clamped to the string's end. For example, "\nConnectionString=old" becomes
    // "\nConnectionString=" followed by the new string.
    settings.replace(valueAt, settings.find(L'\n', valueAt) - valueAt, prmConnectionString);
    return settings;
}

HCString Text(const HCDouble& prmValue)
{
    // %.17g prints enough digits to tell any two doubles apart, so the two providers' values are
    // compared exactly.
    return HCString::Formatted(L"%.17g", prmValue.Value());
}

HCString Text(const HCDateEx& prmDate)
{
    return prmDate.AsString();
}

HCString Text(const HCDateTimeEx& prmDateTime)
{
    // A fixed format in UTC, so the text does not depend on the machine's time zone.
    return prmDateTime.AsString(L"%Y/%m/%d %H:%M:%S", HCTimeZone::GetUTC());
}

template <class T, class Owner> HCString CodeOf(const T* prmObjP, const HCString& (Owner::*prmCode)() const)
{
    // A missing link is written as "-", so a null pointer still yields a comparable line.
    return prmObjP != nullptr ? (prmObjP->*prmCode)() : HCString(L"-");
}

// One line per object of the planning data, with its fields and links, in index order.
std::vector<std::wstring> Describe(PDOLEDBDatabase& prmDatabase)
{
    std::vector<std::wstring> lines;
    // Cells follow the production-cell index, each followed by its line balances, indented by two
    // blanks.
    for (const PDProductionCell* cellP : *prmDatabase.GetProductionCellIndexP())
    {
        lines.push_back((cellP->GetCellId() + L" " + cellP->GetDescription() + L" " +
                         CodeOf(cellP->GetCalendarP(), &PDCalendar::GetCode) + L" " +
                         Text(cellP->GetExtraTime()))
                            .str());
        for (const PDLineBalanceInfo* lineBalanceP : cellP->GetLineBalancePV())
            lines.push_back((L"  " + lineBalanceP->GetLineBalanceId() + L" " +
                             CodeOf(lineBalanceP->GetItemP(), &PDItem::GetCode) + L" " +
                             Text(lineBalanceP->GetTaktTime()) + L" " + Text(lineBalanceP->GetCycleTime()) +
                             L" " + Text(lineBalanceP->GetEffectiveDate()) + L" " +
                             Text(lineBalanceP->GetExpiryDate()))
                                .str());
    }
    // Kanbans follow the key index. Production kanbans add their cell, order, completed quantity,
    // hold and bracketed schedules; supplier kanbans add their supplier, dates and purchase order
    // number.
    for (const PDKanban* kanbanP : *prmDatabase.GetKanbanKeyIndexP())
    {
        HCString line = kanbanP->GetKeyText() + L" " + CodeOf(kanbanP->GetItemP(), &PDItem::GetCode) + L" " +
                        HCString::Formatted(L"%d %d %d ", kanbanP->GetStatus(), kanbanP->GetPolicy(),
                                            kanbanP->GetCategory()) +
                        Text(kanbanP->GetQuantity()) + L" " + Text(kanbanP->GetStartDate()) + L" " +
                        Text(kanbanP->GetDueDate()) + L" " + kanbanP->GetReasonCode() + L" parent " +
                        CodeOf(kanbanP->GetParentP(), &PDKanban::GetKanbanId);
        if (const auto* productionP = dynamic_cast<const PDProductionKanban*>(kanbanP))
        {
            line += L" " + CodeOf(productionP->GetProductionCellP(), &PDProductionCell::GetCellId) + L" " +
                    CodeOf(productionP->GetSalesOrderP(), &PDSalesOrder::GetOrderNumber) + L" " +
                    Text(productionP->GetCompletedQuantity()) + (productionP->IsOnHold() ? L" hold" : L"");
            for (const PDSchedule* scheduleP : productionP->GetSchedulePV())
                line += L" [" + Text(scheduleP->GetDate()) + L" " + Text(scheduleP->GetDurationInUnit()) +
                        L" " + Text(scheduleP->GetScheduledQty()) + L" " +
                        CodeOf(scheduleP->GetLineBalanceInfoP(), &PDLineBalanceInfo::GetLineBalanceId) + L"]";
        }
        else if (const auto* supplierP = dynamic_cast<const PDSupplierKanban*>(kanbanP))
            line += L" " + supplierP->GetSupplierCode() + L" " + Text(supplierP->GetReleaseDate()) + L" " +
                    Text(supplierP->GetReceiptDate()) + L" " + Text(supplierP->GetAckDate()) + L" " +
                    supplierP->GetPONumber();
        lines.push_back(line.str());
    }
    return lines;
}

class PDOLEDBDemoPlantTest : public testing::Test
{
protected:
    // The current date is taken from the demo settings so that date-dependent results match on
    // both providers. TearDown sets it back to null so later tests do not inherit it.
    void SetUp() override
    {
        // The board date the server would take from the demo's settings.
        HCConfigFile settings;
        settings.LoadFromText(Utf8ToWide(ReadDemoFile("Ostrel.ini")));
        HCDateEx boardDate;
        // A fatal failure in SetUp skips the test body.
        ASSERT_TRUE(boardDate.FromString(settings.Get(L"TimeHorizon", L"PDDefaultDate")));
        SetCurrentDate(boardDate);
    }
    void TearDown() override { SetCurrentDate(HCDateEx::null); }
};

TEST_F(PDOLEDBDemoPlantTest, BothProvidersGiveTheSameModel)
{
    const std::string plant = ReadDemoFile("plant.sql");
    TempFolder folder;
    BuildSqlite(folder.Path() / "demo.db", plant);
    OLEDBLoad sqlite = LoadDatabase(DemoSettings(SqliteConnectionString(folder.Path() / "demo.db")));
    ASSERT_TRUE(sqlite.Succeeded()) << sqlite.Failure();

    // PostgreSQL's REAL is single precision, SQLite's double.
    PgTestServer& server = PgTestEnvironment::Server();
    server.CreateDatabase("demo");
    // The whole word REAL is widened so PostgreSQL stores doubles like SQLite, and
    // client_min_messages hides PostgreSQL's notices while the script runs.
    server.Execute("SET client_min_messages = warning;" +
                       std::regex_replace(plant, std::regex("\\bREAL\\b"), "DOUBLE PRECISION"),
                   "demo");
    OLEDBLoad postgres = LoadDatabase(DemoSettings(server.ConnectionString("demo")));
    ASSERT_TRUE(postgres.Succeeded()) << postgres.Failure();

    std::ostringstream counts;
    // Every class is compared and its count printed, even when the providers agree.
    for (int32_t clsId = 0; clsId < PD_CLASS_COUNT; ++clsId)
    {
        EXPECT_EQ(sqlite.Count(clsId), postgres.Count(clsId)) << WideToUtf8(PDClass::GetDisplayName(clsId));
        counts << clsId << " " << WideToUtf8(PDClass::GetDisplayName(clsId)) << ": " << sqlite.Count(clsId)
               << " / " << postgres.Count(clsId) << "\n";
    }
    std::cout << "Objects per class (SQLite / PostgreSQL):\n" << counts.str();
    const struct
    {
        int32_t clsId;
        long count;
    } expected[] = {
        {PD_CLASS_ITEM, 20},
        {PD_CLASS_CALENDAR, 2},
        {PD_CLASS_CALENDAR_LINE, 84},
        {PD_CLASS_MULTI_MODEL_CELL, 1},
        {PD_CLASS_MIXED_MODEL_CELL, 2},
        {PD_CLASS_SALES_ORDER, 6},
        {PD_CLASS_PRODUCTION_KANBAN, 80},
        {PD_CLASS_SUPPLIER_KANBAN, 24},
        {PD_CLASS_COMPLETE_SCHEDULE, 0},
        {PD_CLASS_REASON_CODE, 0},
    };
    // The expected counts are checked on SQLite only; PostgreSQL was already matched to it class
    // by class.
    for (const auto& e : expected)
        EXPECT_EQ(sqlite.Count(e.clsId), e.count) << WideToUtf8(PDClass::GetDisplayName(e.clsId));

    // Describe's lines compare every field and link, beyond the counts.
    EXPECT_EQ(Describe(*sqlite.databaseP), Describe(*postgres.databaseP));

    // A few objects, read back from the plant's rows, through either provider.
    for (OLEDBLoad* loadP : {&sqlite, &postgres})
    {
        PDOLEDBDatabase& database = *loadP->databaseP;
        PDProductionCell* cellP = database.FindProductionCell(L"MCH-1");
        ASSERT_NE(cellP, nullptr);
        EXPECT_EQ(cellP->GetProductionCellType(), PD_MULTI_MODEL_CELL);
        EXPECT_EQ(cellP->GetCalendarP(), database.FindCalendar(L"TWO"));
        EXPECT_EQ(cellP->GetLineBalancePV().size(), 7u);
        PDCalendarLines* goodFridayP =
            database.FindCalendar(L"ONE")->FindCalendarLine(HCDateEx::FromYMD(2027, 3, 26));
        ASSERT_NE(goodFridayP, nullptr);
        EXPECT_FALSE(goodFridayP->IsWorkingDay());
        auto* kanbanP = dynamic_cast<PDProductionKanban*>(database.FindKanban(L"L-BRK100", 3));
        ASSERT_NE(kanbanP, nullptr);
        EXPECT_EQ(kanbanP->GetCompletedQuantity().Value(), 25.0);
        ASSERT_EQ(kanbanP->GetSchedulePV().size(), 2u);
        // Exact equality holds because both providers now store the value as a double.
        EXPECT_EQ(kanbanP->GetSchedulePV()[1]->GetDurationInUnit().Value(), 2.8333);
        auto* supplierP = dynamic_cast<PDSupplierKanban*>(database.FindKanban(L"S-CST430", 1));
        ASSERT_NE(supplierP, nullptr);
        EXPECT_EQ(Text(supplierP->GetReceiptDate()).str(), L"2027/03/12 09:15:00");
        HCString reasonCodes;
        database.GetReasonCodesXML(reasonCodes);
        // An apostrophe is escaped as &apos;.
        EXPECT_NE(reasonCodes.Find(L"Description=\"Held at customer&apos;s request\""), HCString::npos)
            << WideToUtf8(reasonCodes.str());
    }
}
} // namespace
