/*
 * Tests the binding between the rule engine and the model. They cover the table of registered
 * routines with their signatures, method calls on kanban values of either kind, argument and
 * object checks on a bound method, and the rule that model values belong to the current lock hold.
 * They also cover the locking services' immediate answer under the run's own lock, Format and
 * GetCurrentDate, printed holder texts, holder equality, and which holder gives a lock manager's
 * lock up. Most tests run goals through the fixture's run_ and read the bound variables, the
 * solution count or the goal exception from the RuleOutcome.
 */
#include "model/tests/support/LogCapture.h"
#include "rules/tests/RuleTestSupport.h"

#include "model/PDCalendar.h"
#include "model/PDFunctions.h"
#include "model/PDItem.h"
#include "model/PDProductionCell.h"
#include "model/PDProductionKanban.h"
#include "model/PDSchedule.h"
#include "rules/PDBoundRoutine.h"
#include "rules/PDKanbanPV.h"
#include "rules/PDObjectHolder.h"
#include "rules/PDRuleBinding.h"

#include "deducta/DXCPPObjectHolder.h"
#include "deducta/DXEngineError.h"

#include <gtest/gtest.h>

namespace
{
// Builds the text "Class.routine [static] (args) -> result" from a routine's info. The last type
// code is the result, and each earlier code is an argument, prefixed with "out " when its
// direction is Out. Routines without a class print their bare name, and variable arguments add
// ",...". For example, GetKanban gives "PDTRVDatabase.GetKanban static (15,11,5,out 15,out 11) ->
// 1". The codes must hold at least the result code, because nbArgs is its size minus one.
HCString Describe(const DXRoutineInfo& prmInfo)
{
    HCString text =
        prmInfo.className.empty() ? prmInfo.routineName : prmInfo.className + L"." + prmInfo.routineName;
    if (prmInfo.shape == DXRoutineInfo::StaticMethod)
        text += L" static";
    text += L" (";
    const std::size_t nbArgs = prmInfo.codes.size() - 1;
    for (std::size_t i = 0; i < nbArgs; ++i)
    {
        if (i > 0)
            text += L",";
        if (prmInfo.directions[i] == DXDirection::Out)
            text += L"out ";
        text += HCString::Formatted(L"%d", prmInfo.codes[i]);
    }
    if (prmInfo.variableArgs)
        text += L",...";
    return text + HCString::Formatted(L") -> %d", prmInfo.codes.back());
}

// Every routine the rules can call, in registration order.
TEST(RegisterCppMeta, RegistersEveryRoutineWithItsSignature)
{
    // Registration must happen before GetRoutines is read, and the expected list must follow
    // registration order, because the comparison below goes index by index.
    RegisterCppMeta();
    const std::vector<const wchar_t*> expected = {
        L"PDDBLockManager.Lock () -> 1",
        L"PDDBLockManager.Unlock () -> 0",
        L"PDTRVDatabase.GetProductionCell static (15,11,out 15,out 11) -> 1",
        L"PDTRVDatabase.GetKanban static (15,11,5,out 15,out 11) -> 1",
        L"PDTRVDatabase.SetBeingScheduled static (15,2,15,1,out 11,out 4) -> 1",
        L"PDTRVDatabase.UpdateTRV static (15,15,out 11,out 4) -> 1",
        L"PDTRVDatabase.SetTimeStamp static (15,15,out 11,out 4) -> 1",
        L"CreatePDKanbanPV (out 15) -> 0",
        L"ClearPDKanbanPV (out 15) -> 0",
        L"PDKanbanPV.PushBack (15) -> 0",
        L"PDProductionCell.GetCalendarP () -> 15",
        L"PDProductionCell.GenerateDailyBucket (9,9) -> 0",
        L"PDProductionCell.GetProductionCellType () -> 2",
        L"PDProductionCell.GetCellId () -> 11",
        L"PDProductionCell.GetNbCSchedule () -> 3",
        L"PDProductionCell.GetOneTimeAvailableCapacity (9) -> 7",
        L"PDProductionCell.GetRepAvailableCapacity (9) -> 7",
        L"PDProductionCell.GetAllowDueDateChange () -> 1",
        L"PDProductionCell.GetForwardClosestDate (9) -> 9",
        L"PDProductionCell.GetBackwardClosestDate (9) -> 9",
        L"PDProductionCell.SortVectorMembers () -> 0",
        L"PDProductionCell.GetEffectiveResources (9) -> 15",
        L"PDProductionCell.GetCellAssignments (9,15) -> 15",
        L"PDProductionCell.GetEffectiveLineBalanceInfo (9,15) -> 15",
        L"PDKanban.GetKanbanType () -> 2",
        L"PDKanban.GetIsProduction () -> 1",
        L"PDKanban.GetKanbanId () -> 11",
        L"PDKanban.GetSeqNo () -> 5",
        L"PDKanban.GetItemP () -> 15",
        L"PDKanban.GetStartDate () -> 9",
        L"PDKanban.SetStartDate (9) -> 1",
        L"PDKanban.GetDueDate () -> 9",
        L"PDKanban.SetDueDate (9) -> 1",
        L"PDKanban.GetStatus () -> 2",
        L"PDKanban.GetNbChildren () -> 3",
        L"PDKanban.GetChild (3) -> 15",
        L"PDKanban.GetParentP () -> 15",
        L"PDProductionKanban.GetProductionCellP () -> 15",
        L"PDProductionKanban.GetEffectivePDSchedule (1) -> 15",
        L"PDProductionKanban.GetRemainingQty () -> 7",
        L"PDProductionKanban.GetIsOneTime () -> 1",
        L"PDProductionKanban.ComputeStartDate (9) -> 9",
        L"PDProductionKanban.GetOldDueDate () -> 9",
        L"PDProductionKanban.SetOldDueDate (9) -> 1",
        L"PDProductionKanban.IsOnHold () -> 1",
        L"PDProductionKanban.GetSalesOrderP () -> 15",
        L"PDSchedule.SetScheduledDate (8) -> 1",
        L"PDSchedule.GetProductionKanbanP () -> 15",
        L"PDSchedule.GetRemainingQty () -> 7",
        L"PDSchedule.SetDateMixed (9) -> 1",
        L"PDSchedule.SetDateMulti (9,15) -> 1",
        L"PDSchedule.GetDate () -> 9",
        L"PDSchedule.GetFlowline () -> 2",
        L"PDSchedule.GetDuration () -> 7",
        L"PDSchedule.CopyValues () -> 0",
        L"PDSchedule.CopyOldValues () -> 0",
        L"PDCellAssignments.GetEffectiveDate () -> 9",
        L"PDCellAssignments.GetExpiryDate () -> 9",
        L"PDSupplierKanban.GetOldStartDate () -> 9",
        L"PDSupplierKanban.GetOldDueDate () -> 9",
        L"PDSupplierKanban.SetOldStartDate (9) -> 1",
        L"PDSupplierKanban.SetOldDueDate (9) -> 1",
        L"PDItem.GetCode () -> 11",
        L"PDReasonCode.GetCode () -> 11",
        L"PDCalendar.GetForwardClosestDate (9) -> 9",
        L"PDCalendar.GetBackwardClosestDate (9) -> 9",
        L"PDSalesOrder.GetOrderNumber () -> 11",
        L"PDSalesOrder.GetPositionNumber () -> 2",
        L"PDSalesOrder.GetDeliveryDate () -> 9",
        L"Format (out 11,11,...) -> 0",
        L"GetCurrentDate (out 9) -> 0",
    };
    std::vector<HCString> actual;
    for (const DXRoutineInfo& info : DXParser::GetRoutines())
        actual.push_back(Describe(info));
    // The sizes are asserted first, so the loop's indexing of actual stays in range.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(actual[i], HCString(expected[i])) << "routine " << i;
}

using RuleBindingTest = RuleTest;

// S1 is a supplier kanban and K1 a production kanban; each must answer its own type code, and only
// K1 answers true for production.
TEST_F(RuleBindingTest, KanbanTypeAndProductionOfBothKinds)
{
    struct Case
    {
        const wchar_t* kanban;
        const wchar_t* type;
        const wchar_t* production;
    };
    for (const Case& c : {Case{L"S1", L"20", L"false"}, Case{L"K1", L"30", L"true"}})
    {
        RuleOutcome out =
            run_->Run(HCString(L"locked_kanban(Db, LM, \"") + c.kanban +
                      L"\", 1, K), 'PDKanban.GetKanbanType'(K, T), 'PDKanban.GetIsProduction'(K, P)");
        // Gtest builds the streamed text only when the assertion fails, so the exception is
        // dereferenced only when it is set.
        ASSERT_FALSE(out.exception) << out.exception->ToUtf8();
        EXPECT_EQ(out[L"T"], HCString(c.type)) << c.kanban;
        EXPECT_EQ(out[L"P"], HCString(c.production)) << c.kanban;
    }
}

TEST_F(RuleBindingTest, SetDueDateAnswersWhetherTheDateChanged)
{
    // K1's due date is already 2024/03/06, so setting that date again answers false; setting
    // 2024/03/08 answers true and sticks.
    RuleOutcome out =
        run_->Run(L"locked_kanban(Db, LM, \"K1\", 1, K), "
                  L"'PDKanban.SetDueDate'(K, date(2024,3,6), Same), "
                  L"'PDKanban.SetDueDate'(K, date(2024,3,8), Other), 'PDKanban.GetDueDate'(K, D)");
    ASSERT_FALSE(out.exception) << out.exception->ToUtf8();
    EXPECT_EQ(out[L"Same"], L"false");
    EXPECT_EQ(out[L"Other"], L"true");
    EXPECT_EQ(K(L"K1")->GetDueDate(), TestDate(L"2024/03/08"));
}

TEST_F(RuleBindingTest, FindersHandTheirObjectsOutAndLeaveTheMessage)
{
    // The message arguments are passed bound to "kept" or left anonymous. The goal only succeeds
    // when a found object leaves the message as given and the answer is true.
    RuleOutcome out =
        run_->Run(L"'PDDBLockManager.Lock'(LM, true), "
                  L"'PDTRVDatabase.GetProductionCell'(Db, \"C1\", C, \"kept\", true), "
                  L"'PDProductionCell.GetCellId'(C, Id), "
                  L"'PDTRVDatabase.GetKanban'(Db, \"K1\", 1, K, _, true), 'PDKanban.GetSeqNo'(K, S)");
    ASSERT_FALSE(out.exception) << out.exception->ToUtf8();
    EXPECT_EQ(out[L"Id"], L"C1");
    EXPECT_EQ(out[L"S"], L"1");
    EXPECT_EQ(out[L"C"], L"PDProductionCellP\nCellId = C1\nstart = 2024/03/04\nend = 2024/03/07\n");
    // The first 30 characters cover "PDProductionKanban" (18), the newline (1) and "KanbanID = "
    // (11), so the kanban's own id is not compared.
    EXPECT_EQ(out[L"K"].SubStr(0, 30), L"PDProductionKanban\nKanbanID = ");
}

// A kanban value holding a production kanban answers the production kanban's methods; the
// supplier kanban's, the child past the end and a null object are goal exceptions.
TEST_F(RuleBindingTest, MethodsRunOnlyOnObjectsOfTheirClass)
{
    // K1 is checked for each method first: it is not on hold, has 2.0 left to produce, and its
    // child 0 is K2.
    RuleOutcome production =
        run_->Run(L"locked_kanban(Db, LM, \"K1\", 1, K), 'PDProductionKanban.IsOnHold'(K, Hold), "
                  L"'PDProductionKanban.GetRemainingQty'(K, Q), 'PDKanban.GetChild'(K, 0, C), "
                  L"'PDKanban.GetKanbanId'(C, CI)");
    ASSERT_FALSE(production.exception) << production.exception->ToUtf8();
    EXPECT_EQ(production[L"Hold"], L"false");
    EXPECT_EQ(production[L"Q"], L"2.0");
    EXPECT_EQ(production[L"CI"], L"K2");

    // The log is captured so that the failed child-index assertion can be checked after the loop.
    LogCapture log(1);
    struct Case
    {
        const wchar_t* goal;
        const wchar_t* exception;
    };
    for (const Case& c : {
             Case{L"locked_kanban(Db, LM, \"S1\", 1, K), 'PDProductionKanban.IsOnHold'(K, Hold)",
                  L"PDProductionKanban"},
             Case{L"locked_kanban(Db, LM, \"S1\", 1, K), 'PDProductionKanban.GetIsOneTime'(K, OneTime)",
                  L"PDProductionKanban"},
             Case{L"locked_kanban(Db, LM, \"K1\", 1, K), 'PDKanban.GetChild'(K, 1, C)", L"no child 1"},
             Case{L"'PDDBLockManager.Lock'(LM, true), 'PDKanban.GetKanbanId'(null, I)", L"-2147467259||"},
         })
    {
        RuleOutcome out = run_->Run(c.goal);
        ASSERT_TRUE(out.exception) << HCString(c.goal).ToUtf8();
        // Every goal exception text here starts with the same code and "||" at position 0, then
        // carries the case's own detail.
        EXPECT_EQ(out.exception->Find(L"-2147467259||"), 0u) << out.exception->ToUtf8();
        EXPECT_NE(out.exception->Find(c.exception), HCString::npos) << out.exception->ToUtf8();
    }
    EXPECT_NE(log.Text().find(L"prmIth < childrenPV_.size()"), std::wstring::npos);
}

TEST_F(RuleBindingTest, WrongValueCountsPositionsAndNullObjectsCallNothing)
{
    // The method is bound without guards, so only the binding's own checks run. Its two values are
    // the date argument and the boolean result, which makes index 2 out of range.
    std::unique_ptr<DXCPPMethod> method(PDBindMethod(L"SetDueDate", &PDKanban::SetDueDate, PDGuards::none));
    EXPECT_EQ(method->GetNbValues(), 2u);
    EXPECT_THROW(method->GetTypeCode(2), DXEngineError);
    DXValue kanban(DXValue::CPPOBJECTP);
    DXObjectRef ref;
    ref.pointer = K(L"K1");
    ref.type = &DXObjectType::Of<PDKanban>();
    kanban.SetObject(ref);
    DXValue null(DXValue::CPPOBJECTP);
    null.SetObject(DXObjectRef{});
    DXValue date(DXValue::DATE);
    date.SetDate(TestDate(L"2024/03/09"));
    std::vector<DXValue> tooFew{date};
    EXPECT_THROW(method->Invoke(kanban, tooFew), DXEngineError);
    std::vector<DXValue> values{date, DXValue(DXValue::BOOL)};
    EXPECT_THROW(method->Invoke(null, values), DXEngineError);
    EXPECT_EQ(K(L"K1")->GetDueDate(), TestDate(L"2024/03/06"));
    method->Invoke(kanban, values);
    EXPECT_EQ(K(L"K1")->GetDueDate(), TestDate(L"2024/03/09"));
}

// Model values do not outlive the lock hold they were obtained in, nor cross runs.
TEST_F(RuleBindingTest, ModelCallsNeedTheLockAndValuesOfTheCurrentHold)
{
    struct Case
    {
        const wchar_t* name;
        const wchar_t* goal;
        const wchar_t* exception;
    };
    for (const Case& c : {
             Case{L"no lock", L"'PDTRVDatabase.GetKanban'(Db, \"K1\", 1, K, _, _)",
                  L"needs the database lock"},
             Case{L"earlier hold",
                  L"locked_kanban(Db, LM, \"K1\", 1, K), 'PDDBLockManager.Unlock'(LM), "
                  L"'PDDBLockManager.Lock'(LM, true), 'PDKanban.GetKanbanId'(K, I)",
                  L"not obtained in the current lock hold"},
             Case{L"after unlock",
                  L"locked_kanban(Db, LM, \"K1\", 1, K), 'PDDBLockManager.Unlock'(LM), "
                  L"'PDKanban.GetKanbanId'(K, I)",
                  L"needs the database lock"},
             Case{L"another run's value",
                  L"'PDDBLockManager.Lock'(LM, true), 'PDKanban.GetKanbanId'(Other, I)",
                  L"not obtained in the current lock hold"},
             Case{
                 L"pushed from an earlier hold",
                 L"locked_kanban(Db, LM, \"K1\", 1, K), 'PDDBLockManager.Unlock'(LM), 'CreatePDKanbanPV'(V), "
                 L"'PDDBLockManager.Lock'(LM, true), 'PDKanbanPV.PushBack'(V, K)",
                 L"not obtained in the current lock hold"},
         })
    {
        // Other is bound from outside the run to K1, so it is a value the run never obtained in
        // any of its own holds.
        RuleOutcome out = run_->Run(c.goal, {{L"Other", K(L"K1")}});
        // Unlocks after each case so the next case does not start under this case's hold.
        run_->Manager().Unlock();
        ASSERT_TRUE(out.exception) << HCString(c.name).ToUtf8();
        EXPECT_NE(out.exception->Find(c.exception), HCString::npos) << out.exception->ToUtf8();
    }
    // The same object found again in the new hold is current again.
    RuleOutcome again = run_->Run(L"locked_kanban(Db, LM, \"K1\", 1, K), 'PDDBLockManager.Unlock'(LM), "
                                  L"locked_kanban(Db, LM, \"K1\", 1, K2), 'PDKanban.GetKanbanId'(K, I)");
    ASSERT_FALSE(again.exception) << again.exception->ToUtf8();
    EXPECT_EQ(again[L"I"], L"K1");
}

TEST_F(RuleBindingTest, LockingServicesUnderTheRunsOwnLockAnswerAtOnce)
{
    // The run holds the lock through locked_kanban when it calls SetTimeStamp. The service
    // therefore answers false at once with the lock-timeout code, and the goal itself raises no
    // exception.
    RuleOutcome out =
        run_->Run(L"locked_kanban(Db, LM, \"K1\", 1, K), 'CreatePDKanbanPV'(V), 'PDKanbanPV.PushBack'(V, K), "
                  L"'PDTRVDatabase.SetTimeStamp'(Db, V, M, C, R)");
    ASSERT_FALSE(out.exception) << out.exception->ToUtf8();
    EXPECT_EQ(out[L"R"], L"false");
    EXPECT_EQ(out[L"M"], L"-2146696937||");
    EXPECT_EQ(out[L"C"], L"-2146696937");
}

TEST_F(RuleBindingTest, FormatFillsTheTextsOfItsValues)
{
    // Each %s takes the next list value's text: a datetime prints as its date alone and %% gives a
    // literal percent sign. The three goals after that are refused: %d is not accepted, one value
    // is too few for two %s, and a value with no specifier is too many.
    RuleOutcome out = run_->Run(
        L"'Format'(T, \"%s/%s\", [\"A\", \"B\"]), 'Format'(D, \"%s: %s%%\", [datetime(2024,3,5,10,0,0), 7])");
    ASSERT_FALSE(out.exception) << out.exception->ToUtf8();
    EXPECT_EQ(out[L"T"], L"A/B");
    EXPECT_EQ(out[L"D"], L"2024/03/05: 7%");
    // The current date is set for the test and reset to null afterwards, so later tests see the
    // normal date.
    SetCurrentDate(TestDate(L"2024/03/05"));
    EXPECT_EQ(run_->Run(L"'GetCurrentDate'(D)")[L"D"], L"date(2024,3,5)");
    SetCurrentDate(HCDateEx::null);
    for (const wchar_t* goal :
         {L"'Format'(T, \"%d\", [1])", L"'Format'(T, \"%s %s\", [\"A\"])", L"'Format'(T, \"x\", [\"A\"])"})
    {
        RuleOutcome refused = run_->Run(goal);
        EXPECT_TRUE(refused.exception) << HCString(goal).ToUtf8();
    }
}

TEST_F(RuleBindingTest, PrintTexts)
{
    // Builds a non-owning holder for the object's registered type and answers its printed text.
    auto print = [](auto* prmObjectP)
    {
        using T = std::remove_pointer_t<decltype(prmObjectP)>;
        std::unique_ptr<DXVirtualCPPObjectHolder> holder(DXObjectType::Of<T>().NewHolder(prmObjectP, false));
        return holder->Print();
    };
    RegisterCppMeta();
    PDKanbanPV empty;
    PDKanbanPV two;
    two.PushBack(K(L"K1"));
    two.PushBack(K(L"S1"));
    auto* k1 = static_cast<PDProductionKanban*>(K(L"K1"));
    struct Case
    {
        const wchar_t* name;
        HCString text;
        const wchar_t* expected;
    };
    for (const Case& c : {
             Case{L"null kanban", print(static_cast<PDKanban*>(nullptr)), L"null"},
             Case{L"empty vector", print(&empty), L"no element"},
             Case{L"vector", print(&two), L"PDKanban\nKanbanID = K1\nKanbanID = S1\n"},
             Case{L"supplier", print(K(L"S1")),
                  L"PDKanban\nKanbanID = S1\nSeqNo = 1\nQuantity = 1\nStartDate = 0001/01/01\nDueDate = "
                  L"0001/01/01\n"
                  L"Status = released\n"},
             Case{L"schedule", print(k1->GetSchedulePV().front()),
                  L"PDSchedule\nDate = 2024/03/05\nFlowline = 0\nProductionSequence = 12\nDuration = 0\n"
                  L"LineBalanceInfo = LB;undefined\nProductionCell = C1\nProductionKanban = K1;1\n"},
             Case{L"no schedule", print(static_cast<PDProductionKanban*>(K(L"K0"))),
                  L"PDProductionKanban\nKanbanID = K0\nSeqNo = 1\nQuantity = 3\nQuantityCompleted = "
                  L"0\nCellID = C1\n"
                  L"StartDate = 0001/01/01\nDueDate = 0001/01/01\nScheduledDate = no scheduled date\n"
                  L"Status = released\nOn-Hold = no\n"},
             Case{L"production as kanban", print(K(L"K1")),
                  L"PDProductionKanban\nKanbanID = K1\nSeqNo = 1\nQuantity = 2\nQuantityCompleted = "
                  L"0\nCellID = C1\n"
                  L"StartDate = 0001/01/01\nDueDate = 2024/03/06\nScheduledDate = 2024/03/05\n"
                  L"Status = released\nOn-Hold = no\n"},
             Case{L"item", print(K(L"K1")->GetItemP()), L"PDItem\nItemID = A\nType = PD_MANUFACTURED\n"},
             Case{
                 L"calendar", print(db_->FindProductionCell(L"C1")->GetCalendarP()),
                 L"PDCalendar\nDate = 2024/03/04\nDate = 2024/03/05\nDate = 2024/03/06\nDate = 2024/03/07\n"},
         })
        EXPECT_EQ(c.text, HCString(c.expected)) << HCString(c.name).ToUtf8();
}

TEST(RuleHolders, EqualityByAddressForObjectsAndByValueForValues)
{
    RegisterCppMeta();
    auto holder = [](auto* prmValueP)
    {
        using T = std::remove_pointer_t<decltype(prmValueP)>;
        return std::unique_ptr<DXVirtualCPPObjectHolder>(DXObjectType::Of<T>().NewHolder(prmValueP, false));
    };
    HCString a = L"text", b = L"text", c = L"other";
    // y differs from x by half of thePrecision, so the two compare equal; z differs by 0.1, so it
    // does not.
    HCDouble x(1.0), y(1.0 + HCDouble::thePrecision / 2), z(1.1);
    HCDateEx d1 = TestDate(L"2024/03/05"), d2 = TestDate(L"2024/03/05"), d3 = TestDate(L"2024/03/06");
    PDKanbanPV v1, v2;
    EXPECT_TRUE(holder(&a)->IsEqual(*holder(&b)));
    EXPECT_FALSE(holder(&a)->IsEqual(*holder(&c)));
    EXPECT_TRUE(holder(&x)->IsEqual(*holder(&y)));
    EXPECT_FALSE(holder(&x)->IsEqual(*holder(&z)));
    EXPECT_TRUE(holder(&d1)->IsEqual(*holder(&d2)));
    EXPECT_FALSE(holder(&d1)->IsEqual(*holder(&d3)));
    EXPECT_TRUE(holder(&v1)->IsEqual(*holder(&v1)));
    // Vectors compare by address, so v1 equals only itself, while strings and dates compare by
    // value and values of different types never match.
    EXPECT_FALSE(holder(&v1)->IsEqual(*holder(&v2))); // two empty vectors are two objects
    EXPECT_FALSE(holder(&a)->IsEqual(*holder(&d1)));
}

// The run's lock manager travels in a holder that does not own it; a holder that owns a manager
// gives its lock up and deletes it once.
TEST_F(RuleBindingTest, OnlyAnOwningHolderGivesTheLockUp)
{
    {
        // The run's own manager travels in a holder that does not own it, so releasing that holder
        // must leave the run's lock held.
        std::unique_ptr<DXVirtualCPPObjectHolder> borrowed(
            DXObjectType::Of<PDDBLockManager>().NewHolder(&run_->Manager(), false));
        ASSERT_TRUE(run_->Manager().Lock());
        borrowed->Release();
    }
    EXPECT_TRUE(run_->Manager().IsLocked());
    run_->Manager().Unlock();

    // The owned manager takes a lock of its own; releasing its owning holder must bring the
    // database's lock count back to 0.
    auto* ownedP = new PDDBLockManager(db_.get());
    ASSERT_TRUE(ownedP->Lock());
    std::unique_ptr<DXVirtualCPPObjectHolder> owner(
        DXObjectType::Of<PDDBLockManager>().NewHolder(ownedP, true));
    owner->Release();
    EXPECT_EQ(db_->GetDBLockCount(), 0);
    owner.reset(); // released already: nothing is deleted twice
}
} // namespace
