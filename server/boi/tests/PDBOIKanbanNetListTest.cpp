// The change lists of production kanbans, supplier kanbans, schedules and completed schedules over
// the fake ERP plant of the change-list tests, with production kanbans K1:1 (item I1, cell C1, its
// open schedule of 2024/03/05) and K2:1 (I1, M1, nothing scheduled) and the purchase kanban P1:1 of
// supplier S1.
#include "boi/PDBOIClass.h"
#include "boi/PDBOISupplierKanban.h"
#include "boi/tests/BOINetListFixture.h"
#include "model/PDChangeStamp.h"
#include "model/PDErrorCode.h"
#include "model/PDItem.h"
#include "model/PDProductionKanban.h"
#include "model/PDSalesOrder.h"
#include "model/PDSchedule.h"
#include "model/PDSupplierKanban.h"
#include "model/tests/support/KanbanSourcesCheck.h"
#include "model/tests/support/LogCapture.h"

#include "base/tests/ZoneGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace
{
// Fixture over the shared change-list plant. Its constructor lambda seeds the ERP records that the
// load reads. It also installs the single-record fetch handlers that the change lists fall back on
// when a notification names a kanban or supplier the model lacks.
class BOIKanbanNetList : public BOINetList
{
protected:
    BOIKanbanNetList()
        : BOINetList(
              [](BOITestPlant& prmPlant)
              {
                  // K1 is in cell C1 and K2 in cell M1, both for item I1, so the tests can tell a
                  // cell change apart by which cell's stamp moves.
                  prmPlant.Records(boi::productionKanbans) = {boi::ProductionKanban(L"K1", 1, L"I1", L"C1"),
                                                              boi::ProductionKanban(L"K2", 1, L"I1", L"M1")};
                  prmPlant.Records(boi::purchaseKanbans) = {
                      boi::PurchaseKanban(L"P1", 1, L"I1", L"S1", L"Supplier one")};
                  // K1's only schedule, sequence 1 on 2024-03-05, is what the delete and schedule
                  // tests later find in K1's schedule list.
                  prmPlant.Records(boi::schedules) = {
                      boi::Schedule(L"K1", 1, 1, L"C1", L"LB1", L"2024-03-05", 0.0)};
                  // The single-kanban fetch knows K8:1 only.
                  prmPlant.Manager(boi::productionKanbans)
                      .On(102,
                          [](const std::vector<Variant>& prmArgs, Variant& prmResult)
                          {
                              // Any other id leaves prmResult empty and still returns S_OK, so the
                              // fetch finds nothing. That is why parent K7 fails with
                              // PD_E_KANBAN_NOT_FOUND while K8 gets loaded and linked.
                              if (BstrToWide(prmArgs.at(0).bstrVal) == L"K8")
                              {
                                  prmResult.vt = VT_DISPATCH;
                                  // Detach hands the record's reference to the result variant, so
                                  // the caller of the handler owns it.
                                  prmResult.pdispVal = boi::ProductionKanban(L"K8", 1, L"I1", L"C1").Detach();
                              }
                              return S_OK;
                          });
                  prmPlant.Manager(boi::purchaseKanbans)
                      .On(102,
                          [](const std::vector<Variant>& prmArgs, Variant& prmResult)
                          {
                              // Unlike the production fetch, this one answers for every id. Each
                              // answer is a purchase kanban of supplier S2 with description
                              // "Supplier two (ERP)", which is how a first move to S2 learns that
                              // description.
                              const std::wstring id = BstrToWide(prmArgs.at(0).bstrVal);
                              prmResult.vt = VT_DISPATCH;
                              prmResult.pdispVal =
                                  boi::PurchaseKanban(id.c_str(), 1, L"I1", L"S2", L"Supplier two (ERP)")
                                      .Detach();
                              return S_OK;
                          });
              })
    {
    }

    // Looks up sequence 1 only. dynamic_cast yields nullptr both for a missing kanban and for a
    // supplier kanban of that id.
    PDProductionKanban* Production(const wchar_t* prmId)
    {
        return dynamic_cast<PDProductionKanban*>(Database().FindKanban(prmId, 1));
    }
    // Mirror of Production for supplier kanbans: nullptr when the id is absent or names a
    // production kanban.
    PDSupplierKanban* Supplier(const wchar_t* prmId)
    {
        return dynamic_cast<PDSupplierKanban*>(Database().FindKanban(prmId, 1));
    }
    // Key fields of a kanban notification. The sequence is fixed at 1, matching every kanban this
    // fixture creates.
    static Fields KanbanKey(const wchar_t* prmId)
    {
        return {{L"kbid", Variant(prmId)}, {L"seqn", Variant(int32_t{1})}};
    }
    // Schedule keys pair the kanban id, its sequence 1 and the schedule's own sequence; for
    // example, ScheduleKey(L"K2", 1) is K2:1's first schedule.
    static Fields ScheduleKey(const wchar_t* prmKanban, int32_t prmSeqNo)
    {
        return {{L"kbid", Variant(prmKanban)}, {L"kbsq", Variant(int32_t{1})}, {L"sseq", Variant(prmSeqNo)}};
    }
    // A stamp of the database: every change after it is stamped later.
    HCDateTimeEx Stamp() { return PDChangeStamp(&Database()).Get(); }
    // The ERP minutes of replenishment kanbans booked on the cell's board date and flow line.
    double Booked(const wchar_t* prmCell, uint32_t prmFlowLine = 1)
    {
        // The day booking is that of the board date 2024/03/04, so only minutes booked on that day
        // show up here.
        const PDDayBooking* bookingP = Cell(prmCell).FindDayBooking(TestDate(L"2024/03/04"));
        return bookingP != nullptr && prmFlowLine <= bookingP->repERP.size()
                   ? bookingP->repERP[prmFlowLine - 1].Value()
                   : 0.0;
    }
};

// The record as a change row: its action letter and a companion record unless prmCompanion is false.
ComPtr<FakeDispatch> AsRow(ComPtr<FakeDispatch> prmRecordP, DISPID prmActionId, DISPID prmCompanionId,
                           const wchar_t* prmLetter, bool prmCompanion = true)
{
    // The action letter ("U" update, "D" delete in these tests) is answered under prmActionId, so
    // the loader's list reader sees it as the row's action.
    prmRecordP->On(prmActionId, Variant(prmLetter));
    // Without a companion, the id answers an empty Variant. The first test shows a production row
    // then gives no notification while a supplier row still does.
    if (prmCompanion)
        prmRecordP->OnObject(prmCompanionId, FakeDispatch::Record({}));
    else
        prmRecordP->On(prmCompanionId, Variant());
    return prmRecordP;
}

// Parses "YYYY/MM/DD hh:mm:ss" in the local zone, so under a ZoneGuard the same text names a
// different instant. A text that fails to parse records a test failure naming it and returns the
// default time.
HCDateTimeEx Time(const wchar_t* prmText)
{
    HCDateTimeEx time;
    EXPECT_TRUE(time.FromString(prmText, L"%Y/%m/%d %H:%M:%S", HCTimeZone::GetLocal())) << prmText;
    return time;
}

// A schedule change's values: the ERP sends them all.
Fields ScheduleValues(const wchar_t* prmCell, const wchar_t* prmDate, double prmHours, double prmScheduled,
                      double prmCompleted)
{
    return {{L"sdat", Variant(prmDate)},      {L"cell", Variant(prmCell)},     {L"lbid", Variant(L"LB1")},
            {L"dutn", Variant(prmHours)},     {L"flln", Variant(int32_t{1})},  {L"pono", Variant(1.0)},
            {L"squa", Variant(prmScheduled)}, {L"cqua", Variant(prmCompleted)}};
}

// Counts occurrences, overlaps included, because each search restarts one past the last hit; for
// example, Count(L"aaaa", L"aa") is 3.
std::size_t Count(const std::wstring& prmText, const wchar_t* prmPart)
{
    std::size_t count = 0;
    for (std::size_t pos = prmText.find(prmPart); pos != std::wstring::npos;
         pos = prmText.find(prmPart, pos + 1))
        ++count;
    return count;
}
} // namespace

