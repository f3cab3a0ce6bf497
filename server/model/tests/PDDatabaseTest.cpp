/*
 * Tests the database's object bookkeeping: how adding and removing change an object's state,
 * per-class counts, keyed finders and their indexes, the kanban board order, load logging and load
 * failure, the sorting of relation lists during resolve, and PDIterator walks and sorts. Most
 * tests build a plant with TestPlant's chained builder calls, Load it into a database and query
 * the result. A LogCapture collects assertion text, so a test can check which check fired or that
 * none did. Objects the database has stored belong to it; the test keeps ownership only of objects
 * that were never stored.
 */
#include "model/tests/support/LogCapture.h"
#include "model/tests/support/TestDatabase.h"

#include "model/PDCalendar.h"
#include "model/PDCalendarLines.h"
#include "model/PDDBLock.h"
#include "model/PDItem.h"
#include "model/PDKanbanBoardLess.h"
#include "model/PDMeta.h"
#include "model/PDProductionCell.h"
#include "model/PDProductionKanban.h"
#include "model/PDReasonCode.h"
#include "model/PDSalesOrder.h"
#include "model/PDSupplierKanban.h"

#include "base/tests/ZoneGuard.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <random>

namespace
{
// Counts Unlink calls so the state table below can tell how often a removal unlinked the object.
// It still calls the base Unlink, so the item's own unlinking also runs.
class CountingItem : public PDItem
{
public:
    void Unlink() override
    {
        ++unlinks;
        PDItem::Unlink();
    }
    int unlinks = 0;
};

// Treats any captured "ERROR: " text as a fired assertion; this is how the tests tell refused
// calls from accepted ones.
bool HasAssertion(const LogCapture& prmLog)
{
    return prmLog.Text().find(L"ERROR: ") != std::wstring::npos;
}

// Renders each kanban as "id/seq" in the iterator's own order, so comparing against a list checks
// both membership and order.
std::vector<std::wstring> KeysOf(const PDIterator<PDKanban>& prmIndex)
{
    std::vector<std::wstring> keys;
    for (const PDKanban* kanbanP : prmIndex)
        keys.push_back(kanbanP->GetKanbanId().str() + L"/" + std::to_wstring(kanbanP->GetSeqNo()));
    return keys;
}
} // namespace

