/*
 * Builds a fresh ERP database for tests. The constructor replaces any file at the path, creates
 * the schema, registers the company for that path and fixes the clock. Row inserts one row through
 * ErpTableWriter in its own transaction, Clock fixes the time anew, and SampleRows chains Row
 * calls into a small, cross-referenced plant. Each of these returns the fixture so calls chain,
 * and all of them work on the one database the fixture owns.
 */
#include "erp/ErpFixture.h"

#include "com/ComError.h"
#include "erp/ErpClock.h"
#include "erp/ErpCompany.h"
#include "erp/ErpSchema.h"
#include "erp/ErpTime.h"

#include <cstdio>
#include <stdexcept>

ErpFixture::ErpFixture(const std::string& path, const std::string& company) : company_(company)
{
    for (const char* suffix : {"", "-wal", "-shm"})
    {
        // The WAL and shared-memory files are removed too, so nothing from an earlier database at
        // this path is carried into the new one.
        std::remove((path + suffix).c_str());
    }
    db_ = std::make_unique<ErpDatabase>(path, ErpDatabase::Open::Create);
    ErpSchema::Init(*db_);
    ErpCompany::Register(company, path);
    // The clock is set through the database, so this has to follow the schema's creation.
    Clock("2024/03/05 08:00:00");
}

ErpFixture& ErpFixture::Row(const std::string& table, const ErpAssignments& values)
{
    // The name may be a table code or the tool's alias, so "items" and the items table's code
    // reach the same entity. An unknown name throws before any transaction opens.
    const ErpEntity* entity = FindErpEntity(table);
    if (entity == nullptr)
    {
        throw std::invalid_argument("no ERP table " + table);
    }
    ErpTransaction transaction(*db_);
    ErpTableWriter::Insert(*db_, *entity, values);
    transaction.Commit();
    return *this;
}

ErpFixture& ErpFixture::Clock(const std::string& slashed)
{
    // Takes the slashed form, e.g. 2024/03/05 08:00:00. Text it cannot parse throws
    // invalid_argument and leaves the clock as it was.
    const auto at = ErpTime::ParseSlashed(slashed);
    if (!at)
    {
        throw std::invalid_argument("not a clock time: " + slashed);
    }
    ErpClock::SetFixed(*db_, *at);
    return *this;
}