TEST_F(BOIKanbanNetList, TheKanbanListsReadTheirRowsWithDateTimesAsTextsAndSuppliersAskTheLoadsRange)
{
    ASSERT_EQ(Pass(), S_OK); // the criteria of a pass
    // Log entries before this index come from the load and the pass, so the check on the supplier
    // list's call scans only the calls the two GetNetList calls make.
    const std::size_t start = plant_.Fakes().Log()->size();
    // A release date object of the converter and a completion date object it refuses.
    ComPtr<FakeDispatch> kanbanRowP = AsRow(boi::ProductionKanban(L"K2", 1, L"I1", L"M1"), 165, 236, L"U");
    // Answered as a date object the converter accepts, so the notification carries the release as
    // the text "2024/03/04 07:30:00".
    kanbanRowP->OnObject(106, FakeComponents::Date(L"2024/03/04 07:30:00"));
    // An object that is no date. The expectations below show it becomes an empty completion text
    // rather than failing the row.
    kanbanRowP->OnObject(172, FakeDispatch::Make(L"not a date"));
    plant_.Changes(boi::productionKanbans) = {
        kanbanRowP, AsRow(boi::ProductionKanban(L"K1", 1, L"I1", L"C1"), 165, 236, L"U", false)};
    // A supplier row without companion counts all the same.
    plant_.Changes(boi::purchaseKanbans) = {
        AsRow(boi::PurchaseKanban(L"P1", 1, L"I1", L"S1", L"Supplier one"), 197, 259, L"U", false)};
    // Both lists read the same five-minute period. Each GetNetList only queues notifications;
    // nothing reaches the model until ApplyNotification below.
    Loader(PD_CLASS_PRODUCTION_KANBAN).GetNetList(Time(L"2024/03/04 08:00:00"), Time(L"2024/03/04 08:05:00"));
    Loader(PD_CLASS_SUPPLIER_KANBAN).GetNetList(Time(L"2024/03/04 08:00:00"), Time(L"2024/03/04 08:05:00"));
    HCPointerVector<PDNotification>& queue = Database().GetNotificationPV();
    // Three rows yield two notifications: K2's production row first, then P1's supplier row. K1's
    // production row, lacking a companion, is not queued.
    ASSERT_EQ(queue.size(), 2u);
    const PDNotification::FieldMap& kanban = queue[0]->GetValueFields();
    EXPECT_EQ(queue[0]->GetClassId(), PD_CLASS_PRODUCTION_KANBAN);
    EXPECT_EQ(BstrToWide(kanban.at(L"rldt").bstrVal), L"2024/03/04 07:30:00");
    EXPECT_EQ(BstrToWide(kanban.at(L"cpdt").bstrVal), L"");
    // The quantity arrives as a double (VT_R8), not as the integer type the fake might hold.
    EXPECT_EQ(kanban.at(L"kbqt").Type(), VT_R8);
    const PDNotification::FieldMap& supplier = queue[1]->GetValueFields();
    EXPECT_EQ(queue[1]->GetClassId(), PD_CLASS_SUPPLIER_KANBAN);
    // Read though not asked for.
    EXPECT_EQ(BstrToWide(supplier.at(L"supt").bstrVal), L"Supplier name");
    EXPECT_EQ(supplier.at(L"akqt").dblVal, 2.0);
    // The supplier list's own call: the load's sequence range and the period as date objects.
    std::wstring calls;
    // Joins the newer log entries with newlines, so the failure message shows every call made.
    for (std::size_t i = start; i < plant_.Fakes().Log()->size(); ++i)
        calls += (*plant_.Fakes().Log())[i] + L"\n";
    EXPECT_NE(calls.find(L"PurchaseKanbansManager.133(,zzzzzzzzzzzz,0,32767,"), std::wstring::npos) << calls;

    // The apply step reads the empty text as the absent date-time.
    for (PDNotification* notificationP : queue)
        Loader(notificationP->GetClassId()).ApplyNotification(notificationP);
    // Clearing the queue after applying keeps these notifications out of any later pass.
    Database().ClearNotifications();
    HCDateTimeEx epoch;
    GetEpochDateTime(epoch);
    // The empty cpdt text becomes the epoch date-time, the model's absent value, not a parse
    // failure.
    EXPECT_EQ(Production(L"K2")->GetCompleteDate(), epoch);
    EXPECT_EQ(Production(L"K2")->GetReleaseDate().AsString(), L"2024/03/04 07:30:00");
}

