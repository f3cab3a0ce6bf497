/*
 * Builds the fake side of a business-object database for tests: a table of manager ProgIDs with
 * the DISPIDs each manager answers, one builder per record kind, and a plant that registers one
 * fake manager per table row plus three net-list objects, all writing to one shared call log. Load
 * queries and change-list calls answer enumerations over vectors the test fills through Records
 * and Changes. Those vectors are read when each call is made, so records added after construction
 * but before Load are served. Connect has to run before Load or Database, because both dereference
 * the database it creates.
 */
#include "boi/tests/BOITestPlant.h"

#include "boi/PDBOIClass.h"
#include "model/PDMeta.h"

namespace
{
// One row per fake manager: its ProgID and the DISPIDs it answers for busComponent, query, end and
// changeList, where -1 means no answer, so such a call gets DISP_E_MEMBERNOTFOUND from
// FakeDispatch::Invoke.
struct ManagerCalls
{
    const wchar_t* progId;
    DISPID busComponent;
    DISPID query;
    DISPID end;
    DISPID changeList;
};

// Several ProgIDs share the same DISPIDs, but each still gets its own manager object;
// kanbanHistory answers only its busComponent call, and scheduleHistory has no change list.
const ManagerCalls theManagers[] = {
    {boi::items, 114, 133, 120, 131},           {boi::calendars, 116, 101, 123, 134},
    {boi::calendarLines, 117, 102, 124, 135},   {boi::cells, 115, 101, 121, 132},
    {boi::assignments, 115, 101, 121, 132},     {boi::lineBalances, 115, 101, 121, 132},
    {boi::resources, 115, 101, 121, 132},       {boi::adjustments, 115, 101, 121, 132},
    {boi::salesOrders, 115, 108, 121, 132},     {boi::productionKanbans, 114, 101, 120, 132},
    {boi::purchaseKanbans, 114, 101, 121, 133}, {boi::schedules, 116, 101, 123, 134},
    {boi::scheduleHistory, 114, 101, 120, -1},  {boi::kanbanHistory, 115, -1, -1, -1},
    {boi::remarks, 118, 101, 124, 135},
};

// An answer of a fresh enumeration over the records.
FakeDispatch::Answer Enumerating(std::vector<ComPtr<FakeDispatch>>& prmRecords)
{
    // The enumeration is built on each call from the vector as it stands then, so every query
    // starts at the first record and sees records the test added after the constructor ran.
    return [&prmRecords](const std::vector<Variant>&, Variant& prmResult)
    {
        ComPtr<FakeDispatch> enumP = FakeDispatch::Enumeration(prmRecords);
        prmResult.vt = VT_DISPATCH;
        // Detach hands the enumeration's reference to the result, which the caller releases.
        prmResult.pdispVal = enumP.Detach();
        return S_OK;
    };
}
} // namespace