ErpFixture& ErpFixture::SampleRows()
{
    // The rows refer to each other. CELL-1 runs on calendar C1, whose two lines cover the fixed
    // clock day 2024-03-05 and the day after. ITEM-1 is assigned to, balanced on and scheduled on
    // CELL-1.
    Row("calendars", {{"ccal", "C1"}}).Row("calendars", {{"ccal", "C2"}});
    Row("calendar-lines", {{"ccal", "C1"}, {"date", "2024-03-05"}, {"whrs", "8"}});
    Row("calendar-lines", {{"ccal", "C1"}, {"date", "2024-03-06"}, {"whrs", "7.5"}});
    Row("cells", {{"cell", "CELL-1"}, {"dsca", "Assembly"}, {"ctyp", "10"}, {"ccal", "C1"}, {"addc", "20"}});
    Row("cells", {{"cell", "CELL-2"}, {"dsca", "Machining"}, {"ctyp", "20"}, {"ccal", "C2"}, {"addc", "10"}});
    Row("items", {{"item", "ITEM-1"},
                  {"dsca", "Brake"},
                  {"kitm", "10"},
                  {"cwar", "FG"},
                  {"ldtm", "16"},
                  {"tunt", "10"}});
    Row("items",
        {{"item", "ITEM-2"}, {"dsca", "Pad"}, {"kitm", "20"}, {"cwar", "RM"}, {"ldtm", "2"}, {"tunt", "10"}});
    Row("cell-assignments", {{"cell", "CELL-1"},
                             {"item", "ITEM-1"},
                             {"seqn", "1"},
                             {"efdt", "2024-01-01"},
                             {"stme", "5"},
                             {"tunt", "20"}});
    Row("line-balances", {{"cell", "CELL-1"},
                          {"item", "ITEM-1"},
                          {"lbid", "LB1"},
                          {"efdt", "2024-01-01"},
                          {"dflb", "10"},
                          {"takt", "2"},
                          {"cycl", "10"},
                          {"tunt", "20"},
                          {"nofp", "2"}});
    Row("resources", {{"cell", "CELL-1"},
                      {"seqn", "1"},
                      {"efdt", "2024-01-01"},
                      {"nofl", "2"},
                      {"noop", "4"},
                      {"perc", "50"}});
    // The adjustment's 30 is in minutes (tunt 20) and falls on the clock's own day.
    Row("adjustments",
        {{"cell", "CELL-1"}, {"date", "2024-03-05"}, {"adty", "10"}, {"dutn", "30"}, {"tunt", "20"}});
    Row("remarks", {{"reco", "R1"}, {"dsca", "Material missing"}});
    Row("remarks", {{"reco", "R2"}, {"dsca", "Quality"}, {"rtyp", "10"}});
    Row("sales-orders", {{"sono", "SO-1"}, {"spno", "1"}, {"ddat", "2024-03-08"}});
    // K-1 points at sales-order line SO-1/1 and is partly done, with qtcp 4 of kbqt 10.
    Row("production-kanbans", {{"kbid", "K-1"},
                               {"seqn", "1"},
                               {"item", "ITEM-1"},
                               {"orno", "SO-1"},
                               {"orpo", "1"},
                               {"cwar", "FG"},
                               {"kbqt", "10"},
                               {"stdt", "2024-03-05"},
                               {"endt", "2024-03-06"},
                               {"cell", "CELL-1"},
                               {"rldt", "2024-03-04 06:00:00"},
                               {"kbst", "30"},
                               {"type", "20"},
                               {"kbct", "10"},
                               {"hold", "20"},
                               {"qtcp", "4"}});
    Row("production-kanbans", {{"kbid", "K-2"},
                               {"seqn", "1"},
                               {"item", "ITEM-1"},
                               {"cwar", "FG"},
                               {"kbqt", "5"},
                               {"stdt", "2024-03-06"},
                               {"endt", "2024-03-07"},
                               {"cell", "CELL-1"},
                               {"kbst", "20"},
                               {"type", "10"},
                               {"kbct", "20"},
                               {"hold", "20"}});
    // K-1's two schedule lines split its 10 as squa 4 and 6. The first, dated on the clock day,
    // has cqua 4, matching the kanban's qtcp.
    Row("schedules", {{"kbid", "K-1"},
                      {"kbsq", "1"},
                      {"sseq", "1"},
                      {"sdat", "2024-03-05"},
                      {"cell", "CELL-1"},
                      {"lbid", "LB1"},
                      {"dutn", "30"},
                      {"tunt", "20"},
                      {"flln", "1"},
                      {"pono", "1"},
                      {"squa", "4"},
                      {"cqua", "4"}});
    // This duration uses tunt 10 where the first line used 20, so the two lines of one kanban are
    // stored in different units.
    Row("schedules", {{"kbid", "K-1"},
                      {"kbsq", "1"},
                      {"sseq", "2"},
                      {"sdat", "2024-03-06"},
                      {"cell", "CELL-1"},
                      {"lbid", "LB1"},
                      {"dutn", "1.5"},
                      {"tunt", "10"},
                      {"flln", "1"},
                      {"pono", "2"},
                      {"squa", "6"}});
    Row("purchase-kanbans", {{"kbid", "P-1"},
                             {"seqn", "1"},
                             {"item", "ITEM-2"},
                             {"cwar", "RM"},
                             {"kbqt", "100"},
                             {"stdt", "2024-03-01"},
                             {"endt", "2024-03-07"},
                             {"bpid", "SUP-1"},
                             {"kbst", "20"},
                             {"rldt", "2024-03-01 07:30:00"},
                             {"type", "10"},
                             {"kbct", "30"},
                             {"supt", "Supplier One"}});
    // The supplier is written by plain SQL, not Row. OR REPLACE overwrites an SUP-1 row already
    // there instead of failing.
    db_->Prepare("INSERT OR REPLACE INTO erp_supplier (bpid, dsca) VALUES ('SUP-1', 'Supplier One Ltd')")
        .Run();
    // One completion of K-1's first schedule line, at 07:30 on the clock day, half an hour before
    // the fixed clock.
    Row("schedule-history", {{"cell", "CELL-1"},
                             {"kbid", "K-1"},
                             {"kbsq", "1"},
                             {"sseq", "1"},
                             {"flln", "1"},
                             {"dutn", "0.5"},
                             {"cdat", "2024-03-05 07:30:00"}});
    return *this;
}
