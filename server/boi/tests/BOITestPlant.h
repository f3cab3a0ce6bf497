#pragma once
// A business-object database over fake ERP managers: every manager of the seventeen classes is
// registered under its ProgID and answers its BusComponent and end-of-read calls; each load query
// answers a fresh enumeration of the records the test put under the ProgID, and each change-list call
// one of the change rows the test put there. The change lists' input, output and parameter objects
// are registered too ("in", "out", "parameter" in the call log); the criteria and the period are the
// test's.
#include "boi/PDBOIDatabase.h"
#include "boi/tests/FakeComponents.h"
#include "model/tests/support/LogCapture.h"

#include "halcyn/HCConfigFile.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace boi
{
constexpr const wchar_t* items = L"Q77bkvpsmItems.ItemsManager";
constexpr const wchar_t* calendars = L"Q77bkvcomCalendars.CalendarsManager";
constexpr const wchar_t* calendarLines = L"Q77bkvcomCalendarLines.CalendarLinesManager";
constexpr const wchar_t* cells = L"Q77bkvpcdProductionCells.ProductionCellsManager";
constexpr const wchar_t* assignments = L"Q77bkvpcdCellAssignments.CellAssignmentsManager";
constexpr const wchar_t* lineBalances = L"Q77bkvpcdLineBalanceInfo.LineBalanceInfoManager";
constexpr const wchar_t* resources = L"Q77bkvpcdResources.ResourcesManager";
constexpr const wchar_t* adjustments = L"Q77bkvpcdAdjustments.AdjustmentsManager";
constexpr const wchar_t* salesOrders = L"Q77bkvkanSalesOrders.SalesOrdersManager";
constexpr const wchar_t* productionKanbans = L"Q77bkvkanProductionKanbans.ProductionKanbansManager";
constexpr const wchar_t* purchaseKanbans = L"Q77bkvkanPurchaseKanbans.PurchaseKanbansManager";
constexpr const wchar_t* schedules = L"Q77bkvpcdSchedules.SchedulesManager";
constexpr const wchar_t* scheduleHistory = L"Q77bkvpcdScheduleHistory.ScheduleHistoryManager";
constexpr const wchar_t* kanbanHistory = L"Q77bkvkanKanbanHistory.KanbanHistoryManager";
constexpr const wchar_t* remarks = L"Q77bkvcomRemarks.RemarksManager";

// The ERP records of the plant, one builder per kind, with the fields a load reads.
ComPtr<FakeDispatch> Item(const wchar_t* prmCode);
ComPtr<FakeDispatch> Calendar(const wchar_t* prmCode);
ComPtr<FakeDispatch> CalendarLine(const wchar_t* prmCalendar, const wchar_t* prmDate, double prmHours);
// Type 10 mixed-model, 20 multi-model.
ComPtr<FakeDispatch> Cell(const wchar_t* prmCode, int32_t prmType, const wchar_t* prmCalendar = L"CAL",
                          double prmExtraTime = 0.0, int32_t prmTimeUnit = 20);
ComPtr<FakeDispatch> Resource(const wchar_t* prmCell, int32_t prmSeqNo);
ComPtr<FakeDispatch> LineBalance(const wchar_t* prmCell, const wchar_t* prmItem, const wchar_t* prmId);
ComPtr<FakeDispatch> SalesOrder(const wchar_t* prmOrder, int32_t prmPosition);
ComPtr<FakeDispatch> ProductionKanban(const wchar_t* prmId, int32_t prmSeqNo, const wchar_t* prmItem,
                                      const wchar_t* prmCell);
ComPtr<FakeDispatch> PurchaseKanban(const wchar_t* prmId, int32_t prmSeqNo, const wchar_t* prmItem,
                                    const wchar_t* prmSupplier, const wchar_t* prmDescription);
ComPtr<FakeDispatch> Schedule(const wchar_t* prmKanban, int32_t prmKanbanSeqNo, int32_t prmSeqNo,
                              const wchar_t* prmCell, const wchar_t* prmLineBalance, const wchar_t* prmDate,
                              double prmCompleted);
ComPtr<FakeDispatch> Remark(const wchar_t* prmCode, const wchar_t* prmDescription, int32_t prmType);
} // namespace boi

class BOITestPlant
{
public:
    // The ERP clock answers these times in turn.
    explicit BOITestPlant(std::vector<std::wstring> prmClockTimes = {L"2024/03/04 08:00:00"});
    ~BOITestPlant();

    // The records a load query of the manager answers.
    std::vector<ComPtr<FakeDispatch>>& Records(const wchar_t* prmProgId) { return records_[prmProgId]; }
    // The rows every change-list call of the manager answers.
    std::vector<ComPtr<FakeDispatch>>& Changes(const wchar_t* prmProgId) { return changes_[prmProgId]; }
    // The fake manager of the ProgID (shared by every class that uses it).
    FakeDispatch& Manager(const wchar_t* prmProgId);
    FakeComponents& Fakes() { return fakes_; }

    // A database with its BusComponent "ACME", the settings, seventeen tables and classes.
    PDBOIDatabase& Connect(const std::wstring& prmSettings = L"[DatabaseConnection]\nNetListRefreshRate=0\n");
    PDBOIDatabase& Database() { return *databaseP_; }
    void Load() { databaseP_->Load(); }

private:
    FakeComponents fakes_;
    std::map<std::wstring, std::vector<ComPtr<FakeDispatch>>> records_;
    std::map<std::wstring, std::vector<ComPtr<FakeDispatch>>> changes_;
    std::vector<ComPtr<FakeDispatch>> netListObjects_;
    std::map<std::wstring, ComPtr<FakeDispatch>> managers_;
    std::unique_ptr<PDBOIDatabase> databaseP_;
};