TEST_F(BOIKanbanNetList, ProductionKanbanChangesStampWhatChangedAndLinkWhatTheModelLacks)
{
    PDProductionKanban* k1P = Production(L"K1");
    ASSERT_NE(k1P, nullptr);
    // One tuple of K's own update stamp plus both cells' stamps lets a single comparison show that
    // nothing at all was stamped.
    const auto stampsOf = [this](const wchar_t* prmId)
    {
        return std::make_tuple(Production(prmId)->GetLastUpdate(), Cell(L"C1").GetCellTimeStamp(),
                               Cell(L"M1").GetCellTimeStamp());
    };
    // An insert of a held kanban: made, indexed, on hold, its cell stamped.
    Apply(PD_CLASS_PRODUCTION_KANBAN, PD_NOTIFY_INSERT, KanbanKey(L"K9"),
          {{L"item", Variant(L"I1")},
           {L"cell", Variant(L"C1")},
           {L"hold", Variant(int32_t{10})},
           {L"kbct", Variant(int32_t{10})}});
    // K9 is found by FindKanban right after the insert, which shows it was indexed as well as
    // made.
    PDProductionKanban* k9P = Production(L"K9");
    ASSERT_NE(k9P, nullptr);
    EXPECT_TRUE(k9P->IsOnHold());
    EXPECT_EQ(k9P->GetProductionCellP(), &Cell(L"C1"));
    // The insert stamps cell C1 with the very time it stamps K9, so the two compare equal.
    EXPECT_EQ(Cell(L"C1").GetCellTimeStamp(), k9P->GetLastUpdate());
    EXPECT_NE(k9P->GetLastUpdate(), HCDateTimeEx::minimum);

    // Values it has already: no stamp, but the board order is sorted again.
    k1P->SetWarehouse(L"ZZ");
    // Taken after SetWarehouse and before the update, so any stamp the update makes would show in
    // the tuple.
    auto before = stampsOf(L"K1");
    // The values equal K1's own, with a quantity off by only 1e-9. The tuple check shows none of
    // them counts as a change.
    Apply(PD_CLASS_PRODUCTION_KANBAN, PD_NOTIFY_UPDATE, KanbanKey(L"K1"),
          {{L"item", Variant(L"I1")},
           {L"cell", Variant(L"C1")},
           {L"kbqt", Variant(10.0 + 1e-9)},
           {L"prio", Variant(L"P1")}});
    EXPECT_EQ(stampsOf(L"K1"), before);
    std::vector<std::wstring> order;
    // The board index is read after the no-change update, so this order shows the update still
    // sorted the board again.
    for (PDKanban* kanbanP : *Database().GetKanbanBoardIndexP())
        order.push_back(kanbanP->GetKanbanId().str());
    EXPECT_EQ(order, (std::vector<std::wstring>{L"K9", L"K1", L"K2", L"P1"}));

    // An insert of a kanban it holds is applied as an update that always stamps.
    Apply(PD_CLASS_PRODUCTION_KANBAN, PD_NOTIFY_INSERT, KanbanKey(L"K1"), {{L"prio", Variant(L"P1")}});
    EXPECT_NE(std::get<0>(stampsOf(L"K1")), std::get<0>(before));
    // Three production kanbans remain: K1, K2 and K9. The insert of K1 made no duplicate.
    EXPECT_EQ(Database().GetObjectCount(PD_CLASS_PRODUCTION_KANBAN), 3);

    // An item the model lacks is loaded; the kanban stands once in its list and left the other.
    Apply(PD_CLASS_PRODUCTION_KANBAN, PD_NOTIFY_UPDATE, KanbanKey(L"K1"), {{L"item", Variant(L"I3")}});
    // I3 is not among the plant's loaded items, so finding it here shows the update fetched it.
    PDItem* i3P = Database().FindItem(L"I3");
    ASSERT_NE(i3P, nullptr);
    EXPECT_EQ(k1P->GetItemP(), i3P);
    // K1 must stand exactly once in I3's kanban list and no longer in I1's, so the item move
    // neither duplicates nor leaves a stale entry.
    EXPECT_EQ(std::count(i3P->GetKanbanPV().begin(), i3P->GetKanbanPV().end(), k1P), 1);
    const HCPointerVector<PDKanban>& i1 = Database().FindItem(L"I1")->GetKanbanPV();
    EXPECT_EQ(std::count(i1.begin(), i1.end(), k1P), 0);

    // A parent the model lacks is loaded with its key and linked; sequence 0 unlinks; a supplier
    // kanban is no parent.
    Apply(PD_CLASS_PRODUCTION_KANBAN, PD_NOTIFY_UPDATE, KanbanKey(L"K1"),
          {{L"pkid", Variant(L"K8")}, {L"pksq", Variant(int32_t{1})}});
    // K8 comes through the production fetch handler, the only id it answers.
    ASSERT_NE(Production(L"K8"), nullptr);
    EXPECT_EQ(k1P->GetParentP(), Production(L"K8"));
    // A parent sequence of 0 clears the link even though pkid still names K8 on the stored kanban.
    Apply(PD_CLASS_PRODUCTION_KANBAN, PD_NOTIFY_UPDATE, KanbanKey(L"K1"), {{L"pksq", Variant(int32_t{0})}});
    EXPECT_EQ(k1P->GetParentP(), nullptr);
    {
        // The capture is scoped to this block, so only this update's log text is searched for the
        // assertion message.
        LogCapture log(1);
        // P1 is a supplier kanban, so the production lookup gives no parent. The refusal shows up
        // as the logged assertion text, not as a failed notification.
        Apply(PD_CLASS_PRODUCTION_KANBAN, PD_NOTIFY_UPDATE, KanbanKey(L"K2"),
              {{L"pkid", Variant(L"P1")}, {L"pksq", Variant(int32_t{1})}});
        EXPECT_EQ(Production(L"K2")->GetParentP(), nullptr);
        EXPECT_NE(log.Text().find(L"parentP != NULL"), std::wstring::npos) << log.Text();
    }

    // Sales-order line: linked by order and position, position 0 unlinks whatever the order.
    Apply(PD_CLASS_PRODUCTION_KANBAN, PD_NOTIFY_UPDATE, KanbanKey(L"K1"),
          {{L"orno", Variant(L"ORD1")}, {L"orpo", Variant(int32_t{2})}});
    // The link goes to the order line looked up by both order number and position 2.
    EXPECT_EQ(k1P->GetSalesOrderP(), Database().FindSalesOrder(L"ORD1", 2));
    // Position 0 unlinks even though the order number still names ORD1. The order line's kanban
    // list is emptied too, so neither side keeps a stale pointer.
    Apply(PD_CLASS_PRODUCTION_KANBAN, PD_NOTIFY_UPDATE, KanbanKey(L"K1"),
          {{L"orno", Variant(L"ORD1")}, {L"orpo", Variant(int32_t{0})}});
    EXPECT_EQ(k1P->GetSalesOrderP(), nullptr);
    EXPECT_TRUE(Database().FindSalesOrder(L"ORD1", 2)->GetProductionKanbanPV().empty());

    // A move to another cell stamps the cell it left too.
    before = stampsOf(L"K2");
    Apply(PD_CLASS_PRODUCTION_KANBAN, PD_NOTIFY_UPDATE, KanbanKey(L"K2"), {{L"cell", Variant(L"C1")}});
    EXPECT_EQ(Production(L"K2")->GetProductionCellP(), &Cell(L"C1"));
    EXPECT_NE(std::get<1>(stampsOf(L"K2")), std::get<1>(before));
    EXPECT_NE(std::get<2>(stampsOf(L"K2")), std::get<2>(before));
}