TEST(PDDatabase, AddAndRemoveStates)
{
    enum Op
    {
        Add,
        AddWithFlag,
        Remove
    };
    // tableCount is the class's object count, removedCount is the size of the class's removed
    // list, and unlinks comes from CountingItem. For example, Add, Remove, Add leaves one object
    // in the table, takes it off the removed list again (0), and keeps its one unlink.
    struct Case
    {
        const char* name;
        std::vector<Op> ops;
        int32_t status;
        long tableCount;
        size_t removedCount;
        int unlinks;
        bool assertion;
    } cases[] = {
        {"new becomes active", {Add}, PD_ACTIVE, 1, 0, 0, false},
        {"active becomes removed, unlinked once", {Add, Remove}, PD_REMOVED, 1, 1, 1, false},
        {"removing twice changes nothing", {Add, Remove, Remove}, PD_REMOVED, 1, 1, 1, false},
        {"re-adding a removed object", {Add, Remove, Add}, PD_ACTIVE, 1, 0, 1, false},
        {"re-added and removed again", {Add, Remove, Add, Remove}, PD_REMOVED, 1, 1, 2, false},
        {"adding an active object twice", {Add, Add}, PD_ACTIVE, 1, 0, 0, true},
        {"adding with the flag set", {AddWithFlag}, PD_NEW, 0, 0, 0, true},
        {"removing an object never stored", {Remove}, PD_NEW, 0, 0, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh database, so no case sees objects stored by another.
        auto db = TestPlant().Load();
        LogCapture log(1);
        auto objP = std::make_unique<CountingItem>();
        // The class must be set before adding, because it decides which table the object goes
        // into.
        objP->SetClassP(db->GetTestClassP(PD_CLASS_ITEM));
        for (Op op : c.ops)
        {
            if (op == Remove)
                db->RemoveObject(objP.get());
            else
                db->AddObject(objP.get(), op == AddWithFlag);
        }
        EXPECT_EQ(objP->GetObjectStatus(), c.status);
        EXPECT_EQ(db->GetObjectCount(PD_CLASS_ITEM), c.tableCount);
        EXPECT_EQ(db->GetTestClassP(PD_CLASS_ITEM)->GetRemovedPV().size(), c.removedCount);
        EXPECT_EQ(objP->unlinks, c.unlinks);
        EXPECT_EQ(HasAssertion(log), c.assertion);
        // An object still in PD_NEW was never taken, so the unique_ptr deletes it. Any other
        // status means a table holds the object, and releasing it avoids a second delete.
        if (objP->GetObjectStatus() != PD_NEW)
            objP.release(); // the database owns what it stored
    }
}

TEST(PDDatabase, UnknownClassIdsCountNothing)
{
    TestDatabase db;
    // Connect with empty arguments creates the object tables but registers no classes, so the
    // later calls run against empty, unindexed tables.
    db.Connect(L"", L"", L"", L"", L"");
    EXPECT_EQ(db.GetObjectTableCount(), 17u);
    LogCapture log(1);
    // An unregistered class id counts as 0 and fires an assertion.
    EXPECT_EQ(db.GetObjectCount(PD_CLASS_ITEM), 0) << "no class registered yet";
    EXPECT_TRUE(HasAssertion(log));
    // Finders without their index find nothing.
    EXPECT_EQ(db.FindItem(L"A"), nullptr);
    EXPECT_EQ(db.FindReasonCode(L"R1"), nullptr);
    EXPECT_EQ(db.FindKanban(L"K1", 1), nullptr);
    EXPECT_FALSE(db.UnindexKanban(L"K1", 1));
    // Indexing a null pointer is refused.
    EXPECT_FALSE(db.IndexItem(nullptr));

    auto loaded = TestPlant().Load();
    // Id 17 is one past the last of the 17 tables and -1 comes before the first; both count as
    // zero.
    EXPECT_EQ(loaded->GetObjectCount(17), 0);
    EXPECT_EQ(loaded->GetObjectCount(-1), 0);
}

TEST(PDDatabase, FindersCompareKeysOrdinally)
{
    TestPlant plant;
    // Codes that differ only in case or by a trailing space are separate keys.
    plant.Item(L"B").Item(L"A ").Item(L"a").Item(L"A").Item(L"AB");
    plant.ReasonCode(L"R2", L"Broken").ReasonCode(L"R1", L"Missing");
    plant.Calendar(L"CAL");
    plant.MixedCell(L"C2", L"CAL").MultiCell(L"C1", L"CAL").MixedCell(L"C1", L"CAL");
    plant.SalesOrder(L"SO1", 2).SalesOrder(L"SO10", 1).SalesOrder(L"SO1", 1);
    plant.ProductionKanban(L"K1", 2, L"A", L"C1").ProductionKanban(L"k1", 1, L"A", L"C1");
    plant.SupplierKanban(L"K1", 1, L"B", L"SUP").SupplierKanban(L"K10", 1, L"B", L"SUP");
    auto db = plant.Load();

    for (const wchar_t* code : {L"A", L"a", L"A ", L"B", L"AB"})
    {
        ASSERT_NE(db->FindItem(code), nullptr) << code;
        EXPECT_EQ(db->FindItem(code)->GetCode(), code);
    }
    // Lookups do no case folding, no trimming and no prefix matching.
    for (const wchar_t* code : {L"b", L"", L"A  ", L"ABC", L"0", L"Z"})
        EXPECT_EQ(db->FindItem(code), nullptr) << code;

    EXPECT_EQ(db->FindReasonCode(L"R1")->GetDescription(), L"Missing");
    EXPECT_EQ(db->FindReasonCode(L"R3"), nullptr);

    // Both cell kinds stand in one index; a code both kinds use is found.
    EXPECT_EQ(db->GetProductionCellIndexP()->size(), 3u);
    ASSERT_NE(db->FindProductionCell(L"C1"), nullptr);
    EXPECT_EQ(db->FindProductionCell(L"C1")->GetCellId(), L"C1");
    EXPECT_EQ(db->FindProductionCell(L"C2")->GetProductionCellType(), PD_MIXED_MODEL_CELL);
    EXPECT_EQ(db->FindProductionCell(L"C"), nullptr);

    std::vector<std::pair<std::wstring, int>> orders;
    for (const PDSalesOrder* salesOrderP : *db->GetSalesOrderIndexP())
        orders.emplace_back(salesOrderP->GetOrderNumber().str(), salesOrderP->GetPositionNumber());
    // Ordinal order puts "SO1" before "SO10" because it is a prefix of it. Positions within one
    // order ascend no matter the order the builder used.
    EXPECT_EQ(orders, (std::vector<std::pair<std::wstring, int>>{{L"SO1", 1}, {L"SO1", 2}, {L"SO10", 1}}));
    EXPECT_EQ(db->FindSalesOrder(L"SO1", 2)->GetPositionNumber(), 2);
    EXPECT_EQ(db->FindSalesOrder(L"SO1", 3), nullptr);

    // Supplier and production kanbans share one key index. Ordinal comparison puts upper-case "K"
    // ids before lower-case "k" ids.
    EXPECT_EQ(KeysOf(*db->GetKanbanKeyIndexP()),
              (std::vector<std::wstring>{L"K1/1", L"K1/2", L"K10/1", L"k1/1"}));
    EXPECT_TRUE(db->FindKanban(L"K1", 1)->GetIsSupplier());
    EXPECT_TRUE(db->FindKanban(L"K1", 2)->GetIsProduction());
    EXPECT_EQ(db->FindKanban(L"K1", 3), nullptr) << "an id the kanbans have with a number they lack";
    EXPECT_EQ(db->FindKanban(L"K1 ", 1), nullptr);
    EXPECT_NE(db->FindKanban(L"k1", 1), nullptr);
}

TEST(PDDatabase, FindsEveryKanbanOfALargePlant)
{
    TestPlant plant;
    plant.Item(L"A");
    std::vector<std::pair<std::wstring, uint32_t>> keys;
    for (int i = 0; i < 3000; ++i)
        keys.emplace_back(L"KB" + std::to_wstring(i % 700), static_cast<uint32_t>(i / 700 + 1));
    // A fixed seed gives a load order that is scrambled but the same on every run.
    std::shuffle(keys.begin(), keys.end(), std::mt19937(7));
    for (const auto& [id, seq] : keys)
        plant.SupplierKanban(id, seq, L"A", L"SUP");
    auto db = plant.Load();
    for (const auto& [id, seq] : keys)
    {
        const PDKanban* kanbanP = db->FindKanban(id, seq);
        ASSERT_NE(kanbanP, nullptr);
        EXPECT_EQ(kanbanP->GetKanbanId(), id);
        EXPECT_EQ(kanbanP->GetSeqNo(), seq);
    }
    EXPECT_EQ(db->FindKanban(L"KB5", 6), nullptr);
    EXPECT_EQ(db->FindKanban(L"KB700", 1), nullptr);
}

TEST(PDDatabase, RemovedObjectsAreCountedButNotFound)
{
    TestPlant plant;
    plant.Item(L"A").Item(L"B").SupplierKanban(L"K1", 1, L"A", L"SUP").SupplierKanban(L"K2", 1, L"A", L"SUP");
    auto db = plant.Load();
    PDKanban* kanbanP = db->FindKanban(L"K1", 1);
    db->RemoveObject(kanbanP);
    EXPECT_EQ(db->FindKanban(L"K1", 1), nullptr);
    // A removed kanban stays in its table and counts, but finders skip it.
    EXPECT_EQ(db->GetObjectCount(PD_CLASS_SUPPLIER_KANBAN), 2);
    // The index still holds the removed kanban; its removal from the index is refused.
    EXPECT_FALSE(db->UnindexKanban(L"K1", 1));
    EXPECT_EQ(db->GetKanbanKeyIndexP()->size(), 2u);

    PDItem* itemP = db->FindItem(L"B");
    db->RemoveObject(itemP);
    EXPECT_FALSE(db->UnindexItem(L"B"));
    // A new object of the same key takes the removed one's place in the index: one entry per key.
    PDItem* newItemP = db->GetTestClassP(PD_CLASS_ITEM)->Make<PDItem>();
    newItemP->SetCode(L"B");
    db->AddObject(newItemP);
    EXPECT_TRUE(db->IndexItem(newItemP));
    // The size stays 2 (A and the new B), so the new object replaced the removed one rather than
    // sitting next to it.
    EXPECT_EQ(db->GetItemIndexP()->size(), 2u);
    EXPECT_EQ(db->FindItem(L"B"), newItemP);
}

TEST(PDDatabase, UnindexAndIndexAgain)
{
    TestPlant plant;
    plant.Item(L"A").Item(L"C").Calendar(L"CAL").MixedCell(L"C1", L"CAL").SalesOrder(L"SO", 1);
    plant.ProductionKanban(L"K2", 1, L"A", L"C1").ProductionKanban(L"K1", 1, L"C", L"C1");
    plant.ReasonCode(L"R1", L"Missing");
    auto db = plant.Load();

    PDItem* itemP = db->FindItem(L"A");
    EXPECT_TRUE(db->UnindexItem(L"A"));
    EXPECT_FALSE(db->UnindexItem(L"A"));
    EXPECT_EQ(db->FindItem(L"A"), nullptr);
    EXPECT_TRUE(db->IndexItem(itemP));
    // Indexing an object that is already listed is refused.
    EXPECT_FALSE(db->IndexItem(itemP)) << "listed already";
    EXPECT_EQ(db->FindItem(L"A"), itemP);
    // A sorts before C, so the re-indexed item returns to the front.
    EXPECT_EQ(db->GetItemIndexP()->GetPV().front(), itemP) << "inserted in its place, not at the end";

    PDCalendar* calendarP = db->FindCalendar(L"CAL");
    EXPECT_TRUE(db->UnindexCalendar(L"CAL"));
    EXPECT_EQ(db->FindCalendar(L"CAL"), nullptr);
    EXPECT_TRUE(db->IndexCalendar(calendarP));
    PDProductionCell* cellP = db->FindProductionCell(L"C1");
    EXPECT_TRUE(db->UnindexProductionCell(L"C1"));
    EXPECT_TRUE(db->IndexProductionCell(cellP));
    PDSalesOrder* salesOrderP = db->FindSalesOrder(L"SO", 1);
    EXPECT_TRUE(db->UnindexSalesOrder(L"SO", 1));
    EXPECT_FALSE(db->UnindexSalesOrder(L"SO", 1));
    EXPECT_TRUE(db->IndexSalesOrder(salesOrderP));
    PDReasonCode* reasonCodeP = db->FindReasonCode(L"R1");
    EXPECT_TRUE(db->UnindexReasonCode(L"R1"));
    EXPECT_TRUE(db->IndexReasonCode(reasonCodeP));
    EXPECT_NE(db->FindReasonCode(L"R1"), nullptr);

    PDKanban* kanbanP = db->FindKanban(L"K1", 1);
    EXPECT_TRUE(db->UnindexKanban(L"K1", 1));
    // Unindexing a kanban takes it out of the key index and the board index alike.
    EXPECT_EQ(KeysOf(*db->GetKanbanKeyIndexP()), std::vector<std::wstring>{L"K2/1"});
    EXPECT_EQ(KeysOf(*db->GetKanbanBoardIndexP()), std::vector<std::wstring>{L"K2/1"});
    EXPECT_TRUE(db->IndexKanban(kanbanP));
    EXPECT_EQ(KeysOf(*db->GetKanbanKeyIndexP()), (std::vector<std::wstring>{L"K1/1", L"K2/1"}));
    // Board order: same cell, item A before item C.
    EXPECT_EQ(KeysOf(*db->GetKanbanBoardIndexP()), (std::vector<std::wstring>{L"K2/1", L"K1/1"}));
}

TEST(PDDatabase, BoardOrder)
{
    TestPlant plant;
    plant.Item(L"A").Item(L"B").Item(L"Z").Calendar(L"CAL").MixedCell(L"C1", L"CAL");
    // Each Warehouse call applies to the kanban just built by the chained call before it.
    plant.SupplierKanban(L"K1", 1, L"A", L"C1").Warehouse(L"W1");
    plant.ProductionKanban(L"K5", 1, L"B", L"C1").Warehouse(L"W1");
    plant.ProductionKanban(L"K4", 1, L"A", L"C1").Warehouse(L"W2");
    plant.ProductionKanban(L"K3", 2, L"A", L"C1").Warehouse(L"W1");
    plant.ProductionKanban(L"K3", 1, L"A", L"C1").Warehouse(L"W1");
    // K9 leads the board because its origin B9 sorts before C1. Within C1, K5 (item B) comes after
    // the item-A production kanbans.
    plant.SupplierKanban(L"K9", 1, L"Z", L"B9");
    auto db = plant.Load();
    // For one code the production kanbans come first, even before a supplier kanban whose item,
    // warehouse and id all sort earlier.
    EXPECT_EQ(KeysOf(*db->GetKanbanBoardIndexP()),
              (std::vector<std::wstring>{L"K9/1", L"K3/1", L"K3/2", L"K4/1", L"K5/1", L"K1/1"}));

    // A production kanban without a cell has an empty origin; only category 30 may lack a cell.
    plant = TestPlant();
    // K1 carries the no-fill category, so it may lack a cell; K2 gets no category and fires the
    // assertion when its origin is read.
    plant.Item(L"A").ProductionKanban(L"K1", 1, L"A", L"").Category(PD_CAT_NO_FILL);
    plant.ProductionKanban(L"K2", 1, L"A", L"");
    db = plant.Load();
    LogCapture log(1);
    EXPECT_EQ(db->FindKanban(L"K1", 1)->GetPointOfOriginCode(), L"");
    EXPECT_FALSE(HasAssertion(log));
    EXPECT_EQ(db->FindKanban(L"K2", 1)->GetPointOfOriginCode(), L"");
    EXPECT_NE(log.Text().find(L"ERROR: GetCategory() == PD_CAT_NO_FILL"), std::wstring::npos);
}

TEST(PDDatabase, LoadLogsOneTimedLinePerClass)
{
    // Fixes the time zone for this test, so the stamp text below matches on any machine.
    const ZoneGuard zone("Europe/Zurich"); // the log's local time of LogCapture's clock below
    TestPlant plant;
    for (int i = 0; i < 12; ++i)
        plant.Calendar(L"CAL" + std::to_wstring(i));
    LogCapture log(2);
    auto db = plant.Load();
    const std::wstring text = log.Text();
    const std::wstring stamp = L"2024/03/04 09:05:06  ";
    // The line pads the class name to 18 columns before the comma and right-aligns the record
    // count; the 12 calendars built above give "12 records".
    EXPECT_NE(text.find(stamp + L"Loading Calendar          ,         12 records  Elapsed Time: 0 seconds\n"),
              std::wstring::npos)
        << text;
    // Every class in id order, each under its name: a log reader tells them apart.
    size_t at = 0;
    // Each search starts just past the previous match, so every class must appear after the one
    // before it: this checks id order, not just presence.
    for (int32_t clsId = 0; clsId < PD_CLASS_COUNT; ++clsId)
    {
        std::wstring name = PDClass::GetDisplayName(clsId);
        // resize pads the display name with spaces to the log's 18 columns. For example, "Line
        // Balance Info" has 17 characters and gains one space.
        name.resize(18, L' ');
        const size_t next = text.find(L"Loading " + name + L",", at);
        ASSERT_NE(next, std::wstring::npos) << clsId;
        at = next + 1;
    }
    EXPECT_EQ(PDClass::GetDisplayName(PD_CLASS_LINE_BALANCE_INFO), std::wstring(L"Line Balance Info"));
    for (int32_t clsId = 0; clsId < PD_CLASS_COUNT; ++clsId)
        EXPECT_NE(PDClass::GetDisplayName(clsId), std::wstring()) << clsId;
    EXPECT_NE(text.find(L"Loading Reason Code       ,"), std::wstring::npos) << text;
}

TEST(PDDatabase, LoaderFailureEndsTheLoad)
{
    TestPlant plant;
    // The calendar line names a calendar "NONE" that does not exist, which makes the calendar-line
    // loader fail.
    plant.Item(L"A").Calendar(L"CAL").CalendarLine(L"NONE", L"2024/03/04", 8).MixedCell(L"C1", L"CAL");
    // Connect, CreateClasses and Load are called one by one, so the loader's exception reaches
    // this test.
    TestDatabase db(plant);
    db.Connect(L"", L"", L"", L"", L"");
    db.CreateClasses();
    try
    {
        db.Load();
        FAIL() << "the load went on";
    }
    catch (const PDException& e)
    {
        EXPECT_EQ(e.GetCode(), E_FAIL);
        EXPECT_EQ(e.GetText(), L"Unable to find Calendar: NONE");
    }
    // Items were loaded before the failure; mixed cells come after the failing class and were
    // never loaded.
    EXPECT_EQ(db.GetObjectCount(PD_CLASS_ITEM), 1);
    EXPECT_EQ(db.GetObjectCount(PD_CLASS_MIXED_MODEL_CELL), 0) << "later classes are not loaded";
}

TEST(PDDatabase, ResolveSortsRelationLists)
{
    TestPlant plant;
    // Builder order is scrambled on purpose: resolve must sort calendar lines by date, a
    // calendar's cells by id, and an item's kanbans by id and then seq.
    plant.Item(L"A").Calendar(L"CAL").MixedCell(L"C2", L"CAL").MixedCell(L"C1", L"CAL");
    plant.CalendarLine(L"CAL", L"2024/03/06", 8)
        .CalendarLine(L"CAL", L"2024/03/04", 8)
        .CalendarLine(L"CAL", L"2024/03/05", 8);
    plant.SupplierKanban(L"K2", 1, L"A", L"S")
        .ProductionKanban(L"K1", 2, L"A", L"C1")
        .SupplierKanban(L"K1", 1, L"A", L"S");
    auto db = plant.Load();
    std::vector<std::wstring> dates;
    for (const PDCalendarLines* lineP : db->FindCalendar(L"CAL")->GetCalendarLinePV())
        dates.push_back(lineP->GetDate().AsString().str());
    EXPECT_EQ(dates, (std::vector<std::wstring>{L"2024/03/04", L"2024/03/05", L"2024/03/06"}));
    const auto& cellPV = db->FindCalendar(L"CAL")->GetProductionCellPV();
    ASSERT_EQ(cellPV.size(), 2u);
    EXPECT_EQ(cellPV[0]->GetCellId(), L"C1");
    std::vector<std::wstring> kanbans;
    for (const PDKanban* kanbanP : db->FindItem(L"A")->GetKanbanPV())
        kanbans.push_back(kanbanP->GetKanbanId().str() + L"/" + std::to_wstring(kanbanP->GetSeqNo()));
    EXPECT_EQ(kanbans, (std::vector<std::wstring>{L"K1/1", L"K1/2", L"K2/1"}));
}

TEST(PDIterator, WalksAndFills)
{
    TestPlant plant;
    plant.Item(L"B").Item(L"A").Item(L"C");
    auto db = plant.Load();
    // The removed item C must drop out of every walk below.
    db->RemoveObject(db->FindItem(L"C"));
    PDClass* classP = db->GetTestClassP(PD_CLASS_ITEM);

    PDIterator<PDItem> forward(classP);
    std::wstring walked;
    // Next moves to the next object and reports whether there was one; Current reads that object.
    while (forward.Next())
        walked += forward.Current()->GetCode().str();
    EXPECT_EQ(walked, L"BA") << "table order, active objects only";
    EXPECT_FALSE(forward.Next());
    // Once the walk has ended, Next keeps returning false and Current is null.
    EXPECT_EQ(forward.Current(), nullptr);

    // A second fill starts from an empty list.
    forward.Fill();
    forward.Fill();
    // A size of 2, not 4, after two fills shows that Fill clears the list before collecting.
    EXPECT_EQ(forward.size(), 2u);

    // A backward walk visits the table in reverse, so A comes before B.
    PDIterator<PDItem> backward(classP, PD_ITERATOR_BACKWARD);
    walked.clear();
    while (backward.Next())
        walked += backward.Current()->GetCode().str();
    EXPECT_EQ(walked, L"AB");

    LogCapture log(1);
    // A mode that is neither forward nor backward fires an assertion in the iterator and yields
    // nothing.
    PDIterator<PDItem> badMode(classP, 3);
    EXPECT_FALSE(badMode.Next());
    EXPECT_NE(log.Text().find(L"FILE: hdr/PDIterator"), std::wstring::npos);
    PDIterator<PDItem> noClass(nullptr);
    EXPECT_FALSE(noClass.Next());
    EXPECT_NE(log.Text().find(L"ERROR: classP_ != NULL"), std::wstring::npos);
}

TEST(PDIterator, IndexNeverFilledIsSortedBeforeItIsSearched)
{
    TestPlant plant;
    plant.Item(L"C").Item(L"A").Item(L"B");
    auto db = plant.Load();
    // The index gets an order but no Fill call; Find must fill and sort it before its search.
    PDIterator<PDItem> index(db->GetTestClassP(PD_CLASS_ITEM), PD_ITERATOR_FORWARD,
                             [](const PDItem* a, const PDItem* b)
                             { return a->GetCode().Compare(b->GetCode()) < 0; });
    // Find takes a three-way comparison of an element against the key: negative, zero or positive.
    auto compare = [](const PDItem* prmItemP, const HCString& prmCode)
    { return prmItemP->GetCode().Compare(prmCode); };
    for (const wchar_t* code : {L"A", L"B", L"C"})
    {
        ASSERT_NE(index.Find(HCString(code), compare), nullptr) << code;
        EXPECT_EQ(index.Find(HCString(code), compare)->GetCode(), code);
    }
}

TEST(PDIterator, AnIndexIsInTheOrderOfAStableSortWhateverRunsItIsMadeOf)
{
    // The order looks at the first letter only, so equal items must keep their table order.
    const auto firstLetter = [](const PDItem* a, const PDItem* b)
    { return a->GetCode()[0] < b->GetCode()[0]; };
    const std::vector<std::vector<const wchar_t*>> tables{
        {L"A1", L"A2", L"B1"},                                                  // in order
        {L"B1", L"D1", L"F1", L"A1", L"B2", L"E1"},                             // two runs
        {L"C1", L"A1", L"C2", L"B1", L"A2", L"B2", L"D1", L"A3"},               // a run each, nearly
        {L"F1", L"E1", L"D1", L"C1", L"B1", L"A1", L"A2", L"B2", L"C2", L"D2"}, // more runs than merged
    };
    for (const auto& codes : tables)
    {
        TestPlant plant;
        for (const wchar_t* code : codes)
            plant.Item(code);
        auto db = plant.Load();
        PDIterator<PDItem> table(db->GetTestClassP(PD_CLASS_ITEM));
        table.Fill();
        // The reference is the table order stable-sorted by first letter; the index's own Fill
        // must produce exactly that list, ties included.
        std::vector<PDItem*> expected(table.begin(), table.end());
        std::stable_sort(expected.begin(), expected.end(), firstLetter);
        PDIterator<PDItem> index(db->GetTestClassP(PD_CLASS_ITEM), PD_ITERATOR_FORWARD, firstLetter);
        index.Fill();
        EXPECT_EQ(std::vector<PDItem*>(index.begin(), index.end()), expected) << codes.size() << " items";
        // Sorting again starts from the list as it stands: reversed, equal items stay reversed.
        std::reverse(index.GetPV().begin(), index.GetPV().end());
        expected.assign(index.begin(), index.end());
        std::stable_sort(expected.begin(), expected.end(), firstLetter);
        // Sort reorders the list as it stands now, so ties keep their reversed order.
        index.Sort();
        EXPECT_EQ(std::vector<PDItem*>(index.begin(), index.end()), expected)
            << codes.size() << " items, again";
    }
}

TEST(PDDatabase, ObjectsWithoutRegistryAreSkippedNotFollowed)
{
    LogCapture log(1);
    // No class: the cascade has no database to remove through, and says so.
    PDItem loose;
    // With no class, RemoveKanban still returns true, and the item has no database.
    EXPECT_TRUE(loose.RemoveKanban(nullptr, true));
    EXPECT_EQ(loose.GetDatabaseP(), nullptr);
    EXPECT_NE(log.Text().find(L"ERROR: GetClassP() != NULL"), std::wstring::npos);

    // A class without registry: nothing to collect, an index over it stays empty.
    TestClass orphan(nullptr, PD_CLASS_ITEM, TestClass::BuilderOf<PDItem>(), nullptr);
    std::unique_ptr<PDItem> itemP(orphan.Make<PDItem>());
    EXPECT_EQ(itemP->GetDatabaseP(), nullptr);
    EXPECT_NE(log.Text().find(L"ERROR: GetClassP()->GetMetaP() != NULL"), std::wstring::npos);
    // An iterator over that class collects nothing and fires the metaP assertion.
    PDIterator<PDItem> index(&orphan);
    EXPECT_FALSE(index.Next());
    EXPECT_NE(log.Text().find(L"ERROR: metaP != NULL"), std::wstring::npos);

    // A lock on no database is refused, never taken.
    try
    {
        // A lock on a null database fails with the timeout code, like any lock that is not
        // granted.
        PDDBLock lock(nullptr, PD_READ);
        FAIL() << "a lock on nothing was taken";
    }
    catch (const PDException& e)
    {
        EXPECT_EQ(e.GetCode(), PD_E_LOCK_TIMEOUT);
    }
}

TEST(PDDatabase, BoardOrderSortMatchesAStableSortByTheOrder)
{
    // Shared and separate texts of one value, loops of several kanbans, texts that differ in length
    // only, an empty warehouse: the fast sort must give the stable sort's list.
    TestPlant plant;
    plant.Item(L"A")
        .Item(L"AB")
        .Item(L"B")
        .Calendar(L"CAL")
        .MixedCell(L"C1", L"CAL")
        .MixedCell(L"C2", L"CAL");
    // A fixed seed makes the kanban mix and the shuffles below repeatable.
    std::mt19937 random(7);
    const std::vector<const wchar_t*> items{L"A", L"AB", L"B"};
    const std::vector<const wchar_t*> origins{L"C1", L"C2", L"S1", L"C10"};
    const std::vector<const wchar_t*> warehouses{L"W1", L"W10", L""};
    for (int i = 0; i < 300; ++i)
    {
        const std::wstring id = L"K" + std::to_wstring(i % 37);
        const auto seqNo = static_cast<uint32_t>(i / 37 + 1);
        const wchar_t* item = items[random() % items.size()];
        const wchar_t* origin = origins[random() % origins.size()];
        const wchar_t* warehouse = warehouses[random() % warehouses.size()];
        // Only the two-letter origins C1 and C2 are cells, so only they can take a production
        // kanban, and half of those do. C10 and S1 always become supplier origins; C10 sorts
        // between C1 and C2 and so tests texts that differ only in length.
        if (random() % 2 == 0 && origin[0] == L'C' && origin[2] == 0)
            plant.ProductionKanban(id, seqNo, item, origin).Warehouse(warehouse);
        else
            plant.SupplierKanban(id, seqNo, item, origin).Warehouse(warehouse);
    }
    auto db = plant.Load();
    std::vector<PDKanban*> kanbans(db->GetKanbanKeyIndexP()->begin(), db->GetKanbanKeyIndexP()->end());
    // Each (i % 37, i / 37 + 1) pair is distinct, so all 300 keys are unique; the bound only
    // checks that the load kept most of them.
    ASSERT_GT(kanbans.size(), 150u);
    for (int round = 0; round < 3; ++round)
    {
        std::shuffle(kanbans.begin(), kanbans.end(), random);
        std::vector<PDKanban*> expected = kanbans;
        // The reference is std::stable_sort with the same order. PDKanbanBoardLess::Sort must
        // match it exactly, including the relative order of equal kanbans.
        std::stable_sort(expected.begin(), expected.end(), PDKanbanBoardLess());
        std::vector<PDKanban*> sorted = kanbans;
        PDKanbanBoardLess::Sort(sorted);
        EXPECT_EQ(sorted, expected) << "round " << round;
    }
    const std::vector<PDKanban*> board(db->GetKanbanBoardIndexP()->begin(),
                                       db->GetKanbanBoardIndexP()->end());
    // The board index built during the load must also be in this order.
    EXPECT_TRUE(std::is_sorted(board.begin(), board.end(), PDKanbanBoardLess()));
}
