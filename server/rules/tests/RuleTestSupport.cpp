/*
 * Builds the fixture for the rule tests: a small plant loaded into a test database, one request
 * with its lock manager and run context, and a runner that resolves goals through the
 * knowledge-base parser with C++ objects bound in. SetUp loads the plant, shortens the lock
 * retries, then creates the run. The run's destructor unlocks and releases its request, so it has
 * to be destroyed before the database it points at.
 */
#include "rules/tests/RuleTestSupport.h"

#include "model/PDSchedule.h"
#include "rules/PDRuleBinding.h"

#include "deducta/DXAPIGoalException.h"
#include "deducta/DXAccessParser.h"
#include "deducta/DXCPPObjectHolder.h"

TestPlant RulePlant()
{
    TestPlant plant;
    plant.Item(L"A").Calendar(L"CAL").MixedCell(L"C1", L"CAL").Resource(L"C1", 1, 1, 1);
    for (const wchar_t* day : {L"2024/03/04", L"2024/03/05", L"2024/03/06", L"2024/03/07"})
        plant.CalendarLine(L"CAL", day, 8);
    plant.LineBalance(L"C1", L"LB", 1, 10, 0);
    plant.ProductionKanban(L"K0", 1, L"A", L"C1").Quantity(3);
    plant.ProductionKanban(L"K1", 1, L"A", L"C1").Quantity(2).Schedule(L"K1", 1, L"2024/03/05", 2, L"LB");
    // back() is the entry the line above just added, so these two lines edit K1 only; they must
    // stay ahead of the K2 line, which appends another kanban.
    plant.schedules.back().productionOrderNumber = 12.75;
    plant.productionKanbans.back().dueDate = TestDate(L"2024/03/06");
    plant.ProductionKanban(L"K2", 1, L"A", L"C1").Parent(L"K1", 1);
    plant.SupplierKanban(L"S1", 1, L"A", L"SUP").OneTime();
    return plant;
}

DXParser* RuleParser(DXTransaction& prmTransaction, const wchar_t* prmName)
{
    // Called on every parser creation, so each RuleRun's parser is built after the C++ types that
    // Run wraps in holders are registered.
    RegisterCppMeta();
    // No such configuration: the base is found by its name beside it.
    return DXAccessParser(&prmTransaction, prmName)
        .GetParser(HCString::FromUtf8(RULES_KB_DIR) + L"/none.ini", false);
}

const HCString& RuleOutcome::operator[](const wchar_t* prmName) const
{
    // A static fallback lets a reference be returned for a name that was never bound.
    static const HCString none = L"<unbound>";
    auto pos = values.find(prmName);
    return pos != values.end() ? pos->second : none;
}

// context_ starts with handle 0 because handle_ is filled only by CreateRequestStatus in the body,
// which then replaces the context; parserP_ can use transaction_ because transaction_ is declared
// before it.
RuleRun::RuleRun(PDDatabase* prmDatabaseP)
    : databaseP_(prmDatabaseP), manager_(prmDatabaseP), context_(prmDatabaseP, 0, &manager_),
      parserP_(RuleParser(transaction_))
{
    databaseP_->CreateRequestStatus(handle_);
    context_ = PDRunContext(prmDatabaseP, handle_, &manager_);
}

RuleRun::~RuleRun()
{
    // Unlocking first keeps a lock the test left held from outliving its request; a second Unlock
    // leaves the count at 0.
    manager_.Unlock();
    databaseP_->ReleaseRequestStatus(handle_);
}

RuleOutcome RuleRun::Run(const HCString& prmGoal, const std::map<HCString, PDKanban*>& prmObjects)
{
    PDRunContext::Scope scope(context_);
    RuleOutcome outcome;
    // The holders are declared before the try, so they outlive the goal built inside it, which is
    // destroyed first.
    std::unique_ptr<DXVirtualCPPObjectHolder> database(
        DXObjectType::Of<PDDatabase>().NewHolder(databaseP_, false));
    std::unique_ptr<DXVirtualCPPObjectHolder> manager(
        DXObjectType::Of<PDDBLockManager>().NewHolder(&manager_, false));
    std::vector<std::unique_ptr<DXVirtualCPPObjectHolder>> objects;
    try
    {
        EXPECT_NE(parserP_, nullptr);
        DXAPIGoal goal(&transaction_, parserP_, prmGoal);
        for (const HCString& name : goal.GetVariableNames())
        {
            // Db, LM and H are reserved: a kanban passed under one of these names is never bound,
            // and any other unpassed name becomes a string output.
            if (name == L"Db")
                DXAPIBindGenericInputTerm(&goal, name, L"CPPObjectP", database.get());
            else if (name == L"LM")
                DXAPIBindGenericInputTerm(&goal, name, L"CPPObjectP", manager.get());
            else if (name == L"H")
                DXAPIBindGenericInputTerm(&goal, name, L"INT", &handle_);
            else if (prmObjects.count(name))
            {
                objects.emplace_back(DXObjectType::Of<PDKanban>().NewHolder(prmObjects.at(name), false));
                DXAPIBindGenericInputTerm(&goal, name, L"CPPObjectP", objects.back().get());
            }
            else
                DXAPIBindGenericOutputTerm(&goal, name, L"STRING", &outcome.values[name]);
        }
        DXAPISolutionSet solutions = goal.Resolve();
        // If the goal throws, size stays -1, which tells a failed goal apart from one with no
        // solutions.
        outcome.size = solutions.Size();
        solutions.First();
        outcome.warnings = goal.GetWarnings();
    }
    catch (const DXAPIGoalException& e)
    {
        // The error is recorded instead of being rethrown; outputs bound before the throw remain
        // in values as empty entries.
        outcome.exception = e.Msg();
    }
    return outcome;
}

void RuleTest::SetUp()
{
    // The plant is rebuilt for each test, so kanbans that one test removes or reserves never carry
    // over into the next.
    db_ = RulePlant().Load();
    // A lock that cannot be had fails in a few milliseconds.
    db_->SetDBLockRetries(3, 1);
    // The run is created after the retries are shortened, and it is destroyed before db_ because
    // it is declared after it.
    run_ = std::make_unique<RuleRun>(db_.get());
}

// Lets GoogleTest show HCString values in failure messages as quoted UTF-8.
void PrintTo(const HCString& prmText, std::ostream* prmStreamP)
{
    *prmStreamP << '"' << prmText.ToUtf8() << '"';
}

// The runtime gives each thread it attaches a signal stack of its own, which AddressSanitizer
// (when the tests are built with it) would otherwise try to unmap as its own at thread exit.
extern "C" const char* __asan_default_options()
{
    return "use_sigaltstack=0";
}