// The kanbans of each cell, supplier and policy follow every kanban the change list makes, moves,
// changes or deletes, as the board order does.
TEST_F(BOIKanbanNetList, TheKanbansOfEachSourceFollowTheChangeList)
{
    // Short aliases keep the table rows on few lines.
    const int32_t production = PD_CLASS_PRODUCTION_KANBAN;
    const int32_t supplier = PD_CLASS_SUPPLIER_KANBAN;
    const struct
    {
        const char* what;
        int32_t classId;
        int32_t action;
        const wchar_t* kanban;
        Fields values;
        // The HRESULT ApplyFailure must return. Only the K10 insert into the unknown cell XX
        // expects a failure.
        HRESULT failure;
    } changes[] = {
        {"a one-time kanban made in C1",
         production,
         PD_NOTIFY_INSERT,
         L"K9",
         {{L"item", Variant(L"I1")},
          {L"cell", Variant(L"C1")},
          {L"type", Variant(int32_t{PD_ONE_TIME})},
          {L"kbct", Variant(int32_t{10})}},
         S_OK},
        {"moved to M1", production, PD_NOTIFY_UPDATE, L"K9", {{L"cell", Variant(L"M1")}}, S_OK},
        {"made a replenishment kanban of category 40",
         production,
         PD_NOTIFY_UPDATE,
         L"K9",
         {{L"type", Variant(int32_t{PD_REPLENISHMENT})}, {L"kbct", Variant(int32_t{40})}},
         S_OK},
        {"another item and warehouse",
         production,
         PD_NOTIFY_UPDATE,
         L"K9",
         {{L"item", Variant(L"I2")}, {L"cwar", Variant(L"W2")}},
         S_OK},
        {"a no-fill card without cell",
         production,
         PD_NOTIFY_UPDATE,
         L"K9",
         {{L"kbct", Variant(int32_t{30})}, {L"cell", Variant(L"")}},
         S_OK},
        {"a kanban made of a cell the model lacks, taken back",
         production,
         PD_NOTIFY_INSERT,
         L"K10",
         {{L"item", Variant(L"I2")}, {L"type", Variant(int32_t{PD_ONE_TIME})}, {L"cell", Variant(L"XX")}},
         PD_E_CELL_NOT_FOUND},
        {"K9 deleted", production, PD_NOTIFY_DELETE, L"K9", {}, S_OK},
        {"P5 made for S2",
         supplier,
         PD_NOTIFY_INSERT,
         L"P5",
         {{L"item", Variant(L"I1")},
          {L"bpid", Variant(L"S2")},
          {L"cwar", Variant(L"W5")},
          {L"type", Variant(int32_t{PD_REPLENISHMENT})}},
         S_OK},
        {"P1 moved to S2, before P5",
         supplier,
         PD_NOTIFY_UPDATE,
         L"P1",
         {{L"bpid", Variant(L"S2")}, {L"type", Variant(int32_t{PD_REPLENISHMENT})}},
         S_OK},
        {"P1 to a warehouse after P5's",
         supplier,
         PD_NOTIFY_UPDATE,
         L"P1",
         {{L"cwar", Variant(L"W9")}},
         S_OK},
        {"P1 made one-time",
         supplier,
         PD_NOTIFY_UPDATE,
         L"P1",
         {{L"type", Variant(int32_t{PD_ONE_TIME})}},
         S_OK},
        {"P1 of category 40", supplier, PD_NOTIFY_UPDATE, L"P1", {{L"kbct", Variant(int32_t{40})}}, S_OK},
        {"P5 deleted", supplier, PD_NOTIFY_DELETE, L"P5", {}, S_OK},
        {"P1 deleted", supplier, PD_NOTIFY_DELETE, L"P1", {}, S_OK},
    };
    // Checked once before any change too, so a mismatch left by the load is not blamed on the
    // first row.
    ExpectSourcesFollowTheBoardOrder(Database());
    for (const auto& c : changes)
    {
        // Names the row in any failure, because the whole table runs in one test.
        SCOPED_TRACE(c.what);
        // The rows run in order, and each builds on the last: K9 is made, moved, retyped and then
        // deleted, and P1 moves to S2 before P5's deletion.
        EXPECT_EQ(ApplyFailure(c.classId, c.action, KanbanKey(c.kanban), c.values), c.failure);
        ExpectSourcesFollowTheBoardOrder(Database());
    }
    // The failed insert of K10 left nothing behind.
    EXPECT_EQ(Database().FindKanban(L"K10", 1), nullptr);
    // P5 and P1 were S2's only kanbans, so deleting both drops S2 from the sources.
    EXPECT_FALSE(Database().GetKanbanSources().HasSupplier(L"S2")) << "its kanbans went";
}