namespace boi
{
// Answers the code under one DISPID and "Item " plus the code under another, so Item(L"I1")
// describes itself as "Item I1"; the remaining fields are the same for every item.
ComPtr<FakeDispatch> Item(const wchar_t* prmCode)
{
    return FakeDispatch::Record({{144, Variant(prmCode)},
                                 {173, Variant(std::wstring(L"Item ") + prmCode)},
                                 {116, Variant(int32_t{10})},
                                 {166, Variant(L"W1")},
                                 {169, Variant(2.0)},
                                 {151, Variant(int32_t{10})}});
}

ComPtr<FakeDispatch> Calendar(const wchar_t* prmCode)
{
    return FakeDispatch::Record({{109, Variant(prmCode)}});
}

// prmDate is answered as plain text, not as a converter date object, and prmHours as a double.
ComPtr<FakeDispatch> CalendarLine(const wchar_t* prmCalendar, const wchar_t* prmDate, double prmHours)
{
    return FakeDispatch::Record(
        {{115, Variant(prmCalendar)}, {118, Variant(prmDate)}, {147, Variant(prmHours)}});
}

// By default the cell is on calendar "CAL" with no extra time; as with Item, its description is
// the code with a "Cell " prefix.
ComPtr<FakeDispatch> Cell(const wchar_t* prmCode, int32_t prmType, const wchar_t* prmCalendar,
                          double prmExtraTime, int32_t prmTimeUnit)
{
    return FakeDispatch::Record({{146, Variant(prmCode)},
                                 {136, Variant(std::wstring(L"Cell ") + prmCode)},
                                 {108, Variant(prmType)},
                                 {117, Variant(prmCalendar)},
                                 {104, Variant(prmExtraTime)},
                                 {124, Variant(prmTimeUnit)},
                                 {120, Variant(int32_t{10})}});
}

// Only the cell and sequence number vary; the other fields, including one answered as an empty
// string, are shared by every resource.
ComPtr<FakeDispatch> Resource(const wchar_t* prmCell, int32_t prmSeqNo)
{
    return FakeDispatch::Record({{143, Variant(prmCell)},
                                 {113, Variant(prmSeqNo)},
                                 {128, Variant(L"2024-01-01")},
                                 {127, Variant(L"")},
                                 {145, Variant(int32_t{2})},
                                 {146, Variant(int32_t{3})},
                                 {114, Variant(100.0)}});
}

// An empty prmItem, as for M1 in the change-list fixture, is answered as an empty string rather
// than left out.
ComPtr<FakeDispatch> LineBalance(const wchar_t* prmCell, const wchar_t* prmItem, const wchar_t* prmId)
{
    return FakeDispatch::Record({{151, Variant(prmCell)},
                                 {125, Variant(prmItem)},
                                 {108, Variant(prmId)},
                                 {130, Variant(L"")},
                                 {127, Variant(L"")},
                                 {135, Variant(int32_t{10})},
                                 {147, Variant(1.5)},
                                 {122, Variant(3.0)},
                                 {128, Variant(int32_t{20})},
                                 {123, Variant(int32_t{2})}});
}

// A sales-order line keyed by order and position, for example ORD1 and 2.
ComPtr<FakeDispatch> SalesOrder(const wchar_t* prmOrder, int32_t prmPosition)
{
    return FakeDispatch::Record(
        {{135, Variant(prmOrder)}, {121, Variant(prmPosition)}, {165, Variant(L"2024-03-20")}});
}

// Two of the fields answer an empty variant rather than a value, so whoever reads them sees
// VT_EMPTY.
ComPtr<FakeDispatch> ProductionKanban(const wchar_t* prmId, int32_t prmSeqNo, const wchar_t* prmItem,
                                      const wchar_t* prmCell)
{
    return FakeDispatch::Record({{116, Variant(prmId)},
                                 {147, Variant(prmSeqNo)},
                                 {163, Variant(prmItem)},
                                 {111, Variant(L"")},
                                 {146, Variant(int32_t{0})},
                                 {201, Variant(L"W1")},
                                 {246, Variant(10.0)},
                                 {132, Variant(L"2024-03-04")},
                                 {107, Variant(L"2024-03-06")},
                                 {150, Variant(prmCell)},
                                 {106, Variant()},
                                 {141, Variant(int32_t{20})},
                                 {193, Variant(L"")},
                                 {239, Variant(L"P1")},
                                 {117, Variant(L"")},
                                 {215, Variant(int32_t{0})},
                                 {198, Variant(int32_t{10})},
                                 {217, Variant(int32_t{10})},
                                 {241, Variant(0.0)},
                                 {181, Variant(int32_t{20})},
                                 {172, Variant()}});
}

// The supplier and description come from the caller; every other field, among them three empty
// variants, is fixed.
ComPtr<FakeDispatch> PurchaseKanban(const wchar_t* prmId, int32_t prmSeqNo, const wchar_t* prmItem,
                                    const wchar_t* prmSupplier, const wchar_t* prmDescription)
{
    return FakeDispatch::Record({{123, Variant(prmId)},
                                 {169, Variant(prmSeqNo)},
                                 {194, Variant(prmItem)},
                                 {241, Variant(L"")},
                                 {167, Variant(int32_t{0})},
                                 {280, Variant(L"W1")},
                                 {297, Variant(5.0)},
                                 {139, Variant(L"2024-03-04")},
                                 {108, Variant(L"2024-03-08")},
                                 {213, Variant(L"")},
                                 {116, Variant(L"")},
                                 {302, Variant(1.0)},
                                 {164, Variant(2.0)},
                                 {110, Variant(3.0)},
                                 {107, Variant()},
                                 {275, Variant()},
                                 {175, Variant(prmSupplier)},
                                 {155, Variant(int32_t{20})},
                                 {227, Variant(L"")},
                                 {288, Variant(L"")},
                                 {124, Variant(L"")},
                                 {285, Variant(int32_t{0})},
                                 {230, Variant(int32_t{10})},
                                 {252, Variant(int32_t{10})},
                                 {121, Variant(L"Supplier name")},
                                 {245, Variant(L"PO1")},
                                 {239, Variant(int32_t{1})},
                                 {133, Variant(prmDescription)}});
}

// The caller picks the kanban key, cell, line balance, date text and prmCompleted; the remaining
// fields are constants shared by every schedule.
ComPtr<FakeDispatch> Schedule(const wchar_t* prmKanban, int32_t prmKanbanSeqNo, int32_t prmSeqNo,
                              const wchar_t* prmCell, const wchar_t* prmLineBalance, const wchar_t* prmDate,
                              double prmCompleted)
{
    return FakeDispatch::Record({{107, Variant(prmKanban)},
                                 {122, Variant(prmKanbanSeqNo)},
                                 {106, Variant(prmSeqNo)},
                                 {138, Variant(prmDate)},
                                 {162, Variant(prmCell)},
                                 {112, Variant(prmLineBalance)},
                                 {157, Variant(1.5)},
                                 {117, Variant(int32_t{1})},
                                 {105, Variant(1.0)},
                                 {158, Variant(10.0)},
                                 {164, Variant(prmCompleted)}});
}

// The code and the description are each answered under two DISPIDs, so either getter reads the
// same value.
ComPtr<FakeDispatch> Remark(const wchar_t* prmCode, const wchar_t* prmDescription, int32_t prmType)
{
    return FakeDispatch::Record({{123, Variant(prmCode)},
                                 {116, Variant(prmCode)},
                                 {105, Variant(prmDescription)},
                                 {121, Variant(prmDescription)},
                                 {111, Variant(prmType)}});
}
} // namespace boi

