// Production-kanban writes: setters pending on the manager until its check and save, refused checks,
// leftovers of a failed write-back, and completions with their refusals and effects.

#include "ErpTestSupport.h"
#include "erp/ErpTableWriter.h"

#include <functional>

namespace
{

const std::wstring kanbans = L"Q77bkvkanProductionKanbans.ProductionKanbansManager";

class ErpKanbanWriteTest : public ErpTest
{
protected:
    ErpKanbanWriteTest() { Erp().SampleRows(); }

    ComPtr<IDispatch> Kanbans() { return Manager(kanbans, 114); }
    static ComPtr<IDispatch> Fetch(IDispatch* manager, const wchar_t* kbid)
    {
        return Object(Call(manager, 102, {Variant(kbid), Variant(int32_t{1})}));
    }
    ErpRow Row(const std::string& kbid)
    {
        return *ErpTableWriter::Get(Erp().Db(), *FindErpEntity("kvkan120"), {kbid, "1"});
    }
    std::string Column(const std::string& kbid, const char* column)
    {
        return ErpValueText(Row(kbid)[FindErpEntity("kvkan120")->IndexOf(column)]);
    }
    void Tool(const std::string& kbid, const ErpAssignments& values)
    {
        ErpTransaction transaction(Erp().Db());
        ErpTableWriter::Update(Erp().Db(), *FindErpEntity("kvkan120"), {kbid, "1"}, values);
        transaction.Commit();
    }
    int64_t LastChange()
    {
        ErpStatement statement = Erp().Db().Prepare("SELECT ifnull(max(id), 0) FROM erp_change");
        statement.Step();
        return statement.Int(0);
    }
    // "kvkan120 U [\"K-1\",1]" for each change row after `mark`, oldest first.
    std::vector<std::string> ChangesAfter(int64_t mark)
    {
        ErpStatement statement = Erp().Db().Prepare(
            "SELECT tbl || ' ' || action || ' ' || keyv FROM erp_change WHERE id > ? ORDER BY id");
        statement.Bind(1, mark);
        std::vector<std::string> rows;
        while (statement.Step())
        {
            rows.push_back(statement.Text(0));
        }
        return rows;
    }
    static HRESULT Check(IDispatch* manager, Variant* status) { return Invoke(manager, 111, {}, status); }
    int64_t ScheduleCount(const std::string& kbid)
    {
        ErpStatement statement = Erp().Db().Prepare("SELECT count(*) FROM kvpcd006 WHERE kbid = ?");
        statement.Bind(1, kbid);
        statement.Step();
        return statement.Int(0);
    }
};

TEST_F(ErpKanbanWriteTest, SettersArePendingUntilTheCheckAndTheSave)
{
    ComPtr<IDispatch> manager = Kanbans();
    ComPtr<IDispatch> record = Fetch(manager.get(), L"K-1");
    const int64_t mark = LastChange();
    Call(record.get(), 125, {Variant(L"R1")});
    Call(record.get(), 112, {Variant(int32_t{10})});
    EXPECT_EQ(Text(record.get(), 193), L"R1"); // the record answers what was set on it
    EXPECT_EQ(Call(record.get(), 181).lVal, 10);
    EXPECT_EQ(Column("K-1", "hold"), "20");

    Variant result;
    EXPECT_EQ(Invoke(manager.get(), 120, {}, &result), E_UNEXPECTED); // a save needs a check first
    EXPECT_NE(ErrorText().find(L"not been checked"), std::wstring::npos);
    EXPECT_EQ(Column("K-1", "hold"), "20");

    Variant status;
    EXPECT_EQ(Check(manager.get(), &status), S_OK);
    EXPECT_EQ(status.vt, VT_I4);
    EXPECT_EQ(status.lVal, 0);
    EXPECT_EQ(Column("K-1", "hold"), "20");
    Call(manager.get(), 120);
    EXPECT_EQ(Column("K-1", "hold"), "10");
    EXPECT_EQ(Column("K-1", "reco"), "R1");
    // The server sees its own write echoed, once; a hold keeps the kanban's schedules.
    EXPECT_EQ(ChangesAfter(mark), std::vector<std::string>{"kvkan120 U [\"K-1\",1]"});
    EXPECT_EQ(ScheduleCount("K-1"), 2);

    // Nothing pending: the check passes and the save is a no-op.
    EXPECT_EQ(Check(manager.get(), &status), S_OK);
    Call(manager.get(), 120);
    EXPECT_EQ(ChangesAfter(mark).size(), 1u);

    // A hold other than 10 or 20 is refused at the call, with error information, and nothing is pending.
    for (const int32_t hold : {0, 30, -10})
    {
        EXPECT_EQ(Invoke(record.get(), 112, {Variant(hold)}, &result), E_INVALIDARG) << hold;
        EXPECT_NE(ErrorText().find(L"neither 10"), std::wstring::npos);
    }
    EXPECT_EQ(Check(manager.get(), &status), S_OK);
    Call(manager.get(), 120);
    EXPECT_EQ(ChangesAfter(mark).size(), 1u);
}

TEST_F(ErpKanbanWriteTest, ARecordChangedOrGoneSinceItsFetchMakesTheCheckRefuse)
{
    struct Case
    {
        const wchar_t* stale;
        const char* other;
        std::function<void()> between;
    } cases[] = {
        {L"K-1", "K-8",
         [&] {
             Tool("K-1", {{"prio", "A"}});
         }},
        {L"K-2", "K-9",
         [&]
         {
             ErpTransaction transaction(Erp().Db());
             ErpTableWriter::Delete(Erp().Db(), *FindErpEntity("kvkan120"), {"K-2", "1"});
             transaction.Commit();
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.other);
        Erp().Row("production-kanbans", {{"kbid", c.other}, {"seqn", "1"}, {"hold", "20"}});
        ComPtr<IDispatch> manager = Kanbans();
        ComPtr<IDispatch> stale = Fetch(manager.get(), c.stale);
        ComPtr<IDispatch> other = Fetch(manager.get(), Utf8ToWide(c.other).c_str());
        c.between();
        const int64_t mark = LastChange();
        Call(stale.get(), 125, {Variant(L"R2")});
        Call(other.get(), 125, {Variant(L"R2")});
        Variant status;
        EXPECT_EQ(Check(manager.get(), &status), S_FALSE);
        EXPECT_EQ(status.lVal, 1);
        // The refused edits are dropped, the unchanged record's with them: a check and a save after it
        // write nothing.
        EXPECT_EQ(Check(manager.get(), &status), S_OK);
        Call(manager.get(), 120);
        EXPECT_TRUE(ChangesAfter(mark).empty());
        EXPECT_EQ(Column(c.other, "reco"), "");
    }
}

TEST_F(ErpKanbanWriteTest, AFailedWriteBacksEditsAreNeverSavedByTheNextCommit)
{
    ComPtr<IDispatch> manager = Kanbans();
    // A write-back that failed after one setter: its commit never came.
    Call(Fetch(manager.get(), L"K-2").get(), 125, {Variant(L"R1")});
    Variant result;
    EXPECT_EQ(Invoke(Fetch(manager.get(), L"K-2").get(), 112, {Variant(int32_t{15})}, &result), E_INVALIDARG);

    // The next write-back hands the BusComponent over first, which drops what was left.
    Call(manager.get(), 114, {Variant(L"100")});
    ComPtr<IDispatch> record = Fetch(manager.get(), L"K-1");
    Call(record.get(), 112, {Variant(int32_t{10})});
    Variant status;
    EXPECT_EQ(Invoke(manager.get(), 111, {}, &status), S_OK);
    Call(manager.get(), 120);
    EXPECT_EQ(Column("K-1", "hold"), "10");
    EXPECT_EQ(Column("K-2", "reco"), "");

    // A record changed between the check and the save: the save refuses rather than overwrite.
    Call(record.get(), 125, {Variant(L"R2")});
    EXPECT_EQ(Invoke(manager.get(), 111, {}, &status), S_FALSE); // the record was saved since its fetch
    record = Fetch(manager.get(), L"K-1");
    Call(record.get(), 125, {Variant(L"R2")});
    EXPECT_EQ(Invoke(manager.get(), 111, {}, &status), S_OK);
    Tool("K-1", {{"prio", "B"}});
    EXPECT_EQ(Invoke(manager.get(), 120, {}, &result), E_FAIL);
    EXPECT_NE(ErrorText().find(L"changed after the check"), std::wstring::npos);
    EXPECT_EQ(Column("K-1", "reco"), "");
    EXPECT_EQ(Invoke(manager.get(), 120, {}, &result), S_OK); // nothing is left to save
}

TEST_F(ErpKanbanWriteTest, ACompletionIsRefusedWithOneMessageOrWritten)
{
    Erp().Row("production-kanbans", {{"kbid", "K-H"}, {"seqn", "1"}, {"hold", "10"}, {"kbst", "20"}});
    Erp().Row("production-kanbans", {{"kbid", "K-D"}, {"seqn", "1"}, {"hold", "20"}, {"kbst", "40"}});
    ComPtr<IDispatch> manager = Kanbans();
    const int64_t mark = LastChange();
    struct Case
    {
        const wchar_t* kbid;
        double quantity;
        int32_t status;
        const wchar_t* message;
    } refused[] = {
        {L"K-0", 1, 40, L"K-0:1 does not exist"},   {L"K-D", 1, 40, L"K-D:1 is completed already"},
        {L"K-H", 1, 40, L"K-H:1 is on hold"},       {L"K-1", 1, 30, L"with the status 40, not 30"},
        {L"K-1", -1, 40, L"completed quantity -1"},
    };
    for (const Case& c : refused)
    {
        const ComPtr<IDispatch> answer =
            Object(Call(manager.get(), 131,
                        {Variant(c.kbid), Variant(int32_t{1}), Variant(c.quantity), Variant(c.status)}));
        ASSERT_TRUE(answer);
        EXPECT_EQ(Call(answer.get(), 108).lVal, 1) << c.message;
        const ComPtr<IDispatch> messages = Object(Call(answer.get(), 101, {}, DISPATCH_PROPERTYGET));
        ASSERT_TRUE(messages);
        EXPECT_EQ(Call(messages.get(), 112).lVal, 1);
        const ComPtr<IDispatch> message = Object(Call(messages.get(), 106, {Variant(int32_t{0})}));
        const Variant text = Call(message.get(), 129, {}, DISPATCH_PROPERTYGET);
        EXPECT_NE(BstrToWide(text.bstrVal).find(c.message), std::wstring::npos) << BstrToWide(text.bstrVal);
        Variant none;
        EXPECT_EQ(Invoke(messages.get(), 106, {Variant(int32_t{1})}, &none), DISP_E_BADINDEX);
    }
    EXPECT_TRUE(ChangesAfter(mark).empty());

    // K-1 has a completed schedule (sseq 1, 4 pieces) and an open one (sseq 2): the last pieces add
    // to the 4.
    Erp().Clock("2024/03/05 09:30:00");
    const ComPtr<IDispatch> answer = Object(
        Call(manager.get(), 131, {Variant(L"K-1"), Variant(int32_t{1}), Variant(7.5), Variant(int32_t{40})}));
    EXPECT_EQ(Call(answer.get(), 108).lVal, 0);
    EXPECT_EQ(Call(Object(Call(answer.get(), 101, {}, DISPATCH_PROPERTYGET)).get(), 112).lVal, 0);
    EXPECT_EQ(Column("K-1", "kbst"), "40");
    EXPECT_EQ(Column("K-1", "qtcp"), "11.5");
    EXPECT_EQ(Column("K-1", "cpdt"), "2024-03-05 09:30:00");
    EXPECT_EQ(ChangesAfter(mark),
              (std::vector<std::string>{"kvkan120 U [\"K-1\",1]", "kvpcd006 D [\"K-1\",1,2]"}));
    EXPECT_EQ(DateText(Object(Call(Fetch(manager.get(), L"K-1").get(), 172)).get()), L"2024/03/05 09:30:00");

    // Arguments that do not coerce are refused as calls, with error information.
    Variant result;
    EXPECT_EQ(Invoke(manager.get(), 131,
                     {Variant(L"K-2"), Variant(L"one"), Variant(1.0), Variant(int32_t{40})}, &result),
              DISP_E_TYPEMISMATCH);
    EXPECT_NE(ErrorText().find(L"argument 2"), std::wstring::npos);
}

} // namespace