TEST_F(BOIKanbanNetList, AProductionKanbanChangeThatFailsOrMissesEndsWithoutItsEndLine)
{
    // code is the expected HRESULT. logged, when set, is a text the log must contain.
    struct Case
    {
        const char* name;
        int32_t action;
        const wchar_t* kanban;
        Fields values;
        HRESULT code;
        const wchar_t* logged;
    };
    const Case cases[] = {
        {"no-fill kanban with an unknown cell",
         PD_NOTIFY_UPDATE,
         L"K2",
         {{L"kbct", Variant(int32_t{30})}, {L"cell", Variant(L"X9")}},
         S_OK,
         nullptr},
        {"category 10 with an unknown cell",
         PD_NOTIFY_UPDATE,
         L"K1",
         {{L"kbct", Variant(int32_t{10})}, {L"cell", Variant(L"X9")}},
         PD_E_CELL_NOT_FOUND,
         nullptr},
        {"unknown sales-order line",
         PD_NOTIFY_UPDATE,
         L"K1",
         {{L"orno", Variant(L"ORD9")}, {L"orpo", Variant(int32_t{1})}},
         PD_E_SALES_ORDER_NOT_FOUND,
         nullptr},
        {"item the ERP lacks too",
         PD_NOTIFY_UPDATE,
         L"K1",
         {{L"item", Variant(L"I9")}},
         PD_E_ITEM_NOT_FOUND,
         nullptr},
        {"parent the ERP lacks too",
         PD_NOTIFY_UPDATE,
         L"K1",
         {{L"pkid", Variant(L"K7")}, {L"pksq", Variant(int32_t{1})}},
         PD_E_KANBAN_NOT_FOUND,
         nullptr},
        {"update of an unknown kanban",
         PD_NOTIFY_UPDATE,
         L"K5",
         {{L"prio", Variant(L"P2")}},
         S_OK,
         L"LINE: 744"},
        {"delete of an unknown kanban", PD_NOTIFY_DELETE, L"K5", {}, S_OK, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh capture per case, so the end-line count sees only this case's log.
        LogCapture log(2);
        // Read before the case so a failed change can be shown to leave C1's stamp alone.
        const HCDateTimeEx stamp = Cell(L"C1").GetCellTimeStamp();
        EXPECT_EQ(ApplyFailure(PD_CLASS_PRODUCTION_KANBAN, c.action, KanbanKey(c.kanban), c.values), c.code);
        // Exactly one end line is expected, and only for a successful update of a known kanban
        // that logs nothing special: the first case. A failure, an update of the unknown K5 and
        // any delete end without it.
        EXPECT_EQ(Count(log.Text(), L"NetList Call End"),
                  c.code == S_OK && c.logged == nullptr && c.action == PD_NOTIFY_UPDATE ? 1u : 0u)
            << log.Text();
        if (c.logged != nullptr)
        {
            EXPECT_NE(log.Text().find(c.logged), std::wstring::npos) << log.Text();
        }
        if (c.code != S_OK)
        {
            // A failing change must not stamp cell C1, even when it names C1's kanban K1.
            EXPECT_EQ(Cell(L"C1").GetCellTimeStamp(), stamp);
        }
    }
    // The no-fill update of K2 succeeded with the unknown cell X9 and left K2 without a cell. K1's
    // category-10 update failed, so K1 keeps C1.
    EXPECT_EQ(Production(L"K2")->GetProductionCellP(), nullptr);
    EXPECT_EQ(Production(L"K1")->GetProductionCellP(), &Cell(L"C1"));
}

TEST_F(BOIKanbanNetList, ADeletedProductionKanbanTakesItsSchedulesAlongAndStampsItsCell)
{
    PDProductionKanban* k1P = Production(L"K1");
    // The single schedule comes from the plant's schedule record for K1.
    ASSERT_EQ(k1P->GetSchedulePV().size(), 1u);
    // Kept after the delete, so its removed flag can still be checked through this pointer.
    PDSchedule* scheduleP = k1P->GetSchedulePV()[0];
    const HCDateTimeEx stamp = Cell(L"C1").GetCellTimeStamp();
    plant_.Changes(boi::productionKanbans) = {
        AsRow(boi::ProductionKanban(L"K1", 1, L"I1", L"C1"), 165, 236, L"D")};
    // The delete arrives through a full pass of the change list, not through Apply.
    ASSERT_EQ(Pass(), S_OK);
    EXPECT_EQ(Database().FindKanban(L"K1", 1), nullptr);
    EXPECT_TRUE(k1P->IsRemoved());
    EXPECT_TRUE(scheduleP->IsRemoved());
    // The cell's schedule count and kanban list both drop K1's entries, so nothing points at the
    // removed kanban.
    EXPECT_EQ(Cell(L"C1").GetNbCSchedule(), 0u);
    EXPECT_TRUE(Cell(L"C1").GetProductionKanbanPV().empty());
    EXPECT_NE(Cell(L"C1").GetCellTimeStamp(), stamp);
    // A cell-less kanban stamps the kanbans without a cell.
    Apply(PD_CLASS_PRODUCTION_KANBAN, PD_NOTIFY_UPDATE, KanbanKey(L"K2"),
          {{L"kbct", Variant(int32_t{30})}, {L"cell", Variant(L"")}});
    // Taken after K2 became cell-less. The delete then shows up through the production-kanbans
    // stamp rather than through any cell stamp.
    const HCDateTimeEx before = Cell(L"M1").GetCellTimeStamp();
    Apply(PD_CLASS_PRODUCTION_KANBAN, PD_NOTIFY_DELETE, KanbanKey(L"K2"));
    EXPECT_TRUE(Database().ProductionKanbansChangedSince(before));
}

TEST_F(BOIKanbanNetList, SupplierKanbanChangesKeepTheFirstDescriptionAndStampEverySupplierConcerned)
{
    PDSupplierKanban* p1P = Supplier(L"P1");
    ASSERT_NE(p1P, nullptr);
    // A move from S1 to S2: both suppliers' boards reload; S2's description is fetched once.
    HCDateTimeEx before = Stamp();
    Apply(PD_CLASS_SUPPLIER_KANBAN, PD_NOTIFY_UPDATE, KanbanKey(L"P1"), {{L"bpid", Variant(L"S2")}});
    EXPECT_TRUE(Database().SupplierChangedSince(L"S1", before));
    EXPECT_TRUE(Database().SupplierChangedSince(L"S2", before));
    // The kanban's own supplier name differs from the supplier's description kept in the loader's
    // map.
    EXPECT_EQ(p1P->GetSupplierName(), L"Supplier name") << "I1||S2 fetched from the ERP";
    auto& loader = dynamic_cast<PDBOISupplierKanban&>(Loader(PD_CLASS_SUPPLIER_KANBAN));
    EXPECT_EQ(loader.GetSuppliersMap().at(L"S2"), L"Supplier two (ERP)");
    // Fetches so far, for comparison after the two moves below.
    const std::size_t fetches = plant_.Manager(boi::purchaseKanbans).CountOf(102);
    // Known from now on: no more fetches, and the first description stays.
    Apply(PD_CLASS_SUPPLIER_KANBAN, PD_NOTIFY_UPDATE, KanbanKey(L"P1"),
          {{L"bpid", Variant(L"S1")}, {L"supt", Variant(L"Other")}});
    Apply(PD_CLASS_SUPPLIER_KANBAN, PD_NOTIFY_UPDATE, KanbanKey(L"P1"), {{L"bpid", Variant(L"S2")}});
    EXPECT_EQ(plant_.Manager(boi::purchaseKanbans).CountOf(102), fetches);
    EXPECT_EQ(loader.GetSuppliersMap().at(L"S1"), L"Supplier one");
    EXPECT_EQ(p1P->GetSupplierName(), L"Supplier name");

    // A release before 1970 is the absent date-time; the same values again stamp nothing.
    Apply(PD_CLASS_SUPPLIER_KANBAN, PD_NOTIFY_UPDATE, KanbanKey(L"P1"),
          {{L"rldt", Variant(L"1969/12/31 23:00:00")}});
    HCDateTimeEx epoch;
    GetEpochDateTime(epoch);
    EXPECT_EQ(p1P->GetReleaseDate(), epoch);
    before = Stamp();
    // The release again maps to the epoch P1 already has, so no change is seen and S2 is not
    // stamped.
    Apply(PD_CLASS_SUPPLIER_KANBAN, PD_NOTIFY_UPDATE, KanbanKey(L"P1"),
          {{L"rldt", Variant(L"1969/12/31 23:00:00")}, {L"kbqt", Variant(5.0)}});
    EXPECT_FALSE(Database().SupplierChangedSince(L"S2", before));

    // The parent only on insert, and only a production kanban.
    struct Case
    {
        // linked says whether a parent must be set; logged says whether the assertion text must
        // appear.
        const wchar_t* kanban;
        int32_t action;
        const wchar_t* parent;
        bool linked;
        bool logged;
    };
    // P2 gets K2 as parent. P3 names a supplier kanban and P4 a kanban the ERP lacks, and both log
    // the refusal. An update of P1 ignores the parent silently.
    const Case cases[] = {
        {L"P2", PD_NOTIFY_INSERT, L"K2", true, false},
        {L"P3", PD_NOTIFY_INSERT, L"P1", false, true},
        {L"P4", PD_NOTIFY_INSERT, L"K7", false, true},
        {L"P1", PD_NOTIFY_UPDATE, L"K2", false, false},
    };
    for (const Case& c : cases)
    {
        // Prints the wide kanban id so each case names itself in a failure.
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.kanban)));
        LogCapture log(1);
        Apply(PD_CLASS_SUPPLIER_KANBAN, c.action, KanbanKey(c.kanban),
              {{L"item", Variant(L"I1")},
               {L"bpid", Variant(L"S1")},
               {L"pkid", Variant(c.parent)},
               {L"pksq", Variant(int32_t{1})}});
        // Supplier(c.kanban) assumes the insert made the kanban; for the update case P1 already
        // exists.
        EXPECT_EQ(Supplier(c.kanban)->GetParentP() != nullptr, c.linked);
        EXPECT_EQ(log.Text().find(L"parentP != NULL") != std::wstring::npos, c.logged) << log.Text();
    }

    // A deleted kanban stamps its supplier, or the supplier-less kanbans.
    before = Stamp();
    // P2 was inserted with supplier S1 above, so its deletion stamps S1.
    Apply(PD_CLASS_SUPPLIER_KANBAN, PD_NOTIFY_DELETE, KanbanKey(L"P2"));
    EXPECT_EQ(Supplier(L"P2"), nullptr);
    EXPECT_TRUE(Database().SupplierChangedSince(L"S1", before));
    // An empty bpid makes P3 supplier-less. Its deletion then stamps the supplier-less kanbans
    // instead of any supplier.
    Apply(PD_CLASS_SUPPLIER_KANBAN, PD_NOTIFY_UPDATE, KanbanKey(L"P3"), {{L"bpid", Variant(L"")}});
    before = Stamp();
    Apply(PD_CLASS_SUPPLIER_KANBAN, PD_NOTIFY_DELETE, KanbanKey(L"P3"));
    EXPECT_TRUE(Database().SupplierKanbansChangedSince(before));
}