BOITestPlant::BOITestPlant(std::vector<std::wstring> prmClockTimes)
{
    // The converter and the clock are registered before any manager, and the clock answers
    // prmClockTimes in turn.
    fakes_.RegisterServices(std::move(prmClockTimes));
    for (const ManagerCalls& manager : theManagers)
    {
        // Every manager writes to the shared call log, with its ProgID as its label.
        ComPtr<FakeDispatch> managerP = FakeDispatch::Make(manager.progId, fakes_.Log());
        managerP->On(manager.busComponent, Variant());
        // Calls whose DISPID is -1 are given no answer.
        if (manager.end != -1)
            managerP->On(manager.end, Variant());
        // records_[...] creates the vector now if it is missing; std::map keeps its address
        // stable, so the reference held by the answer stays valid while the test fills Records
        // later.
        if (manager.query != -1)
            managerP->On(manager.query, Enumerating(records_[manager.progId]));
        if (manager.changeList != -1)
            managerP->On(manager.changeList, Enumerating(changes_[manager.progId]));
        // The registration hands out this same object on every creation, so all classes reading
        // one ProgID share its answers and its call counts.
        fakes_.Register(manager.progId, managerP.get());
        // Kept here so Manager can return it for a test to add or override answers.
        managers_[manager.progId] = managerP;
    }
    // Each of the three net-list objects answers only the DISPIDs listed for it, each with an
    // empty variant; any other call fails as DISP_E_MEMBERNOTFOUND.
    const struct
    {
        const wchar_t* progId;
        const wchar_t* label;
        std::vector<DISPID> calls;
    } netListObjects[] = {{PDBOIClass::theNetListInProgId, L"in", {102}},
                          {PDBOIClass::theNetListOutProgId, L"out", {108, 110}},
                          {PDBOIClass::theNetListParameterProgId, L"parameter", {105, 116, 118}}};
    for (const auto& object : netListObjects)
    {
        // Their labels, not their ProgIDs, appear in the call log.
        ComPtr<FakeDispatch> objectP = FakeDispatch::Make(object.label, fakes_.Log());
        for (DISPID id : object.calls)
            objectP->On(id, Variant());
        fakes_.Register(object.progId, objectP.get());
        netListObjects_.push_back(objectP);
    }
}

BOITestPlant::~BOITestPlant()
{
    // The database is released first, while the fake managers and component registrations are
    // still alive; fakes_ revokes those and uninitialises the thread only afterwards.
    databaseP_.reset();
}

FakeDispatch& BOITestPlant::Manager(const wchar_t* prmProgId)
{
    // at throws std::out_of_range for a ProgID that is not in the manager table.
    return *managers_.at(prmProgId).get();
}

PDBOIDatabase& BOITestPlant::Connect(const std::wstring& prmSettings)
{
    // A new database replaces any earlier one, so a second Connect drops the first together with
    // anything that referred into it.
    databaseP_ = std::make_unique<PDBOIDatabase>();
    auto configP = std::make_shared<HCConfigFile>();
    // prmSettings is parsed as config text and attached to the database's meta object before
    // Connect and CreateClasses run.
    configP->LoadFromText(prmSettings);
    databaseP_->GetMetaP()->SetConfigFile(configP);
    // The refresh rate is set to zero here, whatever the settings text says.
    databaseP_->SetNetListRefreshRate(0);
    databaseP_->SetBusComponent(L"ACME");
    databaseP_->Connect(L"", L"", L"", L"", L"");
    databaseP_->CreateClasses();
    return *databaseP_;
}
