#pragma once
// The test back end: a database over the tables of a TestPlant, whose loader classes build the
// model objects from those rows as the real back ends do from theirs (finders for the references,
// AddObject, the indexes at the end of a class). The refresh pass is a hook the test sets.
//
// To give a new entity a table: a row type and builder in TestPlant, a Load function here and its
// line in CreateClasses.
#include "model/tests/support/TestClass.h"
#include "model/tests/support/TestPlant.h"

#include "model/PDDatabase.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

class TestDatabase : public PDDatabase
{
public:
    explicit TestDatabase(TestPlant prmPlant = TestPlant()) : plant_(std::move(prmPlant)) {}
    ~TestDatabase() override;

    void Connect(const HCString&, const HCString&, const HCString&, const HCString&,
                 const HCString&) override;
    void Load() override;
    void CreateClasses() override;
    // Runs the hook, then counts the pass.
    void ApplyNetList() override;
    long HoldKanban(PDProductionKanban*, const HCString&, bool&) override { return 0; }
    // One line per reason-code row.
    void GetReasonCodesXML(HCString& prmText) override;
    // The back end's share of a change runs the test's hook, which may throw as a refusing back
    // end does; without a hook it writes nowhere, as the OLE DB back end.
    void WriteLineBalance(PDProductionCell* prmCellP, const HCDateEx& prmDate,
                          PDLineBalanceInfo* prmLineBalanceInfoP, const HCString& prmItemCode) override;
    void WriteSchedulerAssistantUpdate(const HCPointerVector<PDKanban>& prmKanbanPV) override;
    using LineBalanceHook =
        std::function<void(PDProductionCell*, const HCDateEx&, PDLineBalanceInfo*, const HCString&)>;
    using SchedulerUpdateHook = std::function<void(const HCPointerVector<PDKanban>&)>;
    void SetWriteLineBalance(LineBalanceHook prmHook) { writeLineBalance_ = std::move(prmHook); }
    void SetWriteSchedulerAssistantUpdate(SchedulerUpdateHook prmHook)
    {
        writeSchedulerAssistantUpdate_ = std::move(prmHook);
    }
    // The renumbering of a flow line answers the hook's code; 0, as the OLE DB back end, without one.
    using FlowLineHook = std::function<HRESULT(PDProductionCell*, const HCDateEx&, int32_t)>;
    HRESULT RescheduleFlowLine(PDProductionCell* prmCellP, const HCDateEx& prmDate,
                               int32_t prmFlowLine) override
    {
        return rescheduleFlowLine_ ? rescheduleFlowLine_(prmCellP, prmDate, prmFlowLine) : 0;
    }
    void SetRescheduleFlowLine(FlowLineHook prmHook) { rescheduleFlowLine_ = std::move(prmHook); }

    // Set before the refresh thread starts.
    void SetApplyNetList(std::function<void()> prmHook) { applyNetList_ = std::move(prmHook); }
    int GetPassCount() const;
    // Waits until at least prmCount passes have ended; false when the time ran out first.
    bool WaitForPasses(int prmCount, std::chrono::milliseconds prmTimeout) const;

    const TestPlant& GetPlant() const { return plant_; }
    TestClass* GetTestClassP(int32_t prmClsId) const;

private:
    void LoadItems(TestClass& prmClass);
    void LoadCalendars(TestClass& prmClass);
    void LoadCalendarLines(TestClass& prmClass);
    void LoadCells(TestClass& prmClass, int32_t prmCellType);
    void LoadCellAssignments(TestClass& prmClass);
    void LoadResources(TestClass& prmClass);
    void LoadAdjustments(TestClass& prmClass);
    void LoadSalesOrders(TestClass& prmClass);
    void LoadProductionKanbans(TestClass& prmClass);
    void LoadSupplierKanbans(TestClass& prmClass);
    void LoadReasonCodes(TestClass& prmClass);
    void LoadLineBalances(TestClass& prmClass);
    void LoadSchedules(TestClass& prmClass);
    // Kanbans, once both kinds are loaded: the indexes, then the parent links.
    void LoadKanbans(TestClass& prmClass);
    void LinkParents(const std::vector<TestKanbanRow>& prmRows);
    template <class T, class Row, class Fill>
    void LoadCellParts(TestClass& prmClass, const std::vector<Row>& prmRows, Fill prmFill);
    PDSalesOrder* FindOrderOf(const TestKanbanRow& prmRow);
    static void FillKanban(PDKanban& prmKanban, const TestKanbanRow& prmRow, PDItem* prmItemP);

    TestPlant plant_;
    std::function<void()> applyNetList_;
    LineBalanceHook writeLineBalance_;
    SchedulerUpdateHook writeSchedulerAssistantUpdate_;
    FlowLineHook rescheduleFlowLine_;
    mutable std::mutex passMutex_;
    mutable std::condition_variable passEnded_;
    int passCount_ = 0;
};