TEST_F(BOIKanbanNetList, ScheduleChangesFollowTheErpAndBookTodaysMinutesOnceThroughTheLedger)
{
    PDProductionKanban* k2P = Production(L"K2");
    // A new sequence with nothing completed: made in hours, the kanban and the cell's day stamped.
    Apply(PD_CLASS_SCHEDULE, PD_NOTIFY_INSERT, ScheduleKey(L"K2", 1),
          ScheduleValues(L"M1", L"2024-03-06", 2.0, 10.0, 0.0));
    ASSERT_EQ(k2P->GetSchedulePV().size(), 1u);
    PDSchedule* scheduleP = k2P->GetSchedulePV()[0];
    EXPECT_EQ(scheduleP->GetTimeUnit(), PD_HOURS);
    EXPECT_EQ(scheduleP->GetProductionCellP(), &Cell(L"M1"));
    EXPECT_EQ(scheduleP->GetLineBalanceInfoP(), Cell(L"M1").FindLineBalanceInfo(L"LB1", L""));
    EXPECT_NE(k2P->GetLastUpdate(), HCDateTimeEx::minimum);
    // The cell's day stamp for 2024/03/06 equals K2's own update stamp, since one change stamps
    // both.
    EXPECT_EQ(Cell(L"M1").GetDayTimeStamp(TestDate(L"2024/03/06")), k2P->GetLastUpdate());

    // Moved to the board date: re-sorted, the day it left stamped too.
    const HCDateTimeEx left = Cell(L"M1").GetDayTimeStamp(TestDate(L"2024/03/06"));
    Apply(PD_CLASS_SCHEDULE, PD_NOTIFY_UPDATE, ScheduleKey(L"K2", 1),
          ScheduleValues(L"M1", L"2024-03-04", 2.0, 10.0, 0.0));
    EXPECT_EQ(scheduleP->GetDate(), TestDate(L"2024/03/04"));
    EXPECT_NE(Cell(L"M1").GetDayTimeStamp(TestDate(L"2024/03/06")), left);

    // The booking ledger: a partial completion of today books its minutes once, a larger report
    // only the difference, a delete exactly what was booked.
    struct Step
    {
        const char* name;
        int32_t action;
        double hours;
        double completed;
        double booked;
    };
    // Minutes follow the hours field: 1.5 hours books 90.0. The same report adds nothing; 5 done
    // in 2 hours adds only the 30-minute difference, to 120.0. The delete takes back all 120, and
    // a second delete finds nothing to take back.
    const Step steps[] = {
        {"3 of 10 done in 1.5 hours", PD_NOTIFY_UPDATE, 1.5, 3.0, 90.0},
        {"the same report again", PD_NOTIFY_UPDATE, 1.5, 3.0, 90.0},
        {"5 done in 2 hours", PD_NOTIFY_UPDATE, 2.0, 5.0, 120.0},
        {"deleted", PD_NOTIFY_DELETE, 2.0, 5.0, 0.0},
        {"deleted again", PD_NOTIFY_DELETE, 2.0, 5.0, 0.0},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        // The schedule date is the board date 2024-03-04, so the bookings land in the day Booked
        // reads.
        Apply(PD_CLASS_SCHEDULE, step.action, ScheduleKey(L"K2", 1),
              ScheduleValues(L"M1", L"2024-03-04", step.hours, 10.0, step.completed));
        EXPECT_DOUBLE_EQ(Booked(L"M1"), step.booked);
    }
    EXPECT_TRUE(scheduleP->IsRemoved());
    // The kanban keeps a completion-booked flag after its schedule is gone.
    EXPECT_TRUE(k2P->IsCompletionBooked());
    // A completed quantity makes no schedule; completed in full removes the one there is.
    const long schedules = Database().GetObjectCount(PD_CLASS_SCHEDULE);
    // A new sequence arriving with 4 of 10 already completed makes no schedule, so the count is
    // unchanged.
    Apply(PD_CLASS_SCHEDULE, PD_NOTIFY_INSERT, ScheduleKey(L"K2", 2),
          ScheduleValues(L"M1", L"2024-03-05", 1.0, 10.0, 4.0));
    EXPECT_EQ(Database().GetObjectCount(PD_CLASS_SCHEDULE), schedules);
    // at(0) is K1's plant schedule, the one the full-completion update below removes.
    PDSchedule* k1ScheduleP = Production(L"K1")->GetSchedulePV().at(0);
    {
        LogCapture log(2);
        // Completed 10 of 10 removes the schedule. This path writes no end line.
        Apply(PD_CLASS_SCHEDULE, PD_NOTIFY_UPDATE, ScheduleKey(L"K1", 1),
              ScheduleValues(L"C1", L"2024-03-05", 1.5, 10.0, 10.0));
        EXPECT_EQ(Count(log.Text(), L"NetList Call End"), 0u);
    }
    EXPECT_TRUE(k1ScheduleP->IsRemoved());
    // Removing the schedule also drops it from C1's schedule count.
    EXPECT_EQ(Cell(L"C1").GetNbCSchedule(), 0u);
}

TEST_F(BOIKanbanNetList, AScheduleOfAnUnknownCellIsNotMadeAndOneThereKeepsItsCell)
{
    // K1's loaded schedule, whose cell must stay C1 after the X9 update below.
    PDSchedule* scheduleP = Production(L"K1")->GetSchedulePV().at(0);
    LogCapture log(1);
    // The insert names the unknown cell X9, so K2 gets no schedule.
    Apply(PD_CLASS_SCHEDULE, PD_NOTIFY_INSERT, ScheduleKey(L"K2", 1),
          ScheduleValues(L"X9", L"2024-03-05", 1.0, 10.0, 0.0));
    EXPECT_TRUE(Production(L"K2")->GetSchedulePV().empty());
    // The update still takes the new date 2024-03-07 but keeps cell C1, because X9 is unknown.
    Apply(PD_CLASS_SCHEDULE, PD_NOTIFY_UPDATE, ScheduleKey(L"K1", 1),
          ScheduleValues(L"X9", L"2024-03-07", 1.0, 10.0, 0.0));
    EXPECT_EQ(scheduleP->GetProductionCellP(), &Cell(L"C1"));
    EXPECT_EQ(scheduleP->GetDate(), TestDate(L"2024/03/07"));
    // Both the refused insert and the kept cell log the unknown-cell message, once each.
    EXPECT_EQ(Count(log.Text(), L"names an unknown production cell \"X9\""), 2u) << log.Text();
    // A notification of a kanban the model lacks is dropped.
    const long schedules = Database().GetObjectCount(PD_CLASS_SCHEDULE);
    // K5 is not in the model. The notification is dropped with S_OK and makes no schedule.
    EXPECT_EQ(ApplyFailure(PD_CLASS_SCHEDULE, PD_NOTIFY_INSERT, ScheduleKey(L"K5", 1),
                           ScheduleValues(L"C1", L"2024-03-05", 1.0, 10.0, 0.0)),
              S_OK);
    EXPECT_EQ(Database().GetObjectCount(PD_CLASS_SCHEDULE), schedules);
}

TEST(BOIScheduleLoad, TodaysPartlyCompletedScheduleIsBookedAtLoadAndItsNextReportOnlyAddsTheDifference)
{
    // Sets the board date to 2024/03/04, which makes the schedule's date "today" for booking.
    BoardClock clock(L"2024/03/04");
    BOITestPlant plant;
    plant.Records(boi::items) = {boi::Item(L"I1")};
    plant.Records(boi::calendars) = {boi::Calendar(L"CAL")};
    // The calendar line for the board date gives the cell a working day, so a day booking exists
    // for FindDayBooking.
    plant.Records(boi::calendarLines) = {boi::CalendarLine(L"CAL", L"2024-03-04", 8.0)};
    plant.Records(boi::cells) = {boi::Cell(L"M1", 10)};
    plant.Records(boi::resources) = {boi::Resource(L"M1", 1)};
    plant.Records(boi::lineBalances) = {boi::LineBalance(L"M1", L"", L"LB1")};
    plant.Records(boi::productionKanbans) = {boi::ProductionKanban(L"K1", 1, L"I1", L"M1")};
    // 1.5 hours of work reported on the board date.
    plant.Records(boi::schedules) = {boi::Schedule(L"K1", 1, 1, L"M1", L"LB1", L"2024-03-04", 4.0)};
    // A standalone plant without the fixture: Connect and then Load must run before the database
    // holds the cell and kanban.
    plant.Connect();
    plant.Load();
    PDProductionCell* cellP = plant.Database().FindProductionCell(L"M1");
    // Dereferences the booking without a check. That relies on the load having made the board
    // date's booking for M1.
    const auto booked = [&] { return cellP->FindDayBooking(TestDate(L"2024/03/04"))->repERP[0].Value(); };
    // The load itself books the partial completion already reported: 90 minutes.
    EXPECT_DOUBLE_EQ(booked(), 90.0);
    PDNotification notification(PD_CLASS_SCHEDULE, PD_NOTIFY_UPDATE);
    // The same key fields as ScheduleKey(L"K1", 1), set on a notification built by hand rather
    // than through the fixture's Apply.
    for (const auto& [name, value] :
         Fields{{L"kbid", Variant(L"K1")}, {L"kbsq", Variant(int32_t{1})}, {L"sseq", Variant(int32_t{1})}})
        notification.SetKeyField(name, value);
    for (const auto& [name, value] : ScheduleValues(L"M1", L"2024-03-04", 2.5, 10.0, 6.0))
        notification.SetValueField(name, value);
    // Applied through the class from the database's meta data, with no change list involved.
    plant.Database().GetMetaP()->GetClassP(PD_CLASS_SCHEDULE)->ApplyNotification(&notification);
    // The report grows to 2.5 hours, 150 minutes, and the booking is raised by only the 60-minute
    // difference, to 150.0.
    EXPECT_DOUBLE_EQ(booked(), 150.0);
    // The same notification, now a delete, takes back exactly the 150 minutes booked.
    notification.SetAction(PD_NOTIFY_DELETE);
    plant.Database().GetMetaP()->GetClassP(PD_CLASS_SCHEDULE)->ApplyNotification(&notification);
    EXPECT_DOUBLE_EQ(booked(), 0.0);
}

namespace
{
// A schedule-history record: a completion of the kanban's work on the cell.
ComPtr<FakeDispatch> Completion(const wchar_t* prmCell, const wchar_t* prmKanban, double prmHours,
                                const wchar_t* prmAt)
{
    // Cell, kanban, two sequences of 1 and the hours are answered under their dispatch ids.
    ComPtr<FakeDispatch> recordP = FakeDispatch::Record({{161, Variant(prmCell)},
                                                         {107, Variant(prmKanban)},
                                                         {121, Variant(int32_t{1})},
                                                         {117, Variant(int32_t{1})},
                                                         {155, Variant(prmHours)}});
    // The completion time prmAt is answered as a date object under two ids.
    recordP->OnObject(135, FakeComponents::Date(prmAt));
    recordP->OnObject(150, FakeComponents::Date(prmAt));
    return recordP;
}

// Fixture for the completed-schedule list. Its kanban-history fetch lets a completion name a
// kanban the model no longer holds.
class BOICompletedNetList : public BOINetList
{
protected:
    BOICompletedNetList()
        : BOINetList(
              [](BOITestPlant& prmPlant)
              {
                  // K1 in M1 is the only kanban the model holds. K30 and K40 exist only in the
                  // history.
                  prmPlant.Records(boi::productionKanbans) = {boi::ProductionKanban(L"K1", 1, L"I1", L"M1")};
                  // Seen at load and again by the first pass.
                  prmPlant.Records(boi::scheduleHistory) = {
                      Completion(L"M1", L"K1", 1.5, L"2024/03/04 08:02:00")};
                  // The kanban history: K30 was a replenishment kanban, K40 a one-time one.
                  prmPlant.Manager(boi::kanbanHistory)
                      .On(102,
                          [](const std::vector<Variant>& prmArgs, Variant& prmResult)
                          {
                              // Only K30 and K40 are answered, with 30 and 40 under one id. Any
                              // other id, such as K99, gets an empty result and S_OK.
                              const std::wstring id = BstrToWide(prmArgs.at(0).bstrVal);
                              if (id == L"K30" || id == L"K40")
                              {
                                  prmResult.vt = VT_DISPATCH;
                                  prmResult.pdispVal =
                                      FakeDispatch::Record({{194, Variant(int32_t{id == L"K30" ? 30 : 40})}})
                                          .Detach();
                              }
                              return S_OK;
                          });
              })
    {
    }
    // Dereferences the M1 day booking of the board date; it presumes the load made that booking.
    const PDDayBooking& Booking() { return *Cell(L"M1").FindDayBooking(TestDate(L"2024/03/04")); }
};
} // namespace

TEST_F(BOICompletedNetList, ACompletionIsBookedOnceByItsKanbansPolicyAndOnlyWithinItsPeriod)
{
    // The history record's 1.5 hours were booked by the load: 90 minutes of replenishment time.
    EXPECT_DOUBLE_EQ(Booking().repERP[0].Value(), 90.0);
    ASSERT_EQ(Pass(), S_OK);
    EXPECT_DOUBLE_EQ(Booking().repERP[0].Value(), 90.0) << "booked at load already";

    // Minutes and seconds past the hour of the round; the period is [hh:10:00, hh:15:00).
    struct Case
    {
        const wchar_t* kanban;
        const wchar_t* at;
        double replenishment;
        double oneTime;
    };
    // Each completion is 1.0 hour, so a booked case adds 60 minutes. The second K1 at 10:00 is the
    // same completion and adds nothing. 15:00 is the open end of the period and 09:59 falls before
    // its start, so neither books.
    const Case cases[] = {
        {L"K30", L"10:00", 60.0, 0.0}, {L"K40", L"11:00", 0.0, 60.0}, {L"K99", L"12:00", 0.0, 0.0},
        {L"K1", L"10:00", 60.0, 0.0},  {L"K1", L"10:00", 0.0, 0.0}, // the same completion again
        {L"K1", L"15:00", 0.0, 0.0},                                // at the period's end: the next period's
        {L"K1", L"09:59", 0.0, 0.0},                                // before its start
    };
    // Both the period and the ERP's completion texts are in the local zone.
    for (const auto& [zone, hour] :
         {std::pair{"UTC", L"2024/03/04 08:"}, std::pair{"America/New_York", L"2024/03/04 09:"}})
    {
        // The zone holds only for this iteration; the guard's destructor restores it.
        const ZoneGuard guard(zone);
        const std::wstring prefix = hour;
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(zone) + " " +
                         ::testing::PrintToString(std::wstring(c.kanban) + L" " + c.at));
            // Both booking kinds are read before the case, so each check compares only this case's
            // addition.
            const double replenishment = Booking().repERP[0].Value();
            const double oneTime = Booking().oneTimeERP[0].Value();
            // The history holds only this case's completion, so the pass sees one record.
            plant_.Records(boi::scheduleHistory) = {
                Completion(L"M1", c.kanban, 1.0, (prefix + c.at).c_str())};
            LogCapture log(2);
            // The period is [hh:10:00, hh:15:00) in the guarded zone, parsed by Time in the local
            // zone.
            Loader(PD_CLASS_COMPLETE_SCHEDULE)
                .GetNetList(Time((prefix + L"10:00").c_str()), Time((prefix + L"15:00").c_str()));
            // The notifications are applied and the queue cleared in every case, so none carry
            // into the next case.
            for (PDNotification* notificationP : Database().GetNotificationPV())
                Loader(PD_CLASS_COMPLETE_SCHEDULE).ApplyNotification(notificationP);
            Database().ClearNotifications();
            EXPECT_DOUBLE_EQ(Booking().repERP[0].Value() - replenishment, c.replenishment);
            EXPECT_DOUBLE_EQ(Booking().oneTimeERP[0].Value() - oneTime, c.oneTime);
            // K99 is found neither in the model nor in the history. It books nothing and logs its
            // key instead.
            if (std::wstring(c.kanban) == L"K99")
            {
                EXPECT_NE(log.Text().find(L"Complete Schedule without kanban or kanbanHistory: K99:1"),
                          std::wstring::npos);
            }
        }
    }
    // A cell the model lacks.
    EXPECT_EQ(
        ApplyFailure(PD_CLASS_COMPLETE_SCHEDULE, PD_NOTIFY_INSERT,
                     {{L"cell", Variant(L"X9")}, {L"kbid", Variant(L"K1")}, {L"kbsq", Variant(int32_t{1})}},
                     {{L"dutn", Variant(1.0)}, {L"cdat", Variant(L"2024/03/04 08:20:00")}}),
        PD_E_CELL_NOT_FOUND);
}
